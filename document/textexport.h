// Text exports of a page, which Save As writes instead of HTML: "Text
// without linebreaks" (each paragraph one line) and "Text" (the page as a
// view lays it out, 80 columns wide, with indents, alignment, rules and form
// fields drawn with characters), and the Save As filters, which no format
// runs yet.  Files end their lines with CR LF and replace an old file only
// once they are written whole.
#pragma once
#include <cstddef>
#include <string>

struct PageView;
struct VPara;

// The width of a formatted line, and the deepest indent it takes.
constexpr int SAVE_TEXT_COLUMNS = 80;
constexpr int SAVE_TEXT_MAX_INDENT = 60;

// Each element's text on one line: a rule is a line of its own, markers
// leave nothing, a run of white space one blank.  "No write access to
// %.100s" when the file cannot be written (the old one stays).
void SavePlainText(PageView* view, const char* fileName);
// The view's paragraphs as its layout shows them (SaveFormatPara).
void SaveFormattedText(PageView* view, const char* fileName);
// The formatted text of one paragraph and everything under it, appended.
void SaveFormatPara(std::string& out, const VPara* vpara, const PageView* view);
// What stands for an inline object (the marker at marker, limit bytes of text
// from it): an image's ALT or "<Image>", a field drawn in brackets, a rule
// as a tab and 54 '-'; "" for anything else.
std::string SaveFieldText(const char* marker, size_t limit);
// A Save As filter's format: the internal error "Filtered SaveAs
// NotYetImplemented", nothing written.
void SaveFiltered();
