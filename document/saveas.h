// Save As: where a page and the resources it names go when it is saved at a
// new place.  So far the choice of a resource's new name, and the walk over
// the tags of a page that finds the references.
#pragma once
#include <cstddef>
#include <cstdint>

struct Doc;
struct Elem;
struct PageView;
struct Selection;
struct Sitebox;

// Image copying modes of a save: what is copied beside the new place.
constexpr int SAVE_COPY_NONE = 0;
constexpr int SAVE_COPY_RELATIVE = 1;  // only what the page names by a relative reference
constexpr int SAVE_COPY_ALL = 2;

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
// size bytes answers 0 with out "".  For now a target that exists answers 0
// (out names it) without asking.
int SaveTargetName(const char* source, const char* target, int mode, char* out, size_t size,
                   Sitebox* targetSitebox);

// Writes the page to the target URL, waiting when asked.  For now the note
// "Save is not available yet.": the Doc stays modified, and the answer is 0.
int SavePage(Doc* doc, const char* target, int16_t forceHead, int16_t wait, PageView* view, int16_t form);
// Asks where to save the page and saves it there.  For now the same note,
// the Doc left as it was.
void PageSaveAs(Doc* doc, PageView* view);
// The page window's Save As command, for the view's page.  For now
// PageSaveAs's note, the page left as it was.
void SaveAsCommand(PageView* view);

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
