// Message boxes: the kit's one-button boxes, and the question box the
// program builds in memory so that it can name its buttons, wrap its text
// and ask for a line of text.
#include "shell/msgbox.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kit/app.h"
#include "kit/attr.h"
#include "kit/ctl.h"
#include "kit/dlg.h"
#include "kit/dm.h"
#include "kit/dwin.h"
#include "kit/font.h"
#include "kit/res.h"
#include "kit/screen.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "shell/services.h"
#include "shell/textformat.h"
#include "view/services.h"

bool MsgUnattended = false;

namespace {

// A box holds four lines as broken and a fifth with whatever remains.
constexpr size_t MSG_BOX_LINES = 5;
// A line ends at its last blank once it has this many characters ...
constexpr size_t MSG_LINE_SOFT = 80;
// ... and is cut here when it has none.
constexpr size_t MSG_LINE_HARD = 100;
// String-table button texts and titles are cut where the box could not show more.
constexpr size_t MSG_BUTTON_TEXT = 40;
constexpr size_t MSG_TITLE_TEXT = 80;
constexpr int MSG_ICON_SIZE = 32;
// The system's question icon.
const char MSG_ICON_QUESTION[] = "32514";

// The string table's text of the id, whole, or cut to limit characters
// when limit is not 0; "" when the id has none.
std::string MsgString(long id, size_t limit = 0) {
    std::vector<char> buf(256);
    for (;;) {
        if (!xvt_res_get_str(id, buf.data(), static_cast<long>(buf.size()))) return std::string();
        size_t n = std::strlen(buf.data());
        if (n + 1 < buf.size() || (limit && n >= limit)) return std::string(buf.data(), limit ? std::min(n, limit) : n);
        buf.resize(buf.size() * 2);
    }
}

// Unattended: the text on standard error instead of a box.
bool MsgToStderr(const std::string& text) {
    // From the signal on, before its quit arrives, nobody answers either.
    if (!MsgUnattended && !KitAppSessionEnding()) return false;
    std::fprintf(stderr, "pelicart: %s\n", text.c_str());
    return true;
}

void MsgPost(KitBoxKind kind, long formatId, va_list args) {
    std::string text = TextFormatV(MsgString(formatId).c_str(), args);
    if (MsgToStderr(text)) return;
    WinReleasePointer();
    switch (kind) {
    case KIT_BOX_NOTE: xvt_dm_post_note("%s", text.c_str()); break;
    case KIT_BOX_WARNING: xvt_dm_post_warning("%s", text.c_str()); break;
    default: xvt_dm_post_error("%s", text.c_str()); break;
    }
}

// Breaks the text into at most five lines: a newline ends a line; once a
// line has 80 characters it ends at its last blank, and without one it is
// cut at 100.  The blank or newline at a break belongs to neither line.
std::vector<std::string> MsgBoxLines(const char* text) {
    std::vector<std::string> lines;
    size_t len = std::strlen(text);
    size_t start = 0;
    while (start < len && lines.size() + 1 < MSG_BOX_LINES) {
        size_t blank = std::string::npos;
        for (size_t i = start;; ++i) {
            if (i == len || text[i] == '\n') {
                lines.emplace_back(text + start, i - start);
                start = i < len ? i + 1 : len;
                break;
            }
            if (text[i] == ' ') blank = i;
            size_t count = i + 1 - start;
            if (count >= MSG_LINE_SOFT && blank != std::string::npos) {
                lines.emplace_back(text + start, blank - start);
                start = blank + 1;
                break;
            }
            if (count >= MSG_LINE_HARD) {
                lines.emplace_back(text + start, count);
                start = i + 1;
                break;
            }
        }
    }
    if (start < len) lines.emplace_back(text + start);
    if (lines.empty()) lines.emplace_back();
    return lines;
}

short MsgShort(long v) { return static_cast<short>(std::clamp(v, -32768L, 32767L)); }

RCT MsgRect(long left, long top, long width, long height) {
    return RCT{MsgShort(top), MsgShort(left), MsgShort(top + height), MsgShort(left + width)};
}

WIN_DEF MsgBoxTextItem(long id, RCT rct, const std::string& text) {
    return WIN_DEF{CTL_TEXT, rct, text.c_str(), id, 0, 0};
}

WIN_DEF MsgBoxButtonItem(long id, RCT rct, const char* text, bool isDefault) {
    return WIN_DEF{CTL_BUTTON, rct, text, id, isDefault ? CTL_FLAG_DEFAULT : 0, 0};
}

// A button of the box: its number and its text.
struct MsgButton {
    long id;
    const char* text;
};

std::vector<MsgButton> MsgBoxButtons(const char* const* buttons) {
    std::vector<MsgButton> row;
    if (buttons) {
        size_t first = buttons[0] ? 0 : 1;
        for (size_t i = first; buttons[i]; ++i) row.push_back({static_cast<long>(i + 1), buttons[i]});
        // Two buttons after an absent first one show the later first, as the default.
        if (first == 1 && row.size() == 2) std::swap(row[0], row[1]);
    }
    // A box without a button could never be closed.
    if (row.empty()) row.push_back({1, "OK"});
    return row;
}

}  // namespace

void MsgNote(long formatId, ...) {
    va_list args;
    va_start(args, formatId);
    MsgPost(KIT_BOX_NOTE, formatId, args);
    va_end(args);
}

void MsgError(long formatId, ...) {
    va_list args;
    va_start(args, formatId);
    MsgPost(KIT_BOX_ERROR, formatId, args);
    va_end(args);
}

void MsgWarning(long formatId, ...) {
    va_list args;
    va_start(args, formatId);
    MsgPost(KIT_BOX_WARNING, formatId, args);
    va_end(args);
}

void MsgErrorf(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = TextFormatV(fmt, args);
    va_end(args);
    if (MsgToStderr(text)) return;
    xvt_dm_post_error("%s", text.c_str());
}

void MsgTrace(const char* fmt, ...) {
    if (!TraceEnabled) return;
    va_list args;
    va_start(args, fmt);
    std::string text = TextFormatV(fmt, args);
    va_end(args);
    PlatDebugLog("%s", text.c_str());
}

long MsgBoxEventHandler(WINDOW win, EVENT* ev) {
    auto* result = reinterpret_cast<MsgBoxResult*>(xvt_vobj_get_data(win));
    switch (ev->type) {
    case E_CREATE:
        if (WINDOW entry = xvt_win_get_ctl(win, MSG_BOX_ENTRY)) xvt_scr_set_focus_vobj(entry);
        break;
    case E_CONTROL:
        if (ev->v.ctl.id == MSG_BOX_ENTRY || !result) break;
        if (result->entry && result->size > 0)
            if (WINDOW entry = xvt_win_get_ctl(win, MSG_BOX_ENTRY))
                xvt_vobj_get_title(entry, result->entry, result->size);
        result->id = ev->v.ctl.id;
        xvt_vobj_destroy(win);
        break;
    // The box has no way out but its buttons: its close box does nothing.
    default: break;
    }
    return 0;
}

int MsgBox(const char* title, const char* const* buttons, const char* text, char* entry, int size) {
    // Nobody would answer: the question is not asked and answers as a box
    // closed without a choice (a question tells nothing worth keeping).
    if (MsgUnattended || KitAppSessionEnding()) return 0;
    std::vector<std::string> lines = MsgBoxLines(text ? text : "");
    std::vector<MsgButton> row = MsgBoxButtons(buttons);
    long screenW = xvt_vobj_get_attr(NULL_WIN, ATTR_SCREEN_WIDTH);
    long screenH = xvt_vobj_get_attr(NULL_WIN, ATTR_SCREEN_HEIGHT);

    // Widths in the system font; nothing past the screen's width can be seen.
    WINDOW probe = StyleFontProbeWindow();
    FONT_OBJ font = xvt_font_create();
    xvt_dwin_set_font(probe, font);
    xvt_font_destroy(font);
    auto measure = [&](const char* s, size_t n) {
        return std::min<long>(xvt_dwin_get_text_width(probe, s, static_cast<int>(n)), screenW);
    };
    long textW = 0;
    for (const std::string& line : lines) textW = std::max(textW, measure(line.data(), line.size()));
    long buttonW = 0;
    for (const MsgButton& b : row) buttonW = std::max(buttonW, measure(b.text, std::strlen(b.text)));
    buttonW += 20;

    long buttonH = xvt_vobj_get_attr(NULL_WIN, ATTR_BUTTON_HEIGHT);
    long lineH = xvt_vobj_get_attr(NULL_WIN, ATTR_ROW_HEIGHT);
    long entryH = xvt_vobj_get_attr(NULL_WIN, ATTR_EDIT_HEIGHT);
    long count = static_cast<long>(row.size());
    long textAreaH = std::max(static_cast<long>(lines.size()) * lineH + 15, 42L);
    long boxH = textAreaH + buttonH + (entry ? entryH + 35 : 25);
    long minW = textW + 72;
    long rowW = count * (buttonW + 14) + 16;
    long gap = 14, shift = 0;
    if (rowW < minW) {
        if (count > 1)
            gap += (minW - rowW) / (count - 1);
        else
            shift = (minW - rowW) / 2;
    }
    long boxW = std::max(minW, rowW);
    long boxLeft = (screenW - boxW) / 2;
    long boxTop = (screenH - boxH) * 2 / 3;

    std::vector<WIN_DEF> defs;
    defs.push_back(WIN_DEF{WIN_MODAL, MsgRect(boxLeft, boxTop, boxW, boxH), title ? title : "Pelicarte",
                           MSG_BOX_DIALOG, 0, 0});
    long nextId = std::max_element(row.begin(), row.end(), [](auto& a, auto& b) { return a.id < b.id; })->id + 1;
    if (lines.size() == 1) {
        long left = (boxW - textW - 42) / 2 + 42;
        defs.push_back(MsgBoxTextItem(nextId++, MsgRect(left, (32 - lineH) / 2 + 10, textW + 10, lineH), lines[0]));
    } else {
        for (size_t i = 0; i < lines.size(); ++i)
            defs.push_back(MsgBoxTextItem(nextId++, MsgRect(52, 15 + static_cast<long>(i) * lineH, textW + 10, lineH),
                                          lines[i]));
    }
    long buttonTop = textAreaH + 10;
    std::string shown;
    if (entry) {
        shown.assign(entry, size > 0 ? strnlen(entry, static_cast<size_t>(size)) : 0);
        defs.push_back(WIN_DEF{CTL_EDIT, MsgRect(10, textAreaH + 10, boxW - 20, entryH), shown.c_str(),
                               MSG_BOX_ENTRY, 0, 0});
        buttonTop += entryH + 10;
    }
    for (long i = 0; i < count; ++i) {
        long left = 15 + shift + i * (buttonW + gap);
        defs.push_back(MsgBoxButtonItem(row[i].id, MsgRect(left, buttonTop, buttonW, buttonH), row[i].text, i == 0));
    }
    defs.push_back(WIN_DEF{CTL_ICON, MsgRect(10, 10, MSG_ICON_SIZE, MSG_ICON_SIZE), MSG_ICON_QUESTION, nextId, 0, 0});
    defs.push_back(WIN_DEF{WIN_NONE, RCT{}, nullptr, 0, 0, 0});

    MsgBoxResult result{0, entry, size};
    WinReleasePointer();
    xvt_dlg_create_def(defs.data(), 0, MsgBoxEventHandler, reinterpret_cast<long>(&result));
    return static_cast<int>(result.id);
}

int MsgAsk(const char* title, const char* button1, const char* button2, const char* button3, const char* button4,
           const char* button5, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = TextFormatV(fmt, args);
    va_end(args);
    const char* buttons[] = {button1, button2, button3, button4, button5, nullptr};
    return MsgBox(title, buttons, text.c_str(), nullptr, 0);
}

int MsgAskIds(long titleId, long button1, long button2, long button3, long button4, long button5, long formatId,
              ...) {
    va_list args;
    va_start(args, formatId);
    std::string text = TextFormatV(MsgString(formatId).c_str(), args);
    va_end(args);
    std::string title = titleId ? MsgString(titleId, MSG_TITLE_TEXT) : std::string();
    const long ids[] = {button1, button2, button3, button4, button5};
    std::string texts[5];
    const char* buttons[6] = {};
    for (size_t i = 0; i < 5; ++i) {
        if (!ids[i]) continue;
        texts[i] = MsgString(ids[i], MSG_BUTTON_TEXT);
        buttons[i] = texts[i].c_str();
    }
    return MsgBox(titleId ? title.c_str() : nullptr, buttons, text.c_str(), nullptr, 0);
}

char* MsgPrompt(const char* title, const char* prompt, char* buffer, int size) {
    const char* buttons[] = {"OK", "Cancel", nullptr};
    if (MsgBox(title, buttons, prompt, buffer, size) == 1) return buffer;
    if (buffer && size > 0) buffer[0] = '\0';
    return nullptr;
}
