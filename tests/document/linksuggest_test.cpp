/*
 * Follows link suggestions from a stored reply to edits on a page. LinkSuggestParse turns the
 * reply into a set, LinkSuggestOpen shows that set in a dialog or reports why it can't, and the
 * dialog's buttons change the page. Suggestions refer to byte offsets in one paragraph's text,
 * where inline markers take up room too, so each edit has to move the offsets behind it. The page
 * lock spans the whole exchange: it is set before the reply is opened and released by Done or by a
 * failed open.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "kit/test_driver.h"
#include "kit/win.h"
#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/tags.h"
#include "res/resources.h"
#include "shell/services.h"
#include "tests/support/viewharness.h"
#include "view/services.h"

namespace {

using testsupport::ViewHarness;
using testsupport::ViewPage;

// The reply as the store holds it after the page's store came back.
StoreReader* Reply(const std::string& bytes) {
    StoreWriter* writer = StoreCreate(200, "application/x-pelilinks");
    StorePuts(writer, bytes.c_str());
    // The caller owns the reader and has to close it.
    return StoreOpen(StoreFinish(writer), nullptr);
}

const char kPage[] = "<P>first</P><P>second</P><P>The quick brown <B>fox</B> jumps over the lazy dog</P>";

// Holds one open page and the paragraph the suggestions are about. Both pointers are borrowed from
// the harness, which has to outlive them.
class LinkSuggestions : public ::testing::Test {
protected:
    void SetUp() override {
        ResRegisterAll();
        page_ = &harness_.Open(kPage, "http://test/dir/page.html");
        page_->doc()->flags |= DOC_EDITABLE;
        page_->Layout();
        // The text is bounded by its length, so it is copied with that length before the search.
        // The word occurs in one paragraph only.
        for (Elem* e : page_->Elems())
            if (e->text && std::string(e->text, size_t(e->length)).find("quick") != std::string::npos) elem_ = e;
        ASSERT_TRUE(elem_);
    }
    // The offset of the words in the paragraph's text.
    int32_t At(const std::string& words) const {
        // Offsets count bytes of the stored text, markers included, so "fox" lies further along
        // than in the visible sentence. Words that aren't there give -1.
        return int32_t(std::string(elem_->text, size_t(elem_->length)).find(words));
    }
    // A group naming the paragraph.
    std::string Group(int32_t offset, int32_t length, const std::string& target, const std::string& show = "",
                      const std::string& title = "") const {
        // A group is three lines: the numbers and the target, then the show URL, then the title.
        // For "quick" and q.html the first line is the paragraph's index followed by "4,5,0.5,
        // q.html", and both other lines are empty.
        return std::to_string(elem_->index) + "," + std::to_string(offset) + "," + std::to_string(length) +
               ",0.5, " + target + "\n" + show + "\n" + title + "\n";
    }
    // Returns null when the reply does not fit the page; otherwise the caller frees the set.
    LinkSuggestSet* Parse(const std::string& reply) {
        StoreReader* reader = Reply(reply);
        LinkSuggestSet* set = LinkSuggestParse(reader, page_->view());
        StoreClose(reader);
        return set;
    }
    // The suggestion dialog opened on the reply, as the store's completion does.
    WINDOW Open(const std::string& reply) {
        // LinkSuggestOpen expects a page that is already locked and unlocks it when no dialog
        // comes up, so the lock is set first.
        page_->doc()->flags |= DOC_LOCKED;
        StoreReader* reader = Reply(reply);
        LinkSuggestOpen(reader, page_->view());
        StoreClose(reader);
        app().run_pending();
        // Null when no dialog was opened.
        return page_->view()->tools->linkSuggestDialog;
    }
    WINDOW Ctl(WINDOW dlg, long id) { return xvt_win_get_ctl(dlg, id); }
    // Queued events are run after the click, so the checks that follow see the finished result.
    void Press(WINDOW dlg, long id) {
        kittest::click(Ctl(dlg, id));
        app().run_pending();
    }
    std::string Text() const { return std::string(elem_->text, size_t(elem_->length)); }
    kittest::App& app() { return harness_.app(); }

    ViewHarness harness_;
    ViewPage* page_ = nullptr;
    Elem* elem_ = nullptr;
};

}  // namespace

// What the reader keeps of a reply: groups of one stretch become one
// suggestion, empty lines stand for the target, and unusable lines and
// ranges are counted and left out.
TEST_F(LinkSuggestions, TheReplyIsReadIntoSuggestionsAndItsBadLinesCounted) {
    std::string eleven;
    // Eleven groups for the same word have to become one suggestion with eleven targets.
    for (int i = 0; i < 11; ++i) eleven += Group(At("lazy"), 4, "http://s/" + std::to_string(i) + ".html");
    const int32_t fox = At("fox");
    // The marker takes ELEM_MARKER_HEAD bytes right before "fox", so marker + 1 falls inside it
    // and must be refused as a start.
    const int32_t marker = fox - int32_t(ELEM_MARKER_HEAD);  // the B start marker
    struct Case {
        const char* what;
        std::string reply;
        std::vector<std::string> anchors;
        size_t candidates;  // of the first suggestion
        std::string title, show;
        int32_t bad;
    };
    // The first case gives one offset with lengths 5 and 9; they still merge, and the first group
    // sets the anchor, title and show URL. In the case of bad first lines, "garbage", the short
    // line and the line without a numeric score count as 3. A bad show URL drops its whole group:
    // in the case of foreign targets, two bad targets and one bad show URL make 3, leaving a
    // single candidate.
    const Case cases[] = {
        {"two groups of one stretch",
         Group(At("quick"), 5, "http://s/a.html", "http://s/show-a.html", "Page A") +
             Group(At("quick"), 9, "b.html", "", "Page B"),
         {"quick"}, 2, "Page A", "http://s/show-a.html", 0},
        {"eleven candidates", eleven, {"lazy"}, 11, "http://s/0.html", "http://s/0.html", 0},
        {"empty lines stand for the target", Group(At("over"), 4, "ftp://s/over.txt"), {"over"}, 1,
         "ftp://s/over.txt", "ftp://s/over.txt", 0},
        {"markers left out of the anchor", Group(At("brown"), At(" jumps") - At("brown"), "x.html"),
         {"brown fox"}, 1, "x.html", "x.html", 0},
        {"bad first lines", "garbage\n1,2,3\n" + std::to_string(elem_->index) + ",1,2,score,x.html\n" +
             Group(At("dog"), 3, "dog.html"),
         {"dog"}, 1, "dog.html", "dog.html", 3},
        {"bad ranges",
         Group(marker + 1, 3, "in-marker.html") + Group(-1, 3, "negative.html") +
             Group(At("dog"), 10, "past.html") + Group(At("lazy"), 70000, "far.html") +
             Group(At("The"), 3, "the.html"),
         {"The"}, 1, "the.html", "the.html", 4},
        {"local or foreign targets and show URLs",
         Group(At("The"), 3, "file:///etc/passwd") + Group(At("The"), 3, "javascript:alert(1)") +
             Group(At("The"), 3, "ok.html", "file:///home/user/secret") + Group(At("The"), 3, "ok.html", "/root.html"),
         {"The"}, 1, "ok.html", "/root.html", 3},
        {"nothing usable", Group(At("dog"), 70000, "far.html"), {}, 0, "", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LinkSuggestSet* set = Parse(c.reply);
        // A reply with no usable group still gives a set, though an empty one.
        ASSERT_TRUE(set);
        std::vector<std::string> anchors;
        for (const LinkSuggestion& s : set->suggestions) anchors.push_back(s.anchorText);
        EXPECT_EQ(anchors, c.anchors);
        EXPECT_EQ(set->badLines, c.bad);
        if (!c.anchors.empty()) {
            const LinkSuggestion& s = set->suggestions[0];
            EXPECT_EQ(s.targets.size(), c.candidates);
            EXPECT_EQ(s.titles.size(), c.candidates);
            EXPECT_EQ(s.titles[0], c.title);
            EXPECT_EQ(s.showUrls[0], c.show);
        }
        LinkSuggestFree(set);
    }
    // A paragraph the page does not have: the reply does not fit it.
    EXPECT_EQ(Parse("999,0,3,1.0,x.html\n\n\n" + Group(At("The"), 3, "x.html")), nullptr);
}

// Why no dialog opens, or what it opens with: the message of each, the page
// unlocked when there is no dialog.
TEST_F(LinkSuggestions, TheReplyOpensTheDialogOrSaysWhyNot) {
    struct Case {
        const char* what;
        std::string reply;
        std::vector<std::string> errors, warnings;
        bool dialog;
    };
    const Case cases[] = {
        {"a missing element", "999,0,3,1.0,x.html\n\n\n", {"Could not parse PeliLink data"}, {}, false},
        {"no suggestions", "", {}, {"No potential links were found."}, false},
        {"bad lines besides", "junk\n" + Group(At("dog"), 3, "dog.html"), {},
         {"Errors were found in the PeliLink input."}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The boxes pile up over the cases, so the counts from before mark where this case's
        // messages begin.
        const size_t errors = app().boxes().texts(KIT_BOX_ERROR).size();
        const size_t warnings = app().boxes().texts(KIT_BOX_WARNING).size();
        WINDOW dlg = Open(c.reply);
        std::vector<std::string> shownErrors = app().boxes().texts(KIT_BOX_ERROR);
        std::vector<std::string> shownWarnings = app().boxes().texts(KIT_BOX_WARNING);
        EXPECT_EQ(std::vector<std::string>(shownErrors.begin() + long(errors), shownErrors.end()), c.errors);
        EXPECT_EQ(std::vector<std::string>(shownWarnings.begin() + long(warnings), shownWarnings.end()), c.warnings);
        EXPECT_EQ(dlg != NULL_WIN, c.dialog);
        // The page stays locked exactly as long as a dialog is there to release it.
        EXPECT_EQ((page_->doc()->flags & DOC_LOCKED) != 0, c.dialog);
        if (dlg) {
            EXPECT_EQ(kittest::rows(Ctl(dlg, LINK_SUGGEST_ANCHORS)), std::vector<std::string>{"dog"});
            EXPECT_EQ(kittest::rows(Ctl(dlg, LINK_SUGGEST_PAGES)), std::vector<std::string>{"dog.html"});
            Press(dlg, LINK_SUGGEST_DONE);
            EXPECT_FALSE(page_->view()->tools->linkSuggestDialog);
            EXPECT_FALSE(page_->doc()->flags & DOC_LOCKED) << "Done unlocks";
        }
    }
}

// Applying the first of two suggestions of one paragraph moves the second by
// the link's markers, and Undo moves it back; once all are applied the list
// holds a blank and Apply is off.
TEST_F(LinkSuggestions, ApplyAndUndoKeepTheOtherSuggestionsInStepWithThePage) {
    const std::string before = Text();
    // Both suggestions lie in one paragraph with "quick" first, so linking it pushes "lazy" along.
    WINDOW dlg = Open(Group(At("quick"), 5, "q.html", "", "Quick") + Group(At("lazy"), 4, "l.html", "", "Lazy"));
    ASSERT_TRUE(dlg);
    // This is the dialog's own set, so reading it later shows the offsets after each Apply and
    // Undo.
    LinkSuggestSet* set = LinkSuggestSetOf(dlg);
    const int32_t lazy = set->suggestions[1].offset;
    EXPECT_EQ(kittest::rows(Ctl(dlg, LINK_SUGGEST_ANCHORS)), (std::vector<std::string>{"quick", "lazy"}));
    EXPECT_FALSE(xvt_vobj_is_enabled(Ctl(dlg, LINK_SUGGEST_UNDO)));
    Press(dlg, LINK_SUGGEST_APPLY);
    // The growth is the size of the link's markers, which is the distance the second suggestion
    // has to move.
    const int32_t grown = int32_t(Text().size() - before.size());
    EXPECT_GT(grown, 0);
    EXPECT_EQ(set->suggestions[1].offset, lazy + grown);
    // Reading the page at the new offset proves that the two still agree. With the old offset, the
    // next Apply would put its link in the wrong place.
    EXPECT_EQ(Text().substr(size_t(set->suggestions[1].offset), 4), "lazy");
    EXPECT_EQ(kittest::rows(Ctl(dlg, LINK_SUGGEST_ANCHORS)), std::vector<std::string>{"lazy"});
    EXPECT_TRUE(xvt_vobj_is_enabled(Ctl(dlg, LINK_SUGGEST_UNDO)));
    EXPECT_TRUE(page_->doc()->flags & DOC_LOCKED);

    Press(dlg, LINK_SUGGEST_UNDO);
    EXPECT_EQ(Text(), before);
    EXPECT_EQ(set->suggestions[1].offset, lazy);
    EXPECT_EQ(kittest::rows(Ctl(dlg, LINK_SUGGEST_ANCHORS)), (std::vector<std::string>{"quick", "lazy"}));
    EXPECT_EQ(kittest::selected_rows(Ctl(dlg, LINK_SUGGEST_ANCHORS)), std::vector<int>{0}) << "the one undone";

    // The first press links "quick", which Undo left selected, and the second links the one that
    // remains.
    Press(dlg, LINK_SUGGEST_APPLY);
    Press(dlg, LINK_SUGGEST_APPLY);
    EXPECT_EQ(kittest::rows(Ctl(dlg, LINK_SUGGEST_ANCHORS)), std::vector<std::string>{" "});
    EXPECT_FALSE(xvt_vobj_is_enabled(Ctl(dlg, LINK_SUGGEST_APPLY)));
    EXPECT_FALSE(xvt_vobj_is_enabled(Ctl(dlg, LINK_SUGGEST_SHOW_PAGE)));
    std::string links;
    // The walk goes item by item, since bytes inside a marker could be mistaken for text. Only an
    // A marker with an HREF adds to the list, so end markers add nothing, and the links come out
    // in page order.
    for (size_t at = 0; at < Text().size();) {
        const char* p = elem_->text + at;
        size_t n = ElemItemLen(p, Text().size() - at);
        char href[100] = "";
        if (ElemIsMarker(p) && ElemCode(p) == TAG_A && ElemGetAttr(p, href, sizeof href, "HREF", n)) links += href + std::string(" ");
        at += n;
    }
    EXPECT_EQ(links, "q.html l.html ");
    // Undo twice gives the page back as it came.
    Press(dlg, LINK_SUGGEST_UNDO);
    Press(dlg, LINK_SUGGEST_UNDO);
    EXPECT_EQ(Text(), before);
    // Asked all the same (the button is off): nothing more to undo.
    long beeps = kittest::beeps();
    EXPECT_FALSE(xvt_vobj_is_enabled(Ctl(dlg, LINK_SUGGEST_UNDO)));
    // Sent straight to the dialog rather than clicked, so the handler runs although the button is
    // off. It answers with one beep.
    kittest::send(dlg, kittest::control_event(LINK_SUGGEST_UNDO, CTL_BUTTON, Ctl(dlg, LINK_SUGGEST_UNDO)));
    EXPECT_EQ(kittest::beeps(), beeps + 1);
    Press(dlg, LINK_SUGGEST_DONE);
}

// Unlink takes the link at the selection away as one step; a bare caret in
// a link and a locked page change nothing.
TEST_F(LinkSuggestions, UnlinkRemovesTheLinkAcrossTheSelectionAsOneUndoStep) {
    // The link is made through the dialog, and Done releases the page lock so that Unlink can
    // edit.
    WINDOW dlg = Open(Group(At("quick"), 5, "q.html"));
    Press(dlg, LINK_SUGGEST_APPLY);
    Press(dlg, LINK_SUGGEST_DONE);
    const std::string linked = Text();
    const int32_t index = elem_->index;
    // A caret inside the link.
    ViewSelectRange(page_->view(), index, At("quick") + 2, index, At("quick") + 2);
    PageWinUnlink(page_->frame());
    EXPECT_EQ(Text(), linked);
    // A locked page.
    ViewSelectRange(page_->view(), index, 0, index, At("fox"));
    page_->doc()->flags |= DOC_LOCKED;
    PageWinUnlink(page_->frame());
    app().run_pending();
    EXPECT_EQ(Text(), linked);
    page_->doc()->flags &= uint16_t(~DOC_LOCKED);
    // A selection across it.
    const int32_t from = 0, to = At("brown") + 6;
    ViewSelectRange(page_->view(), index, from, index, to);
    PageWinUnlink(page_->frame());
    // The three words with their spaces make 16 bytes, which only fit if both link markers are
    // gone.
    EXPECT_EQ(Text().substr(0, 16), "The quick brown ") << "no link markers before the bold";
    const Selection& sel = page_->view()->selection;
    EXPECT_EQ(sel.start.offset, 0);
    // The end offset has to shrink by the size of the removed markers, or the selection would run
    // on into the bold text.
    EXPECT_EQ(Text().substr(size_t(sel.start.offset), size_t(sel.end.offset - sel.start.offset)), "The quick brown ")
        << "the same text stays selected";
    // A single step brings back both markers, and the selection returns to the offsets it had
    // before Unlink.
    UndoStep(page_->view(), true);
    EXPECT_EQ(Text(), linked);
    const Selection& back = page_->view()->selection;
    EXPECT_EQ(back.start.offset, from);
    EXPECT_EQ(back.end.offset, to);
}
