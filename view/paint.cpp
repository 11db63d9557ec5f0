/*
 * Turns a laid-out page into drawing calls, for the screen, for a single edited line and for
 * printed bands. A screen rectangle is trimmed to the client area, set as the clip, filled by
 * ViewPaintBackground and then walked by ViewPaintParas, which pushes paragraph styles and hands
 * leaves to ViewPaintLeaf and on to ViewPaintLines. The font and emphasis stacks of the PageView
 * are shared along this path, so pushes are balanced per paragraph or undone by a StackMark. The
 * clip must be set before the background is painted, because the tiling reads it back. Highlight
 * and caret come last, over the text.
 */
#include "view/paint.h"

#include <strings.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kit/attr.h"
#include "kit/dwin.h"
#include "kit/font.h"
#include "kit/image.h"
#include "kit/pixmap.h"
#include "kit/vobj.h"
#include "lib/lhtml/elem.h"
#include "lib/lhtml/elemtext.h"
#include "lib/xlocal/names.h"
#include "view/geometry.h"
#include "view/hotspot.h"
#include "view/imagecache.h"
#include "view/inlineobj.h"
#include "view/inlinetag.h"
#include "view/linebreak.h"
#include "view/lineplace.h"
#include "view/linewalk.h"
#include "view/listmarker.h"
#include "view/pageview.h"
#include "view/paraformat.h"
#include "view/parahint.h"
#include "view/services.h"
#include "view/stylesheet.h"
#include "view/stylestack.h"
#include "view/textrun.h"
#include "view/viewhost.h"
#include "view/vpara.h"

bool EraseOnUpdate = true;

namespace {

bool IsList(int code) { return code >= TAG_DL - 1 && code <= TAG_UL; }

// The stacks as they stood, given back whatever painting pushed.
struct StackMark {
    PageView* view;
    int32_t fonts;
    int32_t emphases;
    // The depths are read here, so a mark has to be declared before the first push it is to undo.
    // The destructor then unwinds on every way out of the scope, early returns included.
    explicit StackMark(PageView* v) : view(v), fonts(v->fontDepth), emphases(v->emphDepth) {}
    ~StackMark() { ViewUnwindStacks(view, fonts, emphases, false); }
};

// Pushes the font, and an emphasis only when the style has a colour of its own. Nothing tells the
// caller how many entries were pushed, so it must hold a StackMark instead of popping by hand.
void PushNormal(PageView* view) {
    const ParaStyle& normal = view->styleSheet->para[STYLE_PARA_NORMAL];
    ViewPushFont(view, normal.font);
    if (normal.color) ViewPushEmphasis(view, 0, normal.color, 0, 1);
}

// Painting goes over a highlight that stood on the screen, so the flag saying it is drawn is
// dropped before it is asked for again. A hidden selection, or one not drawn before, is left
// alone; the caret is repainted either way.
void RedrawMarks(PageView* view) {
    if (!(view->flags & VIEW_SELECTION_HIDDEN) && (view->selection.start.flags & POS_HIGHLIGHT_DRAWN)) {
        view->selection.start.flags &= uint16_t(~POS_HIGHLIGHT_DRAWN);
        SelRedrawHighlight(view, &view->selection);
    }
    CaretRepaint(view->window);
}

COLOR PageColor(const PageView* view) { return view->doc ? ViewDocRead(view->doc).bgColor : ViewHostGet().sysBackColor(); }

// The pen of both tools set to the colour and style; the brush untouched.
void SetPen(WINDOW win, const DRAW_CTOOLS& base, COLOR color, PEN_STYLE style) {
    CPEN pen = base.pen;
    pen.pat = PAT_SOLID;
    pen.color = color;
    pen.style = style;
    xvt_dwin_set_cpen(win, &pen);
}

void BarLine(WINDOW win, int32_t y, int32_t clientWidth) {
    // A PNT takes the vertical coordinate first, so both points share y and differ in x. A client
    // width of 500 gives a line from 6 to 494.
    PNT line[2] = {{ViewKitCoord(y), short(VIEW_BAR_MARGIN)}, {ViewKitCoord(y), ViewKitCoord(clientWidth - VIEW_BAR_MARGIN)}};
    xvt_dwin_draw_polyline(win, line, 2);
}

// The picture the page's background is tiled with, once it can be.
ImageCacheEntry* TiledImage(const Doc* doc) {
    ImageCacheEntry* entry = doc ? ViewDocRead(doc).bgImage : nullptr;
    if (!entry || !entry->image || !(entry->flags & IMAGE_LOADED)) return nullptr;
    if (entry->image == ImagePendingIcon() || entry->image == ImageBrokenIcon()) return nullptr;
    return entry;
}

// The owner's pixmap holding the entry's picture; made or remade as needed.
// A print view draws with the pixmap of the view it prints, kept in that
// view's record alone, so that freeing the print view's record leaves it.
WINDOW BackgroundPixmap(PageView* view, ImageCacheEntry* entry) {
    PageView* owner = PageWinIsPrintView(view) && view->nextView ? view->nextView : view;
    PageWinTools* own = owner->tools;
    if (!own) return NULL_WIN;
    // The pixmap is filled once per picture: while the same entry is asked for, later paints
    // return here without drawing the image again.
    if (own->backgroundImage == entry && own->backgroundPixmap) return own->backgroundPixmap;
    if (entry->width == 0 || entry->height == 0) {
        short w = 0, h = 0;
        xvt_image_get_dimensions(entry->image, &w, &h);
        entry->width = w;
        entry->height = h;
    }
    if (entry->width <= 0 || entry->height <= 0) return NULL_WIN;
    if (own->backgroundPixmap) {
        RCT r;
        xvt_vobj_get_client_rect(own->backgroundPixmap, &r);
        // Only a pixmap too small in either direction is replaced. One of 200 by 100 is reused for
        // a picture of 150 by 80, which fills its top left corner; the remains of the older
        // picture outside it don't show, since ViewPaintBackground takes its source from the
        // entry's own size.
        if (r.right - r.left < entry->width || r.bottom - r.top < entry->height) {
            xvt_vobj_set_attr(NULL_WIN, ATTR_PMAP_DESTROYING, 1);
            xvt_pmap_destroy(own->backgroundPixmap);
            xvt_vobj_set_attr(NULL_WIN, ATTR_PMAP_DESTROYING, 0);
            // Both fields are emptied together, so that if the creation below fails the record
            // names neither a destroyed pixmap nor a picture it no longer holds.
            own->backgroundPixmap = NULL_WIN;
            own->backgroundImage = nullptr;
        }
    }
    if (!own->backgroundPixmap) {
        own->backgroundPixmap = xvt_pmap_create(owner->outputWindow, IMAGE_MAPPED, short(entry->width),
                                                short(entry->height), 0);
        if (!own->backgroundPixmap) return NULL_WIN;
    }
    RCT whole{0, 0, short(entry->height), short(entry->width)};
    xvt_dwin_draw_image(own->backgroundPixmap, entry->image, &whole, &whole);
    own->backgroundImage = entry;
    return own->backgroundPixmap;
}

// C++ division truncates towards zero, which would pick the wrong tile left of or above the
// document's origin. FloorDiv(-5, 100) is -1, where plain division gives 0; CeilDiv(550, 100) is
// 6. The divisor must not be 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// The tiles of one axis over window pixels from .. to at origin o: the
// document places of their starts, th apart.
struct TileRange {
    int64_t first;
    int64_t end;
};
// Rounds outwards to whole tiles, with end exclusive. Origin 250, pixels 0 to 300 and size 100
// give first 200 and end 600, so tiles start at 200, 300, 400 and 500. Since starts are multiples
// of size in document coordinates, the pattern scrolls with the page.
TileRange Tiles(int64_t origin, int32_t from, int32_t to, int64_t size) {
    return {size * FloorDiv(origin + from, size), size * CeilDiv(origin + to, size)};
}

// The first top-level paragraph that reaches document y from (without
// structure bars, which every block draws), found from the one at the
// window's top: most rectangles painted lie in the window, which stays
// where it is or moves a little.
VPara* FirstToPaint(PageView* view, int32_t yFrom) {
    VPara* p = view->root;
    if (!p || (view->flags & VIEW_SHOW_BARS)) return p;
    // Asks for a next paragraph as well, so the walks below stop at the last one and never run off
    // the list.
    auto above = [](const VPara* v, int64_t y) { return v->next && int64_t(v->y) + v->height <= y; };
    int32_t windowTop = std::min(view->yOrigin, yFrom);
    VPara* last = ViewHintPainted(view);
    // The list is walked forwards only, so the remembered paragraph serves as a start only when it
    // is top-level and begins at or above the place sought. Otherwise the walk starts at the root.
    if (last && !last->parent && last->y <= windowTop) p = last;
    while (above(p, windowTop)) p = p->next;
    // The paragraph at the window's top is remembered, not the one returned. With the window at
    // 1000 and a rectangle at 1400, storing the latter would make the next paint near the top
    // start over from the root.
    ViewHintSetPainted(view, p);
    while (above(p, yFrom)) p = p->next;
    return p;
}

}  // namespace

void ViewRepaint(PageView* view) {
    if (!view || !view->outputWindow) return;
    // An RCT is filled in the order top, left, bottom, right, so the height comes before the
    // width.
    RCT r{0, 0, ViewKitCoord(view->clientHeight), ViewKitCoord(view->clientWidth)};
    ViewPaintRect(view->outputWindow, r, true);
}

void ViewOnUpdate(WINDOW win, EVENT* ev) { ViewPaintRect(win, ev->v.update.rct, EraseOnUpdate); }

// The flag is global because the update reaches ViewOnUpdate through the kit, with no argument to
// carry the choice. The former value is put back, not simply true, so nested calls keep the outer
// setting.
void ViewUpdateNoErase(WINDOW win) {
    bool erase = EraseOnUpdate;
    EraseOnUpdate = false;
    xvt_dwin_update(win);
    EraseOnUpdate = erase;
}

void ViewPaintArea(WINDOW win, const ViewRect& rect, bool erase) { ViewPaintRect(win, RectClamp(rect), erase); }

void ViewPaintRect(WINDOW win, const RCT& rect, bool erase) {
    // The window may have no view, or a record whose tag doesn't match; both are left before
    // anything else in the record is read.
    PageView* view = PageWinViewOf(win);
    if (!view || view->tag != PAGEVIEW_TAG) return;
    if (view->tools) view->tools->toolFlags |= TOOLS_BACKGROUND_PAINTED;
    // A view without a Doc, or a Doc without content yet, shows its colour.
    if (!view->doc || !ViewDocRead(view->doc).loaded || !view->styleSheet) {
        ViewPaintBackground(view);
        return;
    }
    RCT r = rect;
    // The rectangle is cut to the client area, and an empty result leaves before the clip is
    // touched. A rectangle from -20 to 900 in a window 600 high becomes 0 to 600.
    r.top = std::max<short>(r.top, 0);
    r.left = std::max<short>(r.left, 0);
    r.bottom = short(std::min<int32_t>(r.bottom, view->clientHeight));
    r.right = short(std::min<int32_t>(r.right, view->clientWidth));
    if (r.top >= r.bottom || r.left >= r.right) return;
    WINDOW out = view->outputWindow;
    StackMark mark(view);
    // The clip comes before the background, which clears and tiles within it. It is lifted again
    // at the end, after the marks, so that later drawing isn't confined to this rectangle.
    xvt_dwin_set_clip(out, &r);
    if (erase) ViewPaintBackground(view);
    PushNormal(view);
    // Window rows become document rows by adding the origin; the clamped sum keeps a page near the
    // 32-bit limit from wrapping to a negative y.
    int32_t yFrom = ViewAddClamped(view->yOrigin, r.top), yTo = ViewAddClamped(view->yOrigin, r.bottom);
    ViewPaintParas(view, FirstToPaint(view, yFrom), yFrom, yTo);
    RedrawMarks(view);
    xvt_dwin_set_clip(out, nullptr);
}

// Walks the tree with a running y and an explicit stack of open containers. Each container keeps
// the style index its push answered, so that it can be popped on the way up. Reaching yTo doesn't
// end the walk at once: the open containers are closed one by one, which draws their lower bars
// and leaves the style stacks as they were found. An empty list answers 0.
int32_t ViewPaintParas(PageView* view, VPara* first, int32_t yFrom, int32_t yTo) {
    int32_t y = first ? first->y : 0;
    bool bars = (view->flags & VIEW_SHOW_BARS) && !PageWinIsPrintView(view);
    // Down into containers and back up without recursion: pages nest deeply.
    struct Level {
        VPara* para;
        int style;
    };
    std::vector<Level> open;
    VPara* p = first;
    while (p || !open.empty()) {
        // Two cases lead up a level: the children are used up, or y has passed the rectangle. In
        // the second case the container's next sibling is met with the same y, so the walk goes
        // straight on upwards until nothing is open.
        if (!p || y >= yTo) {
            if (open.empty()) break;
            Level level = open.back();
            open.pop_back();
            VPara* c = level.para;
            int code = c->elem ? c->elem->code : 0;
            if (bars && (IsList(code) || code == TAG_FORM)) ViewDrawStructureBars(view, c, false, code == TAG_FORM);
            ViewPopParaStyle(view, level.style);
            // The container ends where its children did; the list above
            // goes on after it.
            p = c->next;
            continue;
        }
        // A paragraph wholly above the rectangle is passed over whole, its
        // styles unpushed: the stacks stand the same at each sibling.  With
        // structure bars shown every block is visited, since a bar is drawn
        // a pixel outside its block.
        if (!bars && int64_t(y) + p->height <= yFrom) {
            y = ViewAddClamped(y, p->height);
            p = p->next;
            continue;
        }
        int style = ViewPushParaStyle(view, p);
        if (p->firstChild) {
            int code = p->elem ? p->elem->code : 0;
            if (bars && (IsList(code) || code == TAG_FORM)) ViewDrawStructureBars(view, p, true, code == TAG_FORM);
            open.push_back({p, style});
            // The first child's own y is taken rather than the container's, since the two may
            // differ by space above the child.
            y = p->firstChild->y;
            p = p->firstChild;
            continue;
        }
        int32_t bottom = ViewAddClamped(y, p->height);
        // With bars shown a leaf above the rectangle gets this far as well; it still moves y on,
        // but its lines aren't painted.
        if (bottom > yFrom) bottom = ViewPaintLeaf(view, p, yFrom, yTo);
        ViewPopParaStyle(view, style);
        y = bottom;
        p = p->next;
    }
    return y;
}

int32_t ViewPaintLeaf(PageView* view, VPara* v, int32_t yFrom, int32_t yTo) {
    StackMark mark(view);
    // Centring is counted anew for each leaf, so a count left by the one before can't shift this
    // one's lines.
    view->centerDepth = 0;
    // The paragraph's style stands already: ViewPaintParas pushed it.
    if (v->lineStart && v->lineCount > 0) {
        // Lines are sought in paragraph coordinates: with v->y at 500 and yFrom at 530 the line at
        // 30 is the first painted. The loop stops at the first line whose top is at or below yTo.
        // A leaf without line arrays draws nothing but still answers its bottom.
        int32_t i = ViewLineAtY(view, v, ViewClamp32(int64_t(yFrom) - v->y));
        while (i < v->lineCount && int64_t(v->y) + v->lineY[i] < yTo) {
            ViewPaintLines(view, v, i);
            ++i;
        }
    }
    return ViewAddClamped(v->y, v->height);
}

void ViewPaintLines(PageView* view, VPara* v, int32_t i) {
    const Elem* e = v->elem;
    if (!e || !e->text || !v->lineStart || i < 0 || i >= v->lineCount) return;
    int64_t xo = view->xOrigin;
    // Sums are made in 64 bits and then clamped, so a line far outside the window gets an extreme
    // coordinate instead of wrapping round into view.
    int32_t top = ViewClamp32(int64_t(v->y) + v->lineY[i] - view->yOrigin);
    int32_t baseline = ViewAddClamped(top, v->lineAscent[i]);
    if (i == 0) ViewDrawListMarker(view, v, ViewAddClamped(v->firstIndent, VIEW_LEFT_EDGE), view->yOrigin);
    // The walk that placed the line: every run is drawn where its link area
    // and caret places lie.
    ViewLineWalk walk(view, v, i, VIEW_OBJ_DRAW);
    ViewLineItem item;
    while (walk.Next(&item)) {
        int32_t at = ViewClamp32(item.x - xo);
        switch (item.kind) {
            case VIEW_ITEM_MARKER:
                if (item.rule) ViewDrawRule(view, ViewAddClamped(top, v->lineAscent[i]), item.start);
                break;
            case VIEW_ITEM_TAB: ViewDrawGap(view, baseline, at, ViewClamp32(item.width), view->emphDepth); break;
            case VIEW_ITEM_BLANK:
                if (item.width) ViewDrawGap(view, baseline, at, ViewClamp32(item.width), item.emphDepth);
                break;
            case VIEW_ITEM_TEXT: ViewDrawTextRun(view, at, baseline, item.start, int32_t(item.end - item.start)); break;
        }
        // Each item taken with Next is followed by one Step, also when nothing was drawn for it,
        // such as a marker that is no rule or a blank of no width.
        walk.Step(item);
    }
}

// The defaults are a shaded, centred rule over the full available width, and an attribute replaces
// one only when it can be read. SIZE and WIDTH must begin with a digit, so "-5" or an empty value
// leaves the default standing.
void ViewDrawRule(PageView* view, int32_t t, const char* hr) {
    WINDOW win = view->outputWindow;
    int32_t avail = view->clientWidth - VIEW_RULE_AVAIL_RESERVE;
    int64_t width = avail;
    int32_t size = VIEW_RULE_DEFAULT_SIZE;
    enum { LEFT, CENTRE, RIGHT } align = CENTRE;
    bool shaded = true;
    size_t len = ElemItemLen(hr);
    bool bare = len <= ELEM_MARKER_HEAD;
    if (!bare) {
        std::string value;
        if (ViewMarkerAttr(hr, len, "NOSHADE", value)) shaded = false;
        if (ViewMarkerAttr(hr, len, "SIZE", value) && value[0] >= '0' && value[0] <= '9')
            size = ViewReadNumber(value.c_str());
        if (ViewMarkerAttr(hr, len, "WIDTH", value) && value[0] >= '0' && value[0] <= '9') {
            int64_t n = ViewReadNumber(value.c_str());
            // A percentage is taken of the available width, anything else is points. In a client
            // width of 644, 600 pixels are available, so 50% is 300 wide; centred, and with no
            // horizontal scrolling, it runs from 150 + 21 = 171 to 471.
            width = value.find('%') != std::string::npos ? n * avail / 100
                                                         : ViewPointsToPixels(int32_t(n), view->resolutionX);
        }
        if (ViewMarkerAttr(hr, len, "ALIGN", value)) {
            if (strcasecmp(value.c_str(), "right") == 0) align = RIGHT;
            else if (strcasecmp(value.c_str(), "left") == 0) align = LEFT;
        }
    }
    StyleSheet* sheet = view->styleSheet;
    if (bare && sheet && sheet->ruleImage && sheet->ruleImage->image) {
        short w = 0, h = 0;
        xvt_image_get_dimensions(sheet->ruleImage->image, &w, &h);
        // The picture keeps its natural size and is centred in the available width; one wider than
        // that starts at the left edge instead of at a negative offset.
        int64_t left = std::max<int64_t>(0, (int64_t(avail) - w) / 2) + VIEW_RULE_LEFT - view->xOrigin;
        RCT dest{ViewKitCoord(t), ViewKitCoord(left), ViewKitCoord(int64_t(t) + h), ViewKitCoord(left + w)};
        RCT source{0, 0, h, w};
        xvt_dwin_draw_image(win, sheet->ruleImage->image, &dest, &source);
        return;
    }
    // A size that rounds down to nothing still gives one pixel, so a rule doesn't vanish.
    int32_t pixels = std::max(ViewPointsToPixels(size, view->resolutionY), 1);
    int64_t offset = align == LEFT ? 0 : align == CENTRE ? (avail - width) / 2 : avail - width;
    // A rule wider than the space available would get a negative offset when centred or set right;
    // it starts at the left instead and runs over on the right.
    offset = std::max<int64_t>(offset, 0);
    int64_t left = offset + VIEW_RULE_LEFT - view->xOrigin;
    int64_t right = left + width;
    DRAW_CTOOLS saved;
    xvt_dwin_get_draw_ctools(win, &saved);
    DRAW_CTOOLS tools = saved;
    if (pixels >= 2) {
        tools.brush.pat = PAT_SOLID;
        xvt_dwin_set_draw_ctools(win, &tools);
    }
    if (!shaded || pixels < 2) {
        // ViewRect lists top, bottom, left, right, unlike the kit's RCT, so the order of the
        // values matters here.
        RectDraw(win, ViewRect{t, ViewAddClamped(t, pixels), ViewClamp32(left), ViewClamp32(right)});
    } else {
        // An odd height gives the extra pixel to the lower half: 5 pixels are 2 in the brush
        // colour over 3 in the mid tone.
        int32_t half = ViewAddClamped(t, pixels / 2);
        RectDraw(win, ViewRect{t, half, ViewClamp32(left), ViewClamp32(right)});
        COLOR bg = view->doc ? ViewDocRead(view->doc).bgColor : ViewHostGet().sysBackColor();
        COLOR fg = view->doc ? ViewDocRead(view->doc).textColor : ViewHostGet().sysTextColor();
        // Averages one 8-bit channel of page and text colour and puts it back in place. Each
        // channel is handled alone so that no carry spills into its neighbour: 0xFF and 0x00 give
        // 0x7F.
        auto mid = [&](int shift) { return ((((bg >> shift) & 0xFF) + ((fg >> shift) & 0xFF)) / 2) << shift; };
        COLOR tone = mid(16) | mid(8) | mid(0);
        tools.pen.color = tone;
        tools.brush.color = tone;
        xvt_dwin_set_draw_ctools(win, &tools);
        RectDraw(win, ViewRect{half, ViewAddClamped(t, pixels), ViewClamp32(left), ViewClamp32(right)});
    }
    // The window's tools were changed for the fill, so the saved ones are put back for the text
    // that follows.
    xvt_dwin_set_draw_ctools(win, &saved);
}

void ViewDrawStructureBars(PageView* view, VPara* v, bool top, bool form) {
    if (PageWinIsPrintView(view)) return;
    WINDOW win = view->viewWindow;
    // The bar goes to the view's window and, when output is directed elsewhere, to that window
    // too. If both are the same, second stays null and the bar is drawn once.
    WINDOW second = view->outputWindow != win ? view->outputWindow : NULL_WIN;
    RCT secondClip{};
    bool secondClipped = second && xvt_dwin_get_clip(second, &secondClip);
    // A bar lies a pixel outside its block and may fall outside the rectangle being painted, so
    // the second window's clip is lifted and restored at the end.
    if (second) xvt_dwin_set_clip(second, nullptr);
    DRAW_CTOOLS tools;
    xvt_dwin_get_draw_ctools(win, &tools);
    // For a block at 200 with 10 above and a height of 80, the upper bar lies at 209 and the lower
    // at 281.
    int32_t y = top ? ViewAddClamped(v->y, int64_t(v->spaceAbove) - 1) : ViewAddClamped(v->y, int64_t(v->height) + 1);
    int32_t& stored = top ? v->topBarY : v->bottomBarY;
    int32_t old = stored;
    // The position is kept in document coordinates and updated once, before either window is
    // drawn, since both must erase the same old bar.
    stored = y;
    WINDOW targets[2] = {win, second};
    if (old != y) {
        for (WINDOW w : targets) {
            if (!w) continue;
            SetPen(w, tools, PageColor(view), P_SOLID);
            BarLine(w, ViewClamp32(int64_t(old) - view->yOrigin), view->clientWidth);
        }
    }
    // A monochrome display keeps the colour of the window's own pen, as grey isn't available
    // there.
    COLOR color = ViewHostGet().monoDisplay() ? tools.pen.color : VIEW_BAR_COLOR;
    for (WINDOW w : targets) {
        if (!w) continue;
        SetPen(w, tools, color, form ? P_DOT : P_DASH);
        BarLine(w, ViewClamp32(int64_t(y) - view->yOrigin), view->clientWidth);
        xvt_dwin_set_cpen(w, &tools.pen);
    }
    if (second && secondClipped) xvt_dwin_set_clip(second, &secondClip);
}

void ViewPaintBackground(PageView* view) {
    WINDOW win = view->outputWindow;
    xvt_dwin_clear(win, PageColor(view));
    ImageCacheEntry* entry = TiledImage(view->doc);
    if (!entry) return;
    // This has to precede the size calculation: it fills in the entry's width and height when they
    // are still 0, and the check below would otherwise give up on a usable picture.
    WINDOW pixmap = BackgroundPixmap(view, entry);
    // A picture of no size, or a scale of 0, would tile forever.
    int64_t w = int64_t(entry->width) * view->scaleX, h = int64_t(entry->height) * view->scaleY;
    if (!pixmap || w <= 0 || h <= 0) return;
    RCT clip;
    // Only tiles touching the clip are drawn. Without a clip the whole client area counts.
    if (!xvt_dwin_get_clip(win, &clip)) clip = RCT{0, 0, ViewKitCoord(view->clientHeight), ViewKitCoord(view->clientWidth)};
    clip.bottom = short(std::min<int32_t>(clip.bottom, view->clientHeight));
    clip.right = short(std::min<int32_t>(clip.right, view->clientWidth));
    if (clip.top >= clip.bottom || clip.left >= clip.right) return;
    TileRange down = Tiles(view->yOrigin, clip.top, clip.bottom, h);
    TileRange across = Tiles(view->xOrigin, clip.left, clip.right, w);
    for (int64_t y = down.first; y < down.end; y += h) {
        for (int64_t x = across.first; x < across.end; x += w) {
            int64_t top = y - view->yOrigin, left = x - view->xOrigin;
            // A tile cut at the window's top or left starts as far into
            // the picture as it was cut.
            int64_t cutY = top < 0 ? -top : 0, cutX = left < 0 ? -left : 0;
            RCT dest{short(top + cutY), short(left + cutX), short(top + h), short(left + w)};
            // The cut is in window pixels and the source in picture pixels, so it is divided by
            // the scale. A picture 50 high at scale 2 makes tiles of 100; one cut by 50 at the top
            // starts at picture row 25.
            RCT source{short(cutY / view->scaleY), short(cutX / view->scaleX), short(entry->height),
                       short(entry->width)};
            xvt_dwin_draw_pmap(win, pixmap, &dest, &source);
        }
    }
}

int32_t ViewPrintBand(PageView* view, int32_t pageTop, int32_t printedSoFar, RCT band) {
    // The band arrives by value and is shortened to the client height when taller. The caller
    // learns of this only from the height returned, which is also given when there is nothing to
    // print.
    if (band.bottom - band.top > view->clientHeight) band.bottom = ViewKitCoord(int64_t(band.top) + view->clientHeight);
    Doc* doc = view->doc;
    if (!doc || !view->styleSheet) return band.bottom - band.top;
    WINDOW win = view->outputWindow;
    // The page's origin first, so that its background tiles line up with it.
    view->yOrigin = pageTop;
    if (ViewDocRead(doc).bgImage) ViewPaintBackground(view);
    StackMark mark(view);
    if (printedSoFar == 0) {
        // The first of title, name and URL that is set is used; with none there is no heading.
        const char* header = ViewDocRead(doc).title ? ViewDocRead(doc).title : ViewDocRead(doc).name ? ViewDocRead(doc).name : ViewDocRead(doc).url;
        if (header) {
            xvt_dwin_set_font(win, view->styleSheet->para[STYLE_PARA_NORMAL].font);
            int leading = 0, ascent = 0, descent = 0;
            xvt_dwin_get_font_metrics(win, &leading, &ascent, &descent);
            int32_t width = ViewTextWidth(win, header, -1);
            // Text is placed by its baseline, so the ascent is added to bring its top to the
            // band's top.
            xvt_dwin_draw_text(win, (view->clientWidth - width) / 2, band.top + ascent, header, -1);
        }
    }
    PushNormal(view);
    // The band is relative to its page: with pageTop 3000, a band of 200 to 400 paints document
    // rows 3200 to 3400. The walk starts at the root for each band and passes over what lies
    // above.
    ViewPaintParas(view, view->root, ViewAddClamped(pageTop, band.top), ViewAddClamped(pageTop, band.bottom));
    return band.bottom - band.top;
}

void ViewRepaintLine(PageView* view, VPara* v, int32_t offset, int32_t x) {
    if (!v || !v->elem || !v->elem->text || !v->lineStart || v->lineCount <= 0 || !view->styleSheet) return;
    WINDOW win = view->outputWindow;
    {
        StackMark mark(view);
        view->centerDepth = 0;
        PushNormal(view);
        // The enclosing styles must be pushed, outermost first, before the line is drawn, since
        // here no walk from the root has done it.
        ViewFormatAncestors(view, v);
        int32_t i = ViewLineAtOffset(view, v, v->elem->text + offset);
        // Typing in a centred or justified line moves the text before the caret too, so it is
        // cleared from the left edge. Otherwise, at document x 340 with xOrigin 40, clearing
        // starts at window x 300.
        bool whole = view->centerDepth != 0 || v->alignment == VPARA_ALIGN_CENTRE ||
                     v->alignment == VPARA_ALIGN_JUSTIFY || offset == 0;
        int32_t x0 = whole ? 0 : ViewClamp32(int64_t(x) - view->xOrigin);
        int32_t top = ViewClamp32(int64_t(v->y) + v->lineY[i] - view->yOrigin);
        int32_t bottom = ViewAddClamped(top, int64_t(v->lineAscent[i]) + v->lineDescent[i]);
        RCT clip = RectClamp(ViewRect{top, bottom, x0, view->clientWidth});
        xvt_dwin_set_clip(win, &clip);
        ViewPaintBackground(view);
        // Only what was cleared is drawn again: smoothed glyphs drawn over
        // themselves would darken at every key.
        ViewPaintLines(view, v, i);
        xvt_dwin_set_clip(win, nullptr);
    }
    RedrawMarks(view);
}

void ViewRestyleLinksTo(PageView* view, Doc* doc) {
    if (!view || !doc || !ViewDocRead(doc).url) return;
    int64_t windowTop = view->yOrigin, windowBottom = int64_t(view->yOrigin) + view->clientHeight;
    // The edits below lay the page out again, which rebuilds the array:
    // the links to restyle are found first.
    std::vector<std::pair<Elem*, int32_t>> links;
    for (int32_t i = 0; i < view->hotspotCount; ++i) {
        const Hotspot& h = view->hotspots[i];
        // Compares in document coordinates; a link that only touches the window's edge counts as
        // visible.
        if (h.bottom < windowTop || h.top > windowBottom || !h.url || !h.elem) continue;
        if (NameCompare(h.url, ViewDocRead(doc).url) != 0) continue;
        links.emplace_back(h.elem, h.offset);
    }
    for (const auto& [elem, offset] : links) {
        VPara* v = ViewFindVPara(view, nullptr, elem->index);
        // An earlier pass of this loop has laid text out again, so the paragraph is looked up
        // afresh by index and used only if it still holds the same element.
        if (!v || v->elem != elem) continue;
        // The range names the view's own VPara: a copy's line arrays would
        // dangle once the layout grows the original's.  It is marked as no
        // view's edit, so no selection moves with it.
        Selection range{};
        range.start.offset = offset;
        range.start.vpara = v;
        range.start.flags = POS_NO_VIEW_EDIT;
        range.end = range.start;
        // The range runs from the link to the end of its element, not just over the link's own
        // text.
        range.end.offset = elem->length;
        // The page edited is the one this view shows; the Doc passed in serves only for its URL.
        Doc* shown = view->doc;
        ViewBeforeEdit(shown, &range);
        ViewRelayoutEdit(shown, &range);
        ViewAfterEdit(shown, &range, false);
    }
}
