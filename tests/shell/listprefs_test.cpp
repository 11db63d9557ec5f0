// The list preferences dialog: one dialog for the six lists, by category,
// editing a table of text pairs that replaces the list at Done.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "res/resources.h"
#include "shell/listprefs.h"
#include "shell/services.h"
#include "tests/shell/dialogtest.h"
#include "tests/shell/prefshome.h"
#include "tests/support/gifwriter.h"
#include "tests/support/questions.h"
#include "tests/support/tempfolder.h"

namespace {

// The two spaces before "your" belong to the expected text, which is compared whole.
const char BAD_ICON[] = "The icon name must refer to an image file on  your local system.";

using shelltest::Click;
using shelltest::Ctl;

// Does not empty the field first; a test that replaces a text calls Clear before it.
void Type(WINDOW dlg, long id, const std::string& text) {
    kittest::type_text(Ctl(dlg, id), QString::fromStdString(text));
}
// Empties a field as the user does: every character taken back.
void Clear(WINDOW dlg, long id) {
    WINDOW field = Ctl(dlg, id);
    kittest::focus(field);
    // The length is read once, before the first key, and one Backspace is sent for each unit of
    // it. A field that is already empty gets no key.
    for (size_t n = kittest::text(field).size(); n > 0; --n) kittest::press_key(field, Qt::Key_Backspace);
}
bool Enabled(WINDOW dlg, long id) { return xvt_vobj_is_enabled(Ctl(dlg, id)) != 0; }
// Looks the control up by its handle among the kit's objects; a handle that is not among them
// counts as not visible.
bool Visible(WINDOW dlg, long id) {
    WINDOW ctl = Ctl(dlg, id);
    for (const kittest::ObjectInfo& o : kittest::objects())
        if (o.handle == ctl) return o.visible;
    return false;
}

using Rows = std::vector<std::pair<std::string, std::string>>;

// A list's rows as its owner holds them ("(null)" for a null text).
Rows ListRows(int category) {
    Rows rows;
    // The table carries no count: a null first text marks its end, so an empty list is just that
    // end row.
    for (const PrefPair* row = LISTS[category].get(); row->first; ++row)
        rows.push_back({row->first, row->second ? row->second : "(null)"});
    return rows;
}

// Rows handed to the list's setter.
void SetRows(int category, const Rows& rows) {
    // Has room for one row more than given, as the end row. The loop fills just the given rows, so
    // the null first text of that last row depends on myalloc handing back zeroed memory.
    auto* table = static_cast<PrefPair*>(myalloc((rows.size() + 1) * sizeof(PrefPair)));
    // The texts are copied because the table outlives `rows`. Servers have no second text, so
    // theirs is null here, whatever the row says.
    for (size_t i = 0; i < rows.size(); ++i)
        table[i] = PrefPair{StrDup(rows[i].first.c_str()),
                            category == PREF_LIST_SERVERS ? nullptr : StrDup(rows[i].second.c_str())};
    // The table is handed over and not freed here.
    LISTS[category].set(table);
}

// What the dialog's two lists hold, row by row.
Rows Shown(WINDOW dlg) {
    std::vector<std::string> firsts = kittest::rows(Ctl(dlg, PREF_LIST_FIRSTS));
    std::vector<std::string> seconds = kittest::rows(Ctl(dlg, PREF_LIST_SECONDS));
    // A difference in length is reported as a failure, and the loop below stops at the shorter
    // list so that it cannot read past either.
    EXPECT_EQ(firsts.size(), seconds.size());
    Rows rows;
    for (size_t i = 0; i < firsts.size() && i < seconds.size(); ++i) rows.push_back({firsts[i], seconds[i]});
    return rows;
}

class ListPrefs : public shelltest::DialogTest {
protected:
    // Opens the dialog on the category; body runs inside it and must close it.
    void Run(int category, const std::function<void(WINDOW)>& body) {
        // RunDialog gets the call that opens the dialog and the body that drives it. A body that
        // returns with the dialog still open breaks the rule above.
        RunDialog(PREF_LIST_DIALOG, [category] { PrefListOpen(category); }, body);
    }
};

TEST_F(ListPrefs, EachCategoryHasItsCaptionLabelsAndControls) {
    const struct {
        int category;
        const char* caption;
        const char* firstLabel;
        const char* secondLabel;  // null: label 12 and field 10 hidden
        bool browse;
    } cases[] = {
        {0, "Pref (Extensions / MIME)", "Extension:", "MIME Type:", false},
        {1, "Pref (MIME / Viewer)", "MIME Type:", "External Viewer:", false},
        {2, "Pref (Save As Filters)", "File Format Name", "Filter:", false},
        {3, "Pref (Input Filters)", "File Format Name", "Filter:", false},
        {4, "Pref (Sitebox Icons)", "MIME Type:", "Icon Location:", true},
        {5, "Pref (Merrowgates)", "Server Location:", nullptr, false},
    };
    // The dialog is opened and closed afresh for each category, so controls hidden for one, such
    // as the second field for 5, must be back for another.
    for (const auto& c : cases) {
        Run(c.category, [&](WINDOW dlg) {
            EXPECT_EQ(kittest::text(dlg), c.caption);
            EXPECT_EQ(kittest::text(Ctl(dlg, PREF_LIST_FIRST_LABEL)), c.firstLabel);
            EXPECT_EQ(Visible(dlg, PREF_LIST_SECOND_LABEL), c.secondLabel != nullptr) << c.category;
            EXPECT_EQ(Visible(dlg, PREF_LIST_SECOND), c.secondLabel != nullptr) << c.category;
            // The servers category has a null label, which must not reach the string comparison.
            if (c.secondLabel) {
                EXPECT_EQ(kittest::text(Ctl(dlg, PREF_LIST_SECOND_LABEL)), c.secondLabel);
            }
            EXPECT_EQ(Visible(dlg, PREF_LIST_BROWSE), c.browse) << c.category;
            // The list of second texts stays hidden in all six categories, yet it is filled: Shown
            // reads its rows from there.
            EXPECT_FALSE(Visible(dlg, PREF_LIST_SECONDS));
            EXPECT_FALSE(Visible(dlg, PREF_LIST_HELP));
            // Nothing selected: nothing to add, change or delete yet.
            for (long id : {PREF_LIST_ADD, PREF_LIST_CHANGE, PREF_LIST_DELETE}) EXPECT_FALSE(Enabled(dlg, id));
            EXPECT_EQ(kittest::focused(), Ctl(dlg, PREF_LIST_FIRST));
            // Control 2 is Cancel: it closes the dialog and stores nothing, which is why the
            // preferences are still not dirty after six openings.
            Click(dlg, 2);
        });
    }
    EXPECT_FALSE(PrefIsDirty());
}

TEST_F(ListPrefs, TheFillTakesRowsUpToTheFirstWithoutAFirstText) {
    // An empty first text is a row; the null one ends the list.
    SetRows(1, {{"text/a", "viewer-a"}, {"", "viewer-b"}});
    Run(1, [&](WINDOW dlg) {
        EXPECT_EQ(Shown(dlg), (Rows{{"text/a", "viewer-a"}, {"", "viewer-b"}}));
        // Picking a row in the first list must select the same row in the hidden second one and
        // load both texts into the fields.
        kittest::pick_row(Ctl(dlg, PREF_LIST_FIRSTS), 1);
        EXPECT_EQ(kittest::selected_rows(Ctl(dlg, PREF_LIST_SECONDS)), std::vector<int>{1});
        EXPECT_EQ(kittest::text(Ctl(dlg, PREF_LIST_FIRST)), "");
        EXPECT_EQ(kittest::text(Ctl(dlg, PREF_LIST_SECOND)), "viewer-b");
        // A selected line is enough to enable the three buttons, even though its first text, now
        // in the field, is empty.
        for (long id : {PREF_LIST_ADD, PREF_LIST_CHANGE, PREF_LIST_DELETE}) EXPECT_TRUE(Enabled(dlg, id));
        Click(dlg, 2);
    });
}

TEST_F(ListPrefs, AddingEditingAndDeletingRowsIsStoredAtDone) {
    SetRows(0, {{".gif", "image/gif"}});
    Run(0, [&](WINDOW dlg) {
        // Add is enabled once both texts are typed.
        Type(dlg, PREF_LIST_FIRST, "htm");
        EXPECT_FALSE(Enabled(dlg, PREF_LIST_ADD));
        Type(dlg, PREF_LIST_SECOND, "text/html");
        EXPECT_TRUE(Enabled(dlg, PREF_LIST_ADD));
        // With no line selected the pair goes to the end: ".htm" lands after ".gif".
        Click(dlg, PREF_LIST_ADD);
        // An extension gets its dot; one with its dot stays as typed.
        Type(dlg, PREF_LIST_FIRST, ".xyz");
        Type(dlg, PREF_LIST_SECOND, "text/x-xyz");
        Click(dlg, PREF_LIST_ADD);
        EXPECT_EQ(Shown(dlg), (Rows{{".gif", "image/gif"}, {".htm", "text/html"}, {".xyz", "text/x-xyz"}}));
        EXPECT_EQ(kittest::text(Ctl(dlg, PREF_LIST_FIRST)), "");
        // With a line selected the pair goes in before it.
        kittest::pick_row(Ctl(dlg, PREF_LIST_FIRSTS), 1);
        // Picking row 1 filled the fields with ".htm" and its type, so both are emptied before the
        // new pair is typed. The new pair then takes index 1 and ".htm" moves to 2.
        Clear(dlg, PREF_LIST_FIRST);
        Type(dlg, PREF_LIST_FIRST, "jpg");
        Clear(dlg, PREF_LIST_SECOND);
        Type(dlg, PREF_LIST_SECOND, "image/jpeg");
        Click(dlg, PREF_LIST_ADD);
        EXPECT_EQ(Shown(dlg),
                  (Rows{{".gif", "image/gif"}, {".jpg", "image/jpeg"}, {".htm", "text/html"}, {".xyz", "text/x-xyz"}}));
        // Change replaces the selected line in place.
        kittest::pick_row(Ctl(dlg, PREF_LIST_FIRSTS), 2);
        Clear(dlg, PREF_LIST_SECOND);
        Type(dlg, PREF_LIST_SECOND, "text/plain");
        Click(dlg, PREF_LIST_CHANGE);
        EXPECT_EQ(Shown(dlg)[2], (std::pair<std::string, std::string>{".htm", "text/plain"}));
        // Change to an empty first text deletes the line.
        kittest::pick_row(Ctl(dlg, PREF_LIST_FIRSTS), 0);
        // The second field still holds "image/gif", so it is the empty first text alone that makes
        // Change delete ".gif".
        Clear(dlg, PREF_LIST_FIRST);
        Click(dlg, PREF_LIST_CHANGE);
        EXPECT_EQ(Shown(dlg), (Rows{{".jpg", "image/jpeg"}, {".htm", "text/plain"}, {".xyz", "text/x-xyz"}}));
        // Three rows are left after that deletion, and row 2 is ".xyz".
        kittest::pick_row(Ctl(dlg, PREF_LIST_FIRSTS), 2);
        Click(dlg, PREF_LIST_DELETE);
        EXPECT_EQ(Shown(dlg), (Rows{{".jpg", "image/jpeg"}, {".htm", "text/plain"}}));
        Click(dlg, PREF_LIST_DONE);
    });
    // Read from the list's owner after the dialog has closed, so this checks what Done stored and
    // not what the dialog showed.
    EXPECT_EQ(ListRows(0), (Rows{{".jpg", "image/jpeg"}, {".htm", "text/plain"}}));
    EXPECT_TRUE(PrefIsDirty());
}

TEST_F(ListPrefs, ServersAreAddedWithTheirFieldAloneAndStoredWithEmptySecondTexts) {
    Run(PREF_LIST_SERVERS, [&](WINDOW dlg) {
        Type(dlg, PREF_LIST_FIRST, "http://merrow.example:8080");
        // The second field is hidden for servers, so Add must not wait for a text in it.
        EXPECT_TRUE(Enabled(dlg, PREF_LIST_ADD));
        Click(dlg, PREF_LIST_ADD);
        Click(dlg, PREF_LIST_DONE);
    });
    const PrefPair* rows = PrefGetServers();
    // An empty list has a null first text in row 0; stopping here keeps the string comparisons
    // below from running on it.
    ASSERT_TRUE(rows[0].first);
    EXPECT_STREQ(rows[0].first, "http://merrow.example:8080");
    // A server added in the dialog is stored with an empty second text, not with the null that
    // SetRows gives.
    EXPECT_STREQ(rows[0].second, "");
    EXPECT_EQ(rows[1].first, nullptr);
}

TEST_F(ListPrefs, CancelLeavesTheListAsItWas) {
    SetRows(2, {{"Text", "fmt -w 72"}});
    Run(2, [&](WINDOW dlg) {
        kittest::pick_row(Ctl(dlg, PREF_LIST_FIRSTS), 0);
        Click(dlg, PREF_LIST_DELETE);
        // The row is gone from the dialog's own table while the list itself is untouched, which
        // the check after Cancel confirms.
        EXPECT_TRUE(Shown(dlg).empty());
        Click(dlg, 2);
    });
    EXPECT_EQ(ListRows(2), (Rows{{"Text", "fmt -w 72"}}));
    EXPECT_FALSE(PrefIsDirty());
}

// Covers the pair left in the fields at Done. "Change" is offered just when a line is selected;
// Cancel returns to the open dialog, and Proceed closes it without the typed pair.
TEST_F(ListPrefs, DoneOffersAPairTypedButNotAdded) {
    struct Case {
        const char* name;
        bool select;  // a line is selected before the pair is typed over it
        const char* answer;
        std::vector<std::string> offered;
        bool closes;
        Rows stored;
    };
    const Rows start = {{"text/a", "view-a"}};
    const Case cases[] = {
        {"Add", false, "Add", {"Add", "Cancel", "Proceed"}, true, {{"text/a", "view-a"}, {"text/b", "view-b"}}},
        {"Cancel", false, "Cancel", {"Add", "Cancel", "Proceed"}, false, start},
        {"Proceed", false, "Proceed", {"Add", "Cancel", "Proceed"}, true, start},
        {"Change", true, "Change", {"Add", "Cancel", "Change", "Proceed"}, true, {{"text/b", "view-b"}}},
        {"Proceed over a line", true, "Proceed", {"Add", "Cancel", "Change", "Proceed"}, true, start},
    };
    for (const Case& c : cases) {
        // Clears what the case before stored, along with its dirty mark. SetRows does not mark the
        // preferences dirty, so the check at the end of the loop sees the effect of Done alone.
        shelltest::PrefsHome::Reset();
        SetRows(1, start);
        std::vector<std::string> offered;
        Run(1, [&](WINDOW dlg) {
            // Selecting the line loads "text/a" and "view-a" into the fields, and they must be
            // emptied or the new texts would be added to them.
            if (c.select) {
                kittest::pick_row(Ctl(dlg, PREF_LIST_FIRSTS), 0);
                Clear(dlg, PREF_LIST_FIRST);
                Clear(dlg, PREF_LIST_SECOND);
            }
            Type(dlg, PREF_LIST_FIRST, "text/b");
            Type(dlg, PREF_LIST_SECOND, "view-b");
            // The answer is set up before the click because Done asks its question during the
            // click. The texts of the box are kept in `offered` for the check below.
            testsupport::AnswerNextQuestionKeeping(app(), c.answer, &offered);
            Click(dlg, PREF_LIST_DONE);
            app().run_pending();
            EXPECT_EQ(kittest::valid(dlg), !c.closes) << c.name;
            // After the answer Cancel the dialog is still open, with the pair still typed, and the
            // body has to close it.
            if (kittest::valid(dlg)) Click(dlg, 2);
        });
        // The box's title and question, then its buttons.
        std::vector<std::string> box = {"Pelicarte", "Add the new items you typed in?"};
        box.insert(box.end(), c.offered.begin(), c.offered.end());
        EXPECT_EQ(offered, box) << c.name;
        EXPECT_EQ(ListRows(1), c.stored) << c.name;
        // Closing through Done marks the preferences dirty even if the rows are unchanged:
        // "Proceed" stores the same single row and still expects dirty, while "Cancel" does not.
        EXPECT_EQ(PrefIsDirty(), c.closes) << c.name;
    }
    // A selected line shown unchanged in the fields is no new pair: Done asks
    // nothing.
    shelltest::PrefsHome::Reset();
    SetRows(1, start);
    size_t shown = app().script().shown().size();
    Run(1, [&](WINDOW dlg) {
        kittest::pick_row(Ctl(dlg, PREF_LIST_FIRSTS), 0);
        Click(dlg, PREF_LIST_DONE);
    });
    // The one box more is the list dialog itself; a question from Done would make it two.
    EXPECT_EQ(app().script().shown().size(), shown + 1);
}

TEST_F(ListPrefs, AnIconMustBeAReadableLocalFile) {
    testsupport::TempFolder dir;
    testsupport::GifFile gif;
    gif.globalColours = testsupport::GifPalette(2);
    gif.frames.push_back(testsupport::GifNoiseFrame(4, 4, 2, 1));
    // The cases below keep pointers into this string, so it must outlive them.
    std::string icon = dir.Write("page.gif", testsupport::GifWrite(gif));
    dir.MakeDir("folder");
    // A missing file, a folder and a URL are refused. The path through "folder/.." is accepted but
    // stored in its shortened form, equal to `icon`, which is why the typed and stored texts are
    // separate.
    const struct {
        std::string typed;
        const char* stored;  // null: refused with error 189
    } cases[] = {
        {dir / "missing.gif", nullptr},
        {dir / "folder", nullptr},
        {"http://example.org/page.gif", nullptr},
        {dir / "folder/../page.gif", icon.c_str()},
        {icon, icon.c_str()},
    };
    for (const auto& c : cases) {
        // Empties the list again, so a refused icon can be checked against no rows and an accepted
        // one against exactly one.
        shelltest::PrefsHome::Reset();
        // Errors pile up over the cases, so each case compares with the count taken before it.
        size_t errors = Errors().size();
        Run(4, [&](WINDOW dlg) {
            Type(dlg, PREF_LIST_FIRST, "text/html");
            Type(dlg, PREF_LIST_SECOND, c.typed);
            Click(dlg, PREF_LIST_ADD);
            // Refused, the dialog is as it was.
            if (!c.stored) {
                EXPECT_EQ(kittest::text(Ctl(dlg, PREF_LIST_SECOND)), c.typed);
            }
            // The refused pair is still typed: Done would offer it again.
            Click(dlg, c.stored ? PREF_LIST_DONE : 2);
        });
        std::vector<std::string> shown = Errors();
        if (c.stored) {
            EXPECT_EQ(shown.size(), errors) << c.typed;
            EXPECT_EQ(ListRows(4), (Rows{{"text/html", c.stored}})) << c.typed;
        } else {
            // Stops before the last error is read if none was added.
            ASSERT_EQ(shown.size(), errors + 1) << c.typed;
            EXPECT_EQ(shown.back(), BAD_ICON);
            EXPECT_TRUE(ListRows(4).empty()) << c.typed;
        }
    }
}

TEST_F(ListPrefs, BrowseFillsTheIconFieldAndAFailedDialogKeepsTheList) {
    testsupport::TempFolder dir;
    // The content is just the start of a GIF. That is enough here, because Browse fills the field
    // and the pair is never added.
    const std::string icon = dir.Write("page.gif", "GIF89a");
    // A cancelled file dialog and a failed one both leave "typed" in the field; the failed one
    // also reports an error.
    const struct {
        FL_STATUS status;
        std::string path;
        std::string field;  // after
        bool error;
    } cases[] = {
        {FL_OK, icon, icon, false},
        {FL_CANCEL, "", "typed", false},
        {FL_BAD, "", "typed", true},
    };
    for (const auto& c : cases) {
        size_t errors = Errors().size();
        size_t shown = app().script().shown().size();
        Run(4, [&](WINDOW dlg) {
            Type(dlg, PREF_LIST_FIRST, "image/gif");
            Type(dlg, PREF_LIST_SECOND, "typed");
            // The file dialog's result is set up before the click, since Browse opens that dialog
            // and takes its result while the click is handled.
            app().script().file_open(c.status, c.path);
            Click(dlg, PREF_LIST_BROWSE);
            EXPECT_TRUE(kittest::valid(dlg));
            EXPECT_EQ(kittest::text(Ctl(dlg, PREF_LIST_SECOND)), c.field);
            Click(dlg, 2);
        });
        // Entry `shown` is the list dialog, opened first, so the file dialog is the entry after
        // it. Its text is the category's second label.
        const kittest::Shown& dialog = app().script().shown().at(shown + 1);
        EXPECT_EQ(dialog.kind, kittest::MODAL_FILE_OPEN);
        EXPECT_EQ(dialog.text, "Icon Location:");
        ASSERT_EQ(Errors().size(), errors + (c.error ? 1 : 0)) << c.status;
        if (c.error) {
            EXPECT_EQ(Errors().back(), "Error getting file name.");
        }
    }
}

TEST_F(ListPrefs, LongRowsFromTheFileSurviveDone) {
    // The two texts come to 305 and 507 characters, so a shorter fixed buffer anywhere between the
    // file, the fields and the list would cut one of them and fail a check.
    const std::string longType = "text/" + std::string(300, 'x');
    const std::string longViewer = "viewer " + std::string(500, 'v');
    PrefReadText("1 1 0\n\nCopyURLs 0\n\n0\n\n1\n" + longType + "\t" + longViewer + "\n\n");
    // Checks the reading on its own first, so a later difference must come from the dialog.
    ASSERT_EQ(ListRows(1), (Rows{{longType, longViewer}}));
    Run(1, [&](WINDOW dlg) {
        // The row is selected so that its texts pass through the fields too. They are left
        // unchanged, so Done has no new pair to ask about.
        kittest::pick_row(Ctl(dlg, PREF_LIST_FIRSTS), 0);
        EXPECT_EQ(kittest::text(Ctl(dlg, PREF_LIST_FIRST)), longType);
        EXPECT_EQ(kittest::text(Ctl(dlg, PREF_LIST_SECOND)), longViewer);
        Click(dlg, PREF_LIST_DONE);
    });
    EXPECT_EQ(ListRows(1), (Rows{{longType, longViewer}}));
}

}  // namespace
