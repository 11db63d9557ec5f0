// What the page view engine serves the other upper folders: laying a page
// out in a window, painting and printing it, positions, caret and
// selection, style sheets, inline images and the form controls of a page.
// Of it the style sheets, the font mapping, the colours, the image readers,
// the image cache's entries and the page view's leading fields stand so far.
#pragma once
#include "view/color.h"
#include "view/fontmap.h"
#include "view/imagecache.h"
#include "view/jpeg.h"
#include "view/pageview.h"
#include "view/stylefile.h"
#include "view/stylesheet.h"
#include "view/xbm.h"

// The records of a laid-out page, which the view engine owns.
// The laid-out form of one Elem in one PageView.
struct VPara;
// A position in a view: an offset in a VPara's text with its geometry.
struct TextPos;
// A pair of TextPos, start and end, of a PageView.
struct Selection;
