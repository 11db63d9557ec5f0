// Document layout: a whole page laid out in one view, and in every view
// that shows it.
#pragma once

struct Doc;
struct PageView;

// Lays the view's Doc out from the top margin, reusing the VParas there (so
// form controls are found again), with the Doc locked while it runs: the
// link areas rebuilt, the document height set, the scroll bars updated (a
// page shorter than half the window goes back to the top), the caret and
// selection ends to be found again from their points, the pointer's shape
// set again.  Answers whether the paragraphs gave the style stacks back at
// the depths they got them (a fault of layout otherwise, repaired here).
bool ViewLayout(PageView* view);
// ViewLayout of every view of the Doc that its window shows now.
void ViewLayoutDocViews(Doc* doc);
