#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/lhtml/elem.h"
#include "tests/support/viewharness.h"
#include "view/services.h"

using testsupport::ViewPage;

// The script and style of a page are no page text: a page that begins with
// them, as every page of a generated book does, shows its first words first.
TEST(PageLayout, ScriptAndStyleTextIsNeitherLaidOutNorShown) {
    testsupport::ViewHarness harness;
    ViewPage& bare = harness.Open("<P>Hello");
    ViewPage& scripted = harness.Open(
        "<HTML><HEAD><STYLE>@media only screen { p > b { margin: 0 } }</STYLE></HEAD><BODY>"
        "<script type=\"text/javascript\">var path_to_root = \"\"; if (a < b) { x = \"<p>words</p>\"; }</script>"
        "<P>Hello</BODY></HTML>");
    bare.Layout();
    scripted.Layout();
    std::vector<Elem*> elems = scripted.Elems();
    ASSERT_EQ(elems.size(), 2u);
    // The script's paragraph holds only its markers: a line without width.
    std::string script = ViewPage::ParaDump(scripted.ParaOf(elems[0]));
    EXPECT_NE(script.find(" w0 "), std::string::npos) << script;
    // The words after it are as wide as on the page without it.
    auto width = [](const std::string& dump) {
        size_t at = dump.find(" w", dump.find(" | "));
        return at == std::string::npos ? std::string() : dump.substr(at, dump.find(' ', at + 1) - at);
    };
    std::string hello = ViewPage::ParaDump(scripted.ParaOf(elems[1]));
    EXPECT_EQ(width(hello), width(ViewPage::ParaDump(bare.ParaOf(bare.Elems()[0])))) << hello;
    EXPECT_EQ(width(hello), " w40");
}
