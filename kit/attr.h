// Kit attributes by number (xvt_vobj_get_attr, xvt_vobj_set_attr).
#pragma once
#include "kit/types.h"

enum : long {
    ATTR_BACK_COLOR = 100,    // system background colour
    ATTR_DISPLAY_TYPE = 105,  // a DISPLAY_TYPE
    ATTR_BUTTON_HEIGHT = 200,
    ATTR_CHECKBOX_SIZE = 201,
    ATTR_EDIT_HEIGHT = 202,  // also used as the button height: equal to 200
    ATTR_HSCROLL_HEIGHT = 203,
    ATTR_VSCROLL_WIDTH = 204,
    ATTR_RADIO_SIZE = 205,
    ATTR_ROW_HEIGHT = 206,  // text line and list row
    ATTR_SCREEN_WINDOW = 300,
    ATTR_TASK_WINDOW = 301,
    ATTR_SCREEN_HEIGHT = 400,
    ATTR_SCREEN_WIDTH = 401,
    ATTR_PPI_X = 402,
    ATTR_PPI_Y = 403,
    ATTR_CASCADE_X = 408,
    ATTR_CASCADE_Y = 409,
    ATTR_FRAME_WIDTH = 500,
    ATTR_FRAME_HEIGHT = 501,
    ATTR_TITLE_HEIGHT = 507,
    ATTR_MENU_HEIGHT = 508,  // our number: the menu bar's height
    ATTR_NATIVE_WINDOW = 602,  // the QWidget* of a kit window
    ATTR_PMAP_DESTROYING = 704,  // set around xvt_pmap_destroy; nothing to do here
    ATTR_ERRMSG_HOOK = 706,  // a KIT_ERRMSG_HOOK
    ATTR_MEM_FUNCS = 707,  // a const KitMemFuncs*
    ATTR_HELP_HOOK = 710,
    ATTR_INSTANCE = 10001,  // the program instance: any non-zero value
    ATTR_APP_PREPARED = 10003,  // set before the application is made; nothing to do here
    ATTR_TOOL_WINDOW = 10018,  // 1 while a tool window is created, 0 after
};

enum DISPLAY_TYPE : long {
    DISPLAY_MONO = 0,
    DISPLAY_GRAY_16 = 1,
    DISPLAY_GRAY_256 = 2,
    DISPLAY_COLOR_16 = 3,
    DISPLAY_COLOR_256 = 4,
    DISPLAY_DIRECT = 5,
};

// obj is null or any kit object for the application-wide attributes.
long xvt_vobj_get_attr(WINDOW obj, long attr);
void xvt_vobj_set_attr(WINDOW obj, long attr, long value);

// Inside the kit and for its test driver.
// Fixed metrics: 96 pixels per inch, a 640 x 480 screen, the control sizes and
// frame sizes of attr.cpp, and the formula font of typeface.h.
void KitAttrSetFixedMetrics(bool on);
bool KitAttrFixedMetrics();
// Puts Qt's style in line with the metrics (a style of fixed sizes under
// fixed metrics, the platform's own otherwise).
void KitAttrApplyStyle();
// An attribute answered with value whatever the platform says.
void KitAttrOverride(long attr, long value);
void KitAttrClearOverrides();
// The help hook as set (for the help calls).
long KitAttrHelpHook();
