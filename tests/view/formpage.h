// Pages with forms for the tests of the form controls: a page's fields and
// images made and placed as layout makes them (ViewInlineObject at each
// marker), each paragraph one line from the top, as high as its tallest
// object; and the objects looked up by kind and name.
#pragma once
#include <string>
#include <vector>

#include "tests/support/viewharness.h"
#include "view/services.h"

namespace formtest {

// Makes and places the objects of every paragraph of the page.
void MakeObjects(testsupport::ViewPage& page);
// A VPara for every Elem of the view's Doc, linked as the Elems are: the
// view's tree (a print view's, say), before Place.
VPara* MirrorFor(PageView* view);
// Makes and places the objects of the view's tree from the top.
void Place(PageView* view);
// Every object of the view, the VParas taken in document order.
std::vector<EmbeddedObj*> Objects(PageView* view);
// The nth object of the kind (OBJ_ANY: of any kind), or null.
EmbeddedObj* ObjectOf(PageView* view, int kind, int nth = 0);
// The object named so, or null.
EmbeddedObj* Named(PageView* view, const std::string& name);
// The view's first FORM VPara, or null.
VPara* FirstForm(PageView* view);
// The paragraphs of a text edit, or of a text area window's.
std::vector<std::string> Paragraphs(TXEDIT tx);
std::vector<std::string> Paragraphs(WINDOW area);

}  // namespace formtest
