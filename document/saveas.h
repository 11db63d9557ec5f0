// Save As: where a page and the resources it names go when it is saved at a
// new place.  So far the choice of a resource's new name.
#pragma once
#include <cstddef>
#include <cstdint>

struct Doc;
struct PageView;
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
