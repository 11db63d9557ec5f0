// What the page editor serves the other upper folders: changing a page's
// element tree at a view's selection, undo and redo, the clipboard, and the
// editing commands, dialogs and palettes.
#pragma once
#include <cstdint>

#include "document/services.h"
#include "editor/clipboard.h"
#include "editor/controltext.h"
#include "editor/runbuffer.h"
#include "editor/selwalk.h"
#include "editor/undo.h"
#include "kit/event.h"
#include "kit/screen.h"
#include "kit/types.h"
#include "lib/lhtml/elem.h"
#include "lib/memory.h"
#include "lib/store.h"
#include "view/services.h"

// Non-zero while undo records are replayed: the view engine then keeps its
// nesting reports ("Font nesting messed up", "Emphasis nesting messed up",
// "Pelicarte font nesting is off") to itself.
inline int NestingQuiet = 0;

// Replacing the selection by a run (EditReplaceSel), typing, the paragraph
// keys, the delete keys, and drag and drop of a selection.
#include "editor/deletekeys.h"
#include "editor/dragdrop.h"
#include "editor/replace.h"
#include "editor/typing.h"

// The form guard every replace passes first (FormPalCheckInsert), and the
// elements at a view's selection: the image, field or link the user means.
#include "editor/formguard.h"
#include "editor/selelems.h"
// Attribute text for the start records the tag builders write.
#include "editor/tagattr.h"
// Marks the view's selection changed, so that the next tick updates the
// menus and palettes for it.
inline void EditNoteSelChange(PageView* view) { view->state |= VIEW_STATE_SEL_CHANGED; }
// The refresh that follows the selection (EditUpdateForSel), Get Attribute,
// and the question before a click leaves the element an open form palette
// or element dialog edits (FormPalConfirmDeselect).
#include "editor/selupdate.h"
// The insert commands: rule, line break, anchor, link, and the tags built
// for them.
#include "editor/insert.h"
// The image tag builder with its import advice.
#include "editor/insertimage.h"
// The Special Characters, Link, Image and Image Field dialogs, and the tag
// an element dialog is bound to.
#include "editor/chardialog.h"
#include "editor/imagedialog.h"
#include "editor/linkdialog.h"
#include "editor/tagbinding.h"
// Element > Import...: the import of images, text files and pages, and the
// page load's completion for an import (InsertImportedFile).
#include "editor/insertimport.h"
// Element > Special Tag, and the page colours from the BODY attributes.
#include "editor/specialtag.h"
// The form field palettes, their openers and the field tool palette.
#include "editor/fieldpalette.h"
#include "editor/formpalettes.h"
#include "editor/toolpalette.h"
// The Form dialog and Remove Format on a form.
#include "editor/formdialog.h"
// The selection list and text area palettes, whose handlers
// (shell/winhandlers.cpp) route their events here.
#include "editor/areapalette.h"
#include "editor/listpalette.h"
// Image map files and the image map editor (window 144), whose handler
// (shell/winhandlers.cpp) routes every event here.  MapEdCopyMap copies a
// map in the background to a new name, its bare URLs rebased when asked;
// MapEdOpenForPage opens the editor on a Sitebox's map page.
#include "editor/mapcanvas.h"
#include "editor/mapeditor.h"
#include "editor/mapfile.h"
#include "editor/mapregions.h"

// Undo and Redo of a page window's steps, and the structural changes of
// paragraph kind, wrap and unwrap they replay.
#include "editor/parawrap.h"
#include "editor/undostep.h"

// Type styles and links applied, removed and left at the caret, Plain, and
// the style menus' check marks.
#include "editor/typestyle.h"
// The Format menu's paragraph commands: headings, lists and their entries,
// quotes, preformatted text and addresses, made, changed and removed.
#include "editor/format.h"

// The style sheet dialogs: Styles Sheet and New Style, and Edit Style, whose
// handlers (shell/winhandlers.cpp) route every event here.  The help
// front-end closes Edit Style or New Style, with the Styles Sheet dialog
// behind it, through StyleDlgCloseForHelp: the edits made so far are kept.
#include "editor/editstyle.h"
#include "editor/styledialogs.h"

// Find and replace: the Find / Replace dialog (1140) and Find Next (1141).
#include "editor/find.h"
inline void CmdFindReplace(WINDOW win) { FindDlgOpen(win); }
inline void CmdFindNext(WINDOW win) {
    PageView* view = PageWinViewOf(win);
    if (view && view->tag == PAGEVIEW_TAG && view->doc) FindNextCmd(view);
}

