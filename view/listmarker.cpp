#include "view/listmarker.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "kit/dwin.h"
#include "kit/font.h"
#include "kit/image.h"
#include "kit/rect.h"
#include "lib/lhtml/elem.h"
#include "lib/lhtml/elemtext.h"
#include "lib/strings.h"
#include "view/geometry.h"
#include "view/imagecache.h"
#include "view/inlinetag.h"
#include "view/linebreak.h"
#include "view/pageview.h"
#include "view/paint.h"
#include "view/stylesheet.h"
#include "view/stylestack.h"
#include "view/textpos.h"
#include "view/textrun.h"
#include "view/viewhost.h"
#include "view/vpara.h"

namespace {

bool IsList(int code) { return code >= TAG_DL && code <= TAG_UL; }

// An item that holds only a list, as the editor may leave one: an item with
// an empty paragraph and the list after it in the same list.  Its marker goes
// on the first line of that list, as its first item's does, and not on a
// blank row of its own.
bool HoldsOnlyAList(const Elem* q) {
    if (!q || q->code != TAG_LI || !q->next || !IsList(q->next->code)) return false;
    const Elem* p = q->children;
    if (!p || p->children || p->next) return false;
    for (int32_t i = 0; i < p->length; ++i)
        if (p->text[i] != ' ' && p->text[i] != '\t' && p->text[i] != '\n' && p->text[i] != '\r') return false;
    return true;
}

// The item whose marker the paragraph of e carries: the enclosing LI of a
// list, when e is its first leaf.
const Elem* MarkedItem(const Elem* e) {
    const Elem* q = e ? ViewEnclosingItem(e) : nullptr;
    if (!q || !q->parent || q->code != TAG_LI || !ViewIsFirstLeafOf(q, e) || HoldsOnlyAList(q)) return nullptr;
    return q;
}

// The VPara of an item that holds the list whose first leaf is v, or null:
// the item whose first child that list is ("<LI><OL>"), or an item just
// before the list that holds only a blank paragraph (HoldsOnlyAList).  Its
// marker goes on v's first line, beside that list's own.
const VPara* HolderOf(const PageView* view, const VPara* v) {
    for (const VPara* a = v; a; a = a->parent) {
        if (a->elem && IsList(a->elem->code)) {
            const VPara* up = a->parent;
            if (up && up->elem && up->elem->code == TAG_LI && up->firstChild == a && up->parent) return up;
            const VPara* prev = nullptr;
            for (const VPara* s = up ? up->firstChild : view->root; s && s != a; s = s->next) prev = s;
            if (prev && prev->elem && prev->elem->next == a->elem && HoldsOnlyAList(prev->elem) && prev->firstChild)
                return prev;
            return nullptr;
        }
        if (a->parent && a->parent->firstChild != a) return nullptr;
    }
    return nullptr;
}

// An attribute of a start tag's attribute text, read whole.
bool AttrOf(const char* attributes, const char* name, std::string& value) {
    value.clear();
    if (!attributes) return false;
    value.assign(std::strlen(attributes) + 1, '\0');
    bool found = HtmlGetAttr(attributes, 0, value.data(), ptrdiff_t(value.size()), name);
    value.resize(found ? std::char_traits<char>::length(value.c_str()) : 0);
    return found;
}

bool StartsWithDigit(const std::string& s) { return !s.empty() && s[0] >= '0' && s[0] <= '9'; }

int ListLevel(const Elem* e, int code) {
    int count = 0;
    for (; e; e = e->parent)
        if (e->code == code) ++count;
    return count > 0 ? (count - 1) % 4 : 0;
}

// The bullet style of the list around the item q; an image bullet whose
// sheet names no picture is a disc.
int BulletStyleOf(const PageView* view, const Elem* q, const Elem* list, int* level) {
    *level = ViewBulletLevel(q);
    const BulletStyle& bullet = view->styleSheet->bullets[*level];
    int style = ViewBulletType(bullet.style, list->attributes);
    if (style == STYLE_BULLET_IMAGE && !(bullet.imageUrl && *bullet.imageUrl)) style = STYLE_BULLET_DISC;
    return style;
}

ImageCacheEntry* BulletImage(PageView* view, int level) {
    BulletStyle& bullet = view->styleSheet->bullets[level];
    if (!bullet.image) bullet.image = ImageLoad(bullet.imageUrl, view->styleSheet->name, nullptr, view);
    return bullet.image;
}

void ImageSize(const ImageCacheEntry* entry, short* width, short* height) {
    *width = *height = 0;
    if (entry && entry->image) xvt_image_get_dimensions(entry->image, width, height);
}

// The number of an item and the width of its text, in the sheet's Normal
// font, which is pushed for it and popped again.
struct ItemNumber {
    int32_t number;
    int32_t width;      // of the number's text
    int32_t zeroWidth;  // of "000", the least room a number takes
    char text[VIEW_ITEM_NUMBER_SIZE];
};

int32_t ItemNumberOf(const Elem* q);

void NumberOf(PageView* view, const Elem* q, const Elem* list, ItemNumber* out) {
    StyleSheet* sheet = view->styleSheet;
    ViewPushFont(view, sheet->para[STYLE_PARA_NORMAL].font);
    int style = ViewNumberType(sheet->numbering[ViewNumberLevel(q)], list->attributes);
    out->number = ItemNumberOf(q);
    out->width = ViewFormatItemNumber(view, out->text, VIEW_ITEM_NUMBER_SIZE, out->number, style);
    out->zeroWidth = ViewTextWidth(view->viewWindow, "0000", 3);
    ViewPopFont(view);
}

// Item numbers within a layout: the tree does not change while one runs,
// and the items are numbered in order, so each count goes on from the last
// item's instead of from the list's start.
struct NumberMemo {
    int32_t scope = 0;
    const Elem* list = nullptr;
    const Elem* item = nullptr;
    int64_t number = 0;
};
NumberMemo g_memo;

// Counts the list's items from c, whose number before it is n, up to the
// item q; false when q does not follow.  Only items count: a list nested
// between two of them, and the paragraph a stray end tag of an item makes,
// are no items the writer wrote.
bool CountTo(const Elem* c, int64_t n, const Elem* q, int64_t* number) {
    std::string value;
    for (; c; c = c->next) {
        if (c->code != TAG_LI && c != q) continue;
        if (AttrOf(c->attributes, "VALUE", value) && StartsWithDigit(value)) n = ViewReadNumber(value.c_str());
        if (c == q) {
            *number = n;
            return true;
        }
        ++n;
    }
    return false;
}

const char* const ROMAN_LOWER[] = {"m", "cm", "d", "cd", "c", "xc", "l", "xl", "x", "ix", "v", "iv", "i"};
const char* const ROMAN_UPPER[] = {"M", "CM", "D", "CD", "C", "XC", "L", "XL", "X", "IX", "V", "IV", "I"};
const int32_t ROMAN_VALUES[] = {1000, 900, 500, 400, 100, 90, 50, 40, 10, 9, 5, 4, 1};

// The numeral, whole letters at a time while they fit in room bytes.
std::string Roman(int32_t k, bool upper, size_t room) {
    std::string out;
    const char* const* letters = upper ? ROMAN_UPPER : ROMAN_LOWER;
    for (int i = 0; i < 13; ++i) {
        size_t len = std::strlen(letters[i]);
        while (k >= ROMAN_VALUES[i]) {
            if (out.size() + len > room) return out;
            out += letters[i];
            k -= ROMAN_VALUES[i];
        }
    }
    return out;
}

void ClearRect(PageView* view, const RCT& rect) {
    WINDOW win = view->outputWindow;
    RCT clip;
    bool clipped = xvt_dwin_get_clip(win, &clip);
    RCT inside;
    if (!xvt_rect_intersect(&inside, &rect, &clip)) return;
    xvt_dwin_set_clip(win, &inside);
    ViewPaintBackground(view);
    xvt_dwin_set_clip(win, clipped ? &clip : nullptr);
}

void DrawBullet(PageView* view, const Elem* q, const Elem* list, int32_t indent, int32_t lineTop,
                int32_t baseline, int32_t a) {
    WINDOW win = view->outputWindow;
    int level = 0;
    int style = BulletStyleOf(view, q, list, &level);
    int64_t xo = view->xOrigin;
    if (style == STYLE_BULLET_IMAGE) {
        ImageCacheEntry* entry = BulletImage(view, level);
        short width, height;
        ImageSize(entry, &width, &height);
        if (!width || !height) return;
        int64_t left = int64_t(indent) - xo + 4;
        RCT dest{ViewKitCoord(baseline), ViewKitCoord(left), ViewKitCoord(int64_t(baseline) + height),
                 ViewKitCoord(left + width)};
        RCT source{0, 0, height, width};
        xvt_dwin_draw_image(win, entry->image, &dest, &source);
        return;
    }
    int64_t left = int64_t(indent) - a - a / 2 - xo;
    RCT rect{ViewKitCoord(int64_t(lineTop) + a / 3), ViewKitCoord(left), ViewKitCoord(int64_t(lineTop) + a),
             ViewKitCoord(left + a - a / 3)};
    DRAW_CTOOLS saved;
    xvt_dwin_get_draw_ctools(win, &saved);
    CBRUSH brush = saved.brush;
    bool filled = style == STYLE_BULLET_DISC || style == STYLE_BULLET_SQUARE;
    brush.pat = filled ? PAT_SOLID : PAT_HOLLOW;
    if (filled) brush.color = saved.fore_color;
    xvt_dwin_set_cbrush(win, &brush);
    if (style == STYLE_BULLET_DISC || style == STYLE_BULLET_CIRCLE)
        xvt_dwin_draw_oval(win, &rect);
    else
        xvt_dwin_draw_rect(win, &rect);
    xvt_dwin_set_cbrush(win, &saved.brush);
}

}  // namespace

Elem* ViewEnclosingItem(const Elem* elem) {
    for (Elem* q = elem ? elem->parent : nullptr; q; q = q->parent) {
        int code = q->code;
        bool skipped = (code >= TAG_BLOCKQUOTE && code <= TAG_ADDRESS) || (code >= TAG_FORM && code <= TAG_H7);
        if (!skipped) return q;
    }
    return nullptr;
}

bool ViewIsFirstLeafOf(const Elem* a, const Elem* e) {
    for (const Elem* c = a ? a->children : nullptr; c; c = c->children)
        if (c == e) return true;
    return false;
}

int ViewBulletLevel(const Elem* elem) { return ListLevel(elem, TAG_UL); }
int ViewNumberLevel(const Elem* elem) { return ListLevel(elem, TAG_OL); }

int ViewBulletType(int levelStyle, const char* listAttributes) {
    std::string type;
    if (!AttrOf(listAttributes, "TYPE", type)) return levelStyle;
    // The old spelling "disk" names the disc too.
    if (StrICmp(type.c_str(), "disc") == 0 || StrICmp(type.c_str(), "disk") == 0) return STYLE_BULLET_DISC;
    if (StrICmp(type.c_str(), "circle") == 0) return STYLE_BULLET_CIRCLE;
    if (StrICmp(type.c_str(), "square") == 0) return STYLE_BULLET_HOLLOW_SQUARE;
    return levelStyle;
}

int ViewNumberType(int levelStyle, const char* listAttributes) {
    std::string type;
    if (!AttrOf(listAttributes, "TYPE", type)) return levelStyle;
    if (type == "A") return STYLE_NUMBER_UPPER_ALPHA;
    if (type == "a") return STYLE_NUMBER_LOWER_ALPHA;
    if (type == "I") return STYLE_NUMBER_UPPER_ROMAN;
    if (type == "i") return STYLE_NUMBER_LOWER_ROMAN;
    if (StartsWithDigit(type)) return STYLE_NUMBER_DECIMAL;
    return levelStyle;
}

int32_t ViewItemNumber(const Elem* elem) { return ItemNumberOf(ViewEnclosingItem(elem)); }

namespace {

// The number of the item q in its list.
int32_t ItemNumberOf(const Elem* q) {
    if (!q || !q->parent) return 1;
    const Elem* list = q->parent;
    bool memo = g_memo.scope > 0 && g_memo.list == list && g_memo.item;
    if (memo && g_memo.item == q) return ViewClamp32(g_memo.number);
    int64_t number = 0;
    if (!memo || !CountTo(g_memo.item->next, g_memo.number + 1, q, &number)) {
        std::string start;
        int64_t n = AttrOf(list->attributes, "START", start) && StartsWithDigit(start) ? ViewReadNumber(start.c_str()) : 1;
        if (!CountTo(list->children, n, q, &number)) number = n;
    }
    if (g_memo.scope > 0) g_memo = {g_memo.scope, list, q, number};
    return ViewClamp32(number);
}

}  // namespace

void ViewListNumbersBegin() { ++g_memo.scope; }

void ViewListNumbersEnd() {
    if (g_memo.scope > 0 && --g_memo.scope == 0) g_memo = NumberMemo();
}

int32_t ViewFormatItemNumber(PageView* view, char* buf, int32_t size, int32_t number, int numbering) {
    if (!buf || size <= 0) return 0;
    size_t room = size_t(size) - 1;
    std::string text;
    bool upper = numbering == STYLE_NUMBER_UPPER_ALPHA || numbering == STYLE_NUMBER_UPPER_ROMAN;
    if (number < 1 || numbering == STYLE_NUMBER_DECIMAL || numbering < 0 || numbering > STYLE_NUMBER_UPPER_ALPHA) {
        text = std::to_string(number);
    } else if (numbering == STYLE_NUMBER_LOWER_ALPHA || numbering == STYLE_NUMBER_UPPER_ALPHA) {
        int64_t times = (int64_t(number) - 1) / 26 + 1;
        text.assign(size_t(std::min<int64_t>(times, int64_t(room))), char((upper ? 'A' : 'a') + (number - 1) % 26));
    } else {
        text = Roman(number, upper, room);
    }
    if (text.size() > room) text.resize(room);
    std::memcpy(buf, text.data(), text.size());
    buf[text.size()] = '\0';
    return ViewTextWidth(view->viewWindow, buf, int32_t(text.size()));
}

int32_t ViewListMarker(PageView* view, VPara* v, int32_t ascent) {
    const Elem* e = v->elem;
    const Elem* q = MarkedItem(e);
    if (!q || !view->styleSheet) return 0;
    const Elem* list = q->parent;
    int64_t room = 0;
    if (list->code == TAG_UL) {
        int level = 0;
        int style = BulletStyleOf(view, q, list, &level);
        if (style == STYLE_BULLET_IMAGE) {
            short width, height;
            ImageSize(BulletImage(view, level), &width, &height);
            room = int64_t(width) + 8;
        } else {
            room = int64_t(ascent) + ascent / 2;
        }
    } else if (list->code == TAG_OL) {
        ItemNumber number;
        NumberOf(view, q, list, &number);
        room = int64_t(ascent / 2) + std::max(number.width, number.zeroWidth);
    }
    return room > v->firstIndent ? ViewClamp32(room - v->firstIndent) : 0;
}

namespace {

// The marker of item q at the indent on a line.
void DrawMarker(PageView* view, const Elem* q, int32_t indent, int32_t lineTop, int32_t base, int a,
                int32_t* lastNumber) {
    const Elem* list = q->parent;
    // An item standing outside any list (at the page's top after an edit)
    // has no marker to draw.
    if (!list) return;
    if (list->code == TAG_UL) {
        DrawBullet(view, q, list, indent, lineTop, base, a);
    } else if (list->code == TAG_OL) {
        ItemNumber number;
        StyleSheet* sheet = view->styleSheet;
        ViewPushFont(view, sheet->para[STYLE_PARA_NORMAL].font);
        NumberOf(view, q, list, &number);
        int32_t w = std::max(number.width, number.zeroWidth);
        int64_t t = std::max<int64_t>(int64_t(indent) - w - 7, 3);
        int64_t left = t - view->xOrigin;
        RCT rect{ViewKitCoord(lineTop), ViewKitCoord(left), ViewKitCoord(int64_t(base) + 4),
                 ViewKitCoord(left + number.zeroWidth)};
        ClearRect(view, rect);
        xvt_dwin_draw_text(view->outputWindow, ViewKitCoord(left), ViewKitCoord(base), number.text, -1);
        ViewPopFont(view);
        if (lastNumber) *lastNumber = number.number;
    }
}

}  // namespace

int32_t ViewDrawListMarker(PageView* view, VPara* v, int32_t x, int32_t yOrigin) {
    bool lines = v->lineCount > 0 && v->lineStart;
    if (lines) {
        if (int64_t(v->y) + v->lineY[0] + v->lineAscent[0] + v->lineDescent[0] < yOrigin) return x;
    } else if (v->y < yOrigin) {
        return x;
    }
    if (!view->styleSheet) return x;
    const Elem* e = v->elem;
    const Elem* q = MarkedItem(e);
    const VPara* item = q ? v : nullptr;
    while (item && item->elem != q) item = item->parent;
    const VPara* holder = HolderOf(view, v);
    if (!item && !holder) return x;
    int leading = 0, a = 0, descent = 0;
    xvt_dwin_get_font_metrics(view->viewWindow, &leading, &a, &descent);
    int64_t baseline = lines ? int64_t(v->y) + v->lineY[0] + v->lineAscent[0] - yOrigin
                             : int64_t(v->y) + v->spaceAbove - yOrigin + a;
    int32_t base = ViewClamp32(baseline);
    int32_t lineTop = ViewClamp32(baseline - a);
    if (item) DrawMarker(view, q, std::min(item->firstIndent, item->otherIndent), lineTop, base, a, &v->lastNumber);
    // Items that hold a list hold each other: "<LI><OL><LI><OL><LI>x" shows "1 1 1 x".
    for (; holder; holder = HolderOf(view, holder))
        DrawMarker(view, holder->elem, std::min(holder->firstIndent, holder->otherIndent), lineTop, base, a, nullptr);
    return x;
}

void ViewRenumberList(PageView* view, const Selection* range) {
    const VPara* p = range ? range->end.vpara : nullptr;
    const VPara* item = p ? p->parent : nullptr;
    if (!item || !item->elem || item->elem->code != TAG_LI || !item->parent) return;
    const VPara* list = item->parent;
    VPara* s = nullptr;
    if (list->elem && list->elem->code == TAG_OL)
        s = item->next;
    else if (list->parent && list->parent->elem && list->parent->elem->code == TAG_OL)
        s = list->next;
    else
        return;
    int64_t bottom = int64_t(view->yOrigin) + view->clientHeight;
    ViewListNumbersBegin();
    for (; s; s = s->next) {
        if (s->y >= bottom) break;
        VPara* child = s->firstChild;
        if (!child) continue;
        if (child->lastNumber == ViewItemNumber(child->elem)) continue;
        if (int64_t(s->y) + s->height < view->yOrigin) continue;
        VPara* leaf = child;
        while (leaf->firstChild) leaf = leaf->firstChild;
        ViewDrawListMarker(view, leaf, ViewAddClamped(leaf->firstIndent, VIEW_LEFT_EDGE), view->yOrigin);
    }
    ViewListNumbersEnd();
}
