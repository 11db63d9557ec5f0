// The selection list and text area palettes, least bodies until they are
// built: opening one beeps, and there is never one to bind.
#include "editor/formpalettes.h"

#include "kit/screen.h"

WINDOW FormPalOpenList(WINDOW) {
    xvt_scr_beep();
    return NULL_WIN;
}

WINDOW FormPalOpenTextArea(WINDOW) {
    xvt_scr_beep();
    return NULL_WIN;
}

void FormPalListFill(PageView*, WINDOW, char*, char*) {}
void FormPalListEnableOK(WINDOW) {}
void FormPalAreaFill(PageView*, WINDOW, char*, char*) {}
