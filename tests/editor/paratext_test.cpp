/*
 * Checks the edits that take bytes out of a paragraph's text: RemoveAt for a given span, and
 * SqueezeOutNoOps and EditSqueezeSel for blanks and markup without effect. Each test opens a page
 * in the harness, edits a paragraph through the page's Doc and then compares the text with the
 * things that hold offsets into it: selections, undo records, links, anchors and images. Tests of
 * text alone only mirror the paragraphs; the one about links and images needs a full layout in
 * both windows first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/paratext.h"
#include "editor/services.h"
#include "editor/viewentries.h"
#include "kit/test_driver.h"
#include "tests/editor/editpage.h"
#include "tests/support/htmldump.h"
#include "tests/support/viewharness.h"

using edittest::End;
using edittest::Nth;
using edittest::Range;
using edittest::Start;
using testsupport::ViewPage;

namespace {

class ParagraphText : public ::testing::Test {
protected:
    // NestingQuiet is global, so a test that sets it would silence the nesting report for the
    // tests after it.
    void TearDown() override { NestingQuiet = 0; }
    ViewPage& Shown(const std::string& html) {
        ViewPage& page = harness.Open(html);
        page.MirrorParas();
        return page;
    }
    // The layout fills the hotspot, anchor and object lists that the link test counts.
    ViewPage& Laid(const std::string& html) {
        ViewPage& page = harness.Open(html);
        page.Layout();
        return page;
    }
    // Tags are stored encoded in the text; the dump turns them back into readable markup such as
    // "<B>". Lengths and offsets in these tests count stored bytes, not characters of the dump.
    static std::string Text(const Elem* e) { return HtmlDumpText(e->text, size_t(e->length)); }
    testsupport::ViewHarness harness;
};

}  // namespace

TEST_F(ParagraphText, RemovingBytesMovesTheSelectionInThatParagraphAndRecordsThem) {
    struct Case {
        const char* what;
        int32_t offset;
        int32_t count;
        std::string text;
        int32_t start;
        int32_t end;
    } cases[] = {
        {"before the selection", 0, 3, "defghij", 1, 4},
        {"holding its start", 3, 3, "abcghij", 3, 4},
        {"holding all of it", 3, 4, "abchij", 3, 3},
        {"after it", 8, 2, "abcdefgh", 4, 7},
    };
    // The selection covers 4 to 7. An offset after the cut moves back by its length and one inside
    // falls to where the cut starts: removing 3 bytes at 3 takes the start from 4 to 3 and the end
    // from 7 to 4. The page is opened anew each time because the removal changes it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewPage& page = Shown("<P>abcdefghij<P>other");
        Elem* p = Nth(page, 0);
        Selection sel = Range(page, 0, 4, 0, 7);
        RemoveAt(page.doc(), p, &sel, c.offset, c.count, 0);
        EXPECT_EQ(Text(p), c.text);
        EXPECT_EQ(sel.start.offset, c.start);
        EXPECT_EQ(sel.end.offset, c.end);
        const UndoRec* rec = page.doc()->undo;
        ASSERT_TRUE(rec);
        EXPECT_EQ(rec->kind, UNDO_REPLACE);
        // Both ends of the record are the same point, the place of the removed bytes, since
        // nothing took their place there. The bytes themselves are kept in data.
        EXPECT_EQ((std::vector<int32_t>{rec->para1, rec->off1, rec->para2, rec->off2}),
                  (std::vector<int32_t>{0, c.offset, 0, c.offset}));
        EXPECT_EQ(std::string(rec->data), std::string("abcdefghij").substr(size_t(c.offset), size_t(c.count)));
        // An end in another paragraph stays where it is.
        Selection across = Range(page, 0, 4, 1, 5);
        RemoveAt(page.doc(), p, &across, 0, 1, 0);
        EXPECT_EQ(across.start.offset, 3);
        EXPECT_EQ(across.end.offset, 5);
        page.Close();
    }
}

TEST_F(ParagraphText, RemovingPastTheEndIsReportedAndTakesWhatThereIs) {
    ViewPage& page = Shown("<P>abcdefghij");
    Elem* p = Nth(page, 0);
    // Only two bytes follow offset 8, so the count of 5 is cut to 2. The last argument 1 puts the
    // record on the redo list instead of the undo list, and a null selection is allowed.
    RemoveAt(page.doc(), p, nullptr, 8, 5, 1);
    EXPECT_EQ(Text(p), "abcdefgh");
    EXPECT_EQ(harness.app().boxes().texts(KIT_BOX_ERROR),
              (std::vector<std::string>{"Internal Error: tlen negative in RemoveAt"}));
    ASSERT_TRUE(page.doc()->redo);
    EXPECT_STREQ(page.doc()->redo->data, "ij");
}

TEST_F(ParagraphText, SqueezingRemovesMarkupThatDoesNothing) {
    const std::string B = Start(TAG_B), EB = End(TAG_B), A = Start(TAG_A, " HREF=a"), EA = End(TAG_A);
    struct Case {
        const char* what;
        const char* html;
        std::string text;
        std::string squeezed;
    } cases[] = {
        {"two blanks to one", "<P>x", "a  \t b", "a b"},
        {"kept in PRE", "<PRE>x</PRE>", "a  b", "a  b"},
        {"kept in a TEXTAREA's value", "<P>x", Start(TAG_TEXTAREA, " NAME=t") + "a  b" + End(TAG_TEXTAREA),
         "<TEXTAREA NAME=t>a  b</TEXTAREA>"},
        {"an empty B goes", "<P>x", "a" + B + EB + "b", "ab"},
        {"empty elements inside each other go", "<P>x", "a" + B + Start(TAG_I) + End(TAG_I) + EB + "b", "ab"},
        {"an IMG stays", "<P>x", "a" + Start(TAG_IMG, " SRC=i.gif") + "b", "a<IMG SRC=i.gif>b"},
        {"an empty TEXTAREA stays", "<P>x", Start(TAG_TEXTAREA) + End(TAG_TEXTAREA), "<TEXTAREA></TEXTAREA>"},
        {"a B closed and opened again is one", "<P>x", B + "x" + EB + B + "y" + EB, "<B>xy</B>"},
        {"a link closed and opened to the same URL is one", "<P>x", A + "x" + EA + A + "y" + EA,
         "<A HREF=a>xy</A>"},
        {"a link to another URL stays", "<P>x", A + "x" + EA + Start(TAG_A, " HREF=b") + "y" + EA,
         "<A HREF=a>x</A><A HREF=b>y</A>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewPage& page = Shown(c.html);
        Elem* p = nullptr;
        // In a PRE page the text need not be in the first element, so the last one with text is
        // taken.
        for (Elem* e : page.Elems())
            if (e->text) p = e;
        ViewPage::SetText(p, c.text);
        std::string before = Text(p);
        Selection sel = Range(edittest::At(page, p, 0), edittest::At(page, p, p->length));
        SqueezeOutNoOps(page.doc(), p, &sel, 0);
        EXPECT_EQ(Text(p), c.squeezed);
        // The selection covered the whole text, so its end must follow the shrinking text to the
        // new length.
        EXPECT_EQ(sel.end.offset, p->length);
        // Text that needed no squeezing must leave no undo record.
        EXPECT_EQ(page.doc()->undo != nullptr, before != c.squeezed);
        page.Close();
    }
}

TEST_F(ParagraphText, SqueezingLeavesAReplayedPageAndReportsBadNesting) {
    ViewPage& page = Shown("<P>x");
    Elem* p = Nth(page, 0);
    ViewPage::SetText(p, "a  b" + End(TAG_B));
    // While this flag is set, the text is left untouched, double blank included, and the stray end
    // tag isn't reported.
    page.doc()->flags |= DOC_REPLAYING;
    SqueezeOutNoOps(page.doc(), p, nullptr, 1);
    EXPECT_EQ(Text(p), "a  b</B>");
    page.doc()->flags &= uint16_t(~DOC_REPLAYING);
    SqueezeOutNoOps(page.doc(), p, nullptr, 1);
    // Bad nesting doesn't stop the squeezing of blanks; the unmatched end tag stays in the text
    // and is reported.
    EXPECT_EQ(Text(p), "a b</B>");
    EXPECT_EQ(harness.app().boxes().texts(KIT_BOX_ERROR),
              (std::vector<std::string>{"Internal Error: Nesting screwed up in SqueezeOutNoOps"}));
    // The end tag is still unmatched, but no second box appears.
    NestingQuiet = 1;
    SqueezeOutNoOps(page.doc(), p, nullptr, 1);
    EXPECT_EQ(harness.app().boxes().texts(KIT_BOX_ERROR).size(), 1u);
}

// Both windows of the page lose the link area and the anchor of the text
// removed, and move those after it with the text.
TEST_F(ParagraphText, RemovedTextTakesItsLinksAnchorsAndImagesFromEveryWindow) {
    ViewPage& page = Laid("<P>go <A HREF=\"x.html\" NAME=\"n\">there</A> <IMG SRC=\"i.gif\"> and "
                          "<A HREF=\"y.html\" NAME=\"m\">back</A> <IMG SRC=\"j.gif\">");
    ViewPage& other = harness.OpenView(page, 400, 300);
    other.Layout();
    Elem* p = Nth(page, 0);
    std::string text(p->text, size_t(p->length));
    // The first 0x7F byte starts the encoded link tag. The span from there to " and" takes in the
    // first link with its anchor and the first image, but leaves the second of each.
    int32_t from = int32_t(text.find('\x7F'));
    int32_t to = int32_t(text.find(" and"));
    int32_t cut = to - from;
    for (ViewPage* v : {&page, &other}) {
        ASSERT_EQ(v->view()->hotspotCount, 2);
        ASSERT_EQ(v->view()->anchorCount, 2);
        ASSERT_EQ(v->ParaOf(p)->objectCount, 2);
    }
    // Noted before the removal, after which the second entries move up to index 0.
    int32_t linkAfter = page.view()->hotspots[1].offset, imageAfter = page.ParaOf(p)->objects[1].tagOffset;
    RemoveAt(page.doc(), p, nullptr, from, cut, 0);
    for (ViewPage* v : {&page, &other}) {
        PageView* view = v->view();
        ASSERT_EQ(view->hotspotCount, 1);
        EXPECT_STREQ(view->hotspots[0].href, "y.html");
        EXPECT_EQ(view->hotspots[0].offset, linkAfter - cut);
        ASSERT_EQ(view->anchorCount, 1);
        EXPECT_STREQ(view->anchors[0].name, "m");
        VPara* para = v->ParaOf(p);
        ASSERT_EQ(para->objectCount, 1);
        EXPECT_EQ(para->objects[0].tagOffset, imageAfter - cut);
    }
    // The page lays out again with what is left.
    page.Layout();
    other.Layout();
    EXPECT_EQ(page.view()->hotspotCount, 1);
    EXPECT_EQ(other.ParaOf(p)->objectCount, 1);
}

TEST_F(ParagraphText, SqueezingASelectionTakesItsStartAndEndParagraphs) {
    ViewPage& page = Shown("<P>a<P>c<P>e");
    // The texts become "a  x", "c  x" and "e  x", each with a double blank to squeeze.
    for (int i = 0; i < 3; ++i) ViewPage::SetText(Nth(page, i), std::string(1, char('a' + 2 * i)) + "  x");
    PageView* view = page.view();
    view->selection = Range(page, 0, 0, 2, 1);
    // Only the paragraphs holding the two ends of the selection are squeezed; the middle one keeps
    // its double blank.
    EditSqueezeSel(view, 0);
    EXPECT_EQ(Text(Nth(page, 0)), "a x");
    EXPECT_EQ(Text(Nth(page, 1)), "c  x");
    EXPECT_EQ(Text(Nth(page, 2)), "e x");
}
