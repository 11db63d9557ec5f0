/*
 * Tests the functions that tell which link, image, field or anchor a selection touches, where its
 * marker begins and where it ends. Most tests put raw text and markers into a single paragraph,
 * select by byte offset and compare the returned pointers as offsets into that paragraph's text.
 * Further tests cover the label that follows a field, how closely a selection fits a link, and
 * whether a position counts as a paragraph's edge. Some of the calls also change the view's
 * selection, so the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/services.h"
#include "tests/editor/editpage.h"
#include "tests/support/viewharness.h"

using edittest::End;
using edittest::PutCaret;
using edittest::PutSelection;
using edittest::Start;
using testsupport::ViewPage;

namespace {

class SelectionElements : public ::testing::Test {
protected:
    // A page of one paragraph whose text is the bytes given.
    ViewPage& Page(const std::string& bytes) {
        // The page opens with a placeholder paragraph whose text is then replaced whole, so the
        // bytes, markers included, reach the element without passing through the HTML reader.
        ViewPage& page = edittest::OpenEditable(harness, "<P>x");
        ViewPage::SetText(page.FirstText(), bytes);
        page.Layout();
        return page;
    }
    // The selection helpers want an element index, so the paragraph is looked up by pointer; -1
    // means it is not in the page.
    int Para(const ViewPage& page) {
        std::vector<Elem*> elems = page.Elems();
        for (size_t i = 0; i < elems.size(); ++i)
            if (elems[i] == page.FirstText()) return int(i);
        return -1;
    }
    // Searches the raw bytes, marker payloads included, so a whole marker can be looked up as
    // easily as a word. nth counts from 0, and overlapping matches count because each search
    // resumes one byte further on.
    static int32_t Off(const ViewPage& page, const std::string& what, size_t nth = 0) {
        const Elem* e = page.FirstText();
        std::string text(e->text, size_t(e->length));
        size_t at = text.find(what);
        while (nth-- > 0 && at != std::string::npos) at = text.find(what, at + 1);
        return at == std::string::npos ? -1 : int32_t(at);
    }
    // The functions under test return pointers into the paragraph's text; turned into offsets they
    // can be compared, with -1 for null.
    static int32_t OffOf(const ViewPage& page, const char* p) {
        return p ? int32_t(p - page.FirstText()->text) : -1;
    }
    void Select(ViewPage& page, int32_t from, int32_t to) { PutSelection(page, Para(page), from, Para(page), to); }
    void Caret(ViewPage& page, int32_t at) { PutCaret(page, Para(page), at); }

    edittest::Resources resources;
    testsupport::ViewHarness harness;
};

const std::string OUTER = Start(TAG_A, " HREF=\"o.html\"");
const std::string INNER = Start(TAG_A, " HREF=\"i.html\"");
const std::string ENDA = End(TAG_A);

}  // namespace

TEST_F(SelectionElements, ABareCaretFindsTheOutermostLinkAndNothingElse) {
    // Two nested links with the caret in the inner one. The result must run from the outer marker,
    // at 1 after the "x", to just past the outer end marker, where "y" stands.
    ViewPage& page = Page("x" + OUTER + "out" + INNER + "in" + Start(TAG_IMG, " SRC=p.gif") + ENDA + "er" + ENDA + "y");
    PageView* view = page.view();
    Caret(page, Off(page, "in") + 1);
    char* marker = nullptr;
    char* end = nullptr;
    ASSERT_EQ(EditFindSelElem(view, TAG_A, nullptr, &marker, &end), 1);
    EXPECT_EQ(OffOf(page, marker), 1);
    EXPECT_EQ(OffOf(page, end), Off(page, "y"));
    // The selection now agrees with the caret.
    EXPECT_EQ(view->selection.start.offset, Off(page, "in") + 1);
    EXPECT_EQ(view->selection.end.offset, Off(page, "in") + 1);
    EXPECT_TRUE(view->selection.start.flags & POS_COLLAPSED);
    // The image stands right beside the inner link's text, yet a bare caret does not find it: of
    // the codes tried here only a link answers to a caret.
    for (int code : {TAG_IMG, TAG_B, TAG_INPUT}) {
        marker = end = nullptr;
        EXPECT_EQ(EditFindSelElem(view, code, nullptr, &marker, &end), 0) << code;
        EXPECT_EQ(EditFindSelElemAll(view, code, nullptr, &marker, &end), nullptr) << code;
    }
    SelElems elems;
    // Unlike the single lookup above, the collecting call records no link for a bare caret.
    EditGetSelElems(view, &elems);
    EXPECT_EQ(elems.link.marker, nullptr);
}

TEST_F(SelectionElements, ASelectionJustAfterStartMarkersBeginsAtThem) {
    ViewPage& page = Page("ab" + Start(TAG_B) + Start(TAG_I) + "cd" + End(TAG_I) + End(TAG_B) + "ef");
    Select(page, Off(page, "cd"), Off(page, "cd") + 1);
    char* marker = nullptr;
    char* end = nullptr;
    ASSERT_EQ(EditFindSelElem(page.view(), TAG_B, nullptr, &marker, &end), 1);
    EXPECT_EQ(OffOf(page, marker), 2);
    ASSERT_EQ(EditFindSelElem(page.view(), TAG_I, nullptr, &marker, &end), 1);
    EXPECT_EQ(OffOf(page, marker), 6);
    // One character in, the markers are not adjacent: nothing.
    Select(page, Off(page, "cd") + 1, Off(page, "ef"));
    EXPECT_EQ(EditFindSelElem(page.view(), TAG_B, nullptr, &marker, &end), 0);
}

TEST_F(SelectionElements, FieldsAreToldByTypeWithTheirLabels) {
    // The values differ in case from the filter words used below, and the bare field has no TYPE,
    // which makes it a text field.
    const std::string check = Start(TAG_INPUT, " TYPE=checkbox NAME=c");
    const std::string radio = Start(TAG_INPUT, " type=RADIO NAME=r");
    const std::string bare = Start(TAG_INPUT, " NAME=t");
    const std::string hidden = Start(TAG_INPUT, " TYPE=hidden NAME=h");
    ViewPage& page = Page("a" + check + " tick me" + hidden + radio + " pick  " + bare + "z");
    PageView* view = page.view();
    Select(page, 0, Off(page, "z"));
    // The checkbox marker follows the single "a", so it begins at 1; each end is the first byte
    // after the marker, where a label would begin.
    const int32_t checkAt = 1, checkEnd = checkAt + int32_t(check.size());
    const int32_t radioAt = Off(page, radio), radioEnd = radioAt + int32_t(radio.size());

    char* marker = nullptr;
    char* end = nullptr;
    ASSERT_EQ(EditFindSelElem(view, TAG_INPUT, "Checkbox", &marker, &end), 1);
    EXPECT_EQ(OffOf(page, marker), checkAt);
    EXPECT_EQ(OffOf(page, end), checkEnd);  // no label through a filter
    // A radio button found through a filter does run on over its label, which the checkbox above
    // does not. " pick" is 5 bytes, and the two blanks after it are dropped.
    ASSERT_EQ(EditFindSelElem(view, TAG_INPUT, "Radio", &marker, &end), 1);
    EXPECT_EQ(OffOf(page, marker), radioAt);
    EXPECT_EQ(OffOf(page, end), Off(page, " pick") + 5);  // the blanks before the next marker left out
    ASSERT_EQ(EditFindSelElem(view, TAG_INPUT, "Text", &marker, &end), 1);
    EXPECT_EQ(OffOf(page, marker), Off(page, bare));
    EXPECT_EQ(EditFindSelElem(view, TAG_INPUT, "Submit", &marker, &end), 0);

    SelElems elems;
    EditGetSelElems(view, &elems);
    EXPECT_EQ(OffOf(page, elems.checkbox.marker), checkAt);
    // Collected this way the checkbox has its label as well: " tick me" reaches up to the hidden
    // field's marker.
    EXPECT_EQ(OffOf(page, elems.checkbox.end), Off(page, hidden));
    EXPECT_EQ(OffOf(page, elems.radio.marker), radioAt);
    EXPECT_EQ(OffOf(page, elems.radio.end), radioEnd + 5);
    EXPECT_EQ(OffOf(page, elems.text.marker), Off(page, bare));
    EXPECT_EQ(OffOf(page, elems.text.end), Off(page, "z"));
    // The hidden field lies within the selection but must not turn up under another kind.
    for (const SelElemPair* pair : {&elems.image, &elems.textarea, &elems.select, &elems.imageField, &elems.submit,
                                    &elems.reset, &elems.anchor, &elems.link})
        EXPECT_EQ(pair->marker, nullptr);
}

TEST_F(SelectionElements, TheLastOfAKindStandsAndButtonsAndAnchorsAreRecorded) {
    // Both images are selected, but there is one slot per kind, so the second overwrites the
    // first.
    const std::string img1 = Start(TAG_IMG, " SRC=1.gif"), img2 = Start(TAG_IMG, " SRC=2.gif");
    const std::string submit = Start(TAG_INPUT, " TYPE=Submit"), reset = Start(TAG_INPUT, " TYPE=reset");
    // An INPUT of type image has a slot of its own and must not displace the IMG recorded before
    // it.
    const std::string field = Start(TAG_INPUT, " TYPE=image SRC=f.gif");
    const std::string anchor = Start(TAG_A, " NAME=here");
    ViewPage& page = Page("a" + img1 + "b" + img2 + submit + reset + field + anchor + "n" + ENDA + "c" + OUTER + "l" +
                          ENDA + "d");
    Select(page, 0, Off(page, "d"));
    SelElems elems;
    EditGetSelElems(page.view(), &elems);
    EXPECT_EQ(OffOf(page, elems.image.marker), Off(page, img2));
    EXPECT_EQ(OffOf(page, elems.image.end), Off(page, submit));
    EXPECT_EQ(OffOf(page, elems.submit.marker), Off(page, submit));
    EXPECT_EQ(OffOf(page, elems.reset.marker), Off(page, reset));
    EXPECT_EQ(OffOf(page, elems.imageField.marker), Off(page, field));
    EXPECT_EQ(OffOf(page, elems.anchor.marker), Off(page, anchor));
    // An A marker with NAME goes to the anchor slot and one with HREF to the link slot; either
    // range ends just past the end marker.
    EXPECT_EQ(OffOf(page, elems.anchor.end), Off(page, "c"));
    EXPECT_EQ(OffOf(page, elems.link.marker), Off(page, OUTER));
    EXPECT_EQ(OffOf(page, elems.link.end), Off(page, "d"));

    // A selection inside the link still records it, from its marker.
    Select(page, Off(page, "l"), Off(page, "l") + 1);
    EditGetSelElems(page.view(), &elems);
    EXPECT_EQ(OffOf(page, elems.link.marker), Off(page, OUTER));
    // The same structure was filled by the call before, so this shows that EditGetSelElems clears
    // the slots it does not fill.
    EXPECT_EQ(elems.image.marker, nullptr);
    // A collapsed selection records nothing.
    Caret(page, 0);
    EditGetSelElems(page.view(), &elems);
    EXPECT_EQ(elems.image.marker, nullptr);
}

// The limit may fall inside a word. In the first row 9 bytes reach " alpha be", and the end moves
// on to 11 to finish "beta". With a limit of 7 the cut falls after a blank, which is dropped,
// giving 6. After a digit the end stays where the limit put it.
TEST_F(SelectionElements, LabelEnds) {
    struct Case {
        const char* what;
        std::string text;  // after the field's marker
        int32_t limit;     // bytes of it up to the limit
        int32_t end;       // bytes of it up to the label's end
    } cases[] = {
        {"a word cut by the limit is completed", " alpha beta gamma", 9, 11},
        {"blanks before a marker are left out", " alpha   " + Start(TAG_B) + "x", 40, 6},
        {"the label stops at the limit on a blank", " alpha beta", 7, 6},
        {"no label", Start(TAG_B) + "x", 10, 0},
        {"a cut after a digit is not completed", " v2x", 3, 3},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = c.text;
        char* p = bytes.data();
        // Some limits are larger than the text, so the pointer is held to the end of the string.
        EXPECT_EQ(EditFieldLabelEnd(p, p + std::min<size_t>(size_t(c.limit), bytes.size())) - p, c.end);
    }
}

TEST_F(SelectionElements, LinkFitAndSelectLink) {
    const std::string link = Start(TAG_A, " HREF=u.html");
    ViewPage& page = Page("a " + Start(TAG_B) + link + "link" + ENDA + End(TAG_B) + " b");
    PageView* view = page.view();
    // The text, the link's markers and the B around them give three nested ranges, and a selection
    // of any of them should count as the same link.
    const int32_t bAt = 2, aAt = Off(page, link), textAt = Off(page, "link"), textEnd = textAt + 4;
    const int32_t aEnd = textEnd + int32_t(ENDA.size()), bEnd = aEnd + int32_t(End(TAG_B).size());
    struct Case {
        const char* what;
        int32_t from, to;
        // 2 when the selection is the link give or take markers, 1 when it covers part of it or a
        // character more, 0 when it touches none.
        int fit;
    } cases[] = {
        {"exactly its text", textAt, textEnd, 2},
        {"with its own markers", aAt, aEnd, 2},
        {"with the style markers around it", bAt, bEnd, 2},
        {"from its marker to the text's end", aAt, textEnd, 2},
        {"part of its text", textAt, textEnd - 1, 1},
        {"a blank more", bAt - 1, bEnd, 1},
        {"nothing of a link", 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Select(page, c.from, c.to);
        EXPECT_EQ(EditSelLinkFit(view), c.fit);
    }
    Caret(page, textAt + 1);
    EXPECT_EQ(EditSelLinkFit(view), 1);

    Select(page, textAt + 1, textAt + 2);
    // The return value tells what happened: 1 when the selection was widened to the link with both
    // its markers, 2 when it already covered them, 0 when there was no link. In that last case the
    // selection stays as it was.
    EXPECT_EQ(EditSelectLink(view), 1);
    EXPECT_EQ(view->selection.start.offset, aAt);
    EXPECT_EQ(view->selection.end.offset, aEnd);
    EXPECT_FALSE(view->selection.start.flags & POS_COLLAPSED);
    EXPECT_EQ(EditSelectLink(view), 2);
    Select(page, 0, 1);
    EXPECT_EQ(EditSelectLink(view), 0);
    EXPECT_EQ(view->selection.end.offset, 1);
}

TEST_F(SelectionElements, ParagraphEdgesAndContent) {
    // An edge is judged by what takes a position, not by bytes. Offsets 0 and 4 are both the
    // start, since only the B marker lies between them, and the place after the BR is already the
    // end, although three markers follow it.
    const std::string b = Start(TAG_B), eb = End(TAG_B), br = Start(TAG_BR);
    ViewPage& page = Page(b + "ab" + eb + br + Start(TAG_I) + Start(TAG_INPUT, " TYPE=hidden") + End(TAG_I));
    const Elem* e = page.FirstText();
    struct Case {
        int32_t offset;
        int start, end;
    } cases[] = {
        {0, 1, 0},
        {int32_t(b.size()), 1, 0},
        {int32_t(b.size()) + 1, 0, 0},
        {int32_t(b.size()) + 2, 0, 0},  // the BR takes a position
        {Off(page, br) + int32_t(br.size()), 0, 1},  // a hidden field and style markers take none
        {e->length, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        TextPos pos = edittest::At(page, e, c.offset);
        EXPECT_EQ(EditPosAtParaStart(&pos), c.start);
        EXPECT_EQ(EditPosAtParaEnd(&pos), c.end);
    }
    EXPECT_EQ(EditPageHasContent(page.view()), 1);
    // The paragraph itself stays in the page; without text in it the page counts as having no
    // content.
    ViewPage::SetText(page.FirstText(), "");
    page.Layout();
    EXPECT_EQ(EditPageHasContent(page.view()), 0);
}
