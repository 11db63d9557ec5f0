/*
 * Opens the TEXTAREA palette on an editable page, works its controls as a user would and compares
 * the page's HTML before and after. The caret or selection is put on the page first, because it
 * decides whether the palette starts a new area or shows an existing one. Queued work is run after
 * input, before the result is looked at. Whether the palette is open is read from the view's
 * tools, where its handle turns to NULL_WIN on closing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "kit/ctl.h"
#include "kit/scroll.h"
#include "kit/test_driver.h"
#include "kit/textedit.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/lhtml/tags.h"
#include "shell/services.h"
#include "tests/editor/editpage.h"
#include "tests/support/viewharness.h"

using edittest::Body;
using edittest::PutCaret;
using edittest::PutSelection;
using testsupport::ViewPage;

namespace {

class AreaPalette : public ::testing::Test {
protected:
    ViewPage& Open(const std::string& html) { return edittest::OpenEditable(harness, html); }
    // The selection over the page's first TEXTAREA, start record to end
    // record; false when there is none.
    bool SelectArea(ViewPage& page) {
        // Markup inside an element's text is a record that opens with 0x7F and holds its tag code
        // in the fourth byte, so the scan tests those two bytes at each position. The bound at + 4
        // keeps text[at + 3] inside the text.
        for (size_t i = 0; i < page.Elems().size(); ++i) {
            const Elem* e = page.Elems()[i];
            if (!e->text) continue;
            std::string text(e->text, size_t(e->length));
            for (size_t at = 0; at + 4 <= text.size(); ++at)
                if (text[at] == char(0x7F) && static_cast<unsigned char>(text[at + 3]) == TAG_TEXTAREA) {
                    size_t end = text.find(edittest::End(TAG_TEXTAREA), at);
                    // The end record is counted as five bytes, so end + 5 puts the selection's end
                    // just behind it and the area is taken whole.
                    PutSelection(page, int(i), int32_t(at), int(i), int32_t(end + 5));
                    return true;
                }
        }
        return false;
    }
    // The caret in the form's paragraph, before the text.
    void CaretBefore(ViewPage& page, const std::string& text) {
        PutCaret(page, edittest::ParaWith(page, text), edittest::OffsetIn(page, text));
    }
    WINDOW OpenPalette(ViewPage& page) {
        WINDOW win = FormPalOpenTextArea(page.frame());
        harness.app().run_pending();
        return win;
    }
    WINDOW Ctl(WINDOW win, long id) { return xvt_win_get_ctl(win, id); }
    void Click(WINDOW win, long id) {
        kittest::click(Ctl(win, id));
        harness.app().run_pending();
    }
    // The field's text replaced by the user's.
    void Retype(WINDOW win, long id, const std::string& text) {
        // The field is emptied first; otherwise a 4 typed at an offered 1 would join it and not
        // read as 4. An empty text leaves the field empty.
        xvt_vobj_set_title(Ctl(win, id), "");
        kittest::type_text(Ctl(win, id), QString::fromStdString(text));
        harness.app().run_pending();
    }
    std::vector<std::string> Lines(WINDOW win) {
        std::vector<std::string> out;
        TXEDIT tx = FormPalAreaEdit(win);
        // A null edit counts as having no paragraphs and gives an empty list; a null line counts
        // as an empty one.
        for (long par = 0, n = tx ? xvt_tx_get_num_pars(tx) : 0; par < n; ++par) {
            long len = 0;
            char* line = xvt_tx_get_line(tx, par, 0, TX_LINE_GET, &len);
            out.emplace_back(line ? std::string(line, size_t(len)) : "");
        }
        return out;
    }
    std::vector<std::string> Errors() { return harness.app().boxes().texts(KIT_BOX_ERROR); }

    // Declared before the harness, so it is constructed first and destroyed last, and lasts for
    // the harness's whole life.
    edittest::Resources resources;
    testsupport::ViewHarness harness;
};

// One run of the palette for a new area. Null and empty differ: null leaves a field as offered,
// empty clears it. A null written sends the test down the refusal branch, which needs error to be
// set.
struct NewAreaCase {
    const char* name;
    const char* rows;     // typed over the rows; null: as offered
    const char* columns;  // likewise
    const char* typed;    // into the text edit
    const char* written;  // the TEXTAREA as written; null: nothing written
    const char* error;
};
// Rows 1 and columns 18 are written, 2 and 20 are left out, and so are empty fields. Typed text
// gets a line end before the end tag, while an empty edit writes none. Of the typed characters <
// and & become entities and the quotes stay.
const NewAreaCase NEW_AREAS[] = {
    {"a new area writes its offered rows and columns", nullptr, nullptr, "", "<TEXTAREA NAME=t ROWS=1 COLS=18>",
     nullptr},
    {"rows 2 and columns 20 are the defaults and are not written", "2", "20", "",
     "<TEXTAREA NAME=t></TEXTAREA>", nullptr},
    {"empty rows and columns are not written", "", "", "", "<TEXTAREA NAME=t></TEXTAREA>", nullptr},
    {"typed text is written, markup characters as text", "4", "30", "a<b & \"c\"",
     "<TEXTAREA NAME=t ROWS=4 COLS=30>a&lt;b &amp; \"c\"\n</TEXTAREA>", nullptr},
    {"rows that are not digits are refused", "2x", nullptr, "", nullptr, "There is an illegal digit in Row field."},
    {"columns that are not digits are refused", nullptr, "-1", "", nullptr,
     "There is an illegal digit in Column field."},
};

TEST_F(AreaPalette, ANewAreaIsWrittenFromTheFieldsOrRefused) {
    for (const NewAreaCase& c : NEW_AREAS) {
        SCOPED_TRACE(c.name);
        ViewPage& page = Open("<FORM><P>x y</FORM>");
        CaretBefore(page, "y");
        const std::string before = Body(page.doc());
        WINDOW win = OpenPalette(page);
        ASSERT_TRUE(win);
        EXPECT_EQ(kittest::text(Ctl(win, AREA_PAL_ROWS)), "1");
        EXPECT_EQ(kittest::text(Ctl(win, AREA_PAL_COLS)), "18");
        // OK waits for a name: it is disabled while NAME is empty, although rows and columns are
        // already filled.
        EXPECT_FALSE(xvt_vobj_is_enabled(Ctl(win, AREA_PAL_OK)));
        Retype(win, AREA_PAL_NAME, "t");
        EXPECT_TRUE(xvt_vobj_is_enabled(Ctl(win, AREA_PAL_OK)));
        if (c.rows) Retype(win, AREA_PAL_ROWS, c.rows);
        if (c.columns) Retype(win, AREA_PAL_COLS, c.columns);
        TXEDIT tx = FormPalAreaEdit(win);
        ASSERT_TRUE(tx);
        WINDOW child = xvt_tx_get_win(tx);
        for (const char* p = c.typed; *p; ++p) kittest::send(child, kittest::char_event(static_cast<unsigned char>(*p)));
        harness.app().run_pending();
        // The boxes pile up in the harness over the whole table, so a case is judged by the
        // increase: the rows case goes from 0 to 1, the columns case from 1 to 2.
        size_t errors = Errors().size();
        Click(win, AREA_PAL_OK);
        const std::string body = Body(page.doc());
        if (c.written) {
            EXPECT_NE(body.find(c.written), std::string::npos) << body;
            EXPECT_EQ(Errors().size(), errors);
            EXPECT_EQ(page.view()->tools->textAreaPalette, NULL_WIN);
        } else {
            EXPECT_EQ(body, before);
            ASSERT_EQ(Errors().size(), errors + 1);
            EXPECT_EQ(Errors().back(), c.error);
            EXPECT_EQ(page.view()->tools->textAreaPalette, win);
            Click(win, AREA_PAL_CANCEL);
            EXPECT_EQ(page.view()->tools->textAreaPalette, NULL_WIN);
        }
    }
}

TEST_F(AreaPalette, ABoundAreaShowsItsTextAndWritesEachLineWhole) {
    // 300 characters, far more than the area's 8 columns, show whether a long line is broken or
    // cut on the way in or out.
    const std::string wide(300, 'w');
    ViewPage& page = Open("<FORM><P>x <TEXTAREA NAME=\"a b\" ROWS=3 COLS=8>one &lt;two&gt;\r\n" + wide +
                          "\nthree</TEXTAREA> y</FORM>");
    ASSERT_TRUE(SelectArea(page));
    WINDOW win = OpenPalette(page);
    ASSERT_TRUE(win);
    EXPECT_EQ(kittest::text(Ctl(win, AREA_PAL_NAME)), "a b");
    EXPECT_EQ(kittest::text(Ctl(win, AREA_PAL_ROWS)), "3");
    EXPECT_EQ(kittest::text(Ctl(win, AREA_PAL_COLS)), "8");
    EXPECT_EQ(Lines(win), (std::vector<std::string>{"one <two>", wide, "three"}));
    EXPECT_TRUE(xvt_vobj_is_enabled(Ctl(win, AREA_PAL_OK)));
    // The wide line makes the horizontal bar range past the edit's width.
    long low = 0, high = 0;
    xvt_sbar_get_range(Ctl(win, AREA_PAL_HBAR), HSCROLL, &low, &high);
    EXPECT_GT(high, xvt_sbar_get_proportion(Ctl(win, AREA_PAL_HBAR), HSCROLL));
    // A second open raises the one palette.
    EXPECT_EQ(FormPalOpenTextArea(page.frame()), win);
    Click(win, AREA_PAL_OK);
    EXPECT_EQ(page.view()->tools->textAreaPalette, NULL_WIN);
    const std::string body = Body(page.doc());
    // Going out, the brackets are entities again, and a line end stands after three although the
    // source had none there.
    EXPECT_NE(body.find("<TEXTAREA NAME=\"a b\" ROWS=3 COLS=8>one &lt;two&gt;\n" + wide + "\nthree\n</TEXTAREA>"),
              std::string::npos)
        << body;
    EXPECT_EQ(body.find("\r"), std::string::npos);
}

TEST_F(AreaPalette, EscClosesWithoutWritingAndReturnWrites) {
    ViewPage& page = Open("<FORM><P>x y</FORM>");
    CaretBefore(page, "y");
    const std::string before = Body(page.doc());
    WINDOW win = OpenPalette(page);
    ASSERT_TRUE(win);
    Retype(win, AREA_PAL_NAME, "t");
    // A name is filled in, so OK would be accepted; the unchanged page shows that Escape dropped
    // the entry.
    kittest::press_key(Ctl(win, AREA_PAL_NAME), Qt::Key_Escape);
    harness.app().run_pending();
    EXPECT_EQ(page.view()->tools->textAreaPalette, NULL_WIN);
    EXPECT_EQ(Body(page.doc()), before);

    win = OpenPalette(page);
    ASSERT_TRUE(win);
    Retype(win, AREA_PAL_NAME, "t");
    // Tab steps from NAME to rows, rows to columns, columns back to NAME.
    kittest::press_key(Ctl(win, AREA_PAL_NAME), Qt::Key_Tab);
    harness.app().run_pending();
    EXPECT_EQ(kittest::focused(), Ctl(win, AREA_PAL_ROWS));
    kittest::press_key(Ctl(win, AREA_PAL_ROWS), Qt::Key_Return);
    harness.app().run_pending();
    EXPECT_EQ(page.view()->tools->textAreaPalette, NULL_WIN);
    EXPECT_NE(Body(page.doc()).find("<TEXTAREA NAME=t ROWS=1 COLS=18></TEXTAREA>"), std::string::npos)
        << Body(page.doc());
}

}  // namespace
