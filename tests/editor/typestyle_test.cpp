/*
 * Runs the editor's type style commands on pages opened in a test harness and compares the HTML,
 * the selection, the link hotspots and the menu items with what is expected. A test places a caret
 * or a selection by byte offset, runs a command on the view and then reads the document or the
 * windows. Offsets count the markers kept in a paragraph's text as well as its letters: in the
 * pages here a start marker without attributes takes 4 bytes and an end marker 5.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "kit/menu.h"
#include "kit/test_driver.h"
#include "shell/services.h"
#include "tests/editor/editpage.h"
#include "tests/support/viewharness.h"

using edittest::Body;
using edittest::Nth;
using edittest::PutCaret;
using edittest::PutSelection;
using edittest::Start;
using testsupport::ViewPage;

namespace {

// The tests look the items up by these tags after EditStyleMenuState has set them, so the numbers
// must agree with the ones it uses.
constexpr long MENU_BOLD = 1161;
constexpr long MENU_CITATION = 1192;
constexpr long MENU_SUBSCRIPT = 1005;
constexpr long MENU_SUPERSCRIPT = 1017;

class TypeStyles : public ::testing::Test {
protected:
    // PrefMenuType is global. The destructor also runs when an assertion ends a test early, so the
    // next test does not inherit short menus.
    ~TypeStyles() override { PrefMenuType = 0; }
    ViewPage& Open(const std::string& html) { return edittest::OpenEditable(harness, html); }
    void Undo(ViewPage& page) {
        UndoStep(page.view(), true);
        harness.app().run_pending();
    }
    void Redo(ViewPage& page) {
        UndoStep(page.view(), false);
        harness.app().run_pending();
    }
    // The frame's menu with the style items the tests look at.
    static void GiveStyleMenu(WINDOW frame) {
        // The labels are writable static arrays, so they stay valid after the call returns.
        static char format[] = "&Format", bold[] = "&Bold", cite[] = "&Citation", sub[] = "Subsc&ript",
                    sup[] = "Superscrip&t";
        // An empty last entry ends the list, here and in the bar below.
        MENU_ITEM items[] = {{MENU_BOLD, bold, MI_CHECKABLE, nullptr},
                             {MENU_CITATION, cite, MI_CHECKABLE, nullptr},
                             {MENU_SUBSCRIPT, sub, MI_CHECKABLE, nullptr},
                             {MENU_SUPERSCRIPT, sup, MI_CHECKABLE, nullptr},
                             {}};
        MENU_ITEM bar[] = {{0, format, 0, items}, {}};
        xvt_menu_set_tree(frame, bar);
    }
    // Declared before the harness, so the resources exist before it is built and until it is gone.
    edittest::Resources resources;
    testsupport::ViewHarness harness;
};

}  // namespace

// Each row: the page, the selection, the command, the bytes written; then
// Undo gives back the old bytes and selection, and Redo the new bytes.
TEST_F(TypeStyles, EachCommandKeepsTheMarkupNestedAndIsUndoneAndRedone) {
    const std::string link = Start(TAG_A, " HREF=\"u.html\"");
    struct Case {
        const char* what;
        const char* html;
        int32_t from, to;  // in the first paragraph (to at most its length)
        int command;       // a style code, or 0 for Plain
        const char* body;
    } cases[] = {
        {"bold over two letters mid-word", "<P>abcdef", 2, 4, TAG_B, "<P>ab<B>cd</B>ef\n"},
        {"bold from inside an I to after it", "<P>x<I>abcd</I>yz", 7, 15, TAG_B,
         "<P>x<I>ab<B>cd</B></I><B>y</B>z\n"},
        {"bold over a range holding a bold word", "<P>ab <B>cd</B> ef", 1, 16, TAG_B,
         "<P>a<B>b </B><B>cd</B><B> e</B>f\n"},
        {"bold off in the middle of a bold word", "<P><B>abcdef</B>", 6, 8, TAG_B,
         "<P><B>ab</B>cd<B>ef</B>\n"},
        {"plain over B, I and EM inside a link", "<P><A HREF=\"u.html\">a<B>b<I>c</I></B><EM>d</EM></A>", 0,
         99, 0, "<P><A HREF=\"u.html\">abcd</A>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewPage& page = Open(c.html);
        // Taken from the opened page and not from c.html, because Body writes its own form, with a
        // newline after the paragraph.
        const std::string before = Body(page.doc());
        // The 99 of the last row means the paragraph's end. The clamped value is also the offset
        // that Undo must give back.
        const int32_t to = std::min(c.to, Nth(page, 0)->length);
        PutSelection(page, 0, c.from, 0, to);
        if (c.command)
            EditToggleTypeStyleCode(page.view(), c.command);
        else
            EditPlainStyle(page.view());
        harness.app().run_pending();
        EXPECT_EQ(Body(page.doc()), c.body);
        EXPECT_TRUE(page.doc()->flags & DOC_MODIFIED);
        Undo(page);
        EXPECT_EQ(Body(page.doc()), before);
        const Selection& sel = page.view()->selection;
        EXPECT_EQ(sel.start.offset, c.from);
        EXPECT_EQ(sel.end.offset, to);
        Redo(page);
        EXPECT_EQ(Body(page.doc()), c.body);
        EXPECT_TRUE(harness.app().boxes().texts(KIT_BOX_ERROR).empty());
        page.Close();
    }
}

TEST_F(TypeStyles, BoldAgainOverTheSameSelectionTakesTheMarkersAway) {
    ViewPage& page = Open("<P>abcdef");
    PutSelection(page, 0, 2, 0, 4);
    EditToggleTypeStyleCode(page.view(), TAG_B);
    ASSERT_EQ(Body(page.doc()), "<P>ab<B>cd</B>ef\n");
    // No selection is set again: the first command must leave it on cd although the new markers
    // moved those bytes, or this call would not find the bold to take off.
    EditToggleTypeStyleCode(page.view(), TAG_B);
    EXPECT_EQ(Body(page.doc()), "<P>abcdef\n");
    // Readable shows the markers as they stand in the text, so an empty pair left behind would be
    // seen here.
    EXPECT_EQ(edittest::Readable(Nth(page, 0)), "abcdef");
    // Each of the two commands is a step of its own, so one Undo brings the bold back and goes no
    // further.
    Undo(page);
    EXPECT_EQ(Body(page.doc()), "<P>ab<B>cd</B>ef\n");
}

TEST_F(TypeStyles, BoldAtACaretInBoldTextLeavesItForWhatIsTyped) {
    ViewPage& page = Open("<P><B>abcd</B>");
    // The B marker fills bytes 0 to 3, so 6 lies between b and c.
    PutCaret(page, 0, 6);
    // With nothing selected, the toggle has to last until the next typed character, which then
    // splits the bold into two runs around the x.
    EditToggleTypeStyleCode(page.view(), TAG_B);
    EVENT ev{};
    ev.type = E_CHAR;
    ev.v.chr.ch = 'x';
    PageWinHandleKey(page.view(), &ev);
    harness.app().run_pending();
    EXPECT_EQ(Body(page.doc()), "<P><B>ab</B>x<B>cd</B>\n");
    EXPECT_TRUE(harness.app().boxes().texts(KIT_BOX_ERROR).empty());
}

// A caret put inside a marker's bytes (offset 9 lies in the </B> at 7):
// the command works from the marker's start and every marker stays whole.
TEST_F(TypeStyles, ACaretInsideAMarkerLeavesTheMarkersWhole) {
    // The cast gives both list entries the type int, which the braced list needs.
    for (int code : {0, int(TAG_B)}) {
        SCOPED_TRACE(code ? "Bold" : "Plain");
        ViewPage& page = Open("<P><B>udx</B>ttk");
        const std::string before = Body(page.doc());
        PutCaret(page, 0, 9);
        if (code)
            EditToggleTypeStyleCode(page.view(), code);
        else
            EditPlainStyle(page.view());
        // The command works from offset 7, just before the end marker. Plain closes the bold there
        // and opens it again for the rest of the run, which is empty, hence the empty pair; Bold
        // leaves the text reading as it did.
        EXPECT_EQ(edittest::Readable(Nth(page, 0)), code ? "<B>udx</B>ttk" : "<B>udx</B><B></B>ttk");
        Undo(page);
        EXPECT_EQ(Body(page.doc()), before);
        EXPECT_TRUE(harness.app().boxes().texts(KIT_BOX_ERROR).empty());
        page.Close();
    }
}

TEST_F(TypeStyles, ALinkAppliedShowsInBothWindows) {
    ViewPage& page = Open("<P>abcdef");
    ViewPage& other = harness.OpenView(page, 400, 300);
    // Laid out before the change, so the second window has an existing layout that the command
    // must bring up to date.
    other.Layout();
    harness.app().run_pending();
    PutSelection(page, 0, 2, 0, 4);
    EditToggleTypeStyle(page.view(), Start(TAG_A, " HREF=\"u.html\""), 0);
    harness.app().run_pending();
    EXPECT_EQ(Body(page.doc()), "<P>ab<A HREF=\"u.html\">cd</A>ef\n");
    EXPECT_NE(page.HotspotDump().find("u.html"), std::string::npos);
    EXPECT_NE(other.HotspotDump().find("u.html"), std::string::npos);
    Undo(page);
    EXPECT_EQ(Body(page.doc()), "<P>abcdef\n");
    EXPECT_EQ(page.HotspotDump().find("u.html"), std::string::npos);
    EXPECT_EQ(other.HotspotDump().find("u.html"), std::string::npos);
}

TEST_F(TypeStyles, TheMenusFollowTheStylesAtTheCaret) {
    ViewPage& page = Open("<P>a<SUP>bc</SUP>d<SUB>ef</SUB><B>gh</B><CITE>ij</CITE>");
    GiveStyleMenu(page.frame());
    auto menu = [&](long tag) { return kittest::menu_item(page.frame(), tag); };
    Elem* p = Nth(page, 0);
    // The length is passed because markers can hold zero bytes, which would end a plain C string.
    // The offset found lies before the letter, so the tests look for the second letter of a run to
    // stand between two letters inside the style.
    auto offsetOf = [&](char letter) { return int32_t(std::string(p->text, size_t(p->length)).find(letter)); };
    PutCaret(page, 0, offsetOf('c'));
    EditStyleMenuState(page.view());
    // Inside a superscript the Subscript item is disabled, and the other way round; in the bold
    // run, outside both, Subscript is enabled again.
    EXPECT_FALSE(menu(MENU_SUBSCRIPT).enabled);
    EXPECT_TRUE(menu(MENU_SUPERSCRIPT).enabled);
    PutCaret(page, 0, offsetOf('f'));
    EditStyleMenuState(page.view());
    EXPECT_TRUE(menu(MENU_SUBSCRIPT).enabled);
    EXPECT_FALSE(menu(MENU_SUPERSCRIPT).enabled);
    PutCaret(page, 0, offsetOf('h'));
    EditStyleMenuState(page.view());
    EXPECT_TRUE(menu(MENU_BOLD).checked);
    EXPECT_TRUE(menu(MENU_SUBSCRIPT).enabled);
    PutCaret(page, 0, offsetOf('j'));
    EditStyleMenuState(page.view());
    EXPECT_FALSE(menu(MENU_BOLD).checked);
    EXPECT_TRUE(menu(MENU_CITATION).checked);

    // Short menus check only the first four items.
    page.Close();
    PrefMenuType = 1;
    ViewPage& shortPage = Open("<P><CITE>ij</CITE><B>gh</B>");
    GiveStyleMenu(shortPage.frame());
    // Between i and j, after the 4 bytes of the CITE marker.
    PutCaret(shortPage, 0, 5);
    EditStyleMenuState(shortPage.view());
    EXPECT_FALSE(kittest::menu_item(shortPage.frame(), MENU_CITATION).checked);
    // Between g and h: 6 bytes up to the end of ij, 5 for the end marker, 4 for the B marker, then
    // g.
    PutCaret(shortPage, 0, 16);
    EditStyleMenuState(shortPage.view());
    // The checked Bold shows that the menu state was really set, so the unchecked Citation is not
    // just an item nobody touched.
    EXPECT_TRUE(kittest::menu_item(shortPage.frame(), MENU_BOLD).checked);
    EXPECT_FALSE(kittest::menu_item(shortPage.frame(), MENU_CITATION).checked);
}
