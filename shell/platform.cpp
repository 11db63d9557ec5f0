// The platform layer: the few places where the program reaches past the kit
// to the system, over plat/ and the Windows window calls of the kit.
#include <cstdarg>
#include <string>

#include "kit/attr.h"
#include "kit/clipboard.h"
#include "kit/cursor.h"
#include "kit/dm.h"
#include "kit/dwin.h"
#include "kit/image.h"
#include "kit/palette.h"
#include "kit/screen.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "kit/wincalls.h"
#include "plat/debug.h"
#include "plat/library.h"
#include "plat/profile.h"
#include "plat/spawn.h"
#include "plat/system.h"
#include "res/pictures.h"
#include "shell/services.h"
#include "shell/textformat.h"

// Wraps the system services the rest of the program needs: showing, focusing and scrolling
// windows, text, cursors, running programs, debug output and blank images. The functions stand
// largely on their own; what they share is the library handle and unregister entry, set by the
// load and cleared by the unload, and the debug switch, read from the ini file at first use.
// Window functions that take focus or text test the object first and do nothing to an invalid one.
// The one-line functions at the end are hooks with no work to do here.
int TraceEnabled = 0;

namespace {

// The Windows program's limits for a new window: a free resource pool below
// this percentage, or more windows than this open.
constexpr uint32_t PLAT_MIN_FREE_RESOURCES = 10;
constexpr int PLAT_MAX_WINDOWS = 20;
// The system's error mode that keeps its own boxes away while a library loads.
constexpr uint32_t PLAT_NO_OPEN_FILE_BOX = 0x8000;
constexpr COLOR PLAT_IMAGE_GREY = KitRgb(128, 128, 128);

using Ctl3dFn = int (*)(long instance);

// Null unless the library is loaded; the unload goes by it.
PlatLibrary g_ctl3d = nullptr;
// Can stay null while the library is loaded, when it lacks that entry.
Ctl3dFn g_ctl3dUnregister = nullptr;
// The debug switch, read once: -1 until then.
int g_debugSwitch = -1;

}  // namespace

// A missing library is no error: the handle stays null and the program goes on without it. The
// previous error mode is put back before the result is tested, so both outcomes restore it.
void PlatLoadCtl3d() {
    uint32_t mode = SetErrorMode(PLAT_NO_OPEN_FILE_BOX);
    g_ctl3d = LoadLibrary("ctl3d.dll");
    SetErrorMode(mode);
    if (!g_ctl3d) return;
    long instance = xvt_vobj_get_attr(NULL_WIN, ATTR_INSTANCE);
    auto reg = reinterpret_cast<Ctl3dFn>(GetProcAddress(g_ctl3d, "Ctl3dRegister"));
    auto subclass = reinterpret_cast<Ctl3dFn>(GetProcAddress(g_ctl3d, "Ctl3dAutoSubclass"));
    g_ctl3dUnregister = reinterpret_cast<Ctl3dFn>(GetProcAddress(g_ctl3d, "Ctl3dUnregister"));
    // Registering and subclassing go together: with either entry missing, neither is called.
    if (reg && subclass) {
        reg(instance);
        subclass(instance);
    }
}

// The unregister call must precede FreeLibrary, since its code lies in the library. Clearing both
// pointers makes a second call do nothing.
void PlatUnloadCtl3d() {
    if (!g_ctl3d) return;
    if (g_ctl3dUnregister) g_ctl3dUnregister(xvt_vobj_get_attr(NULL_WIN, ATTR_INSTANCE));
    FreeLibrary(g_ctl3d);
    g_ctl3d = nullptr;
    g_ctl3dUnregister = nullptr;
}

// Answers 1 after telling the user, so a caller need only give up. One resource kind below 10
// percent is enough to refuse. With 20 windows open the count still passes; with 21 it does not.
int PlatTooManyWindows() {
    bool shortOfResources = false;
    for (uint32_t kind = 0; kind < 3; ++kind)
        if (GetFreeSystemResources(kind) < PLAT_MIN_FREE_RESOURCES) shortOfResources = true;
    if (!shortOfResources && WinCount() <= PLAT_MAX_WINDOWS) return 0;
    xvt_dm_post_note("%s", "Too many windows already open.");
    return 1;
}

// Answers the switch's value, 0 when nothing was logged. While it is 0 the text is not even
// formatted.
int PlatDebugLog(const char* fmt, ...) {
    if (g_debugSwitch < 0) {
        std::string ini = std::string(AppHomeDir()) + "/corvanel.ini";
        g_debugSwitch = GetPrivateProfileInt("debug", "aux", 0, ini.c_str());
    }
    if (!g_debugSwitch) return 0;
    va_list args;
    va_start(args, fmt);
    std::string text = TextFormatV(fmt, args);
    va_end(args);
    OutputDebugString(text.c_str());
    return g_debugSwitch;
}

// The next log call reads the ini file again.
void PlatDebugLogReset() { g_debugSwitch = -1; }

void PlatEnableTrace() { TraceEnabled = 1; }

void PlatShowWindow(WINDOW win) {
    ShowWindow(win, SW_SHOWNORMAL);
    // Tested only after ShowWindow, whose messages run handlers that can destroy the window.
    if (!xvt_vobj_is_valid(win)) return;
    xvt_vobj_raise(win);
    xvt_scr_set_focus_vobj(win);
}

void PlatFocus(WINDOW obj) {
    if (xvt_vobj_is_valid(obj)) xvt_scr_set_focus_vobj(obj);
}

void PlatFocusControl(WINDOW win, long id) { PlatFocus(xvt_win_get_ctl(win, id)); }

// Goes by the topmost window at the point, so a spot of win covered by another window answers 0,
// while one over a child of win answers 1.
int PlatPointInWindow(WINDOW win, PNT screenPoint) {
    if (!win) return 0;
    HWND under = WindowFromPoint(POINT{screenPoint.h, screenPoint.v});
    return under && (under == win || IsChild(win, under));
}

void PlatScrollWindow(WINDOW win, int dx, int dy) {
    // Paints what is pending before the pixels move, or stale areas would be scrolled along; the
    // second update fills the strip uncovered.
    xvt_dwin_update(win);
    ScrollWindow(win, dx, dy, nullptr, nullptr);
    xvt_dwin_update(win);
}

int PlatClipboardHasFormat(int format, const char* name) {
    return xvt_cb_has_format(static_cast<CB_FORMAT>(format), name) ? 1 : 0;
}

// WinExec reports failure by a value below 32: 31 gives 0, 32 gives 1.
int PlatRunProgram(const char* commandLine) { return WinExec(commandLine, SW_SHOWNORMAL) >= 32; }

void PlatSetCursor(WINDOW win, int kind) {
    CURSOR cursor = CURSOR_ARROW;
    switch (kind) {
    case PLAT_CURSOR_WAIT: cursor = CURSOR_WAIT; break;
    case PLAT_CURSOR_HAND: cursor = CURSOR_LINK; break;
    case PLAT_CURSOR_LINK_HELD: cursor = CURSOR_RES_LINK_HELD; break;
    case PLAT_CURSOR_LINK_FOLLOWED: cursor = CURSOR_RES_LINK_FOLLOWED; break;
    default: break;
    }
    xvt_win_set_cursor(win, cursor);
}

void PlatGetText(WINDOW obj, char* buffer, int size) {
    if (!buffer || size <= 0) return;
    // Emptied first, so that an invalid object yields an empty string.
    buffer[0] = '\0';
    if (xvt_vobj_is_valid(obj)) xvt_vobj_get_title(obj, buffer, size);
}

void PlatSetText(WINDOW obj, const char* text) {
    if (xvt_vobj_is_valid(obj)) xvt_vobj_set_title(obj, text ? text : "");
}

// A grey image in the display's own kind: mono, direct colour or mapped to the window's palette.
// Sizes must fit a short, so 0 or 32768 gives null.
IMAGE PlatCreateWindowImage(WINDOW win, int width, int height) {
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return nullptr;
    short w = static_cast<short>(width), h = static_cast<short>(height);
    if (MonoDisplay) {
        IMAGE image = xvt_image_create(IMAGE_MONO, w, h);
        if (image) xvt_image_fill_rect(image, PLAT_IMAGE_GREY, nullptr);
        return image;
    }
    if (xvt_vobj_get_attr(NULL_WIN, ATTR_DISPLAY_TYPE) == DISPLAY_DIRECT) {
        IMAGE image = xvt_image_create(IMAGE_RGB, w, h);
        if (image) xvt_image_fill_rect(image, PLAT_IMAGE_GREY, nullptr);
        return image;
    }
    IMAGE image = xvt_image_create(IMAGE_MAPPED, w, h);
    if (!image) return nullptr;
    COLOR colors[PALETTE_MAX];
    int count = 0;
    if (PALETTE palette = xvt_vobj_get_palet(win)) {
        count = xvt_palet_get_colors(palette, colors, PALETTE_MAX);
        xvt_palet_destroy(palette);
    }
    // The grey must be in the table, or the box fills with the nearest colour there.
    bool hasGrey = false;
    for (int i = 0; i < count; ++i) hasGrey = hasGrey || KitColorRgb(colors[i]) == PLAT_IMAGE_GREY;
    // Without a palette the count is 0 and the grey becomes the only entry; a full table is left
    // as it is.
    if (!hasGrey && count < PALETTE_MAX) colors[count++] = PLAT_IMAGE_GREY;
    // The table must be complete before the fill, which looks the grey up in it.
    xvt_image_set_ncolors(image, static_cast<short>(count));
    for (int i = 0; i < count; ++i) xvt_image_set_clut(image, static_cast<short>(i), colors[i]);
    xvt_image_fill_rect(image, PLAT_IMAGE_GREY, nullptr);
    return image;
}

void PlatViewDetached(WINDOW) {}
void PlatWindowEditable(WINDOW) {}
void PlatWindowReadOnly(WINDOW) {}
void PlatSiteboxWinCreated(WINDOW) {}
void PlatSetIconTitle(WINDOW, const char*) {}
void PlatPageControlCreated(WINDOW) {}
void PlatViewKeyHandled(WINDOW) {}
void PlatWindowBusy(WINDOW) {}
void PlatWindowIdle(WINDOW) {}
void PlatClearFieldSelection(WINDOW) {}
void PlatSelectionChanged(WINDOW) {}
void PlatRefreshButton(WINDOW) {}
// Reports success without keeping or calling either callback.
int PlatOwnSelection(WINDOW, PageView*, PlatSelectionLoseFn, PlatSelectionTextFn) { return 1; }
const char* PlatGetInputString(WINDOW) { return nullptr; }
