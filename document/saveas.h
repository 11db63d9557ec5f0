// Save and Save As: a page written back to its own address, or to one the
// user picks, with its links and inline images rewritten in memory so that
// they keep working from the new place (as undo records, taken back when
// the store fails), and copies of its images, image maps and style sheet
// made beside it.  The same walk over a page's tags rebases imported pages.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct ChooserState;
struct Doc;
struct Elem;
struct NameValueList;
struct PageView;
struct Selection;
struct Sitebox;
struct StyleSheet;
struct UndoRec;

// Image copying modes of a save: what is copied beside the new place.
constexpr int SAVE_COPY_NONE = 0;
constexpr int SAVE_COPY_RELATIVE = 1;  // only what the page names by a relative reference
constexpr int SAVE_COPY_ALL = 2;

// The full-URL choice of a Save As: off, on, or left to the target (the
// Options dialog was not used).
constexpr int SAVE_FULL_URLS_OFF = 0;
constexpr int SAVE_FULL_URLS_ON = 1;
constexpr int SAVE_FULL_URLS_NOT_CHOSEN = 2;

// Bits of a rewrite walk's flags.
constexpr uint16_t SAVE_REWRITE_COPY_MASK = 0x3;  // the image copying mode
constexpr uint16_t SAVE_REWRITE_FULL_URLS = 0x4;  // relative links become full URLs

// The state of one walk of Save As over a page's tags.
struct SaveRewriteContext {
    uint16_t flags;       // SAVE_REWRITE_* above
    int16_t sourceKind;   // name kind of the page's current place
    int16_t targetKind;   // of the new place
    std::string base;     // what the page's relative references resolve against
    std::string target;   // the page's new address
    Sitebox* targetSitebox;
    NameValueList* names;  // each resource handled (resolved address) and the name chosen for it
    PageView* view;        // whose window waits for the copies
};

// The page window's Save: a title being typed is taken first; while a pass
// over the task tree runs the save waits for the tick; an untitled, failed
// or image page is saved as with Save As; a page locked by a load or a store
// in flight is not saved ("This page is temporarily locked, you may not do
// a save"); any other is stored at its own address.
void SaveCommand(PageView* view);
// The page window's Save As: "This page is temporarily locked, you may not
// do a saveas" for a locked page; waits for the tick inside a pass; else
// PageSaveAs.
void SaveAsCommand(PageView* view);
// Asks where to save the page (the view, else the Doc's first) and saves it
// there: the location chooser in its page-save mode, proposing the name the
// window's location field shows with an HTML extension.
void PageSaveAs(Doc* doc, PageView* view);
// The chooser's done routine: non-zero when the chooser may close.  A text
// format writes a text export; HTML moves the page to the name (SavePageTo).
int SaveAsChosen(void* view, const char* name, ChooserState* state);
// Writes the page to the name with its references rebased (Algorithms of
// Save As: already open, "File Exists", mail, copies, full URLs, the
// written Doc's head), as the Doc itself when it moves (DOC2_SAVE_IN_PLACE)
// or as a copy.  Answers the Doc being stored, or null when nothing was
// started (the user stopped, or a copy was cancelled: the page is as before).
Doc* SavePageTo(Doc* doc, const char* name, int copying, int fullUrls, int import, Sitebox* targetSitebox,
                PageView* view);
// Rebases the references of a page made from imported content for the
// target location.
void SaveRebaseImport(Doc* doc, const char* target, Sitebox* targetSitebox, int copying, int fullUrls);

// What SaveWalkTags calls for each tag: the Doc, the paragraph Elem (null for
// the BODY), the tag's code, its attribute text and that text's length (the
// text is not NUL-terminated: a marker's payload), and the walk's context.
// 0 stops the walk.
using SaveTagFn = int (*)(Doc* doc, Elem* elem, int code, int32_t length, const char* text, void* context);
// Calls the routine for every Elem of the page in document order, first with
// its own attribute text (an absent one as an empty text) and its block code,
// then for every marker of its text with the marker's code and payload; last,
// without a range, for the Doc's BODY attributes when it has some (code 1).
// With a range the walk runs from the start's paragraph and offset to the
// end's paragraph and offset; a paragraph not in the tree stands for the
// page's start or end.  The text is read again after each call, so the
// routine may change markers in place.  False when the routine stopped it.
bool SaveWalkTags(Doc* doc, SaveTagFn routine, void* context, const Selection* range);
// Save As's routine: rebases the SRC of IMG and image INPUT, BODY's
// BACKGROUND, the HREF of A and the ACTION of FORM, replacing only that
// value (every other attribute stays whole and in place).  0 only to cancel
// the save.
int SaveRewriteTag(Doc* doc, Elem* elem, int code, int32_t length, const char* text, void* context);
// Puts a new tag in place of the one whose payload stands at position: a
// whole attribute text (the element's or BODY's) takes the new marker's
// payload; a marker in the element's text is replaced, its paragraph's
// embedded objects behind it shifted.  Recorded for undo unless noUndo;
// marks the Doc as holding Save As rewrites.  False, changing nothing, when
// the paragraph's text would pass 65,535 bytes.
bool SaveReplaceTag(Doc* doc, Elem* elem, char* position, int32_t oldLength, const char* newMarker,
                    int32_t newLength, int noUndo);
// Moves the tag offsets of the element's embedded objects, in every live
// view, that lie at or after from by diff.
void SaveShiftOffsets(Doc* doc, Elem* elem, int32_t from, int32_t diff);
// Takes one rewrite record back (a group member by member) and frees it.
void UndoSaveAs(Doc* doc, UndoRec* record);
// Takes the newest undo record off the list and back.
void SavePopUndo(Doc* doc);

// Chooses a resource's new reference for the target: 1 with out holding
// it, 0 for no change, -1 to cancel.  Copies the resource when that is
// asked; names chosen go into the name map.
int SaveRebaseLink(const char* value, const char* base, const char* target, int copying, int fullUrls,
                   Sitebox* targetSitebox, std::string& out, NameValueList* names, bool sourceGreater,
                   PageView* view);

// Decides where a resource named by source goes when what names it is saved
// at target, under the image copying mode: 1 to write the resource under the
// name left in out, 0 not to copy it (out holds the name to link to), -1 to
// cancel the whole save.  A URL outside mode SAVE_COPY_ALL stays where it
// is (0, out the source).  Otherwise out is the target's folder joined with
// the source's last component, made valid for the target Sitebox's name
// type (or the default kind): 1 when nothing is there yet.  Only a plain
// last component is taken, so that a name from outside never reaches
// another folder: an empty one, ".", "..", or one holding a backslash or a
// control byte answers 0 with out the source.  A name that does not fit in
// size bytes answers 0 with out "".  A target that exists asks "File
// Exists": "Save" 1, "Cancel" -1, "Rename" another name (1) or none (0),
// "Don't Save" 0.
int SaveTargetName(const char* source, const char* target, int mode, char* out, size_t size,
                   Sitebox* targetSitebox);
// Asks for another last component of the name ("Rename to:") until one is
// valid and free (no member page of the Sitebox, else no file there): true
// with out the new name, false when the user gave none.
bool SaveAskRename(const char* name, Sitebox* targetSitebox, std::string& out);
// Copies the page's style sheet beside the target (the built-in one needs
// none): the style link names the copy.  1 done, 0 not copied, -1 cancel.
int SaveStyleSheetCopy(StyleSheet* sheet, const char* base, const char* target, int copying,
                       Sitebox* targetSitebox, Doc* doc);
// Copies an image map beside the target: 1 with out its new name, 0 when no
// copy was made, -1 to cancel.
int SaveImageMapCopy(const char* value, const char* base, const char* target, int fullUrls,
                     Sitebox* targetSitebox, std::string& out, NameValueList* names);
// 2 for a URL, 0 for a local name.
int SaveIsRemote(const char* name);
