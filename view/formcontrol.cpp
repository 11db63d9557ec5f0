/*
 * Makes the kit controls for form fields and works out their pixel sizes. FormCtlInitMetrics has
 * to run before the makers, since they compute widths and heights from the shared g_metrics, which
 * holds zeros until then. Each maker derives a rectangle from those metrics, clamps it in Rect and
 * goes through MakeControl, which attaches the FORM paragraph as the control's data. The list
 * maker also reads the page's element text: FormCtlFirstOption and FormCtlOptionAfter walk the
 * OPTION markers, and FormCtlOptionList turns them into a kit string list that sets the width and
 * fills the rows.
 */
#include "view/formcontrol.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "kit/attr.h"
#include "kit/ctl.h"
#include "kit/dwin.h"
#include "kit/font.h"
#include "kit/list.h"
#include "kit/res.h"
#include "kit/vobj.h"
#include "lib/lhtml/writer.h"
#include "view/geometry.h"
#include "view/inlinetag.h"
#include "view/pageview.h"
#include "view/viewhost.h"

namespace {

// Zero at program start and again after FormCtlResetMetrics. radioSize doubles as the mark that
// measuring was done, so while it is 0 FormCtlInitMetrics measures the whole set anew.
FormCtlMetrics g_metrics;

constexpr int32_t FORM_TOP_GAP = 8;
// Room a button keeps beside its label.
constexpr int32_t BUTTON_LABEL_ROOM = 10;
// A selection list is never made wider than this many characters.
constexpr int32_t OPTION_WIDTH_LIMIT = 75;
// Rows a closed drop-down list opens to.
constexpr int32_t DROPDOWN_OPEN_ROWS = 4;

long ToData(VPara* form) { return reinterpret_cast<long>(form); }

// outer width - client width of a hidden probe control of the kind.
int32_t BorderWidth(WINDOW parent, WIN_TYPE kind) {
    // RCT runs top, left, bottom, right, so the probe is 100 wide and 24 high. If its client area
    // came out 96 wide, the result would be 4. A probe that cannot be made counts as having no
    // border.
    WIN_DEF def{kind, RCT{0, 0, 24, 100}, "", 0, CTL_FLAG_INVISIBLE, 0};
    WINDOW probe = xvt_ctl_create_def(&def, parent, 0);
    if (!probe) return 0;
    RCT outer, client;
    xvt_vobj_get_outer_rect(probe, &outer);
    xvt_vobj_get_client_rect(probe, &client);
    xvt_vobj_destroy(probe);
    return (outer.right - outer.left) - (client.right - client.left);
}

WINDOW MakeControl(WINDOW parent, WIN_TYPE kind, int32_t id, VPara* form, const RCT& rct, const char* text,
                   long flags) {
    WIN_DEF def{kind, rct, text, id, flags, 0};
    return xvt_ctl_create_def(&def, parent, ToData(form));
}

// The rectangle of a control at (x, y) of the size, its sides held at the limit.
RCT Rect(int32_t x, int32_t y, int64_t width, int64_t height) {
    width = std::clamp<int64_t>(width, 0, FORM_CONTROL_LIMIT);
    height = std::clamp<int64_t>(height, 0, FORM_CONTROL_LIMIT);
    return RCT{ViewKitShort(y), ViewKitShort(x), ViewKitShort(y + height), ViewKitShort(x + width)};
}

WINDOW MakeToggle(WIN_TYPE kind, WINDOW parent, int32_t id, VPara* form, int32_t x, int32_t y, int32_t size,
                  bool checked) {
    WINDOW ctl = MakeControl(parent, kind, id, form, Rect(x, y, size, size), nullptr,
                             checked ? CTL_FLAG_CHECKED : 0);
    if (ctl) ViewHostGet().platWindowIdle(ctl);
    return ctl;
}

// An end marker carries the code of the element it closes in the byte right after its head, so the
// item must be longer than the head before that byte is read.
bool IsEndOf(const char* p, size_t limit, TagCode code) {
    return ElemCode(p) == TAG_END && ElemItemLen(p, limit) > ELEM_MARKER_HEAD &&
           TagCode(p[ELEM_MARKER_HEAD]) == code;
}

}  // namespace

const FormCtlMetrics& FormCtlGetMetrics() { return g_metrics; }

void FormCtlResetMetrics() { g_metrics = FormCtlMetrics{}; }

void FormCtlInitMetrics(PageView* view) {
    if (g_metrics.radioSize) return;
    FormCtlMetrics m{};
    m.radioSize = int32_t(xvt_vobj_get_attr(NULL_WIN, ATTR_RADIO_SIZE));
    m.checkboxSize = int32_t(xvt_vobj_get_attr(NULL_WIN, ATTR_CHECKBOX_SIZE));
    m.buttonHeight = m.editHeight = int32_t(xvt_vobj_get_attr(NULL_WIN, ATTR_EDIT_HEIGHT));
    m.rowHeight = int32_t(xvt_vobj_get_attr(NULL_WIN, ATTR_ROW_HEIGHT));
    // Integer arithmetic: a row height of 16 gives 144 / 15 = 9 pixels a character.
    m.charWidth = m.rowHeight * 9 / 15;
    m.controlTopGap = m.buttonTopGap = FORM_TOP_GAP;
    m.scrollBarWidth = int32_t(xvt_vobj_get_attr(NULL_WIN, ATTR_VSCROLL_WIDTH));
    // The probes stand in the task window, which every run has: a print
    // view's window holds no controls.
    WINDOW host = WINDOW(xvt_vobj_get_attr(NULL_WIN, ATTR_TASK_WINDOW));
    m.editExtraWidth = BorderWidth(host, CTL_EDIT) + 2;
    m.buttonExtraWidth = BorderWidth(host, CTL_BUTTON);
    WINDOW win = view ? view->viewWindow : NULL_WIN;
    if (win) {
        // The window's own font is saved and put back, because the page is drawn in this window
        // too. The saved font object is destroyed after it has been set again, not before.
        FONT_OBJ saved = xvt_dwin_get_font(win);
        xvt_dwin_set_font_family(win, "Fixed");
        xvt_dwin_set_font_size(win, 12);
        int leading = 0, ascent = 0, descent = 0;
        xvt_dwin_get_font_metrics(win, &leading, &ascent, &descent);
        m.fixedAscent = ascent;
        xvt_dwin_set_font(win, saved);
        xvt_font_destroy(saved);
    }
    g_metrics = m;
}

WINDOW FormCtlCreateRadio(WINDOW parent, int32_t id, VPara* form, int32_t x, int32_t y, bool checked) {
    return MakeToggle(CTL_RADIO, parent, id, form, x, y, g_metrics.radioSize, checked);
}

WINDOW FormCtlCreateCheckbox(WINDOW parent, int32_t id, VPara* form, int32_t x, int32_t y, bool checked) {
    return MakeToggle(CTL_CHECKBOX, parent, id, form, x, y, g_metrics.checkboxSize, checked);
}

WINDOW FormCtlCreateTextField(WINDOW parent, int32_t id, VPara* form, int32_t x, int32_t y, int32_t size,
                              bool password) {
    const FormCtlMetrics& m = g_metrics;
    // One character more than asked, half a character and the border: size 20 with 9-pixel
    // characters gives 21 * 9 + 4 = 193 pixels plus editExtraWidth.
    int64_t width = (int64_t(size) + 1) * m.charWidth + m.charWidth / 2 + m.editExtraWidth;
    return MakeControl(parent, CTL_EDIT, id, form, Rect(x, y, width, m.editHeight), nullptr,
                       password ? CTL_FLAG_PASSWORD : 0);
}

WINDOW FormCtlCreateButton(WINDOW parent, int32_t id, VPara* form, int32_t x, int32_t y, const char* label) {
    const FormCtlMetrics& m = g_metrics;
    // A copy, because the conversion to the host set works in place and the caller's label must
    // stay as it is. A null label becomes an empty one.
    std::string shown = label ? label : "";
    HtmlLatin1ToHost(shown.data());
    int64_t width = int64_t(shown.size()) * m.charWidth + m.buttonExtraWidth + BUTTON_LABEL_ROOM;
    WINDOW ctl = MakeControl(parent, CTL_BUTTON, id, form, Rect(x, y, width, m.buttonHeight), shown.c_str(), 0);
    if (ctl) ViewHostGet().platWindowIdle(ctl);
    return ctl;
}

WINDOW FormCtlCreateList(WINDOW parent, int32_t id, VPara* form, int32_t x, int32_t y, int32_t size,
                         bool multiple, const char* tag, size_t limit) {
    const FormCtlMetrics& m = g_metrics;
    int32_t widest = 0;
    // Read before the control is made, since the widest text sets its width; the same list then
    // fills the rows.
    SLIST options = FormCtlOptionList(tag, &widest, limit);
    widest = std::min(widest, OPTION_WIDTH_LIMIT);
    // For a widest text of 12 characters at 9 pixels this is 15 * 9 = 135 pixels, plus the scroll
    // bar and 20 more.
    int64_t width = int64_t(widest + 3) * m.charWidth + m.scrollBarWidth + 20;
    // No rows would be no list: a SIZE below 1 is the default.
    if (size < 1) size = 1;
    // SIZE 1 with MULTIPLE is still a list box, because a drop-down list holds a single choice. A
    // drop-down's height covers its opened rows, not just the closed field.
    bool listBox = size != 1 || multiple;
    int64_t height = listBox ? int64_t(size) * m.rowHeight : DROPDOWN_OPEN_ROWS * m.editHeight;
    WINDOW ctl = MakeControl(parent, listBox ? CTL_LIST : CTL_DROPDOWN, id, form, Rect(x, y, width, height), nullptr,
                             multiple ? CTL_FLAG_MULTIPLE : 0);
    if (ctl) {
        xvt_list_suspend(ctl);
        int row = 0;
        for (SLIST_ELT e = xvt_slist_get_first(options); e; e = xvt_slist_get_next(options, e), ++row) {
            long selected = 0;
            const char* text = xvt_slist_get(options, e, &selected);
            xvt_list_add(ctl, -1, text);
            if (selected) xvt_list_set_sel(ctl, row, TRUE);
        }
        xvt_list_resume(ctl);
        xvt_vobj_set_data(ctl, ToData(form));
        ViewHostGet().platWindowIdle(ctl);
    }
    // Owned here, so it is destroyed whether or not the control could be made.
    xvt_slist_destroy(options);
    return ctl;
}

// Tests the item at p before stepping over it, so a p already on an OPTION comes back unmoved; to
// reach the following one, step past the marker first, as FormCtlOptionAfter does. A span of 0
// means that the text is used up.
const char* FormCtlNextOption(const char* p, size_t limit) {
    const char* end = limit == ELEM_NO_LIMIT ? nullptr : p + limit;
    while (true) {
        size_t left = end ? size_t(end - p) : ELEM_NO_LIMIT;
        size_t step = ElemItemSpan(p, left);
        if (step == 0) return p;
        if (ElemIsMarker(p) && step >= ELEM_MARKER_HEAD &&
            (ElemCode(p) == TAG_OPTION || IsEndOf(p, left, TAG_SELECT)))
            return p;
        p += step;
    }
}

namespace {

// Rebases a byte limit to a later position: with 100 bytes from from, a p 30 bytes on has 70 left.
// ELEM_NO_LIMIT stays as it is.
size_t LeftOf(const char* from, size_t limit, const char* p) {
    return limit == ELEM_NO_LIMIT ? ELEM_NO_LIMIT : limit - size_t(p - from);
}

// The OPTION at p, or null when p holds anything else.
const char* OptionAt(const char* p, size_t limit) {
    bool option = ElemItemLen(p, limit) >= ELEM_MARKER_HEAD && ElemIsMarker(p) && ElemCode(p) == TAG_OPTION;
    return option ? p : nullptr;
}

}  // namespace

// The search starts behind the SELECT marker. It may stop at the SELECT's end marker or at the end
// of the text, and OptionAt turns both into null, which ends a caller's loop.
const char* FormCtlFirstOption(const char* tag, size_t limit) {
    const char* p = tag + ElemItemLen(tag, limit);
    const char* next = FormCtlNextOption(p, LeftOf(tag, limit, p));
    return OptionAt(next, LeftOf(tag, limit, next));
}

const char* FormCtlOptionAfter(const char* option, size_t limit) {
    const char* p = option + ElemItemLen(option, limit);
    const char* next = FormCtlNextOption(p, LeftOf(option, limit, p));
    return OptionAt(next, LeftOf(option, limit, next));
}

// An OPTION without text still gets an entry, so entry n of the list, and row n of the control
// filled from it, belongs to the nth OPTION marker. Widths are counted on the trimmed text before
// its conversion.
SLIST FormCtlOptionList(const char* tag, int32_t* widest, size_t limit) {
    SLIST list = xvt_slist_create();
    auto left = [&](const char* p) { return LeftOf(tag, limit, p); };
    int32_t wide = 0;
    for (const char* p = FormCtlFirstOption(tag, limit); p; p = FormCtlOptionAfter(p, left(p))) {
        std::string ignored;
        bool selected = ViewMarkerAttr(p, left(p), "SELECTED", ignored);
        const char* text = p + ElemItemLen(p, left(p));
        // Blanks and inline markers before the text do not count; an end
        // marker or another OPTION ends an empty text.
        while (size_t n = ElemItemLen(text, left(text))) {
            if (ElemIsMarker(text)) {
                if (n < ELEM_MARKER_HEAD || ElemCode(text) == TAG_OPTION || ElemCode(text) == TAG_END) break;
            } else if (!HtmlIsSpace(static_cast<unsigned char>(*text))) {
                break;
            }
            text += n;
        }
        const char* stop = text;
        // The text runs up to the next marker of whatever kind, inline ones included. Blanks left
        // at its end are cut below.
        while (size_t n = ElemItemLen(stop, left(stop))) {
            if (ElemIsMarker(stop)) break;
            stop += n;
        }
        std::string option(text, stop);
        while (!option.empty() && HtmlIsSpace(static_cast<unsigned char>(option.back()))) option.pop_back();
        wide = std::max(wide, int32_t(option.size()));
        HtmlLatin1ToHost(option.data());
        xvt_slist_add_at_pos(list, -1, option.c_str(), selected ? 1 : 0);
    }
    if (widest) *widest = wide;
    return list;
}

void FormCtlStars(char* text) {
    for (; text && *text; ++text) *text = '*';
}

std::string FormCtlGetText(WINDOW obj) {
    std::vector<char> buffer(256);
    // A text that reaches the buffer's last byte may have been cut, so it is fetched again into a
    // buffer four times as large: 254 characters fit the first 256 bytes, 255 lead to a retry with
    // 1024. From 2^30 bytes on, the loop returns what it has.
    for (;;) {
        ViewHostGet().platGetText(obj, buffer.data(), int(buffer.size()));
        size_t length = std::strlen(buffer.data());
        // Short of the buffer's end, the text came whole.
        if (length + 1 < buffer.size() || buffer.size() >= (size_t(1) << 30)) return std::string(buffer.data(), length);
        buffer.resize(buffer.size() * 4);
    }
}
