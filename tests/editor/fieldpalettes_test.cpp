#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "kit/ctl.h"
#include "kit/menu.h"
#include "kit/res.h"
#include "kit/test_driver.h"
#include "kit/vobj.h"
#include "kit/toolbar.h"
#include "kit/win.h"
#include "res/menus.h"
#include "res/strings.h"
#include "shell/services.h"
#include "tests/editor/editpage.h"
#include "tests/support/questions.h"
#include "tests/support/viewharness.h"

using edittest::Body;
using edittest::PutCaret;
using edittest::PutSelection;
using testsupport::ViewPage;

namespace {

class FieldPalettes : public ::testing::Test {
protected:
    // The page with the page window's menu bar, as the program shows it.
    ViewPage& Open(const std::string& html) {
        ViewPage& page = edittest::OpenEditable(harness, html);
        MENU_ITEM* bar = xvt_res_get_menu(MENU_BAR_PAGE);
        xvt_menu_set_tree(page.frame(), bar);
        xvt_res_free_menu_tree(bar);
        return page;
    }
    void Caret(ViewPage& page, const std::string& before) {
        PutCaret(page, edittest::ParaWith(page, before), edittest::OffsetIn(page, before));
        Refresh(page);
    }
    void Select(ViewPage& page, const std::string& from, const std::string& to) {
        const int para = edittest::ParaWith(page, from);
        PutSelection(page, para, edittest::OffsetIn(page, from), para,
                     edittest::OffsetIn(page, to) + int32_t(to.size()));
        Refresh(page);
    }
    // The field whose marker starts the paragraph's text at offset, selected
    // from its marker to the text after it.
    void SelectRange(ViewPage& page, int para, int32_t from, int32_t to) {
        PutSelection(page, para, from, para, to);
        Refresh(page);
    }
    void Refresh(ViewPage& page) {
        EditUpdateForSel(page.view());
        harness.app().run_pending();
    }
    std::string Field(WINDOW dlg, long id) { return kittest::text(xvt_win_get_ctl(dlg, id)); }
    bool Enabled(WINDOW dlg, long id) { return xvt_vobj_is_enabled(xvt_win_get_ctl(dlg, id)); }
    bool Checked(WINDOW dlg, long id) { return xvt_ctl_is_checked(xvt_win_get_ctl(dlg, id)); }
    void Click(WINDOW dlg, long id) {
        kittest::click(xvt_win_get_ctl(dlg, id));
        harness.app().run_pending();
    }
    void Type(WINDOW dlg, long id, const std::string& text) {
        WINDOW field = xvt_win_get_ctl(dlg, id);
        xvt_vobj_set_title(field, "");
        kittest::type_text(field, QString::fromStdString(text));
        harness.app().run_pending();
    }
    WINDOW Opened(WINDOW dlg) {
        harness.app().run_pending();
        return dlg;
    }
    std::vector<std::string> Errors() { return harness.app().boxes().texts(KIT_BOX_ERROR); }
    std::string Str(long id) {
        char buffer[200];
        return xvt_res_get_str(id, buffer, sizeof buffer) ? buffer : "";
    }

    edittest::Resources resources;
    testsupport::ViewHarness harness;
};

const char RADIO_SET[] = "<FORM>pick <INPUT TYPE=radio NAME=r VALUE=value0 CHECKED>one</FORM><P>after";

}  // namespace

// A new radio button takes the last radio NAME written and the first VALUE
// free in that set: "value0", or "value1" when "value0" is taken.
TEST_F(FieldPalettes, ANewRadioButtonOffersTheLastNameAndAFreeValue) {
    ViewPage& page = Open("<FORM>pick here</FORM><P>after");
    Caret(page, "here");
    WINDOW pal = Opened(FormPalOpenRadio(page.frame()));
    ASSERT_TRUE(pal);
    EXPECT_EQ(kittest::text(pal), "Radio");
    EXPECT_EQ(Field(pal, CHECK_PAL_DEFAULT), "Default");
    EXPECT_EQ(Field(pal, CHECK_PAL_VALUE), "value0");
    EXPECT_FALSE(Enabled(pal, CHECK_PAL_OK));
    Type(pal, CHECK_PAL_NAME, "r");
    EXPECT_TRUE(Enabled(pal, CHECK_PAL_OK));
    Click(pal, CHECK_PAL_OK);
    EXPECT_EQ(page.view()->tools->radioPalette, NULL_WIN);
    EXPECT_EQ(Body(page.doc()), "<FORM>pick <INPUT TYPE=radio NAME=r VALUE=value0>here\n</FORM><P>after\n");

    Caret(page, "here");
    WINDOW again = Opened(FormPalOpenRadio(page.frame()));
    EXPECT_EQ(Field(again, CHECK_PAL_NAME), "r");
    EXPECT_EQ(Field(again, CHECK_PAL_VALUE), "value1");
    Click(again, CHECK_PAL_CANCEL);
}

// Default over a set whose default is another button: the question's three
// answers.
TEST_F(FieldPalettes, DefaultOverASetWithADefaultAsksWhichKeepsIt) {
    struct Case {
        const char* answer;
        const char* body;  // null: nothing written
        bool open;         // the palette stays open
    };
    const Case cases[] = {
        {"Deselect it",
         "<FORM>pick <INPUT TYPE=radio NAME=r VALUE=value0 qHECKED>one<INPUT TYPE=radio NAME=r VALUE=two "
         "CHECKED>\n</FORM><P>after\n",
         false},
        {"Cancel", nullptr, true},
        {"Deselect new button",
         "<FORM>pick <INPUT TYPE=radio NAME=r VALUE=value0 CHECKED>one<INPUT TYPE=radio NAME=r VALUE=two>\n"
         "</FORM><P>after\n",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        ViewPage& page = Open(RADIO_SET);
        const std::string before = Body(page.doc());
        Caret(page, "one");
        PutCaret(page, edittest::ParaWith(page, "one"), edittest::OffsetIn(page, "one") + 3);
        Refresh(page);
        WINDOW pal = Opened(FormPalOpenRadio(page.frame()));
        ASSERT_TRUE(pal);
        Type(pal, CHECK_PAL_NAME, "r");
        Type(pal, CHECK_PAL_VALUE, "two");
        Click(pal, CHECK_PAL_DEFAULT);
        ASSERT_TRUE(Checked(pal, CHECK_PAL_DEFAULT));
        std::vector<std::string> texts;
        testsupport::AnswerNextQuestionKeeping(harness.app(), c.answer, &texts);
        Click(pal, CHECK_PAL_OK);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts[0], "Choose Default");
        EXPECT_EQ(Body(page.doc()), c.body ? c.body : before);
        EXPECT_EQ(page.view()->tools->radioPalette != NULL_WIN, c.open);
        if (c.open) Click(pal, CHECK_PAL_CANCEL);
        if (c.body) {
            // The old default's change and the new button undo as one step;
            // the old default's attribute comes back as "cHECKED", which
            // reads as CHECKED.
            UndoCmd(page.frame());
            harness.app().run_pending();
            std::string undone = before;
            if (std::string(c.answer) == "Deselect it") undone.replace(undone.find("CHECKED"), 1, "c");
            EXPECT_EQ(Body(page.doc()), undone);
            EXPECT_EQ(edittest::UndoLines(page.doc()->undo).size(), 0u);
        }
    }
}

// A check box bound to the one at the selection shows its NAME, VALUE,
// label and CHECKED; OK writes what it shows.
TEST_F(FieldPalettes, ACheckBoxPaletteShowsTheSelectedBoxAndWritesItBack) {
    ViewPage& page = Open("<FORM>x <INPUT TYPE=checkbox NAME=c CHECKED>Label text</FORM><P>after");
    const int para = edittest::ParaWith(page, "Label");
    SelectRange(page, para, edittest::OffsetIn(page, "x ") + 2, edittest::OffsetIn(page, "Label text") + 10);
    WINDOW pal = Opened(FormPalOpenCheckbox(page.frame()));
    ASSERT_TRUE(pal);
    EXPECT_EQ(kittest::text(pal), "Checkbox");
    EXPECT_EQ(Field(pal, CHECK_PAL_DEFAULT), "Checked");
    EXPECT_EQ(Field(pal, CHECK_PAL_NAME), "c");
    EXPECT_EQ(Field(pal, CHECK_PAL_VALUE), "on");
    EXPECT_EQ(Field(pal, CHECK_PAL_LABEL), "Label text");
    EXPECT_TRUE(Checked(pal, CHECK_PAL_DEFAULT));
    Type(pal, CHECK_PAL_NAME, "d");
    Click(pal, CHECK_PAL_OK);
    EXPECT_EQ(Body(page.doc()),
              "<FORM>x <INPUT TYPE=checkbox NAME=d VALUE=on CHECKED>Label text\n</FORM><P>after\n");
}

// The submit palette's label: the standard one writes TYPE alone, any other
// goes between double quotes unless it holds a '"', and the page reads back
// one whole INPUT with the value as written.
TEST_F(FieldPalettes, ASubmitLabelIsWrittenSoThatTheTagReadsBackWhole) {
    struct Case {
        const char* label;
        const char* tag;
        const char* value;  // as the page reads it back
    };
    const Case cases[] = {
        {"Submit", "<INPUT TYPE=submit>", ""},
        {"Go", "<INPUT TYPE=submit VALUE=\"Go\">", "Go"},
        {"say\"hi", "<INPUT TYPE=submit VALUE=say\"hi>", "say\"hi"},
        {"say \"hi\"", "<INPUT TYPE=submit VALUE=\"say &#34;hi&#34;\">", "say &#34;hi&#34;"},
        {"a>b", "<INPUT TYPE=submit VALUE=\"a&gt;b\">", "a&gt;b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ViewPage& page = Open("<FORM>send here</FORM><P>after");
        Caret(page, "here");
        WINDOW pal = Opened(FormPalOpenSubmit(page.frame()));
        ASSERT_TRUE(pal);
        EXPECT_EQ(kittest::text(pal), "Submit Button");
        EXPECT_EQ(Field(pal, BUTTON_PAL_LABEL), "Submit");
        Type(pal, BUTTON_PAL_LABEL, c.label);
        Click(pal, BUTTON_PAL_OK);
        EXPECT_EQ(Body(page.doc()), std::string("<FORM>send ") + c.tag + "here\n</FORM><P>after\n");
        ViewPage& back = Open(Body(page.doc()));
        std::string text(back.Elems().at(size_t(edittest::ParaWith(back, "here")))->text,
                         size_t(back.Elems().at(size_t(edittest::ParaWith(back, "here")))->length));
        EXPECT_EQ(EditMarkerAttr(text.data() + text.find('\x7f'), "VALUE", text.size() - text.find('\x7f')),
                  c.value);
        EXPECT_NE(text.find("here"), std::string::npos) << "the tag swallowed the text after it";
    }
}

TEST_F(FieldPalettes, AResetPaletteShowsTheButtonsLabel) {
    ViewPage& page = Open("<FORM>x <INPUT TYPE=reset VALUE=\"Clear all\"> y</FORM><P>after");
    const int para = edittest::ParaWith(page, "x ");
    const int32_t at = edittest::OffsetIn(page, "x ") + 2;
    SelectRange(page, para, at, edittest::OffsetIn(page, " y"));
    WINDOW pal = Opened(FormPalOpenReset(page.frame()));
    ASSERT_TRUE(pal);
    EXPECT_EQ(kittest::text(pal), "Reset Button");
    EXPECT_EQ(Field(pal, BUTTON_PAL_LABEL), "Clear all");
    Type(pal, BUTTON_PAL_LABEL, "Reset");
    Click(pal, BUTTON_PAL_OK);
    EXPECT_EQ(Body(page.doc()), "<FORM>x <INPUT TYPE=reset> y\n</FORM><P>after\n");
}

// The text field palette's sizes: "20" is the default and not written,
// anything but digits is refused with its message and writes nothing.
TEST_F(FieldPalettes, TextFieldSizesAreDigitsAndTheDefaultSizeIsNotWritten) {
    struct Case {
        const char* size;
        const char* maxInput;
        bool password;
        const char* tag;   // null: refused
        long message;
    };
    const Case cases[] = {
        {"20", "", false, "<INPUT TYPE=text NAME=user>", 0},
        {"", "", false, "<INPUT TYPE=text NAME=user>", 0},
        {"8", "12", true, "<INPUT TYPE=password NAME=user SIZE=8 MAXLENGTH=12>", 0},
        {"3a", "", false, nullptr, STR_BAD_DISPLAY_SIZE},
        {"20", "x", false, nullptr, STR_BAD_MAX_INPUT},
        {" 5", "", false, nullptr, STR_BAD_DISPLAY_SIZE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.size) + "/" + c.maxInput);
        ViewPage& page = Open("<FORM>name here</FORM><P>after");
        const std::string before = Body(page.doc());
        Caret(page, "here");
        WINDOW pal = Opened(FormPalOpenTextField(page.frame()));
        ASSERT_TRUE(pal);
        EXPECT_EQ(Field(pal, TEXT_PAL_SIZE), "20");
        EXPECT_TRUE(Checked(pal, TEXT_PAL_TEXT));
        EXPECT_FALSE(Enabled(pal, TEXT_PAL_OK));
        Type(pal, TEXT_PAL_NAME, "user");
        EXPECT_TRUE(Enabled(pal, TEXT_PAL_OK));
        Type(pal, TEXT_PAL_SIZE, c.size);
        Type(pal, TEXT_PAL_MAX_INPUT, c.maxInput);
        if (c.password) Click(pal, TEXT_PAL_PASSWORD);
        const size_t errors = Errors().size();
        Click(pal, TEXT_PAL_OK);
        if (c.tag) {
            EXPECT_EQ(Body(page.doc()), std::string("<FORM>name ") + c.tag + "here\n</FORM><P>after\n");
            EXPECT_EQ(page.view()->tools->textFieldPalette, NULL_WIN);
        } else {
            EXPECT_EQ(Body(page.doc()), before);
            ASSERT_EQ(Errors().size(), errors + 1);
            EXPECT_EQ(Errors().back(), Str(c.message));
            Click(pal, TEXT_PAL_CANCEL);
        }
    }
}

// Bound to a password field the palette shows it whole; a taken NAME is
// refused with message 107.
TEST_F(FieldPalettes, ATextFieldPaletteShowsThePasswordFieldAndRefusesATakenName) {
    ViewPage& page = Open(
        "<FORM>a <INPUT TYPE=password NAME=pw SIZE=9 MAXLENGTH=4 VALUE=\"x y\"> b <INPUT NAME=other> c</FORM>");
    const int para = edittest::ParaWith(page, "a ");
    SelectRange(page, para, edittest::OffsetIn(page, "a ") + 2, edittest::OffsetIn(page, " b"));
    WINDOW pal = Opened(FormPalOpenTextField(page.frame()));
    ASSERT_TRUE(pal);
    EXPECT_TRUE(Checked(pal, TEXT_PAL_PASSWORD));
    EXPECT_FALSE(Checked(pal, TEXT_PAL_TEXT));
    EXPECT_EQ(Field(pal, TEXT_PAL_NAME), "pw");
    EXPECT_EQ(Field(pal, TEXT_PAL_INITIAL), "x y");
    EXPECT_EQ(Field(pal, TEXT_PAL_SIZE), "9");
    EXPECT_EQ(Field(pal, TEXT_PAL_MAX_INPUT), "4");
    const std::string before = Body(page.doc());
    Type(pal, TEXT_PAL_NAME, "other");
    Click(pal, TEXT_PAL_TEXT);
    Click(pal, TEXT_PAL_OK);
    EXPECT_EQ(Body(page.doc()), before);
    ASSERT_FALSE(Errors().empty());
    EXPECT_EQ(Errors().back(), Str(STR_FIELD_NAME_TAKEN));
    EXPECT_EQ(page.view()->tools->textFieldPalette, pal);
}

// Opening an open palette raises it; the selection moved onto another field
// of its kind binds it to that one; Select Only selects its field and
// disables itself.
TEST_F(FieldPalettes, APaletteFollowsTheSelectionAndSelectOnlySelectsItsField) {
    ViewPage& page = Open("<FORM>a <INPUT NAME=one> b <INPUT NAME=two> c</FORM>");
    const int para = edittest::ParaWith(page, "a ");
    const int32_t one = edittest::OffsetIn(page, "a ") + 2;
    const int32_t two = edittest::OffsetIn(page, " b ") + 3;
    SelectRange(page, para, one, edittest::OffsetIn(page, " b"));
    WINDOW pal = Opened(FormPalOpenTextField(page.frame()));
    ASSERT_TRUE(pal);
    EXPECT_EQ(FormPalOpenTextField(page.frame()), pal);
    EXPECT_EQ(Field(pal, TEXT_PAL_NAME), "one");
    EXPECT_FALSE(Enabled(pal, TEXT_PAL_SELECT_ONLY));
    SelectRange(page, para, two, edittest::OffsetIn(page, " c"));
    EXPECT_EQ(Field(pal, TEXT_PAL_NAME), "two");
    // A selection from before the field to after it: Select Only narrows it
    // to the field.
    SelectRange(page, para, two - 1, edittest::OffsetIn(page, " c") + 2);
    EXPECT_EQ(Field(pal, TEXT_PAL_NAME), "two");
    ASSERT_TRUE(Enabled(pal, TEXT_PAL_SELECT_ONLY));
    Click(pal, TEXT_PAL_SELECT_ONLY);
    EXPECT_EQ(page.view()->selection.start.offset, two);
    EXPECT_EQ(page.view()->selection.end.offset, edittest::OffsetIn(page, " c"));
    EXPECT_FALSE(Enabled(pal, TEXT_PAL_SELECT_ONLY));
}

// An edit before the bound field moves it: Select Only beeps, OK asks
// nothing of the old place and the deselect question is not asked.
TEST_F(FieldPalettes, ABindingAnEditMadeStaleSelectsNothingAndAsksNothing) {
    ViewPage& page = Open("<FORM>a <INPUT NAME=one> b</FORM><P>after");
    const int para = edittest::ParaWith(page, "a ");
    SelectRange(page, para, edittest::OffsetIn(page, "a ") + 2, edittest::OffsetIn(page, " b"));
    WINDOW pal = Opened(FormPalOpenTextField(page.frame()));
    ASSERT_TRUE(pal);
    page.view()->tools->toolFlags |= TOOLS_SHOWN;
    PutCaret(page, para, 0);
    ASSERT_EQ(EditReplaceSel(page.view(), "x", 1, 0, 1), 1);
    // No tick came since the edit: the palette still holds the old place.
    const long beeps = kittest::beeps();
    FormPalTextSelectOnly(pal);
    EXPECT_EQ(kittest::beeps(), beeps + 1);
    EXPECT_TRUE(page.view()->selection.start.flags & POS_COLLAPSED);
    const size_t boxes = harness.app().boxes().boxes().size();
    EXPECT_EQ(FormPalConfirmDeselect(page.view()), 1);
    EXPECT_EQ(harness.app().boxes().boxes().size(), boxes);
    // OK writes nothing over what stands at the old place now.
    const std::string before = Body(page.doc());
    Type(pal, TEXT_PAL_NAME, "two");
    Click(pal, TEXT_PAL_OK);
    EXPECT_EQ(Body(page.doc()), before);
    EXPECT_EQ(page.view()->tools->textFieldPalette, pal);
}

// OK of a palette bound to a field writes over that field alone, however
// much else the selection takes in.
TEST_F(FieldPalettes, OkOfABoundPaletteWritesOverItsFieldAlone) {
    ViewPage& page = Open("<FORM><P>keep <INPUT NAME=one> this</FORM><P>after");
    const int para = edittest::ParaWith(page, "keep");
    SelectRange(page, para, 0, edittest::OffsetIn(page, " this") + 5);
    WINDOW pal = Opened(FormPalOpenTextField(page.frame()));
    ASSERT_TRUE(pal);
    EXPECT_EQ(Field(pal, TEXT_PAL_NAME), "one");
    EXPECT_TRUE(Enabled(pal, TEXT_PAL_SELECT_ONLY));
    Type(pal, TEXT_PAL_NAME, "two");
    Click(pal, TEXT_PAL_OK);
    EXPECT_EQ(Body(page.doc()), "<FORM>keep <INPUT TYPE=text NAME=two> this\n</FORM><P>after\n");
}

// A click off the radio button the open palette edits asks first; "No"
// keeps it selected.  With two dialogs bound nothing is asked.
TEST_F(FieldPalettes, LeavingTheBoundRadioButtonAsksWhetherToDeselectIt) {
    ViewPage& page = Open("<FORM>pick <INPUT TYPE=radio NAME=r VALUE=a>one <INPUT NAME=t> two</FORM>");
    const int para = edittest::ParaWith(page, "one");
    const int32_t radio = edittest::OffsetIn(page, "pick ") + 5;
    const int32_t labelEnd = edittest::OffsetIn(page, "one") + 3;
    SelectRange(page, para, radio, labelEnd);
    WINDOW pal = Opened(FormPalOpenRadio(page.frame()));
    ASSERT_TRUE(pal);
    page.view()->tools->toolFlags |= TOOLS_SHOWN;
    std::vector<std::string> texts;
    testsupport::AnswerNextQuestionKeeping(harness.app(), "No", &texts);
    EXPECT_EQ(FormPalConfirmDeselect(page.view()), 0);
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Deselect?");
    EXPECT_EQ(texts[1], "Did you intend to deselect the radio button?");
    EXPECT_EQ(page.view()->selection.start.offset, radio);
    EXPECT_EQ(page.view()->selection.end.offset, labelEnd);

    testsupport::AnswerNextQuestion(harness.app(), "Yes");
    EXPECT_EQ(FormPalConfirmDeselect(page.view()), 1);

    const int32_t field = edittest::OffsetIn(page, "one ") + 4;
    SelectRange(page, para, field, edittest::OffsetIn(page, " two"));
    WINDOW text = Opened(FormPalOpenTextField(page.frame()));
    ASSERT_TRUE(text);
    SelectRange(page, para, radio, edittest::OffsetIn(page, " two"));
    const size_t boxes = harness.app().boxes().boxes().size();
    EXPECT_EQ(FormPalConfirmDeselect(page.view()), 1);
    EXPECT_EQ(harness.app().boxes().boxes().size(), boxes);
}

// The menus follow the paragraph and the elements at the selection.
TEST_F(FieldPalettes, TheMenusFollowTheSelection) {
    struct Case {
        const char* name;
        const char* html;
        const char* at;  // the caret goes before it
        long item;
        bool checked, enabled;
        const char* title;  // "" when not looked at
    };
    const Case cases[] = {
        {"H1 checks Hdg 1", "<H1>title</H1><P>x", "title", CMD_PAGE_HEADING_1, true, true, ""},
        {"OL checks its item", "<OL><LI>entry</OL><P>x", "entry", CMD_PAGE_NUMBERED_LIST, true, true, ""},
        {"DL enables Term", "<DL><DT>term<DD>def</DL><P>x", "def", CMD_PAGE_TERM, false, true, ""},
        {"DL enables Definition", "<DL><DT>term<DD>def</DL><P>x", "term", CMD_PAGE_LIST_DEFINITION, false, true, ""},
        {"PRE checks its item", "<PRE>code</PRE><P>x", "code", CMD_PAGE_PREFORMATTED, true, true, ""},
        {"a form retitles Remove Format", "<FORM>in</FORM><P>x", "in", CMD_PAGE_REMOVE_FORMAT, false, true,
         "Remove Form For&mat"},
        {"a form retitles Exit Format", "<FORM>in</FORM><P>x", "in", CMD_PAGE_EXIT_FORMAT, false, true,
         "E&xit Form Format"},
        {"a plain paragraph greys Remove Format", "<P>plain", "plain", CMD_PAGE_REMOVE_FORMAT, false, false,
         "Remove For&mat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewPage& page = Open(c.html);
        Caret(page, c.at);
        const kittest::MenuItem item = kittest::menu_item(page.frame(), c.item);
        EXPECT_EQ(item.checked, c.checked);
        EXPECT_EQ(item.enabled, c.enabled);
        if (*c.title) {
            EXPECT_EQ(item.text.rfind(c.title, 0), 0u) << item.text;
        }
    }
}

TEST_F(FieldPalettes, AnH7CaretChecksNoHeadingAndTheCheckMovesWithTheCaret) {
    ViewPage& page = Open("<H2>two</H2><H7>seven</H7><P>x");
    Caret(page, "two");
    EXPECT_TRUE(kittest::menu_item(page.frame(), CMD_PAGE_HEADING_1 + 1).checked);
    Caret(page, "seven");
    for (long item = CMD_PAGE_HEADING_1; item < CMD_PAGE_HEADING_1 + 6; ++item)
        EXPECT_FALSE(kittest::menu_item(page.frame(), item).checked) << item;
}

// Copy URL, Image Map and Get Attribute by what the selection holds.
TEST_F(FieldPalettes, CopyUrlImageMapAndGetAttributeFollowTheSelectedElements) {
    struct Case {
        const char* name;
        const char* html;
        const char* from;
        const char* to;
        const char* copyUrl;
        bool imageMap, getAttribute;
    };
    const Case cases[] = {
        {"a link", "<P>go <A HREF=x.html>there</A> now", "there", "there", "Copy URL in Selection", false, true},
        {"an image", "<P>a <IMG SRC=i.gif> b", "a", "b", "Copy URL in Selection", true, true},
        {"plain text", "<P>just words", "just", "words", "Copy &URL", false, false},
        {"a text field and an image", "<FORM>a <INPUT NAME=t> <IMG SRC=i.gif> b</FORM>", "a", "b",
         "Copy URL in Selection", true, false},
        {"a link and an anchor", "<P>a <A NAME=n>here</A> <A HREF=x.html>there</A> b", "a", "b",
         "Copy URL in Selection", false, false},
        {"an anchor", "<P>a <A NAME=n>here</A> b", "a", "b", "Copy URL at Selection", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewPage& page = Open(c.html);
        Select(page, c.from, c.to);
        EXPECT_EQ(kittest::menu_item(page.frame(), CMD_COPY_URL).text.rfind(c.copyUrl, 0), 0u)
            << kittest::menu_item(page.frame(), CMD_COPY_URL).text;
        EXPECT_EQ(kittest::menu_item(page.frame(), CMD_PAGE_IMAGE_MAP).enabled, c.imageMap);
        EXPECT_EQ(kittest::menu_item(page.frame(), CMD_PAGE_GET_ATTRIBUTE).enabled, c.getAttribute);
    }
}

// Get Attribute opens the one dialog that fits; a caret in a link beeps.
// (An image in a link to a map opens the image map editor: the program's
// own run shows that, the editor needing a registered page window.)
TEST_F(FieldPalettes, GetAttributeOpensTheDialogThatFitsTheSelection) {
    struct Case {
        const char* name;
        const char* html;
        const char* from;
        const char* to;
        WINDOW PageWinTools::*slot;  // null: a beep
    };
    const Case cases[] = {
        {"an image in a link to a page", "<P>a <A HREF=p.html><IMG SRC=i.gif></A> b", "a", "b",
         &PageWinTools::linkDialog},
        {"an image alone", "<P>a <IMG SRC=i.gif> b", "a", "b", &PageWinTools::imageDialog},
        {"a text field", "<FORM>a <INPUT NAME=t> b</FORM>", "a", "b", &PageWinTools::textFieldPalette},
        {"a radio button", "<FORM>a <INPUT TYPE=radio NAME=r>one b</FORM>", "a", "b",
         &PageWinTools::radioPalette},
        {"a submit button", "<FORM>a <INPUT TYPE=submit> b</FORM>", "a", "b", &PageWinTools::submitPalette},
        {"a link", "<P>go <A HREF=x.html>there</A> now", "there", "there", &PageWinTools::linkDialog},
        {"plain text", "<P>just words", "just", "words", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewPage& page = Open(c.html);
        Select(page, c.from, c.to);
        const long beeps = kittest::beeps();
        EditGetAttribute(page.frame());
        harness.app().run_pending();
        if (c.slot) {
            EXPECT_TRUE(page.view()->tools->*c.slot);
            if (WINDOW dlg = page.view()->tools->*c.slot) xvt_vobj_destroy(dlg);
            harness.app().run_pending();
        } else {
            EXPECT_EQ(kittest::beeps(), beeps + 1);
        }
    }
    ViewPage& page = Open("<P>go <A HREF=x.html>there</A> now");
    Caret(page, "here");
    const long beeps = kittest::beeps();
    EditGetAttribute(page.frame());
    EXPECT_EQ(kittest::beeps(), beeps + 1);
    EXPECT_FALSE(kittest::menu_item(page.frame(), CMD_PAGE_GET_ATTRIBUTE).enabled);
}

// Entering a form opens the field palette and leaving it hides it; a page
// that may not be saved does not get it.
TEST_F(FieldPalettes, TheFieldPaletteComesWithAFormAndGoesOutsideIt) {
    ViewPage& page = Open("<P>before<FORM><P>inside</FORM><P>after");
    Caret(page, "before");
    EXPECT_EQ(page.view()->tools->fieldPalette, NULL_WIN);
    Caret(page, "inside");
    WINDOW pal = page.view()->tools->fieldPalette;
    ASSERT_TRUE(pal);
    EXPECT_TRUE(xvt_vobj_is_visible(pal));
    // Typing in it beeps; its buttons sit in two columns.
    const long beeps = kittest::beeps();
    kittest::press_key(pal, Qt::Key_X, Qt::NoModifier, "x");
    harness.app().run_pending();
    EXPECT_GT(kittest::beeps(), beeps);
    RCT outer{};
    for (long id = 1; id <= 8; ++id) {
        WINDOW button = xvtcm_get_ctl_window(pal, id);
        ASSERT_TRUE(button) << id;
        RCT r{};
        xvt_vobj_get_outer_rect(button, &r);
        EXPECT_EQ(r.left, (id - 1) % 2 * 37) << id;
        EXPECT_EQ(r.top, (id - 1) / 2 * 37) << id;
        outer = r;
    }
    (void)outer;
    Caret(page, "after");
    EXPECT_FALSE(xvt_vobj_is_visible(pal));

    ViewPage& locked = Open("<FORM>inside</FORM><P>after");
    locked.doc()->flags &= uint16_t(~DOC_EDITABLE);
    Caret(locked, "inside");
    EXPECT_EQ(locked.view()->tools->fieldPalette, NULL_WIN);
}

// The tool palette's buttons open the palettes of their kinds.
TEST_F(FieldPalettes, TheToolPalettesButtonsOpenTheirPalettes) {
    ViewPage& page = Open("<FORM>inside</FORM><P>after");
    Caret(page, "inside");
    WINDOW pal = page.view()->tools->fieldPalette;
    ASSERT_TRUE(pal);
    struct Case {
        long button;
        WINDOW PageWinTools::*slot;
    };
    const Case cases[] = {
        {1, &PageWinTools::radioPalette},       {2, &PageWinTools::checkboxPalette},
        {3, &PageWinTools::textFieldPalette},   {6, &PageWinTools::imageFieldDialog},
        {7, &PageWinTools::resetPalette},       {8, &PageWinTools::submitPalette},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        kittest::click(xvtcm_get_ctl_window(pal, c.button));
        harness.app().run_pending();
        EXPECT_TRUE(page.view()->tools->*c.slot);
    }
}

// Under Short Menus Term and Definition are never touched and entering a
// form neither shows the field palette nor changes the palettes' OK.
TEST_F(FieldPalettes, ShortMenusLeaveTermDefinitionAndTheFieldPaletteAlone) {
    struct MenuTypeScope {
        int saved = PrefMenuType;
        MenuTypeScope() { PrefMenuType = 1; }
        ~MenuTypeScope() { PrefMenuType = saved; }
    } shortMenus;
    ViewPage& page = Open("<DL><DT>term<DD>def</DL><FORM><P>inside</FORM><P>after");
    xvt_menu_set_item_enabled(page.frame(), CMD_PAGE_TERM, FALSE);
    Caret(page, "def");
    EXPECT_TRUE(kittest::menu_item(page.frame(), CMD_PAGE_DEFINITION_LIST).checked);
    EXPECT_FALSE(kittest::menu_item(page.frame(), CMD_PAGE_TERM).enabled);
    EXPECT_FALSE(kittest::menu_item(page.frame(), CMD_PAGE_LIST_DEFINITION).checked);
    Caret(page, "after");
    WINDOW pal = Opened(FormPalOpenTextField(page.frame()));
    ASSERT_TRUE(pal);
    Type(pal, TEXT_PAL_NAME, "t");
    ASSERT_TRUE(Enabled(pal, TEXT_PAL_OK));
    Caret(page, "inside");
    EXPECT_EQ(page.view()->tools->fieldPalette, NULL_WIN);
    EXPECT_TRUE(Enabled(pal, TEXT_PAL_OK));
    Caret(page, "after");
    EXPECT_TRUE(Enabled(pal, TEXT_PAL_OK));
}

// Leaving a form greys the OK of the palettes that write only there; the
// check box palette keeps its own rule.
TEST_F(FieldPalettes, LeavingAFormGreysTheRadioAndTextFieldOk) {
    ViewPage& page = Open("<FORM><P>inside</FORM><P>after");
    Caret(page, "inside");
    WINDOW radio = Opened(FormPalOpenRadio(page.frame()));
    WINDOW box = Opened(FormPalOpenCheckbox(page.frame()));
    ASSERT_TRUE(radio && box);
    Type(radio, CHECK_PAL_NAME, "r");
    Type(box, CHECK_PAL_NAME, "c");
    ASSERT_TRUE(Enabled(radio, CHECK_PAL_OK));
    Caret(page, "after");
    EXPECT_FALSE(Enabled(radio, CHECK_PAL_OK));
    EXPECT_TRUE(Enabled(box, CHECK_PAL_OK));
    Caret(page, "inside");
    EXPECT_TRUE(Enabled(radio, CHECK_PAL_OK));
}

// A radio button written as the set's default is clicked on screen: the
// set's old default goes off.
TEST_F(FieldPalettes, ANewDefaultRadioButtonSwitchesTheOldOneOffOnScreen) {
    ViewPage& page = Open(RADIO_SET);
    PutCaret(page, edittest::ParaWith(page, "one"), edittest::OffsetIn(page, "one") + 3);
    Refresh(page);
    WINDOW pal = Opened(FormPalOpenRadio(page.frame()));
    ASSERT_TRUE(pal);
    Type(pal, CHECK_PAL_NAME, "r");
    Type(pal, CHECK_PAL_VALUE, "two");
    Click(pal, CHECK_PAL_DEFAULT);
    testsupport::AnswerNextQuestion(harness.app(), "Deselect it");
    Click(pal, CHECK_PAL_OK);
    page.Layout();
    harness.app().run_pending();
    VPara* form = FormCtlFormOf(page.view()->caret.vpara);
    ASSERT_TRUE(form);
    EmbeddedObj* old = FormCtlFindObject(form, OBJ_RADIO, "r", "value0");
    EmbeddedObj* fresh = FormCtlFindObject(form, OBJ_RADIO, "r", "two");
    ASSERT_TRUE(old && fresh && old->control && fresh->control);
    EXPECT_FALSE(xvt_ctl_is_checked(old->control));
    EXPECT_TRUE(xvt_ctl_is_checked(fresh->control));
}
