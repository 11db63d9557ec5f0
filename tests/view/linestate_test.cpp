#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/dwin.h"
#include "tests/support/viewharness.h"
#include "view/inlinetag.h"
#include "view/linestate.h"
#include "view/services.h"
#include "view/stylestack.h"

using testsupport::ElemEndMarker;
using testsupport::ElemMarker;
using testsupport::ViewPage;

namespace {

// A paragraph whose coloured (STRONG, red), bold and FONT spans cross its
// line starts; the offsets of the lines it is broken into by hand.
struct SpanPage {
    std::string text;
    std::vector<int32_t> lines;
};

SpanPage Spans() {
    std::vector<std::string> words = {
        "one ", ElemMarker(TAG_STRONG) + "two ", "three" + ElemMarker(TAG_B) + " four ",
        ElemMarker(TAG_FONT, " SIZE=+2") + "five" + ElemEndMarker(TAG_FONT) + ElemMarker(TAG_FONT, " SIZE=6"),
        "six" + ElemEndMarker(TAG_STRONG) + " seven", ElemEndMarker(TAG_B) + ElemEndMarker(TAG_FONT) + "eight",
    };
    SpanPage page;
    for (const std::string& word : words) {
        page.lines.push_back(int32_t(page.text.size()));
        page.text += word;
    }
    return page;
}

class LineStates : public ::testing::Test {
protected:
    testsupport::ViewHarness harness;

    // The stacks and window at the start of the line, from the start state
    // layout gives a paragraph (its Normal font pushed, the window dirtied by
    // whatever was drawn before): restored, or reached by walking the tags
    // from the paragraph's start.
    std::string Restored(ViewPage& page, VPara* vpara, int32_t line) {
        return AtLineStart(page, [&] { EXPECT_EQ(ViewRestoreLineState(page.view(), vpara, line), line); });
    }
    std::string Walked(ViewPage& page, VPara* vpara, int32_t line) {
        return AtLineStart(page, [&] {
            const char* end = line < vpara->lineCount ? vpara->lineStart[line] : vpara->elem->text + vpara->elem->length;
            ViewApplyTagsTo(page.view(), vpara->elem->text, end);
        });
    }
    // A page whose paragraph holds the text, with its VPara.
    VPara* Paragraph(const std::string& text) {
        page = &harness.Open("<P>x");
        Elem* elem = page->FirstText();
        ViewPage::SetText(elem, text);
        page->MirrorParas();
        return page->ParaOf(elem);
    }
    template <typename Reach>
    std::string AtLineStart(ViewPage& page, Reach reach) {
        PageView* view = page.view();
        ViewSetTextColor(page.drawing(), COLOR_GREEN);
        xvt_dwin_set_font_size(page.drawing(), 30);
        ViewPushFont(view, view->styleSheet->para[STYLE_PARA_NORMAL].font);
        reach();
        std::string state = page.StateDump();
        ViewUnwindStacks(view, 0, 0, false);
        return state;
    }

    ViewPage* page = nullptr;
};

}  // namespace

TEST_F(LineStates, AHitLeavesTheStacksAndWindowAsAMissDoes) {
    SpanPage spans = Spans();
    VPara* vpara = Paragraph(spans.text);
    ViewPage& page = *this->page;
    ViewPage::SetLines(vpara, spans.lines);
    for (int32_t line = 1; line <= vpara->lineCount; ++line) {
        std::string walked = Walked(page, vpara, line);
        ViewForgetLineState(page.view(), vpara);
        EXPECT_EQ(Restored(page, vpara, line), walked) << "miss on line " << line;
        EXPECT_EQ(Restored(page, vpara, line), walked) << "hit on line " << line;
        EXPECT_EQ(Restored(page, vpara, line), walked) << "second hit on line " << line;
    }
    // Line 0 and before change nothing.
    PageView* view = page.view();
    std::string before = page.StateDump();
    EXPECT_EQ(ViewRestoreLineState(view, vpara, 0), 0);
    EXPECT_EQ(ViewRestoreLineState(view, vpara, -1), -1);
    EXPECT_EQ(page.StateDump(), before);
}

TEST_F(LineStates, NoStaleHitOnceTheLineStartsMove) {
    SpanPage spans = Spans();
    VPara* vpara = Paragraph(spans.text);
    ViewPage& page = *this->page;
    // Broken at one width, then at another (a resize moved the starts) while
    // the cache still holds the first.
    std::vector<std::vector<int32_t>> breaks = {
        spans.lines,
        {0, spans.lines[3], spans.lines[5]},
        {0, spans.lines[1]},
        spans.lines,
    };
    for (const std::vector<int32_t>& starts : breaks) {
        ViewPage::SetLines(vpara, starts);
        for (int32_t line = 1; line < vpara->lineCount; ++line)
            EXPECT_EQ(Restored(page, vpara, line), Walked(page, vpara, line)) << starts.size() << " lines, " << line;
    }
}

TEST_F(LineStates, AStrayEndTagBeforeALinePopsTheParagraphsOwnEntriesOnAHitToo) {
    std::string text = "a" + ElemEndMarker(TAG_STRONG) + ElemEndMarker(TAG_TT) + " b" + ElemMarker(TAG_I) + " c";
    VPara* vpara = Paragraph(text);
    ViewPage& page = *this->page;
    Elem* elem = vpara->elem;
    ViewPage::SetLines(vpara, {0, int32_t(text.size()) - 2});
    // The paragraph's own style (a colour) stands below the line's tags.
    PageView* view = page.view();
    auto withStyle = [&](auto body) {
        ViewPushFont(view, view->styleSheet->para[STYLE_PARA_NORMAL].font);
        ViewPushEmphasis(view, 0, "navy", 0, 1);
        std::string state = body();
        ViewUnwindStacks(view, 0, 0, false);
        return state;
    };
    kittest::BoxRecorder boxes;
    std::string walked = withStyle([&] {
        ViewApplyTagsTo(view, elem->text, vpara->lineStart[1]);
        return page.StateDump();
    });
    ViewForgetLineStateOfView(view);
    std::string miss = withStyle([&] {
        ViewRestoreLineState(view, vpara, 1);
        return page.StateDump();
    });
    std::string hit = withStyle([&] {
        ViewRestoreLineState(view, vpara, 1);
        return page.StateDump();
    });
    EXPECT_EQ(miss, walked);
    EXPECT_EQ(hit, walked);
}

TEST_F(LineStates, AHostileNestingIsKeptWholeHoweverDeep) {
    // Thousands of open inline tags before the line: every entry is cached.
    std::string text;
    for (int i = 0; i < 3000; ++i) text += ElemMarker(i % 2 ? TAG_B : TAG_TT) + (i % 7 ? "" : "w ");
    int32_t line = int32_t(text.size());
    text += "last";
    VPara* vpara = Paragraph(text);
    ViewPage::SetLines(vpara, {0, line});
    std::string walked = Walked(*page, vpara, 1);
    EXPECT_EQ(Restored(*page, vpara, 1), walked);
    EXPECT_EQ(Restored(*page, vpara, 1), walked);
    PageView* view = page->view();
    ViewPushFont(view, view->styleSheet->para[STYLE_PARA_NORMAL].font);
    ViewRestoreLineState(view, vpara, 1);
    EXPECT_EQ(view->fontDepth, 1 + 1500);  // TT brings its font
    EXPECT_EQ(view->emphDepth, 3000);
    ViewUnwindStacks(view, 0, 0, false);
}
