#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/list.h"
#include "lib/lhtml/elem.h"
#include "lib/lhtml/parser.h"
#include "tests/support/viewharness.h"
#include "tests/view/formpage.h"
#include "view/services.h"

using testsupport::ViewPage;

// A paragraph holding a SELECT may be longer than 65,535 bytes: the list of
// 65,536 options is laid out as one control holding all of them, and the
// words after it on the line after it.
TEST(PageLayout, AParagraphPastSixtyFourKilobytesWithASelectIsLaidOutWhole) {
    constexpr int OPTIONS = 65536;
    std::string page = "<FORM><P>Pick <SELECT NAME=s>";
    for (int i = 0; i < OPTIONS; ++i) page += "<OPTION>o" + std::to_string(i);
    page += "</SELECT> done</FORM>";
    testsupport::ViewHarness harness;
    ViewPage& view = harness.Open(page);
    ASSERT_TRUE(view.Layout());
    std::vector<Elem*> elems = view.Elems();
    const Elem* para = nullptr;
    for (const Elem* e : elems)
        if (e->text && e->length > 65535) para = e;
    ASSERT_NE(para, nullptr);
    const VPara* v = view.ParaOf(para);
    EXPECT_EQ(ViewPage::LineTableFault(v), "") << ViewPage::ParaDump(v);
    EmbeddedObj* select = formtest::ObjectOf(view.view(), OBJ_SELECT);
    ASSERT_NE(select, nullptr);
    ASSERT_NE(select->control, nullptr);
    EXPECT_EQ(xvt_list_count_all(select->control), OPTIONS);
    char last[16] = "";
    xvt_list_get_elt(select->control, OPTIONS - 1, last, sizeof last);
    EXPECT_STREQ(last, "o65535");
    // "Pick", the list and "done" are all there, with widths.
    EXPECT_GT(v->lineWidth[v->lineCount - 1], 0) << ViewPage::ParaDump(v);
    EXPECT_GT(v->height, 0);
}
