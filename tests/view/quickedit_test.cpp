#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/services.h"
#include "tests/support/viewharness.h"
#include "view/inlinetag.h"
#include "view/linestate.h"
#include "view/quickedit.h"
#include "view/services.h"
#include "view/stylestack.h"

using testsupport::ViewPage;

// Typing into a laid-out paragraph as the editor does: the bytes go into the
// Elem's text in place, then the fast path is asked.  Width 200: 20 bytes a
// line.

namespace {

// Line 0 "aaaa bbbb cccc dddd" (152 pixels, room for one byte more), line 1
// "eeee ffff gggg" from offset 37, the link and anchor n1 on it at 42.
const char* const PARAGRAPH = "<P>aa<A NAME=n0>aa</A> bbbb cccc dddd eeee <A NAME=n1 HREF=x.html>ffff</A> gggg";

// The lines of a dump in order: anchors are removed and added again line by
// line, so a line placed alone puts its own at the end.
std::string Sorted(const std::string& dump) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < dump.size();) {
        size_t nl = dump.find('\n', at);
        lines.push_back(dump.substr(at, nl - at));
        at = nl + 1;
    }
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

class TypingFastPath : public ::testing::Test {
protected:
    testsupport::ViewHarness harness;

    // The paragraph laid out, typed into plainly, with room to type in place.
    ViewPage& Typed(const char* html = PARAGRAPH) {
        ViewPage& page = harness.Open(html, "http://test/page.html", 200, 400);
        page.doc()->flags2 |= DOC2_PLAIN_TYPING;
        ViewPage::ReserveText(page.FirstText(), 4096);
        page.Layout();
        return page;
    }
    // Inserts at the offset and asks the fast path, the Normal font pushed as
    // the edit hooks push it.
    bool Type(ViewPage& page, int32_t offset, const std::string& bytes) {
        Elem* elem = page.FirstText();
        ViewPage::InsertText(elem, offset, bytes);
        return ViewQuickLineEdit(page.view(), page.ParaOf(elem), elem, offset, offset + int32_t(bytes.size()));
    }
    // What a full layout of the page as it now stands gives.
    struct Laid {
        std::string lines, hotspots, anchors;
    };
    static Laid Of(ViewPage& page) {
        return {ViewPage::ParaDump(page.ParaOf(page.FirstText())), page.HotspotDump(), page.AnchorDump()};
    }
};

}  // namespace

TEST_F(TypingFastPath, AnInsertionThatKeepsTheLinesEndIsTakenAndGivesTheSameTableAsAFullBreak) {
    struct Case {
        const char* what;
        int32_t offset;
        const char* bytes;
    } cases[] = {
        {"into the first line", 1, "x"},
        {"just before an anchor on it", 2, "y"},
        {"into the line with the link, before it", 38, "qq"},
        {"at the text's end", 80, "hh"},
    };
    for (const Case& c : cases) {
        ViewPage& page = Typed();
        ASSERT_TRUE(Type(page, c.offset, c.bytes)) << c.what;
        EXPECT_NE(page.view()->state & VIEW_STATE_QUICK_EDIT, 0) << c.what;
        Laid quick = Of(page);
        page.Layout();
        Laid full = Of(page);
        EXPECT_EQ(quick.lines, full.lines) << c.what;
        EXPECT_EQ(Sorted(quick.anchors), Sorted(full.anchors)) << c.what;
        EXPECT_EQ(quick.hotspots, full.hotspots) << c.what;
        EXPECT_EQ(page.view()->fontDepth, 0) << c.what;
        page.Close();
    }
}

TEST_F(TypingFastPath, ALineInsideASpanOpenedAboveIsMeasuredInItsFont) {
    // Line 1 starts inside the larger span that line 0 opened.
    ViewPage& page = Typed("<P><FONT SIZE=+2>aaaa bbbb cccc dddd eeee ffff</FONT> gg");
    Elem* elem = page.FirstText();
    VPara* vpara = page.ParaOf(elem);
    ASSERT_GE(vpara->lineCount, 2);
    int32_t into = int32_t(vpara->lineStart[1] - elem->text) + 1;
    ASSERT_TRUE(Type(page, into, "x"));
    Laid quick = Of(page);
    page.Layout();
    EXPECT_EQ(quick.lines, Of(page).lines);
}

TEST_F(TypingFastPath, LinkAreasAndAnchorsAfterTheTypedLineMoveWithTheText) {
    ViewPage& page = Typed();
    EXPECT_EQ(page.AnchorDump(), "n0 16 @2\nn1 34 @42\n");
    EXPECT_EQ(page.HotspotDump(), "58-90 34-52 http://test/x.html x.html @42\n");
    // A byte typed into line 0: what line 1 holds moves by one, and line
    // 0's own anchor is recorded again.
    ASSERT_TRUE(Type(page, 24, "b"));
    EXPECT_EQ(page.AnchorDump(), "n1 34 @43\nn0 16 @2\n");
    EXPECT_EQ(page.HotspotDump(), "58-90 34-52 http://test/x.html x.html @43\n");
    // Typed into the line holding a link's start, the link's areas on later
    // lines follow its marker; the line's own area is recorded again.
    ViewPage& wide = Typed("<P>aaaa bbbb <A HREF=y.html>cccc dddd eeee ffff</A> gg");
    EXPECT_EQ(wide.HotspotDump(),
              "98-178 16-34 http://test/y.html y.html @10\n18-90 34-52 http://test/y.html y.html @10\n");
    ASSERT_TRUE(Type(wide, 1, "a"));
    EXPECT_EQ(wide.HotspotDump(),
              "18-90 34-52 http://test/y.html y.html @11\n106-186 16-34 http://test/y.html y.html @11\n");
    // The link ended with the line: nothing is pending for the next placing.
    EXPECT_EQ(wide.view()->openLinkUrl, nullptr);
}

TEST_F(TypingFastPath, RefusedEditsLeaveTheQuickFlagClearAndForgetTheLineState) {
    struct Case {
        const char* what;
        int32_t offset;
        const char* bytes;
    } cases[] = {
        {"an insertion holding a blank", 1, "x y"},
        {"one holding a tab", 1, "x\ty"},
        {"one that moves the line's end", 1, "xxxxxxx"},
        {"two bytes that push the last word on", 1, "xy"},
    };
    for (const Case& c : cases) {
        ViewPage& page = Typed();
        EXPECT_FALSE(Type(page, c.offset, c.bytes)) << c.what;
        EXPECT_EQ(page.view()->state & VIEW_STATE_QUICK_EDIT, 0) << c.what;
        page.Close();
    }
    // Where the line-state cache would still answer for the old text: after
    // "x y" went in before the B, the second line's start (kept, as the edit
    // was refused) lies inside the bold span, where the cache knew none.
    ViewPage& page = Typed("<P><B>bold words here</B> plain words follow");
    PageView* view = page.view();
    VPara* vpara = page.ParaOf(page.FirstText());
    ASSERT_GE(vpara->lineCount, 2);
    ViewRestoreLineState(view, vpara, 1);
    ViewUnwindStacks(view, 0, 0, false);
    EXPECT_FALSE(Type(page, 0, "x y"));
    ViewRestoreLineState(view, vpara, 1);
    std::string restored = page.StateDump();
    ViewUnwindStacks(view, 0, 0, false);
    ViewApplyTagsTo(view, page.FirstText()->text, vpara->lineStart[1]);
    EXPECT_EQ(restored, page.StateDump());
    ViewUnwindStacks(view, 0, 0, false);
}

TEST_F(TypingFastPath, OnlyPlainTypingOnAScreenIntoFlowingTextTakesIt) {
    // A Doc not typed into plainly.
    ViewPage& plain = Typed();
    plain.doc()->flags2 &= uint16_t(~DOC2_PLAIN_TYPING);
    EXPECT_FALSE(Type(plain, 1, "x"));
    // Preformatted text breaks by other rules.
    ViewPage& pre = Typed("<PRE>some text</PRE>");
    EXPECT_FALSE(Type(pre, 1, "x"));
    // A line table that no longer starts at the text (the text moved).
    ViewPage& moved = Typed();
    ViewPage::SetText(moved.FirstText(), "aaaa bbbb");
    EXPECT_FALSE(ViewQuickLineEdit(moved.view(), moved.ParaOf(moved.FirstText()), moved.FirstText(), 1, 2));
    // A print view.
    testsupport::ViewPrintOptions print;
    print.width = 200;
    ViewPage& printed = harness.OpenPrint(PARAGRAPH, print);
    printed.doc()->flags2 |= DOC2_PLAIN_TYPING;
    ViewPage::ReserveText(printed.FirstText(), 4096);
    printed.Layout();
    EXPECT_FALSE(Type(printed, 1, "x"));
}
