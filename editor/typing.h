// Typing into a page and splitting its paragraphs: a typed character, Tab,
// Return and the key that leaves a block (Ctrl+Return).  Each asks the
// page's edit guard first, builds a short run (a character, or block start
// and end records) and hands it to EditReplaceSel, which replaces the
// selection, records undo and lays the views out again.
//
// With "Multiple spaces" on, typed spaces keep their width in HTML: a space
// after a blank (or at a paragraph's start) is typed as a no-break space
// (0xA0), and a space typed in front of a blank becomes a space and a
// no-break space in that blank's place, the caret between them; a letter
// typed next turns that provisional no-break space back into a space.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Elem;
struct EVENT;
struct PageView;

// A typed character (the kit's character event): 1 when it went into the
// page, 0 when the event is no character to type (Ctrl held, a control
// code, Delete, a key code above 255, input without text) or the page may
// not be edited, so that the key handler beeps.
int EditTypeChar(PageView* view, EVENT* ev);
// Tab: a TAB character in preformatted text, elsewhere a typed space.
void EditTab(PageView* view);
// Return: a new entry after a paragraph that sits in a list itself; in an
// entry the next entry (after LI an LI, after DT a DD, after DD a DT);
// after a heading a plain paragraph (or the next entry when the heading
// sits in one); elsewhere a new paragraph, marked implicit inside
// preformatted text so that the block is written as one.  The text after
// the caret goes into the new paragraph, and the caret stays on the same
// side of the style markers that followed it.  Answers the caret's offset.
int32_t EditNewPara(PageView* view);
// Appends to the run (the records a caller put first) the records that
// split the paragraph (an entry, a P in an entry, or anything else or none)
// at the selection, and puts the whole in the selection's place.  Answers
// EditReplaceSel's result.
int EditSplitPara(PageView* view, const Elem* para, std::string run);
// Ctrl+Return: leaves the enclosing block.  The last entry of a list goes
// on after the list (in the outer list's next entry when the list sits in
// one); a heading, list, FORM, ADDRESS, BLOCKQUOTE or preformatted block
// goes on after the block; elsewhere as Return.  0 when refused, else
// EditSplitPara's result.
int EditExitPara(PageView* view);
// The lines in place of the selection as typing each with Return between
// them would put them (after a paragraph in a list an entry, in an entry
// the next entry, and so on), but as one run: one replace, one undo step,
// one re-layout.  -1 when one run would not put them the same (no
// insertion point, a link around it, blanks that typing would take along,
// breaks that would mark different paragraphs implicit): the caller types
// them line by line.  Else EditReplaceSel's result.
int EditPutLines(PageView* view, const std::vector<std::string_view>& lines);
