// Where each word of a laid-out page stands, as three parts of the page
// view find it on their own: where painting draws it (the kit's draw
// recorder), where a click finds its first byte (ViewPointToPosition), and,
// inside a link, where the link's area on its line lies.  A word is a run
// of text between blanks and markers, as the text itself gives it.
//
// They agree when the word is drawn at document x, a click a pixel right of
// x finds its first byte at x, and a word inside a link starts inside an
// area of that link on its line, at the area's left when nothing but markers
// without room stands between the word and the start of the link or of the
// line.
#pragma once
#include <string>
#include <vector>

#include "kit/test_driver.h"

struct PageView;

namespace testsupport {

// Every disagreement of the view's page, one text each; none when all agree.
// Each line is painted on its own through the view's painting, recorded by
// the application's draw recorder.
std::vector<std::string> WordPlaceFaults(kittest::App& app, PageView* view);

}  // namespace testsupport
