// Element > Special Tag: one raw HTML tag typed by the user, inserted at the
// caret, wrapped around the selection, given to the enclosing element of its
// kind as new attributes, or made the page's BODY attributes.
#pragma once

struct Doc;
struct PageView;

// The command: the edit guard, the checks of the selection, the prompt and
// the tag's placement as one undo step.  0 when refused or cancelled, else
// 1.
int TagSpecial(PageView* view);
// Writes a start record of the code into buffer, with the attribute text
// behind it (none for null or ""), and answers the position after it.  The
// buffer holds 4 bytes and the text; the text is at most 65,535 bytes.
char* TagBuildMarker(char* buffer, int code, const char* attributes);
// The page's colours from its BODY attributes, in every window showing it:
// each laid out and painted again.
void TagApplyBodyColors(Doc* doc);
