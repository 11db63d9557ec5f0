/*
 * Registers strings, menus, accelerators, toolbars, windows and pictures one after another, in a
 * single call without arguments.
 */
#include "res/resources.h"

#include "res/accelerators.h"
#include "res/menus.h"
#include "res/pictures.h"
#include "res/strings.h"
#include "res/toolbars.h"
#include "res/windows.h"

void ResRegisterAll() {
    ResRegisterStrings();
    ResRegisterMenus();
    ResRegisterAccelerators();
    ResRegisterToolbars();
    ResRegisterWindows();
    ResRegisterPictures();
}
