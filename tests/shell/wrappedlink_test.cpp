// A link whose words wrap onto a second line, in the program as the user
// starts it on a local page: every word of the link follows it wherever the
// word was painted, a click just past its last word does not, and the page
// is painted as the picture kept under tests/fixtures shows it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "shell/services.h"
#include "tests/shell/programrun.h"
#include "tests/support/expectedfile.h"
#include "tests/support/tempfolder.h"
#include "view/services.h"

namespace {

using shelltest::ProgramRun;

const char kPrefs[] = "1 1 0\nStartup type: 0\n\nCopyURLs 0\n\n";
const char kPicture[] = "pictures/wrapped_link.png";

// The link's words, and the text around it, long enough to wrap the link in
// the page window the program opens.
const std::vector<std::string> kLinkWords = {"every", "word", "of", "this", "link", "follows",
                                             "it", "wherever", "the", "line", "breaks"};

std::string LinkText() {
    std::string text;
    for (const std::string& w : kLinkWords) text += (text.empty() ? "" : " ") + w;
    return text;
}

std::string StartPage() {
    return "<HTML><HEAD><TITLE>Wrapped</TITLE></HEAD><BODY><P>Words come before the link, enough of them to "
           "fill most of the first line, then <A HREF=\"target.html\">" +
           LinkText() + "</A> and plain words after it.</P></BODY></HTML>";
}

// One word painted: where it was drawn, in the drawing window.
struct Painted {
    std::string word;
    int x;
    int baseline;
};

// A program started on the page, its window shown and painted once.
class WrappedLinkRun {
public:
    WrappedLinkRun() {
        start_ = folder_.Write("start.html", StartPage());
        target_ = folder_.Write("target.html", "<TITLE>Target</TITLE><P>Arrived.");
        run_ = std::make_unique<ProgramRun>(std::vector<std::string>{start_}, kPrefs);
        loaded_ = run_->TickUntil([&] {
            int count = 0;
            WINDOW* wins = WinGetPageWins(&count);
            win_ = count == 1 ? wins[0] : NULL_WIN;
            return win_ && view()->doc && (view()->doc->flags & DOC_LOADED) && view()->root;
        });
        if (!loaded_) return;
        run_->app().run_pending();
        run_->app().record_draws(view()->viewWindow);
        ViewRepaint(view());
        for (const kittest::DrawCall& d : run_->app().draws())
            if (d.call == "draw_text") painted_.push_back({d.text, int(d.args[0]), int(d.args[1])});
        run_->app().record_draws(nullptr);
        run_->app().clear_draws();
    }

    bool loaded() const { return loaded_; }
    PageView* view() const { return PageWinViewOf(win_); }
    const std::string& target() const { return target_; }
    const std::vector<Painted>& painted() const { return painted_; }
    std::string location() const { return kittest::text(xvt_win_get_ctl(win_, PAGE_CTL_LOCATION)); }
    std::string shown() const { return view()->doc && view()->doc->url ? view()->doc->url : ""; }
    ProgramRun& run() { return *run_; }

    // The painted words of the link, in order: the run of painted words
    // that spells it.
    std::vector<Painted> LinkWords() const {
        for (size_t i = 0; i + kLinkWords.size() <= painted_.size(); ++i) {
            bool match = true;
            for (size_t j = 0; j < kLinkWords.size() && match; ++j) match = painted_[i + j].word == kLinkWords[j];
            if (match) return std::vector<Painted>(painted_.begin() + long(i), painted_.begin() + long(i + kLinkWords.size()));
        }
        return {};
    }

    // The width of a word painted in the link's font.
    int WidthOf(const std::string& word) const {
        return xvt_dwin_get_text_width(view()->viewWindow, word.c_str(), int(word.size()));
    }

    // A click at the drawing window's point, as the user makes it, then the
    // time a follow takes.
    void Click(short x, short y) {
        kittest::mouse(view()->viewWindow, E_MOUSE_DOWN, PNT{y, x});
        kittest::mouse(view()->viewWindow, E_MOUSE_UP, PNT{y, x});
        run_->TickUntil([&] { return shown() == target_; }, 40);
    }

private:
    testsupport::TempFolder folder_;
    std::string start_;
    std::string target_;
    std::unique_ptr<ProgramRun> run_;
    WINDOW win_ = NULL_WIN;
    bool loaded_ = false;
    std::vector<Painted> painted_;
};

int Differing(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
    return n;
}

}  // namespace

TEST(WrappedLink, ThePageIsPaintedAsItsPictureShows) {
    WrappedLinkRun page;
    ASSERT_TRUE(page.loaded());
    std::vector<Painted> words = page.LinkWords();
    ASSERT_EQ(words.size(), kLinkWords.size()) << "the link's words are painted one by one";
    EXPECT_GT(words.back().baseline, words.front().baseline) << "the link wraps onto a second line";
    QImage shot = kittest::grab(page.view()->viewWindow);
    ASSERT_FALSE(shot.isNull());
    if (testsupport::ExpectedRegenerating()) {
        testsupport::ExpectedWrite(kPicture, "");
        ASSERT_TRUE(shot.save(QString::fromStdString(testsupport::ExpectedPath(kPicture)), "PNG"));
        return;
    }
    QImage expected(QString::fromStdString(testsupport::ExpectedPath(kPicture)));
    ASSERT_FALSE(expected.isNull()) << testsupport::ExpectedPath(kPicture);
    EXPECT_EQ(Differing(shot, expected), 0);
}

TEST(WrappedLink, EachWordFollowsItAndAClickPastItsLastWordDoesNot) {
    std::vector<Painted> words;
    {
        WrappedLinkRun page;
        ASSERT_TRUE(page.loaded());
        words = page.LinkWords();
    }
    ASSERT_EQ(words.size(), kLinkWords.size());
    // Each word in a run of its own: following the link leaves the page.
    for (const Painted& word : words) {
        WrappedLinkRun page;
        ASSERT_TRUE(page.loaded());
        int middle = word.x + page.WidthOf(word.word) / 2;
        page.Click(short(middle), short(word.baseline - 2));
        EXPECT_EQ(page.shown(), page.target()) << word.word;
        EXPECT_EQ(page.location(), page.target()) << word.word;
    }
    WrappedLinkRun page;
    ASSERT_TRUE(page.loaded());
    const Painted& last = words.back();
    std::string start = page.shown();
    page.Click(short(last.x + page.WidthOf(last.word) + 3), short(last.baseline - 2));
    EXPECT_EQ(page.shown(), start) << "a click past the link's last word";
    EXPECT_NE(page.location(), page.target());
}
