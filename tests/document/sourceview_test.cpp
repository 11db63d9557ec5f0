/*
 * Checks the window that shows a page as HTML source: how it scrolls, what lines it builds, what
 * it selects, and how it copies and saves. The plain tests call the scrolling, column and
 * file-name helpers straight, on a window or string made by hand. The fixture tests open a page,
 * lay it out, ask for its source window and read the text edit back by paragraph. Dialog answers
 * are queued before the call that shows the dialog, and beeps and boxes add up over a test, so
 * checks use an earlier count or the latest entry.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "res/resources.h"
#include "shell/services.h"
#include "tests/support/clipboardtext.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/tempfolder.h"
#include "tests/support/viewharness.h"
#include "view/services.h"

namespace {

long PassOn(WINDOW win, EVENT* ev) {
    xvt_tx_process_event(xvt_win_get_tx(win, 1), ev);
    return 0;
}

// A document window whose client area a text edit of 100 lines fills, one
// of them wider than the window.
struct SourceWindow {
    WINDOW win;
    TXEDIT tx;

    // The window has to exist first, since its client rectangle gives the text edit its size. The
    // app must outlive this object, whose destructor still calls the kit; the test ensures that by
    // declaring the app first.
    explicit SourceWindow(kittest::App& app) {
        RCT r{10, 10, 130, 310};
        win = xvt_win_create(WIN_DOC, &r, "Source", 0, app.task(), 0, 0, PassOn, 0);
        RCT client;
        xvt_vobj_get_client_rect(win, &client);
        WIN_DEF def{CTL_TEXTEDIT, client, nullptr, 7, 0x0F06, 0};
        tx = xvt_tx_create_def(&def, win, 0);
        xvt_tx_suspend(tx);
        for (long i = 0; i < 100; ++i)
            xvt_tx_add_par(tx, i, i == 50 ? std::string(400, 'w').c_str() : ("line " + std::to_string(i)).c_str());
        xvt_tx_resume(tx);
        xvt_vobj_raise(win);
        app.run_pending();
    }
    ~SourceWindow() { xvt_vobj_destroy(win); }

    void ScrollTo(long first, long h) {
        long now = 0, origin = 0;
        xvt_tx_get_origin(tx, &now, &origin);
        xvt_tx_scroll_vert(tx, now - first);
        xvt_tx_scroll_hor(tx, origin - h);
    }
    long First() const {
        long first = -1;
        xvt_tx_get_origin(tx, &first, nullptr);
        return first;
    }
    long Origin() const {
        long h = -1;
        xvt_tx_get_origin(tx, nullptr, &h);
        return h;
    }
};

}  // namespace

TEST(SourceScroll, StepsByLinePageAndThumbInBothDirections) {
    kittest::App app;
    SourceWindow source(app);
    RCT client;
    xvt_vobj_get_client_rect(source.win, &client);
    // Whole lines only: the division drops a line cut off at the bottom, and a page step moves by
    // this count.
    long page = (client.bottom - client.top) / SourceLineHeight(source.tx);
    long width = client.right - client.left;
    long blank = xvt_dwin_get_text_width(source.win, " ", 1);
    ASSERT_GT(page, 1);
    ASSERT_GT(blank, 0);

    // For the two thumb codes pos is the new origin itself. SC_NONE and the unknown code 99 must
    // leave the origin alone although pos is not 0. Going up stops at 0: a horizontal page up from
    // 100 ends there as long as the client area is at least 100 wide, while from 100 + width + 5
    // it lands on 105.
    struct Case {
        bool vertical;
        int code;
        int pos;
        long from;  // the first line, or the horizontal origin, before
        long to;    // and after
    } cases[] = {
        {true, SC_LINE_DOWN, 0, 20, 21},
        {true, SC_LINE_UP, 0, 20, 19},
        {true, SC_LINE_UP, 0, 0, 0},
        {true, SC_PAGE_DOWN, 0, 20, 20 + page},
        {true, SC_PAGE_UP, 0, 20, 20 - page},
        {true, SC_PAGE_UP, 0, 2, 0},
        {true, SC_THUMB, 42, 20, 42},
        {true, SC_THUMBTRACK, 3, 20, 3},
        {true, SC_NONE, 5, 20, 20},
        {true, 99, 5, 20, 20},
        {false, SC_LINE_DOWN, 0, 100, 100 + blank},
        {false, SC_LINE_UP, 0, 100, 100 - blank},
        {false, SC_PAGE_DOWN, 0, 100, 100 + width},
        {false, SC_PAGE_UP, 0, 100 + width + 5, 105},
        {false, SC_PAGE_UP, 0, 100, 0},
        {false, SC_THUMB, 250, 100, 250},
        {false, SC_THUMBTRACK, 7, 100, 7},
        {false, SC_NONE, 7, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.vertical ? "vertical " : "horizontal ") << c.code << " " << c.pos);
        // The other direction is parked at 0, which the last check of the loop relies on.
        source.ScrollTo(c.vertical ? c.from : 0, c.vertical ? 0 : c.from);
        // Makes sure the start was reached; had the kit clamped it, the step measured next would
        // begin somewhere else.
        ASSERT_EQ(c.vertical ? source.First() : source.Origin(), c.from);
        if (c.vertical)
            SourceVScroll(source.win, source.tx, c.code, c.pos);
        else
            SourceHScroll(source.win, source.tx, c.code, c.pos);
        EXPECT_EQ(c.vertical ? source.First() : source.Origin(), c.to);
        // Each direction leaves the other alone.
        EXPECT_EQ(c.vertical ? source.Origin() : source.First(), 0);
    }
    // Without a text edit nothing happens.
    SourceVScroll(source.win, nullptr, SC_LINE_DOWN, 0);
    SourceHScroll(source.win, nullptr, SC_LINE_DOWN, 0);
}

namespace {

using testsupport::ViewPage;

// Every paragraph of the text edit.
std::vector<std::string> Lines(TXEDIT tx) {
    std::vector<std::string> lines;
    for (long par = 0, pars = xvt_tx_get_num_pars(tx); par < pars; ++par) {
        long length = 0;
        const char* text = xvt_tx_get_line(tx, par, 0, TX_LINE_GET, &length);
        lines.push_back(text ? std::string(text, size_t(length)) : std::string("(none)"));
    }
    return lines;
}

using testsupport::ClipboardText;

// Opens pages in the harness and hands the tests their source windows. page_ is borrowed from
// harness_ and null until a page is opened; Show() goes through it, so Open() or an assignment to
// page_ must come first.
class SourceView : public ::testing::Test {
protected:
    void SetUp() override { ResRegisterAll(); }

    // The page laid out in a page window, and its Show HTML... window.
    WINDOW Open(const std::string& html, const char* url = "http://test/dir/page.html") {
        page_ = &harness_.Open(html, url);
        page_->Layout();
        return Show();
    }
    // Separate from Open() so that a test can select text between the layout and the showing. The
    // queue is run before the handle is read from the view's tools.
    WINDOW Show() {
        WinShowSourceWindow(page_->frame());
        app().run_pending();
        return page_->view()->tools->sourceWindow;
    }
    static TXEDIT Text(WINDOW win) { return xvt_win_get_tx(win, SOURCE_TEXT_EDIT); }
    // The source's lines without the empty ones after the page, which are
    // checked.
    static std::vector<std::string> PageLines(WINDOW win) {
        std::vector<std::string> lines = Lines(Text(win));
        EXPECT_GE(lines.size(), size_t(SOURCE_TRAILING_LINES));
        // Without this return the iterator arithmetic below would step before the start of a short
        // vector. The check above is an EXPECT because ASSERT cannot stand in a function that
        // returns a value.
        if (lines.size() < size_t(SOURCE_TRAILING_LINES)) return lines;
        std::vector<std::string> tail(lines.end() - SOURCE_TRAILING_LINES, lines.end());
        EXPECT_EQ(tail, std::vector<std::string>(SOURCE_TRAILING_LINES, ""));
        lines.resize(lines.size() - SOURCE_TRAILING_LINES);
        return lines;
    }
    // The text edit's selection as paragraph, column, paragraph, column.
    static std::vector<long> Selected(WINDOW win) {
        long p1 = -1, l1 = -1, c1 = -1, p2 = -1, l2 = -1, c2 = -1;
        xvt_tx_get_sel(Text(win), &p1, &l1, &c1, &p2, &l2, &c2);
        return {p1, c1, p2, c2};
    }
    kittest::App& app() { return harness_.app(); }

    testsupport::ViewHarness harness_;
    ViewPage* page_ = nullptr;
};

}  // namespace

// The source is written from the page's tree and not copied from the loaded text, so the expected
// lines differ from the input: a page without HTML or BODY tags still gets both, and an ISINDEX
// loses its PROMPT. Closing the page must also take its source window away.
TEST_F(SourceView, ShowsThePageAsHtmlOneElementALine) {
    const std::string title(300, 't');
    struct Case {
        const char* what;
        std::string html;
        std::vector<std::string> lines;
    } cases[] = {
        {"no head: the body line follows HTML; unknown head items alone make no head",
         "<HTML><HEAD><!-- note --><FOO bar></HEAD><BODY>Just text.",
         {"<HTML>", "<BODY>", "<P>Just text.", "</BODY></HTML>"}},
        {"the head's fields in order; the Up link with its title, the style link without",
         "<!-- lead --><HTML><HEAD><TITLE>A page</TITLE><LINK REL=STYLE HREF=s.stl TITLE=sheet>"
         "<LINK REL=UP HREF=up.html TITLE=Contents><LINK REL=NEXT HREF=n.html><!-- kept --><BASE HREF=http://b/x/>"
         "</HEAD><BODY BGCOLOR=white><P>x</BODY></HTML><!-- tail -->",
         {"<!-- lead -->", "<HTML>", "<HEAD>", "<TITLE>A page</TITLE>", "<LINK HREF=s.stl REL=STYLE>",
          "<LINK HREF=up.html REL=UP TITLE=Contents>", "<LINK REL=NEXT HREF=n.html>", "<!-- kept -->",
          "<BASE HREF=http://b/x/>", "</HEAD>", "<BODY BGCOLOR=white>", "<P>x", "</BODY></HTML>", "<!-- tail -->"}},
        {"a title of 300 characters whole",
         "<TITLE>" + title + "</TITLE><P>x",
         {"<HTML>", "<HEAD>", "<TITLE>" + title + "</TITLE>", "</HEAD>", "<BODY>", "<P>x", "</BODY></HTML>"}},
        {"a P first in an item stands alone; no end lines for P, LI, DD or DT",
         "<UL><LI>one<LI><P>two</UL><DL><DT>term<DD>said</DL><H1>Head</H1><P>top<P>next",
         {"<HTML>", "<BODY>", "<UL>", "<LI>", "one", "<LI>", "two", "</UL>", "<DL>", "<DT>", "term", "<DD>", "said",
          "</DL>", "<H1>", "Head", "</H1>", "<P>top", "<P>next", "</BODY></HTML>"}},
        {"stored attributes keep their blank after the one the line adds",
         "<P ALIGN=center>x<UL TYPE=disc><LI>y</UL>",
         {"<HTML>", "<BODY>", "<P  ALIGN=center>x", "<UL  TYPE=disc>", "<LI>", "y", "</UL>", "</BODY></HTML>"}},
        {"ISINDEX in the head shows there and not at the body's end",
         "<HEAD><ISINDEX PROMPT=Find></HEAD><BODY><P>x",
         {"<HTML>", "<HEAD>", "<ISINDEX>", "</HEAD>", "<BODY>", "<P>x", "</BODY></HTML>"}},
        {"ISINDEX in the body is one line, at its end too",
         "<P>a<ISINDEX PROMPT=q><P>b<ISINDEX>",
         {"<HTML>", "<BODY>", "<P>a", "<ISINDEX>", "<P>b", "<ISINDEX>", "</BODY></HTML>"}},
        {"preformatted lines stand alone; inline tags, entities and unknown tags as HTML",
         "<PRE>one\n<B>two</B></PRE><P>a&amp;b &lt; <BLINK a=1>c<!-- x --></P>",
         {"<HTML>", "<BODY>", "<PRE>", "one", "<B>two</B>", "</PRE>", "<P>a&amp;b &lt; <BLINK a=1>c<!-- x -->",
          "</BODY></HTML>"}},
        {"a script's and a style's text as it stands, in the head and the body, its line feeds blanks",
         "<HEAD><TITLE>t</TITLE><STYLE>p > b {}</STYLE></HEAD><P>a <SCRIPT>if (a<b)\n go();</SCRIPT> b",
         {"<HTML>", "<HEAD>", "<TITLE>t</TITLE>", "<STYLE>", "p > b {}", "</STYLE>", "</HEAD>", "<BODY>",
          "<P>a <SCRIPT>if (a<b)  go();</SCRIPT> b", "</BODY></HTML>"}},
        {"a line feed in the text shows as a blank",
         "<FORM><TEXTAREA NAME=t>a\nb</TEXTAREA></FORM>",
         {"<HTML>", "<BODY>", "<FORM>", "<TEXTAREA NAME=t>a b</TEXTAREA>", "</FORM>", "</BODY></HTML>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WINDOW win = Open(c.html);
        ASSERT_TRUE(win);
        EXPECT_EQ(PageLines(win), c.lines);
        EXPECT_EQ(kittest::text(win), "page.html");
        page_->Close();
        app().run_pending();
        EXPECT_FALSE(kittest::valid(win));
    }
}

// The page's selection shows in the source: columns count a character
// written as an entity 1 and an unknown tag 0, from the start tag's end.
TEST_F(SourceView, ThePagesSelectionIsTheSourcesSelection) {
    const std::string html = "<P>first</P><P>x&amp;y<BLINK>zw</P>";
    // Offsets count bytes of the stored text, where the unknown tag takes 9: 4 for its marker and
    // 5 for its name. Offset 13 is 3 + 9 + 1, just behind the z. In the source that is column 7: 3
    // for the start tag, 3 for x, the entity and y, 0 for the unknown tag and 1 for z.
    struct Case {
        const char* what;
        int32_t a[2], b[2];  // element and offset of each end; -1: no selection made
        std::vector<long> selected;
    } cases[] = {
        {"no selection: the tree's first line", {-1, 0}, {-1, 0}, {2, 0, 2, 0}},
        {"the caret after the unknown tag", {1, 13}, {1, 13}, {3, 7, 3, 7}},
        {"the caret at a paragraph's start", {0, 0}, {0, 0}, {2, 3, 2, 3}},
        {"a range over two paragraphs", {0, 2}, {1, 3}, {2, 5, 3, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        page_ = &harness_.Open(html, "http://test/dir/page.html");
        page_->Layout();
        if (c.a[0] >= 0) ViewSelectRange(page_->view(), c.a[0], c.a[1], c.b[0], c.b[1]);
        WINDOW win = Show();
        ASSERT_TRUE(win);
        ASSERT_EQ(PageLines(win)[3], "<P>x&amp;y<BLINK>zw");
        EXPECT_EQ(Selected(win), c.selected);
        page_->Close();
    }
}

TEST(SourceColumns, CountEachItemAsTheSourceShowsIt) {
    // A start marker takes 4 bytes plus its attribute text, the end marker 5. Offset 6 is behind
    // the B marker and gives 2 + 3 = 5 columns; offset 12 is behind its end tag, 6 + 4 = 10. The
    // unknown tag adds nothing up to offset 23, and the image adds the 11 characters of its tag up
    // to 33. The script's text counts 3, without the > that leads it. Offset 99 lies past the end
    // and gives the last column, 26.
    std::string text = "ab" + testsupport::ElemMarker(TAG_B) + "c" + testsupport::ElemEndMarker(TAG_B) +
                       testsupport::ElemMarker(TAG_UNKNOWN, "BLINK x") + testsupport::ElemMarker(TAG_IMG, " SRC=i") +
                       "d" + testsupport::ElemMarker(TAG_UNKNOWN, ">x<y") + "e";
    // a b <B> c </B> (unknown) <IMG SRC=i> d (a script's text: x<y) e
    struct Case {
        int32_t offset;
        int32_t column;
    } cases[] = {{0, 0},   {1, 1},   {2, 2},   {6, 5},   {7, 6},  {12, 10},
                 {23, 10}, {33, 21}, {34, 22}, {42, 25}, {43, 26}, {99, 26}};
    for (const Case& c : cases)
        EXPECT_EQ(SourceTextColumn(text.c_str(), text.size(), c.offset), c.column) << c.offset;
}

// The folder part is dropped and the name is cut at its first dot, not its last: a.b.c becomes
// a.txt.
TEST(SourceSaveNames, TakeTxtForTheExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"index.html", "index.txt"}, {"a.b.c", "a.txt"}, {"readme", "readme.txt"}, {"dir/page.htm", "page.txt"}};
    for (const auto& [title, name] : cases) EXPECT_EQ(SourceSaveName(title), name) << title;
}

TEST_F(SourceView, CopyJoinsTheSelectedLinesAndKeysBeep) {
    WINDOW win = Open("<P>one</P><P>two</P>");
    ASSERT_TRUE(win);
    TXEDIT tx = Text(win);
    xvt_tx_set_sel(tx, 2, 0, 3, 3, 0, 4);
    long beeps = kittest::beeps();
    kittest::send(win, kittest::command_event(32028));
    EXPECT_EQ(ClipboardText(), "one\r\n<P>t");
    EXPECT_EQ(kittest::beeps(), beeps);

    // A typed key beeps and changes nothing; the kit's copy key copies.
    xvt_tx_set_sel(tx, 3, 0, 0, 3, 0, 2);
    kittest::send(win, kittest::char_event('a'));
    EXPECT_EQ(kittest::beeps(), beeps + 1);
    EXPECT_EQ(Lines(tx)[3], "<P>two");
    kittest::send(win, kittest::char_event(K_COPY));
    EXPECT_EQ(ClipboardText(), "<P");
    EXPECT_EQ(kittest::beeps(), beeps + 1);

    // Without the clipboard: a beep, and what it held stays.
    kittest::force_clipboard_failure(true);
    xvt_tx_set_sel(tx, 2, 0, 0, 2, 0, 6);
    SourceCopy(win);
    kittest::force_clipboard_failure(false);
    EXPECT_EQ(kittest::beeps(), beeps + 2);
    EXPECT_EQ(ClipboardText(), "<P");
}

TEST_F(SourceView, SaveAsWritesEveryLineWithALineFeed) {
    testsupport::TempFolder folder;
    WINDOW win = Open("<P>one</P><P>two</P>", "http://test/dir/index.html");
    ASSERT_TRUE(win);
    // The answer has to be queued before the command that opens the dialog, which takes it from
    // the script.
    app().script().file_save(FL_OK, folder / "source.txt");
    kittest::send(win, kittest::command_event(1084));
    ASSERT_FALSE(app().script().shown().empty());
    EXPECT_EQ(app().script().shown().back().text, "Save as file...");
    // The empty trailing lines are written too, as bare line feeds. The file gets LF where the
    // clipboard gets CR LF.
    std::string want = "<HTML>\n<BODY>\n<P>one\n<P>two\n</BODY></HTML>\n" + std::string(SOURCE_TRAILING_LINES, '\n');
    EXPECT_EQ(folder.Read("source.txt"), want);
    EXPECT_TRUE(app().boxes().boxes().empty());

    // Cancel writes nothing.
    app().script().file_save(FL_CANCEL);
    SourceSaveAs(win);
    EXPECT_EQ(folder.Read("source.txt"), want);
}

// A save that fails leaves the old file as it was and says so.
TEST_F(SourceView, AFailedSaveKeepsTheOldFileAndSaysSo) {
    testsupport::TempFolder folder;
    const std::string old = folder.Write("source.txt", "the old text\n");
    // The source of this page is over 4000 bytes, so the limit of 1024 in the first case stops the
    // write partway.
    WINDOW win = Open("<P>" + std::string(4000, 'x') + "</P>");
    ASSERT_TRUE(win);
    struct Case {
        const char* what;
        std::string path;
        rlim_t limit;
    } cases[] = {
        {"the disk full", old, 1024},
        {"no folder to write in", folder / "missing/source.txt", RLIM_INFINITY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app().script().file_save(FL_OK, c.path);
        {
            testsupport::FileSizeLimit limit(c.limit);
            ASSERT_TRUE(limit.ok());
            SourceSaveAs(win);
        }
        EXPECT_EQ(folder.Read("source.txt"), "the old text\n");
        // The box of the earlier case stays recorded, so the latest one is checked. Its text shows
        // at most 100 characters of the path.
        std::vector<std::string> errors = app().boxes().texts(KIT_BOX_ERROR);
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors.back(), "No write access to " + c.path.substr(0, 100));
    }
    // The first entry the folder yields must be the old file; a temporary file left behind and
    // listed first would fail here.
    EXPECT_EQ(std::filesystem::directory_iterator(folder.path())->path().filename(), "source.txt");
}

// The window's scroll bars span the text and follow it.
TEST_F(SourceView, ScrollBarsFollowTheText) {
    std::string html;
    for (int i = 0; i < 60; ++i) html += "<P>line " + std::to_string(i) + "</P>";
    html += "<P>" + std::string(300, 'w') + "</P>";
    WINDOW win = Open(html);
    ASSERT_TRUE(win);
    TXEDIT tx = Text(win);
    RCT client;
    xvt_vobj_get_client_rect(win, &client);
    RCT edit;
    xvt_tx_get_rect(tx, &edit);
    EXPECT_EQ(std::vector<short>({edit.top, edit.left, edit.bottom, edit.right}),
              std::vector<short>({client.top, client.left, client.bottom, client.right}));
    long visible = (client.bottom - client.top) / SourceLineHeight(tx);
    long low = -1, high = -1;
    xvt_sbar_get_range(win, VSCROLL, &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, xvt_tx_get_num_lines(tx));
    EXPECT_EQ(xvt_sbar_get_proportion(win, VSCROLL), visible);
    xvt_sbar_get_range(win, HSCROLL, &low, &high);
    // Subtracting 1 turns the strict comparison into "at least the width of the 300 letters".
    EXPECT_GT(high, 300 * xvt_dwin_get_text_width(win, "w", 1) - 1);
    EXPECT_EQ(xvt_sbar_get_proportion(win, HSCROLL), client.right - client.left);

    long first = -1, h = -1;
    xvt_tx_get_origin(tx, &first, &h);
    ASSERT_EQ(first, 0);
    kittest::send(win, kittest::scroll_event(VSCROLL, SC_PAGE_DOWN));
    xvt_tx_get_origin(tx, &first, &h);
    EXPECT_EQ(first, visible);
    EXPECT_EQ(xvt_sbar_get_pos(win, VSCROLL), visible);
    kittest::send(win, kittest::scroll_event(HSCROLL, SC_THUMB, 40));
    xvt_tx_get_origin(tx, &first, &h);
    EXPECT_EQ(h, 40);
    EXPECT_EQ(xvt_sbar_get_pos(win, HSCROLL), 40);
    // The text edit's data keeps both origins in one number, the first line times 256 plus the
    // horizontal origin: with 20 visible lines it would be 20 * 256 + 40 = 5160.
    EXPECT_EQ(xvt_tx_get_data(tx), visible * 256 + 40);

    // A smaller window: the text edit fits it again.
    RCT outer;
    xvt_vobj_get_outer_rect(win, &outer);
    outer.bottom = short(outer.bottom - 100);
    xvt_vobj_move(win, &outer);
    // The text edit is refitted while the events of the move are handled, so nothing is measured
    // before this call.
    app().run_pending();
    xvt_vobj_get_client_rect(win, &client);
    xvt_tx_get_rect(tx, &edit);
    EXPECT_EQ(edit.bottom, client.bottom);
    EXPECT_EQ(xvt_sbar_get_proportion(win, VSCROLL), (client.bottom - client.top) / SourceLineHeight(tx));
}
