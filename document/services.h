// What documents and transfer serve the other upper folders: the open
// documents and their registry, and every load, save, copy, delete and
// publish between the windows and the library, with the dialogs of those
// transfers.  Little of it is built yet.
#pragma once

// An open page: its element tree, style sheet, undo lists and views.
struct Doc;
// The context of a page, image, style sheet or copy load.
struct LoadContext;
// One run of the location chooser.
struct ChooserState;
struct StyleSheet;

// A style sheet is going: every document that used it loses its style
// reference, takes the default sheet and is marked modified.  For now it
// does nothing: no document exists.
inline void DocStyleSheetGone(StyleSheet*) {}
