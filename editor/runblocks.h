// Paragraphs from the block records of a run: when a run that holds block
// records is inserted, its first part goes into the current paragraph and
// the rest comes here.  End records climb out of the paragraphs the run
// leaves, start records make paragraphs and containers, list structure is
// kept legal (items only inside lists), and a run that opens again a
// container matching the one after the insertion point goes on inside it
// instead of making a copy.  The split paragraph's tail ends the last
// paragraph made.
//
// New Elems are linked into the Doc's tree with a VPara in every shown view
// (InsertParaAfter, InsertParaUnder, InsertParaFirst); the caller numbers
// the paragraphs again and lays them out.  Every walk over the run is
// bounded by its length, whatever bytes it holds.
#pragma once
#include <cstdint>
#include <string_view>

struct Doc;
struct Elem;
struct Selection;

// Set by a replace that splits a preformatted paragraph: the paragraphs made
// in preformatted text are implicit (written without a P tag).
inline int EditPreSplit = 0;

// The offset of the run's first block start or end record (block codes 48
// to 73); -1 when it has none.
int32_t RunFirstBlockRecord(std::string_view run);
// Is the block opened by the start record at the run's head still open when
// the run ends?
bool RunBlockLeftOpen(std::string_view fromRecord);
// May a paragraph of the kind go under the parent (the current Elem's
// parent when none is given): under a DL, OL or UL only lists and items,
// elsewhere anything but items.
bool ParaKindFitsUnder(int kind, const Elem* current, const Elem* parent);

// RunBuildParas after the selection's start paragraph, under its parent.
Elem* RunBuildParasAfter(Doc* doc, Selection* sel, std::string_view run, std::string_view tail);
// Builds the run's paragraphs after current (or first under parent) and
// answers the last leaf made (current when none was).  The selection's end
// offset becomes that paragraph's length before the tail is appended to it.
Elem* RunBuildParas(Doc* doc, Selection* sel, Elem* parent, Elem* current, std::string_view run,
                    std::string_view tail);
// The run from a start record that matches the Elem: the build goes on
// inside it (and inside the first children that the next records match),
// before what those containers hold.  A run that ends there gets an empty P
// in the innermost, so that the selection's end has a paragraph.
Elem* RunEnterMatching(Doc* doc, Selection* sel, Elem* matched, std::string_view run, std::string_view tail);
