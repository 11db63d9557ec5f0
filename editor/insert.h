// The insert commands of the page editor that need no dialog of their own,
// and the link builder the Link dialog, paste and drop share.  Each starts
// with the edit guard and changes the page through EditReplaceSel or the
// type style toggle, as one undo step.
#pragma once
#include <string>

struct Doc;
struct PageView;

// A rule (HR) or a forced line break (BR) in place of the selection, an undo
// step of its own.  0 when refused or nothing changed.
int InsertRule(PageView* view);
int InsertLineBreak(PageView* view);
// Anchor...: asks the name and wraps the selection in an A of that NAME, or
// takes the anchor away for an empty name, as one undo step.  0 when
// refused at the start.
int InsertAnchor(PageView* view);
// The name as the page links to it: the last component of a file of the
// page's own folder (a Sitebox page's registered name), else as given.
std::string LinkRelName(const Doc* doc, const char* name);
// Makes the selection a link to the URL, or changes the target of the link
// it is exactly, as one undo step; text stands for an empty selection and
// title (may be null or empty) becomes the TITLE.  1 when done, 0 when
// refused (the page unchanged).
int InsertLink(PageView* view, const char* url, const char* text, const char* title);
