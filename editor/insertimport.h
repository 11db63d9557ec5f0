// Element > Import...: a file chosen in the location chooser put in at the
// caret: an image as an IMG, a text file in one of three formats, an HTML
// page as its paragraphs.  An import cannot be undone: the user is warned
// first, and the page's undo history goes afterwards.
#pragma once
#include <cstddef>

struct ChooserState;
struct Doc;
struct LoadContext;
struct PageView;
struct StoredDocInfo;
struct StoreReader;

// The formats a text file is imported in, by the answer of "Insert Text
// Format".
constexpr int IMPORT_PARA_BREAKS = 1;  // every line a paragraph
constexpr int IMPORT_LINE_BREAKS = 3;  // lines joined up to a blank line
constexpr int IMPORT_UNFORMATTED = 4;  // one preformatted block

// The command: the edit guard, then the chooser in its import mode.  Answers
// the chooser's result (0 when refused or cancelled).
int InsertImport(PageView* view);
// The chooser's done routine (owner: the view).  Always 1.
int InsertImportChosen(void* view, const char* name, ChooserState* state);
// Asks whether to go on, then inserts the file: an open page at once, any
// other loaded as an import.  Answers the question's answer when it was not
// Proceed, else the splice's result or 1 when the load started.
int InsertImportText(PageView* view, const char* name, ChooserState* state);
// The page load's completion of an import: an HTML reply spliced in, any
// other read as text in the format the user picks.
void InsertImportedFile(LoadContext* context, StoreReader* reader, const StoredDocInfo* info);
// Splices the paragraphs of the page after the caret's paragraph (split
// first unless the caret ends it), their links rebased for this page
// (image copying mode and full-URL switch as Save As takes them).  No undo
// record is made.  Answers the Sitebox link refresh's result.
int InsertParsedPage(PageView* view, Doc* from, int saveImages, int fullUrls);
// Inserts text bytes at the selection in the format (one of IMPORT_* above),
// without undo, and re-lays the page out once.  NUL and 0x7F bytes are
// dropped and told once.  Answers whether anything was inserted.
bool InsertTextBytes(PageView* view, const char* bytes, size_t length, int format);
// After an import: both undo lists go, Undo and Redo greyed.
void InsertImportDone(PageView* view);
