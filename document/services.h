// What documents and transfer serve the other upper folders: the open
// documents and their registry, and every load, save, copy, delete and
// publish between the windows and the library, with the dialogs of those
// transfers.  Little of it is built yet.
#pragma once
#include "lib/prefpair.h"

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

// The preference lists of external viewers (MIME type and viewer command),
// input filters and Save As filters (file format name and filter), each a
// list of rows ended by a row whose first text is null.  Each starts as an
// empty built-in table; a setter takes over the rows it is given with their
// texts and frees the rows it replaces, and null empties the list.  Nothing
// runs a viewer or a filter yet: the tables only keep what the preferences
// file holds.
const PrefPair* LoadGetViewers();
void LoadSetViewers(PrefPair* rows);
const PrefPair* LoadGetInputFilters();
void LoadSetInputFilters(PrefPair* rows);
const PrefPair* SaveGetFilters();
void SaveSetFilters(PrefPair* rows);
