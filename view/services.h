// What the page view engine serves the other upper folders: a page laid
// out in a window, painted, printed and scrolled; positions and hit testing,
// the caret, the selection with cursor and mouse motion; the edit hooks
// around every change of a page; the page view and tools records with their
// paragraphs, link areas and anchors; style sheets and their files, the font
// mapping, colours and the window palette; inline images with their cache
// and readers; the form controls of a page with their submission; and the
// table through which the engine reaches the program (view/viewhost.h).
#pragma once
#include <algorithm>

#include "kit/dm.h"
#include "kit/dwin.h"
#include "kit/event.h"
#include "kit/types.h"
#include "lib/lhtml/elem.h"
#include "view/caret.h"
#include "view/color.h"
#include "view/cursor.h"
#include "view/edithooks.h"
#include "view/embeddedobj.h"
#include "view/fontmap.h"
#include "view/formcontrol.h"
#include "view/formctl.h"
#include "view/formevent.h"
#include "view/formrequest.h"
#include "view/hotspot.h"
#include "view/imagecache.h"
#include "view/imagedecode.h"
#include "view/jpeg.h"
#include "view/layoutdoc.h"
#include "view/linkindex.h"
#include "view/mousesel.h"
#include "view/pageview.h"
#include "view/paint.h"
#include "view/paraformat.h"
#include "view/position.h"
#include "view/print.h"
#include "view/scroll.h"
#include "view/selection.h"
#include "view/stylefile.h"
#include "view/stylesheet.h"
#include "view/textarea.h"
#include "view/textpos.h"
#include "view/viewhost.h"
#include "view/vpara.h"
#include "view/xbm.h"

// After the window changed size the insertion point and both ends of the
// selection need their geometry worked out again.
inline void SelInvalidateGeometry(PageView* view) {
    view->caret.flags &= uint16_t(~POS_GEOMETRY_VALID);
    view->selection.start.flags &= uint16_t(~POS_GEOMETRY_VALID);
    view->selection.end.flags &= uint16_t(~POS_GEOMETRY_VALID);
}
