/*
 * Turns a property text into a toolbar window with its picture buttons, and looks both up again
 * later. Parse reduces the text to a list of entries; xvtcm_create_toolbar works out the height
 * from them, builds the window, hangs a KitToolbar on it and only then lays the entries out from
 * left to right. The height and self-sizing flag kept in that part are what xvtcm_process_event
 * uses when the parent changes size. Clicks travel the other way: a button's E_USER reaches
 * ToolbarHandler, which sends it on to the parent under the toolbar's own control id.
 */
#include "kit/toolbar.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "kit/dwin.h"
#include "kit/object.h"
#include "kit/picbutton.h"
#include "kit/surface.h"
#include "kit/vobj.h"
#include "kit/widget.h"
#include "kit/win.h"

namespace {

constexpr short ROW_LEFT = KIT_PICBUTTON_ROW_LEFT, ROW_TOP = KIT_PICBUTTON_ROW_TOP, BUTTON_SIZE = KIT_PICBUTTON_SIZE;
constexpr short SEPARATOR_WIDTH = 8;

// Owned by the window object through its control member; PartOf gets it back from a handle.
struct KitToolbar : KitPart {
    bool autosize = false;
    short height = 0;
};

struct Entry {
    bool separator = false;
    long id = 0, picture = 0;
    std::string title;
    int font_size = 12;
    short width = BUTTON_SIZE, height = BUTTON_SIZE;
    bool placed = false;  // POS="x,y"
    short x = 0, y = 0;
};

// The property text's entries: blanks and ';' separate them, except inside quotes.
std::vector<std::string> Tokens(const char* text) {
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false;
    for (const char* p = text ? text : ""; *p; ++p) {
        char c = *p;
        // The quotes stay in the token, so that Fields can still tell which commas they protect;
        // PICBUTN=5,7,"Save; all" comes out as one token. A quote that is never closed runs to the
        // end of the text.
        if (c == '"') quoted = !quoted;
        if (!quoted && (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ';')) {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
            continue;
        }
        cur += c;
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

std::string Unquoted(const std::string& v) {
    // The length test keeps a lone quote from counting as both ends. Text without a full pair
    // comes back unchanged.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') return v.substr(1, v.size() - 2);
    return v;
}

// Parts of a value separated by commas outside quotes.
std::vector<std::string> Fields(const std::string& v) {
    // There is one part from the start, so an empty value gives one empty field and "5,7," gives
    // three.
    std::vector<std::string> out(1);
    bool quoted = false;
    for (char c : v) {
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted) {
            out.emplace_back();
            continue;
        }
        out.back() += c;
    }
    return out;
}

// A whole decimal number that fits a short, or false.
bool Number(const std::string& text, short* out) {
    // strtol reads nothing from an empty text and leaves end at the terminator, so without this
    // test it would pass as 0.
    if (text.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (*end || v < -32768 || v > 32767) return false;
    *out = static_cast<short>(v);
    return true;
}

// Splits at the first sep, so "3x4x5" fails on its second half "4x5". The first number may already
// be stored when the second fails; use a and b only after true.
bool Pair(const std::string& text, char sep, short* a, short* b) {
    size_t at = text.find(sep);
    return at != std::string::npos && Number(text.substr(0, at), a) && Number(text.substr(at + 1), b);
}

struct Parsed {
    bool autosize = false;
    short height = 0;
    std::vector<Entry> entries;
};

Parsed Parse(const char* text) {
    Parsed out;
    // Points into out.entries, which may move its elements when it grows. Each branch that adds an
    // entry therefore sets the pointer anew or clears it.
    Entry* button = nullptr;  // the entry the button properties belong to
    for (const std::string& token : Tokens(text)) {
        size_t eq = token.find('=');
        std::string name = token.substr(0, eq);
        std::string value = eq == std::string::npos ? std::string() : token.substr(eq + 1);
        short a, b;
        if (name == "AUTOSIZE") {
            out.autosize = true;
        } else if (name == "HEIGHT") {
            if (Number(Unquoted(value), &a) && a > 0) out.height = a;
        } else if (name == "SEPARATOR") {
            Entry e;
            e.separator = true;
            out.entries.push_back(e);
            button = nullptr;
        } else if (name == "PICBUTN") {
            std::vector<std::string> f = Fields(value);
            // Cleared before the checks, so that the properties after a malformed PICBUTN are
            // dropped instead of changing the button before it.
            button = nullptr;
            Entry e;
            short id, picture;
            if (f.size() < 2 || !Number(f[0], &id) || !Number(f[1], &picture)) continue;
            e.id = id;
            e.picture = picture;
            if (f.size() > 2) e.title = Unquoted(f[2]);
            out.entries.push_back(e);
            button = &out.entries.back();
        } else if (!button) {
            continue;
        } else if (name == "FONTSIZE") {
            if (Number(Unquoted(value), &a) && a > 0) button->font_size = a;
        } else if (name == "SIZE") {
            // Width comes first: "40x30" is 40 across and 30 down. Both must be positive, or the
            // entry keeps the size it had.
            if (Pair(Unquoted(value), 'x', &a, &b) && a > 0 && b > 0) button->width = a, button->height = b;
        } else if (name == "POS") {
            std::string pos = Unquoted(value);
            if (pos != "AUTO" && Pair(pos, ',', &a, &b)) button->placed = true, button->x = a, button->y = b;
        }
    }
    return out;
}

// Null for a dead handle, for another kind of window, and for a toolbar whose part is not attached
// yet.
KitToolbar* PartOf(WINDOW toolbar) {
    KitObject* obj = KitObjectFind(toolbar);
    return obj && obj->type == CTL_TOOLBAR ? dynamic_cast<KitToolbar*>(obj->control.get()) : nullptr;
}

short ParentWidth(WINDOW parent) {
    RCT r;
    xvt_vobj_get_client_rect(parent, &r);
    return r.right;
}

long ToolbarHandler(WINDOW win, EVENT* ev) {
    switch (ev->type) {
    case E_UPDATE: xvt_dwin_clear(win, COLOR_LTGRAY); break;
    case E_USER: {
        // A button's click goes on to the window as the toolbar's.
        KitObject* obj = KitObjectFind(win);
        if (!obj) break;
        EVENT user{};
        user.type = E_USER;
        user.v.user.id = obj->ctl_id;
        // The button's own value passes through unchanged; only the id is replaced by the
        // toolbar's.
        user.v.user.l = ev->v.user.l;
        KitSend(obj->parent, user);
        break;
    }
    default: break;
    }
    return 0;
}

}  // namespace

WINDOW xvtcm_create_toolbar(WINDOW parent, long id, const char* properties) {
    Parsed p = Parse(properties);
    short tallest = 0;
    for (const Entry& e : p.entries)
        if (!e.separator) tallest = std::max(tallest, e.height);
    // The standard button size is the least the row allows for, so a toolbar with no buttons still
    // gets a usable height. With ROW_TOP at 3, a tallest button of 60 gives 60 + 2 * 3 = 66.
    short height = p.height > 0 ? p.height : static_cast<short>(std::max<int>(BUTTON_SIZE, tallest) + 2 * ROW_TOP);
    short width = ParentWidth(parent);
    RCT rct{0, 0, height, width};
    WINDOW h = KitWinBuild(CTL_TOOLBAR, &rct, "", 0, parent, 0, ToolbarHandler, 0, 0);
    KitObject* obj = KitObjectFind(h);
    if (!obj) return NULL_WIN;
    obj->ctl_id = id;
    auto part = std::make_unique<KitToolbar>();
    part->autosize = p.autosize;
    part->height = height;
    obj->control = std::move(part);
    obj->canvas->setFocusPolicy(Qt::NoFocus);
    obj->surface->tools.back_color = COLOR_LTGRAY;
    // Fills the image now, so the toolbar is grey even before its first E_UPDATE.
    obj->surface->image.fill(KitQtRgb(COLOR_LTGRAY));
    // The next free place in the row. From 6, a button 40 wide and a separator put the next button
    // at 6 + 40 + 8 = 54; a button with a POS of its own does not move it.
    int x = ROW_LEFT;
    for (const Entry& e : p.entries) {
        if (e.separator) {
            x += SEPARATOR_WIDTH;
            continue;
        }
        short left = e.placed ? e.x : static_cast<short>(x);
        short top = e.placed ? e.y : ROW_TOP;
        RCT r{top, left, static_cast<short>(top + e.height), static_cast<short>(left + e.width)};
        KitPicButtonCreate(h, e.id, e.picture, r, e.title.c_str(), e.font_size);
        // The toolbar is looked up by handle after each button, because it may have gone
        // meanwhile; obj must not be relied on from here on.
        if (!KitObjectFind(h)) return NULL_WIN;
        if (!e.placed) x += e.width;
    }
    return KitWinFinish(h);
}

WINDOW toolbar_get_ctl_window(WINDOW toolbar, long button_id) {
    return PartOf(toolbar) ? xvt_win_get_ctl(toolbar, button_id) : NULL_WIN;
}

// Button width and height are the standard size, whatever SIZE single buttons were given; only the
// height is this toolbar's own.
BOOLEAN xvtcm_get_toolbar_metrics(WINDOW toolbar, KIT_TOOLBAR_METRICS* metrics) {
    KitToolbar* part = PartOf(toolbar);
    if (!part || !metrics) return FALSE;
    *metrics = KIT_TOOLBAR_METRICS{ROW_LEFT, ROW_TOP, BUTTON_SIZE, BUTTON_SIZE, SEPARATOR_WIDTH, part->height};
    return TRUE;
}

void xvtcm_initialize() {}

// Answers FALSE even after moving toolbars, so the window still handles the size event itself.
BOOLEAN xvtcm_process_event(WINDOW win, EVENT* ev) {
    KitObject* obj = KitObjectFind(win);
    if (!obj || !ev || ev->type != E_SIZE) return FALSE;
    // A copy, since moving a child may change the parent's list during the loop. PartOf looks each
    // handle up afresh and so passes over children that have gone.
    std::vector<WINDOW> children = obj->children;
    for (WINDOW child : children)
        if (KitToolbar* part = PartOf(child); part && part->autosize) {
            RCT r{0, 0, part->height, ev->v.size.width};
            xvt_vobj_move(child, &r);
        }
    return FALSE;
}

// A control of any other type with this id counts as not found.
WINDOW xvtcm_get_ctl_window(WINDOW win, long id) {
    WINDOW ctl = xvt_win_get_ctl(win, id);
    WIN_TYPE type = xvt_vobj_get_type(ctl);
    return type == CTL_TOOLBAR || type == CTL_PICBUTTON ? ctl : NULL_WIN;
}
