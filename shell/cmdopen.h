// The document window commands the shell carries out itself: Open, Delete,
// the border of a page and the Styles Sheet dialog's opener.
#pragma once
#include "kit/types.h"

struct ChooserState;

// Open...: the Open chooser (string 361), which starts at the page's URL,
// the Sitebox's base, or nowhere in particular for any other window; the
// location chosen opens in a new page window.  A running Open chooser is
// raised instead.  win is a page or Sitebox window, the task window or null.
void CmdOpen(WINDOW win);
// The Open chooser's completion: the URL opens in a new page window, owned
// by the record (a PageView, a SiteboxWin or null), as the load kind the
// chooser gives.  Answers 1.
int CmdOpenDone(void* owner, const char* url, ChooserState* state);
// Delete...: the Delete chooser (string 551), its field holding the page's
// URL, the Sitebox window's selected page or its base.  A running Delete
// chooser is raised instead.
void CmdDelete(WINDOW win);
// The Delete chooser's completion.  The program's own folders (the working
// folder, the home and the data folder) are refused.  An open new page is
// only closed, after the question "Delete New".  Otherwise, after one
// question ("Delete Changes" for a modified page or Sitebox, else
// "Delete"), the Sitebox of the location's folder is loaded, so that it
// sees the deletion, and the location is deleted.  Answers 1 when the page
// was closed or its deletion started, 0 when nothing was done.
int CmdDeleteDone(void* owner, const char* location, ChooserState* state);
// Show/Hide Border: the page's structure bars toggled and the setting kept
// as the user's choice.
void PageWinToggleBorder(WINDOW win);
// Style Sheet...: once the edit guard allows, the modal Styles Sheet dialog
// on the page window's view.
void CmdStylesSheet(WINDOW win);
