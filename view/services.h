// What the page view engine serves the other upper folders: laying a page
// out in a window, painting and printing it, positions, caret and
// selection, style sheets, inline images and the form controls of a page.
// Of it the style sheets, the font mapping, the colours and the window
// palette, the image readers, the image cache, the page view and tools
// records, the view paragraphs with their link areas and anchors, the inline
// runs with their fonts and emphasis, paragraph formats, line breaking and
// placement with the typing fast path, list markers and the layout walk over
// a page's paragraphs, positions and hit testing, the caret, the selection
// with cursor motion and mouse selection stand so far; the repaint without
// erasing below, the painting of the background, scrolling and most form
// control calls have their least bodies, each saying what it does now.
#pragma once
#include <algorithm>

#include "kit/dm.h"
#include "kit/dwin.h"
#include "kit/event.h"
#include "kit/types.h"
#include "view/caret.h"
#include "view/color.h"
#include "view/cursor.h"
#include "view/edithooks.h"
#include "view/editsnapshot.h"
#include "view/embeddedobj.h"
#include "view/fontmap.h"
#include "view/formcontrol.h"
#include "view/formctl.h"
#include "view/formevent.h"
#include "view/formrequest.h"
#include "view/hotspot.h"
#include "view/imagecache.h"
#include "view/imagedecode.h"
#include "view/inlineobj.h"
#include "view/inlinetag.h"
#include "view/jpeg.h"
#include "view/layout.h"
#include "view/layoutdoc.h"
#include "view/linebreak.h"
#include "view/lineplace.h"
#include "view/linestate.h"
#include "view/linkindex.h"
#include "view/mousesel.h"
#include "view/listmarker.h"
#include "view/pageview.h"
#include "view/paint.h"
#include "view/paraformat.h"
#include "view/position.h"
#include "view/print.h"
#include "view/quickedit.h"
#include "view/rect.h"
#include "view/scroll.h"
#include "view/selection.h"
#include "view/stylefile.h"
#include "view/stylesheet.h"
#include "view/stylestack.h"
#include "view/textarea.h"
#include "view/textpos.h"
#include "view/textrun.h"
#include "view/vpara.h"
#include "view/widthcache.h"
#include "view/xbm.h"
#include "lib/lhtml/elem.h"

// After the window changed size the insertion point and both ends of the
// selection need their geometry worked out again.
inline void SelInvalidateGeometry(PageView* view) {
    view->caret.flags &= uint16_t(~POS_GEOMETRY_VALID);
    view->selection.start.flags &= uint16_t(~POS_GEOMETRY_VALID);
    view->selection.end.flags &= uint16_t(~POS_GEOMETRY_VALID);
}
