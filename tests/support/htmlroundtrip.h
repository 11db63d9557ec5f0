// The round trip of a page: parse, write, parse again, write again.  The two
// written texts must be the same bytes (the writer is a fixed point after one
// save), and the two documents the same but for what the writer may change
// on the first save: the bytes its character table rewrites and the
// parse-error notes it never writes.
#pragma once
#include <string>
#include <vector>

struct HtmlRoundTrip {
    std::string first;   // the page written once
    std::string second;  // written again after parsing the first
    std::string before;  // the first document, as the writer's table leaves it
    std::string after;   // the second document
    bool TextsEqual() const { return first == second; }
    bool DocsEqual() const { return before == after; }
};

HtmlRoundTrip HtmlRunRoundTrip(const std::string& page, const char* url = nullptr);

// Where two texts first differ, with a little of each around it.
std::string HtmlFirstDifference(const std::string& a, const std::string& b);

// The fixture pages of the parser's tests (tests/fixtures/html), by name in
// name order, with their bytes.
struct HtmlFixture {
    std::string name;
    std::string bytes;
};
std::vector<HtmlFixture> HtmlFixturePages();
