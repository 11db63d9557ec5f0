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
    // The script's paragraph holds only its markers: it takes no room.
    std::string script = ViewPage::ParaDump(scripted.ParaOf(elems[0]));
    EXPECT_NE(script.find(" h0 "), std::string::npos) << script;
    EXPECT_NE(script.find(" w0 "), std::string::npos) << script;
    // The words after it are as wide as on the page without it, and where
    // they are there.
    std::string hello = ViewPage::ParaDump(scripted.ParaOf(elems[1]));
    EXPECT_EQ(hello, ViewPage::ParaDump(bare.ParaOf(bare.Elems()[0])));
    EXPECT_NE(hello.find(" w40 "), std::string::npos) << hello;
}

// Only a paragraph that shows nothing but holds a script or style sheet takes
// no room; one with any text, an empty one, or one of other hidden tags keeps
// its line.
TEST(PageLayout, OnlyAParagraphOfScriptsAndStylesTakesNoRoom) {
    struct Case {
        const char* page;  // its first paragraph is the one looked at
        bool room;
    };
    const Case cases[] = {
        {"<P><script>var a = 1;</script><P>x", false},
        {"<P><SCRIPT src=\"a.js\"></SCRIPT> <script>b()</script><P>x", false},
        {"<P><!-- kept --><style>p { margin: 0 }</style><P>x", false},
        {"<P><script>var a = 1;</script> words<P>x", true},
        {"<P>words<script>var a = 1;</script><P>x", true},
        {"<P><!-- only a comment --><P>x", true},
        {"<P><blink></blink><P>x", true},
        {"<P><P>x", true},
    };
    for (const Case& c : cases) {
        testsupport::ViewHarness harness;
        ViewPage& page = harness.Open(c.page);
        page.Layout();
        std::vector<Elem*> elems = page.Elems();
        ASSERT_EQ(elems.size(), 2u) << c.page;
        const VPara* v = page.ParaOf(elems[0]);
        ASSERT_GE(v->lineCount, 1) << c.page;
        EXPECT_EQ(v->height > 0, c.room) << c.page << ": " << ViewPage::ParaDump(v);
        EXPECT_EQ(page.ParaOf(elems[1])->y, v->y + v->height) << c.page;
    }
}
