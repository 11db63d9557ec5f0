// The document window commands the shell carries out itself: Open, the
// border of a page and the Styles Sheet dialog's opener.
#pragma once
#include "kit/types.h"

struct ChooserState;

// Open...: the kit's file-open dialog, titled "Open" (string 361), starting
// in the folder of the window's local page; the file chosen opens in a new
// page window.  win is a page or Sitebox window, or null.
void CmdOpen(WINDOW win);
// The Open dialog's completion: the URL opens in a new page window, owned by
// the record (a PageView, a SiteboxWin or null).  Answers 1.
int CmdOpenDone(void* owner, const char* url, ChooserState* state);
// Show/Hide Border: the page's structure bars toggled and the setting kept
// as the user's choice.
void PageWinToggleBorder(WINDOW win);
// Style Sheet...: once the edit guard allows, the modal Styles Sheet dialog
// on the page window's view.
void CmdStylesSheet(WINDOW win);
