// The event handlers of the program's windows and dialogs but the task and
// page windows, and the radio runs they keep.
#pragma once
#include "kit/event.h"
#include "kit/types.h"

// Checks the radio button id of the run of controls first..last of the
// window and unchecks the others of the run.
void WinCheckRadio(WINDOW win, int id, int first, int last);

// The About window (310): the build's text in control 6, picture 1300 along
// the top, closed by its close box and by control 7.
long AboutWinEventHandler(WINDOW win, EVENT* ev);

// The handlers below route each event to the module that owns the window.
// Until those modules stand they keep the rules every handler shares: a
// destroyed window's help topics are dropped and a tool window of a page
// window clears the handle its tools record holds; the close box and Cancel
// (2) destroy the dialog, Help shows its topic; a text edit gets every event;
// a plain window is cleared before it is drawn; scroll events the kit
// carries out itself are taken; each radio run keeps its one checked button.
// The style sheet dialogs (120, 307, 309) route every event to the editor's
// style dialogs, their Done and Cancel too.
long SiteboxWinEventHandler(WINDOW win, EVENT* ev);
long FormDlgEventHandler(WINDOW win, EVENT* ev);            // 111 "Form"
long HistoryDlgEventHandler(WINDOW win, EVENT* ev);         // 117 "Global History"
long HtmlErrorDlgEventHandler(WINDOW win, EVENT* ev);       // 118, the page's HTML errors
long NewStyleDlgEventHandler(WINDOW win, EVENT* ev);        // 120 "New Style"
long ImageFieldDlgEventHandler(WINDOW win, EVENT* ev);      // 122 "Image Field"
long ImageDlgEventHandler(WINDOW win, EVENT* ev);           // 124 "Image"
long AuthDlgEventHandler(WINDOW win, EVENT* ev);            // 126 "Authentication"
long SpecialCharsDlgEventHandler(WINDOW win, EVENT* ev);    // 127 "Special Characters"
long SourceWinEventHandler(WINDOW win, EVENT* ev);          // window 131 "Show HTML"
long ChooserDlgEventHandler(WINDOW win, EVENT* ev);         // 140 "Open"
long DestinationDlgEventHandler(WINDOW win, EVENT* ev);     // 142 "Destination"
long MapEdWinEventHandler(WINDOW win, EVENT* ev);           // window 144 "Image Map"
long FileFormatDlgEventHandler(WINDOW win, EVENT* ev);      // 153 "File Format"
long ImportOptionsDlgEventHandler(WINDOW win, EVENT* ev);   // 158 "Options"
long RadioButtonDlgEventHandler(WINDOW win, EVENT* ev);     // 202 "Radio Button"
long LinkDlgEventHandler(WINDOW win, EVENT* ev);            // 208 "Link"
long HotlistWinEventHandler(WINDOW win, EVENT* ev);         // window 250 "Hot List"
long CheckLinkDlgEventHandler(WINDOW win, EVENT* ev);       // 283 "Check Link"
long PeliLinksDlgEventHandler(WINDOW win, EVENT* ev);       // 285 "PeliLinks"
long TextFieldDlgEventHandler(WINDOW win, EVENT* ev);       // 287 "Text Field"
long FormPaletteWinEventHandler(WINDOW win, EVENT* ev);     // window 291 "Palette"
long SelectionListDlgEventHandler(WINDOW win, EVENT* ev);   // 293 "Selection List"
long TextAreaWinEventHandler(WINDOW win, EVENT* ev);        // window 295, the Text Area
long SubmitDlgEventHandler(WINDOW win, EVENT* ev);          // 297 "Submit"
long FindReplaceDlgEventHandler(WINDOW win, EVENT* ev);     // 299 "Find / Replace"
long GeneralPrefsDlgEventHandler(WINDOW win, EVENT* ev);    // 301 "General Preferences"
long PrefListDlgEventHandler(WINDOW win, EVENT* ev);        // 303 "Extensions / Mime"
long StylesSheetDlgEventHandler(WINDOW win, EVENT* ev);     // 307 "Styles Sheet"
long EditStyleDlgEventHandler(WINDOW win, EVENT* ev);       // 309 "Edit Style"

// Takes the window out of whichever tool slot of a page window's tools
// record holds it.
void WinForgetToolWindow(WINDOW win);
