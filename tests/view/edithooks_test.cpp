/*
 * Edits open pages and checks that the view, which lays out and repaints as little as it can, ends
 * up where a whole layout would have put it. A test lays the page out, lets pending painting
 * finish, starts the draw recorder, makes its edit through the page editing helpers, and then
 * reads the state or the recorded calls. What was painted is judged by clip rectangles, scrolls
 * and pixels. What was laid out is judged by text dumps taken right after the edit and compared
 * with dumps after a full Layout, of the same view or of a second window onto the page. The later
 * tests repeat this over many random edits with fixed seeds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "document/services.h"
#include "kit/test_driver.h"
#include "lib/form.h"
#include "lib/lhtml/elemtext.h"
#include "tests/support/pageedit.h"
#include "tests/support/viewharness.h"
#include "view/services.h"

namespace {

using testsupport::EditInsertParaAfter;
using testsupport::EditRemovePara;
using testsupport::EditReplaceText;
using testsupport::EditType;
using testsupport::ViewHarness;
using testsupport::ViewPage;

// What a run of drawing calls touched: the rectangles they were clipped to
// (a call without a clip counts as the whole window), and the scrolls.
struct Touched {
    // An entry of scrolls holds the arguments as they were recorded: the rectangle's top, left,
    // bottom and right, then the shift across and the shift down.
    std::vector<RCT> painted;
    std::vector<std::vector<long>> scrolls;
    bool whole = false;
};

Touched TouchedBy(const std::vector<kittest::DrawCall>& draws) {
    Touched t;
    // rfind with position 0 asks whether the name starts with "draw_". Calls that are neither
    // drawing, clearing nor scrolling touch no pixel and are passed over.
    for (const kittest::DrawCall& d : draws) {
        if (d.call == "scroll_rect") {
            t.scrolls.push_back(d.args);
        } else if (d.call.rfind("draw_", 0) == 0 || d.call == "clear") {
            if (d.clipped)
                t.painted.push_back(d.clip);
            else
                t.whole = true;
        }
    }
    return t;
}

// Words(9, 2) gives "word9 word10 ", with a blank at the end. Words below 10 take six bytes with
// their blank and those from 10 to 99 take seven, which is how the offsets further down are
// reckoned.
std::string Words(int from, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += "word" + std::to_string(from + i) + " ";
    return out;
}

// Counts from 0 and skips elements without text. The counter goes down for elements with text
// alone, as it stands last in the condition. It gives null when the page has fewer texts.
Elem* NthText(ViewPage& page, int n) {
    for (Elem* e : page.Elems())
        if (e->text && e->length && n-- == 0) return e;
    return nullptr;
}

// In document coordinates. Take the view's yOrigin away to compare it with a clip rectangle, which
// is in window coordinates.
int32_t LineBottom(const VPara* v, int32_t line) { return v->y + v->lineY[line] + v->lineAscent[line] + v->lineDescent[line]; }

}  // namespace

TEST(EditHooks, TypingAtAWordEndRepaintsOnlyTheRestOfItsLine) {
    ViewHarness harness;
    ViewPage& page = harness.Open("<P>alpha beta gamma<P>second paragraph", "http://test/e.html", 400, 300);
    Elem* e = NthText(page, 0);
    // Room for typing, as the editor keeps it: the block stays in place.
    ViewPage::ReserveText(e, e->length + 64);
    // Laid out after the room was reserved, so that the lines refer to the text block as it now
    // is.
    page.Layout();
    VPara* v = page.ParaOf(e);
    int32_t lineTop = v->y + v->lineY[0] - page.view()->yOrigin;
    int32_t lineBottom = LineBottom(v, 0) - page.view()->yOrigin;
    // The paragraph below is dumped before the edit, to show afterwards that an edit which keeps
    // its line's height leaves it alone.
    std::string before = ViewPage::ParaDump(page.ParaOf(NthText(page, 1)));
    harness.app().record_draws(page.drawing());
    // "alpha beta" is ten bytes, so offset 10 lies right behind "beta" and before the blank.
    EditType(page.view(), e, 10, "s");  // "beta" becomes "betas"
    EXPECT_EQ(std::string(e->text, e->length), "alpha betas gamma");
    EXPECT_NE(page.view()->state & VIEW_STATE_QUICK_EDIT, 0) << "the typing fast path";
    // The test font is eight pixels wide for each character, so ten characters end 80 pixels right
    // of the indent. The check below allows one character to the left of that.
    int32_t typedX = v->firstIndent + 10 * 8;
    int cleared = 0;
    for (const kittest::DrawCall& d : harness.app().draws()) {
        EXPECT_NE(d.call, "scroll_rect");
        if (d.call == "draw_text") {
            // The line's words are drawn over it whole.
            EXPECT_TRUE(d.text == "alpha" || d.text == "betas" || d.text == "gamma") << d.text;
            continue;
        }
        // A clear or any other drawing call without a clip would count as the whole window, which
        // this edit must not touch.
        ASSERT_TRUE(d.clipped) << d.call;
        cleared += d.call == "clear";
        EXPECT_GE(d.clip.top, lineTop);
        EXPECT_LE(d.clip.bottom, lineBottom);
        EXPECT_GE(d.clip.left, typedX - 8) << "left of the typed character";
    }
    EXPECT_EQ(cleared, 1);
    // Nothing below moved.
    EXPECT_EQ(ViewPage::ParaDump(page.ParaOf(NthText(page, 1))), before);
    EXPECT_EQ(page.view()->caret.offset, 11);
}

TEST(EditHooks, AParagraphALineTallerScrollsWhatLiesBelowAndMovesItsLinksAndControls) {
    ViewHarness harness;
    std::string html = "<P>" + Words(0, 6) + "<P><A NAME=\"mark\" HREF=\"http://test/x.html\">link</A> after" +
                       "<FORM><INPUT NAME=\"f\"></FORM><P>last";
    ViewPage& page = harness.Open(html, "http://test/e.html", 400, 300);
    page.Layout();
    PageView* view = page.view();
    Elem* first = NthText(page, 0);
    VPara* v = page.ParaOf(first);
    // The numbers below need a first paragraph of exactly one line, and one link and one anchor
    // beneath it whose old places can be noted.
    ASSERT_EQ(v->lineCount, 1);
    ASSERT_EQ(view->hotspotCount, 1);
    ASSERT_EQ(view->anchorCount, 1);
    int32_t hotTop = view->hotspots[0].top, anchorY = view->anchors[0].y;
    EmbeddedObj* field = nullptr;
    for (Elem* e : page.Elems())
        if (VPara* p = page.ParaOf(e); p && p->objectCount) field = &p->objects[0];
    ASSERT_NE(field, nullptr);
    int32_t fieldY = field->y;
    RCT fieldRect;
    xvt_vobj_get_outer_rect(field->control, &fieldRect);
    int32_t oldBottom = v->y + v->height, oldDocHeight = view->docHeight;
    // The page is painted and settled before recording starts, so that what is recorded comes from
    // the edit.
    ViewRepaint(view);
    harness.app().run_pending();

    harness.app().record_draws(page.drawing());
    // The first six words take 36 bytes and these eight add 52. At eight pixels a character that
    // is too much for one line of a 400 pixel window but fits on two.
    EditType(view, first, first->length, Words(6, 8));
    ASSERT_EQ(v->lineCount, 2);
    int32_t d = v->lineY[1] - v->lineY[0];
    EXPECT_EQ(view->editSnapshot.heightChange, d);
    EXPECT_EQ(view->docHeight, oldDocHeight + d);
    EXPECT_EQ(view->hotspots[0].top, hotTop + d);
    EXPECT_EQ(view->anchors[0].y, anchorY + d);
    EXPECT_EQ(field->y, fieldY + d);
    // The box in the object and the control on the screen are moved separately, so both are
    // checked.
    RCT moved;
    xvt_vobj_get_outer_rect(field->control, &moved);
    EXPECT_EQ(moved.top, fieldRect.top + d);

    Touched t = TouchedBy(harness.app().draws());
    ASSERT_EQ(t.scrolls.size(), 1u);
    // From the paragraph's new bottom down, by the line; what lay between
    // its old and new bottoms is painted as the band and the strip.
    EXPECT_EQ(t.scrolls[0], (std::vector<long>{oldBottom + d, 0, 300, 400, 0, d}));
    EXPECT_FALSE(t.whole);
    // With an old bottom of 40 and lines of 16, the scroll starts at 56 and lays bare 56 to 72.
    // Everything below 72 arrived by the scroll and needs no painting.
    for (const RCT& r : t.painted) EXPECT_LE(r.bottom, oldBottom + 2 * d) << "below the exposed strip";
    // The pixels agree with a page laid out and painted whole.
    QImage shown = kittest::grab(page.drawing());
    // The picture was grabbed before this layout. If the scroll or the strip had left stale pixels
    // behind, the page painted afresh would differ from it.
    ViewLayout(view);
    ViewRepaint(view);
    harness.app().run_pending();
    EXPECT_TRUE(shown == kittest::grab(page.drawing()));
}

TEST(EditHooks, ACentredJustifiedOrCenterParagraphRepaintsTheWholeLine) {
    struct Case {
        const char* html;
        int32_t alignment;  // of the sheet's Normal paragraphs
    };
    const Case cases[] = {
        {"<P>alpha beta gamma", STYLE_ALIGN_CENTRE},
        {"<P>alpha beta gamma", STYLE_ALIGN_JUSTIFY},
        {"<P>alpha <CENTER>beta gamma", STYLE_ALIGN_LEFT},
    };
    for (const Case& c : cases) {
        ViewHarness harness;
        // Set before the page is opened, so that its first layout already uses it. The sheet is
        // shared, so the alignment goes back to left at the end of the case.
        StyleDefault->para[STYLE_PARA_NORMAL].alignment = c.alignment;
        ViewPage& page = harness.Open(c.html, "http://test/e.html", 400, 300);
        page.Layout();
        Elem* e = NthText(page, 0);
        std::string text(e->text, e->length);
        // Searched for rather than counted, so that the same line serves a text with a marker
        // before the word.
        int32_t at = int32_t(text.find("gamma"));
        harness.app().record_draws(page.drawing());
        EditReplaceText(page.view(), e, at, 0, "x y ");
        Touched t = TouchedBy(harness.app().draws());
        // On a centred or justified line, adding four characters in the middle also moves the
        // words before them. The painting must therefore reach the left edge, by a clip that
        // starts at 0 or by no clip at all.
        bool fromLeft = t.whole;
        for (const RCT& r : t.painted) fromLeft = fromLeft || r.left == 0;
        EXPECT_TRUE(fromLeft) << c.html << " " << c.alignment;
        StyleDefault->para[STYLE_PARA_NORMAL].alignment = STYLE_ALIGN_LEFT;
    }
}

TEST(EditHooks, AnEditAboveTheWindowMovesTheOriginNotAPixel) {
    ViewHarness harness;
    std::string html;
    for (int i = 0; i < 40; ++i) html += "<P>" + Words(i * 3, 3);
    ViewPage& page = harness.Open(html, "http://test/e.html", 400, 200);
    // The edit is made in another window, whose caret is where it types.
    ViewPage& editing = harness.OpenView(page, 400, 200);
    page.Layout();
    editing.Layout();
    PageView* view = page.view();
    // The first paragraph now lies wholly above the window, so a paragraph inserted after it
    // changes nothing that can be seen here.
    ViewScrollToY(view, 400);
    harness.app().run_pending();
    int32_t origin = view->yOrigin;
    QImage before = kittest::grab(page.drawing());
    Elem* first = NthText(page, 0);
    harness.app().record_draws(page.drawing());
    EditInsertParaAfter(editing.view(), first, "a new paragraph");
    harness.app().run_pending();
    int32_t d = view->editSnapshot.heightChange;
    EXPECT_GT(d, 0);
    // The origin grows by as much as the page does above it. The same text stays at the same place
    // in the window, and for that reason there is nothing to paint or scroll.
    EXPECT_EQ(view->yOrigin, origin + d);
    Touched t = TouchedBy(harness.app().draws());
    EXPECT_TRUE(t.painted.empty());
    EXPECT_TRUE(t.scrolls.empty());
    EXPECT_TRUE(before == kittest::grab(page.drawing()));
}

TEST(EditHooks, APageMadeShorterThanTheWindowIsClearedBelowItsEnd) {
    ViewHarness harness;
    ViewPage& page = harness.Open("<P>one<P>two<P>three<P>four", "http://test/e.html", 400, 300);
    page.Layout();
    ViewRepaint(page.view());
    harness.app().run_pending();
    PageView* view = page.view();
    VPara* last = page.ParaOf(NthText(page, 3));
    // The page is not scrolled, so the document y of the line serves as a window y for reading
    // pixels.
    int32_t lastTop = last->y + last->lineY[0];
    // Taken near the bottom right corner, away from the short texts, as the colour of the empty
    // page.
    uint32_t background = kittest::pixel(page.drawing(), 300, 290);
    auto inked = [&] {
        int count = 0;
        for (int y = lastTop; y < lastTop + 16; ++y)
            for (int x = 0; x < 100; ++x) count += kittest::pixel(page.drawing(), x, y) != background;
        return count;
    };
    EXPECT_GT(inked(), 0) << "\"four\" is shown";
    // The last paragraph goes first, so the one above it is still the page's end when its turn
    // comes. The page is then shorter than the place where "four" stood.
    EditRemovePara(view, NthText(page, 3));
    EditRemovePara(view, NthText(page, 2));
    harness.app().run_pending();
    EXPECT_LT(view->docHeight, lastTop);
    // Where "four" stood is the page's colour again.
    EXPECT_EQ(inked(), 0);
}

TEST(EditHooks, ACaretLeftOutsideTheWindowScrollsItToAThird) {
    // Typing a letter into a block with room re-breaks one line (the fast
    // path); a blank lays the paragraph out again.  Either way the caret
    // left below the window brings it into view.
    struct Case {
        const char* typed;
        bool quick;
    } cases[] = {{"x", true}, {" ", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quick ? "one line re-broken" : "paragraph laid out again");
        ViewHarness harness;
        std::string html;
        for (int i = 0; i < 40; ++i) html += "<P>" + Words(i * 3, 3);
        ViewPage& page = harness.Open(html, "http://test/e.html", 400, 200);
        Elem* deep = NthText(page, 30);
        ViewPage::ReserveText(deep, deep->length + 64);
        page.Layout();
        PageView* view = page.view();
        // Makes sure that the paragraph starts more than 100 pixels below the window, so that the
        // caret cannot be in view by chance.
        ASSERT_GT(page.ParaOf(deep)->y, 200 + 100);
        EditType(view, deep, 0, c.typed);
        EXPECT_EQ((view->state & VIEW_STATE_QUICK_EDIT) != 0, c.quick);
        // 200 / 3 is 66, so a caret at y 900 gives an origin of 834. Near the top of the page the
        // origin stops at 0.
        EXPECT_EQ(view->yOrigin, std::max(0, view->caret.y - 200 / 3));
        EXPECT_GE(view->caret.y, view->yOrigin);
        EXPECT_LT(view->caret.y, view->yOrigin + 200);
    }
}

TEST(EditHooks, AViewOutOfStepWithTheTreeIsLaidOutWhole) {
    ViewHarness harness;
    ViewPage& page = harness.Open("<P>one<P>two<P>three", "http://test/e.html", 400, 300);
    ViewPage& other = harness.OpenView(page, 300, 200);
    page.Layout();
    other.Layout();
    Elem* two = NthText(page, 1);
    // Taken out of the other view only, as an editor out of step would.
    VPara* gone = other.ParaOf(two);
    VPara* before = other.ParaOf(NthText(page, 0));
    // The paragraph before it is linked to the one after it, and the removed one's next is
    // cleared, so that freeing it cannot lead on to paragraphs still in the tree.
    before->next = gone->next;
    gone->next = nullptr;
    ViewFreeVPara(gone, false);
    // The edit is made through the first view. The other one finds no paragraph for the element
    // and has to build its tree again, which gives the element a paragraph there once more.
    EditType(page.view(), two, 3, " more");
    ASSERT_NE(other.ParaOf(two), nullptr);
    // The windows are 400 and 300 wide, so whole dumps may differ. The first eight characters are
    // enough to compare the same paragraph in both.
    EXPECT_EQ(ViewPage::ParaDump(other.ParaOf(NthText(page, 2))).substr(0, 8),
              ViewPage::ParaDump(page.ParaOf(NthText(page, 2))).substr(0, 8));
    // A line start points into the text itself, with no end mark after the line, so the length has
    // to be given.
    EXPECT_EQ(std::string(other.ParaOf(two)->lineStart[0], 8), "two more");
}

TEST(EditHooks, AnImageArrivingInTwoViewsRelaysBothAndMovesNeitherSelectionNorScroll) {
    ViewHarness harness;
    std::string html = "<P>" + Words(0, 40) + "<P>before <IMG SRC=\"pic.gif\"> after<P>" + Words(40, 60);
    ViewPage& page = harness.Open(html, "http://test/e.html", 400, 200);
    ViewPage& other = harness.OpenView(page, 300, 150);
    page.Layout();
    other.Layout();
    // The two windows get different origins, so that one view's scroll position turning up in the
    // other would be noticed.
    ViewScrollToY(page.view(), 40);
    ViewScrollToY(other.view(), 20);
    // The selection is in the paragraph after the image, which is pushed down when the picture
    // arrives. It must stay with its paragraph and its offsets, not with its place on the page.
    ViewSelectRange(page.view(), NthText(page, 2)->index, 0, NthText(page, 2)->index, 5);
    Selection selected = page.view()->selection;
    Elem* img = NthText(page, 1);
    VPara* v = page.ParaOf(img);
    ASSERT_EQ(v->objectCount, 1);
    ImageCacheEntry* entry = v->objects[0].image;
    ASSERT_NE(entry, nullptr);
    int32_t h0 = v->height, h1 = other.ParaOf(img)->height;
    // Arrived as a picture 100 pixels high.
    entry->width = 50;
    entry->height = 100;
    entry->flags |= IMAGE_LOADED;
    // Called once with the document and the entry. Both views must be laid out again by this one
    // call.
    ViewImageArrived(page.doc(), entry);
    EXPECT_GT(page.ParaOf(img)->height, h0);
    EXPECT_GT(other.ParaOf(img)->height, h1);
    EXPECT_EQ(page.view()->yOrigin, 40);
    EXPECT_EQ(other.view()->yOrigin, 20);
    EXPECT_EQ(page.view()->selection.start.offset, selected.start.offset);
    EXPECT_EQ(page.view()->selection.end.offset, selected.end.offset);
    // The same pointer as before: laying out again for a picture keeps the paragraphs and does not
    // build new ones.
    EXPECT_EQ(page.view()->selection.end.vpara, selected.end.vpara);
}

TEST(EditHooks, RebasingImagesRenamesThemByTheSaveAsNameMap) {
    ViewHarness harness;
    ViewPage& page = harness.Open("<P>a <IMG SRC=\"old.gif\"> b <IMG SRC=\"keep.gif\">", "http://test/e.html");
    page.Layout();
    Doc* doc = page.doc();
    NameValueList* map = FormNew("", "", 0);
    // The map's names are whole addresses while the page writes short ones, so an image has to be
    // looked up by its resolved address. The second pair maps a name to itself and must change
    // nothing.
    FormAdd(map, "http://test/old.gif", "http://test/new/old.gif");
    FormAdd(map, "http://test/keep.gif", "http://test/keep.gif");
    doc->saveAsNames = map;
    // The old image has its picture, which the new place takes.
    ImageCacheEntry* old = page.ParaOf(NthText(page, 0))->objects[0].image;
    const uint8_t bits[2] = {0xFF, 0xFF};
    old->image = ImageFromBitmap(bits, 1, 1);
    old->flags |= IMAGE_LOADED;
    ViewRebaseImages(doc);
    // The paragraph is asked for again after the rebasing, and with it the objects, instead of
    // relying on those seen before. Both the cache entry and the object's own name must follow the
    // map.
    VPara* v = page.ParaOf(NthText(page, 0));
    ASSERT_EQ(v->objectCount, 2);
    EXPECT_STREQ(v->objects[0].image->url, "http://test/new/old.gif");
    EXPECT_STREQ(v->objects[0].name, "http://test/new/old.gif");
    EXPECT_STREQ(v->objects[1].image->url, "http://test/keep.gif");
}

TEST(EditHooks, EnclosingListKindIsTheNearestListAbove) {
    ViewHarness harness;
    ViewPage& page = harness.Open("<P>plain<UL><LI>item<OL><LI>inner</OL></UL>", "http://test/e.html");
    page.Layout();
    struct Case {
        int text;
        int kind;
    };
    // Text 2 stands inside both lists and gives the inner one. Text 0 has no list above it, for
    // which the kind is 0.
    for (Case c : {Case{0, 0}, Case{1, TAG_UL}, Case{2, TAG_OL}})
        EXPECT_EQ(ViewEnclosingListKind(page.ParaOf(NthText(page, c.text))), c.kind) << c.text;
}

TEST(EditHooks, ABulletImageArrivingRelaysEveryWindowOnItsSheet) {
    ViewHarness harness;
    ViewPage& page = harness.Open("<UL><LI>one<LI>two</UL>", "http://test/a.html", 300, 200);
    ViewPage& other = harness.Open("<P>plain", "http://test/b.html", 300, 200);
    page.Layout();
    other.Layout();
    StyleSheet* sheet = page.view()->styleSheet;
    ImageCacheEntry* bullet = ImageGetEntry("http://test/bullet.gif", nullptr, nullptr);
    // The sheet is shared, so this bullet also belongs to the second page, though that has no
    // list. It is set back to null at the end, or later pages would carry it.
    sheet->bullets[0].image = bullet;
    ASSERT_TRUE(StyleUsesImage(sheet, bullet));
    // Each window's tree is laid out again: its leaves' line tables are new.
    VPara* leaf = page.ParaOf(NthText(page, 0));
    // The count is spoilt by hand. A count of 1 found afterwards can then come from a new layout
    // and from nothing else.
    leaf->lineCount = 0;
    VPara* plain = other.ParaOf(NthText(other, 0));
    plain->lineCount = 0;
    // The arrival is reported for the first document alone. The second window has to be found
    // through the sheet that uses the picture.
    ViewImageArrived(page.doc(), bullet);
    EXPECT_EQ(page.ParaOf(NthText(page, 0))->lineCount, 1);
    EXPECT_EQ(other.ParaOf(NthText(other, 0))->lineCount, 1) << "the same sheet";
    sheet->bullets[0].image = nullptr;
}

// An edit within one paragraph breaks it again only from the line it
// touches; the line table must be the one a whole layout gives, whatever
// moves between lines.
TEST(EditHooks, AnEditWithinAParagraphLeavesTheLinesAWholeLayoutGives) {
    struct Case {
        const char* what;
        std::string html;
        int paragraph;  // of those with text
        int offset;     // from the text's end when negative
        int count;      // bytes replaced
        std::string bytes;
    };
    const std::string words = Words(0, 30);
    const std::string bold = "<P>" + Words(0, 12) + "<B>" + Words(12, 12) + "</B>" + Words(24, 8);
    // Thirty words are 200 bytes: ten of six and twenty of seven. Offset 48 is thus the start of
    // word8, and 120 lies inside word18. The last case takes 194 bytes from offset 5 and ends at
    // 199, still within the text if its final blank was dropped. In the bold text, the bold part
    // begins behind 74 bytes and a marker and is 84 bytes long, so offset 150 falls in it.
    const Case cases[] = {
        {"a line added at the end", "<P>" + words, 0, -1, 0, " " + Words(40, 8)},
        {"the first word of a later line shortened", "<P>" + words, 0, 134, 4, ""},
        {"a long word in the middle", "<P>" + words, 0, 120, 0, "averyveryverylongwordthatmoves "},
        {"words deleted across a line boundary", "<P>" + words, 0, 30, 40, ""},
        {"typed in bold text on a later line", bold, 0, 150, 0, "bolder "},
        {"a blank typed at a line's start", "<P>" + words, 0, 48, 0, " "},
        {"typed in a numbered item", "<OL><LI>" + words + "<LI>" + Words(50, 3) + "</OL>", 0, 20, 0, "more words "},
        {"everything after the first word deleted", "<P>" + words, 0, 5, int(words.size()) - 6, ""},
    };
    ViewHarness harness;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewPage& page = harness.Open(c.html + "<P>after it", "http://test/e.html", 400, 300);
        page.Layout();
        Elem* e = NthText(page, c.paragraph);
        ASSERT_NE(e, nullptr);
        // -1 means the end of the text itself: the length plus 1 minus 1. A plain offset is used
        // as it is.
        int32_t offset = c.offset < 0 ? e->length + 1 + c.offset : c.offset;
        ASSERT_LE(offset + c.count, e->length);
        VPara* v = page.ParaOf(e);
        ASSERT_NE(v, nullptr);
        // With fewer than three lines there would be no earlier line to keep and no later one to
        // break again.
        ASSERT_GE(v->lineCount, 3);
        EditReplaceText(page.view(), e, offset, c.count, c.bytes);
        // Both dumps must be taken before the next Layout, which replaces the short way's result
        // by its own. The tree dump also covers the paragraph behind the edited one, which moves
        // when the number of lines changes.
        std::string edited = page.TreeDump();
        std::string lines = ViewPage::ParaDump(v);
        page.Layout();
        // The layout must keep the paragraph, or the pointer used for the second dump would no
        // longer stand for the edited text.
        ASSERT_EQ(page.ParaOf(e), v);
        EXPECT_EQ(ViewPage::ParaDump(v), lines);
        EXPECT_EQ(page.TreeDump(), edited);
        page.Close();
        harness.app().run_pending();
    }
}

// Many edits at random places of paragraphs with inline styles, each laid
// out the short way and then whole: the same lines every time.
TEST(EditHooks, RandomEditsWithinParagraphsLeaveTheLinesAWholeLayoutGives) {
    ViewHarness harness;
    std::string html = "<P>" + Words(0, 20) + "<B>" + Words(20, 15) + "<I>" + Words(35, 5) + "</I></B>" + Words(40, 25) +
                       "<UL><LI>" + Words(70, 40) + "</UL><P>" + Words(120, 3);
    ViewPage& page = harness.Open(html, "http://test/r.html", 420, 300);
    page.Layout();
    // A fixed seed gives the same edits in each run, so a failing step can be found again by its
    // number.
    std::mt19937 random(7);
    const char* const pieces[] = {"x", " ", "a few more words ", "averyveryverylongwordindeed", "  ", "no"};
    for (int step = 0; step < 200; ++step) {
        // One of the first two texts: the long paragraph with inline styles or the list item. The
        // short paragraph at the end is never edited but has to move with them.
        Elem* e = NthText(page, int(random() % 2));
        ASSERT_NE(e, nullptr);
        // Places between plain bytes only, never inside a marker.
        std::vector<int32_t> places;
        for (int32_t i = 0; i <= e->length;) {
            places.push_back(i);
            if (i == e->length) break;
            // ElemItemLen gives the length of the marker or character at this place, so a marker
            // is stepped over whole. The minimum of 1 keeps the loop going if it gives 0.
            i += int32_t(std::max<size_t>(1, ElemItemLen(e->text + i, size_t(e->length - i))));
        }
        int32_t at = places[random() % places.size()];
        // Half of the steps take bytes away, at most 12 and none beyond the next marker. A style
        // that is opened in the text therefore stays closed.
        int32_t count = 0;
        if (random() % 2)
            while (at + count < e->length && count < 12 && !ElemIsMarker(e->text + at + count)) ++count;
        // With nothing to take away, a piece is always put in, so no step leaves the text alone.
        // When bytes are taken away, about half of the steps put nothing in their place.
        std::string bytes = count && random() % 2 ? "" : pieces[random() % std::size(pieces)];
        SCOPED_TRACE("step " + std::to_string(step) + ": at " + std::to_string(at) + " replacing " +
                     std::to_string(count) + " with \"" + bytes + "\"");
        EditReplaceText(page.view(), e, at, count, bytes);
        std::string edited = page.TreeDump();
        // This layout is both the measure for this step and the start of the next, so a difference
        // cannot build up from earlier steps.
        page.Layout();
        ASSERT_EQ(page.TreeDump(), edited);
    }
}

namespace {

// The lines of a dump in order: the link area and anchor arrays keep none.
std::string SortedLines(const std::string& dump) {
    // A line counts once its newline is found, so text behind the last newline would be dropped.
    // The dumps are compared line by line in sorted order because an edit may store the same areas
    // in another order.
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = dump.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(dump.substr(start, end - start));
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// Every object's box in document order, by paragraph.
std::string ObjectDump(const PageView* view) {
    std::string out;
    // Walks the tree without recursion: down to the first child if there is one, otherwise to the
    // next sibling, climbing until an ancestor has one. The root has no parent, so climbing past
    // it gives null and ends the loop.
    for (const VPara* v = view->root; v;) {
        for (int32_t i = 0; i < v->objectCount; ++i)
            out += std::to_string(v->objects[i].x) + "," + std::to_string(v->objects[i].y) + " ";
        if (v->firstChild) {
            v = v->firstChild;
            continue;
        }
        while (v && !v->next) v = v->parent;
        if (v) v = v->next;
    }
    return out;
}

// The controls the window shows stand where their boxes are; the others are
// out of sight.
void ExpectControlsInPlace(PageView* view) {
    // The same walk as in ObjectDump, here over paragraphs that may be changed.
    for (VPara* v = view->root; v;) {
        for (int32_t i = 0; i < v->objectCount; ++i) {
            EmbeddedObj& obj = v->objects[i];
            if (!obj.control) continue;
            // The order matters. The control's place is read first, then FormCtlMove puts it where
            // its box belongs for the present origin, and the second reading gives the place it
            // should have had. Afterwards the controls stand at their boxes whatever the edit did
            // with them.
            RCT shown, placed;
            xvt_vobj_get_outer_rect(obj.control, &shown);
            FormCtlMove(view, &obj, view->yOrigin, view->xOrigin);
            xvt_vobj_get_outer_rect(obj.control, &placed);
            // Judged by the right place and not by the shown one. A control that ends at y 0 or
            // starts at the client height has no row in the window.
            bool inSight = placed.bottom > 0 && placed.top < view->clientHeight;
            if (inSight)
                EXPECT_EQ(shown.top, placed.top) << "a control the window shows, at y " << int32_t(obj.y);
            else
                EXPECT_TRUE(shown.bottom <= 0 || shown.top >= view->clientHeight)
                    << "a control out of sight shown at " << shown.top;
        }
        if (v->firstChild) {
            v = v->firstChild;
            continue;
        }
        while (v && !v->next) v = v->parent;
        if (v) v = v->next;
    }
}

// The page as edited against a second window onto it laid out whole: its
// paragraphs, objects, link areas and anchors, and the fields its window
// shows where their boxes are.
void ExpectAsLaidOutWhole(ViewHarness& harness, ViewPage& page) {
    // The controls are checked first and the dumps are taken next, all before a second window is
    // opened, so that they show the state the edit itself left behind.
    PageView* view = page.view();
    ExpectControlsInPlace(view);
    std::string tree = page.TreeDump(), objects = ObjectDump(view);
    std::string hotspots = SortedLines(page.HotspotDump()), anchors = SortedLines(page.AnchorDump());
    // The second window gets the same client size, as line breaks depend on the width.
    ViewPage& whole = harness.OpenView(page, short(view->clientWidth), short(view->clientHeight));
    whole.Layout();
    EXPECT_EQ(whole.TreeDump(), tree);
    EXPECT_EQ(ObjectDump(whole.view()), objects);
    EXPECT_EQ(SortedLines(whole.HotspotDump()), hotspots);
    EXPECT_EQ(SortedLines(whole.AnchorDump()), anchors);
    // Closed again at once, or the edits to come would have one more view to keep up to date with
    // each step.
    harness.Close(whole);
    harness.app().run_pending();
}

}  // namespace

// A page long enough for many runs of paragraphs, with lists, links, anchors
// and form fields all down it: after each of many edits in its middle (lines
// added and taken away, paragraphs inserted), every paragraph,
// object, link area and anchor below stands where a whole layout of a second
// window onto the page puts them, and the fields the window shows are where
// their boxes are.
TEST(EditHooks, EditsInTheMiddleOfALongPageLeaveWhatLiesBelowWhereAWholeLayoutPutsIt) {
    ViewHarness harness;
    std::string html;
    for (int b = 0; b < 30; ++b) {
        html += "<H2><A NAME=\"s" + std::to_string(b) + "\">Part " + std::to_string(b) + "</A></H2><UL>";
        for (int i = 0; i < 6; ++i)
            html += "<LI>" + Words(b * 10 + i, 5) + "<A HREF=\"http://test/" + std::to_string(b) + ".html\">link</A>";
        html += "</UL><P>" + Words(b, 12);
        html += "<FORM><INPUT NAME=\"f" + std::to_string(b) + "\"> and after</FORM>";
    }
    ViewPage& page = harness.Open(html, "http://test/long.html", 400, 300);
    page.Layout();
    PageView* view = page.view();
    // Headings and short texts are left out, so that there is something to take away. Six items
    // and one paragraph in each of 30 parts make 210 texts.
    std::vector<Elem*> texts;
    for (Elem* e : page.Elems())
        if (e->text && e->length > 20 && e->code != TAG_H2) texts.push_back(e);
    ASSERT_GT(texts.size(), 150u);
    std::mt19937 random(11);
    for (int step = 0; step < 120; ++step) {
        int kind = int(random() % 4);
        // The middle third: with 210 texts, indexes 70 to 139. There are always many paragraphs
        // above the edit and many below it.
        Elem* e = texts[texts.size() / 3 + random() % (texts.size() / 3)];
        VPara* at = page.ParaOf(e);
        ASSERT_NE(at, nullptr);
        // Puts the paragraph a third of the way down the window, so that fields on both sides of
        // the edit can be in view and their controls have to move.
        ViewScrollToY(view, std::max(0, at->y - view->clientHeight / 3));
        harness.app().run_pending();
        SCOPED_TRACE("step " + std::to_string(step) + ", kind " + std::to_string(kind));
        if (kind == 0) {
            EditType(view, e, e->length, " " + Words(step, 9));
        } else if (kind == 2) {
            EditInsertParaAfter(view, e, Words(step, 20));
        } else {
            // Plain bytes only, up to the first marker.
            const void* mark = std::memchr(e->text, ELEM_MARK, size_t(e->length));
            int32_t plain = mark ? int32_t(static_cast<const char*>(mark) - e->text) : e->length;
            // With 30 plain bytes, kind 1 takes 20 from offset 10 on and kind 3 takes 25 from
            // offset 5 on. A text that earlier steps have shortened can give a count of 0 or less,
            // and is then left as it is.
            int32_t count = kind == 1 ? std::min(45, plain - 10) : plain - 5;
            if (count > 0) EditReplaceText(view, e, kind == 1 ? 10 : 5, count, "");
        }
        harness.app().run_pending();
        ExpectAsLaidOutWhole(harness, page);
        // The checks in the helper go on after a failure. Stopping here keeps the report to the
        // first step that went wrong.
        if (HasFailure()) return;
    }
}

// Many paragraphs inserted one after another grow one run far past its
// size; edits above them then split it, and everything below still stands
// where a whole layout puts it.
TEST(EditHooks, ARunGrownLongByInsertedParagraphsIsSplitAndStaysInPlace) {
    ViewHarness harness;
    std::string html;
    // Paragraphs 3, 11, 19, 27 and 35 get a field, so there are controls both above and below the
    // place of insertion.
    for (int i = 0; i < 40; ++i) html += "<P>" + Words(i, 10) + (i % 8 == 3 ? "<INPUT NAME=\"f\">" : "");
    ViewPage& page = harness.Open(html, "http://test/grown.html", 400, 300);
    page.Layout();
    PageView* view = page.view();
    Elem* at = NthText(page, 20);
    ASSERT_NE(at, nullptr);
    Elem* last = at;
    // Each new paragraph goes in behind the one before it, five times VIEW_RUN_MEMBERS in all.
    // Their lengths go from 3 to 22 words, so that they differ in height and a wrong shift cannot
    // cancel out.
    for (int i = 0; i < 5 * VIEW_RUN_MEMBERS; ++i) last = EditInsertParaAfter(view, last, Words(i, 3 + i % 20));
    harness.app().run_pending();
    // Checked before the edits above begin, so that a fault in the growing is not taken for one in
    // the splitting.
    ExpectAsLaidOutWhole(harness, page);
    // Text 19 comes just before the place of insertion, so its number is unchanged and all the new
    // paragraphs lie below it.
    Elem* above = NthText(page, 19);
    for (int step = 0; step < 6 && !HasFailure(); ++step) {
        ViewScrollToY(view, std::max(0, page.ParaOf(above)->y - view->clientHeight / 3));
        harness.app().run_pending();
        SCOPED_TRACE("step " + std::to_string(step));
        // Even steps make the paragraph taller and odd ones take 40 bytes away, so what lies below
        // is moved down and up by turns.
        if (step % 2 == 0)
            EditType(view, above, above->length, " " + Words(step, 14));
        else
            EditReplaceText(view, above, 5, 40, "");
        harness.app().run_pending();
        ExpectAsLaidOutWhole(harness, page);
    }
}
