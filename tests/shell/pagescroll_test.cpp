// What a scroll shows of a page is what painting the whole window again
// shows: the program on a page in real, antialiased fonts, where text drawn
// over itself would come out darker.
#include <gtest/gtest.h>

#include <string>

#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "shell/services.h"
#include "tests/shell/programrun.h"
#include "tests/support/tempfolder.h"
#include "view/services.h"

TEST(PageScroll, ShowsThePixelsOfAFullRepaint) {
    testsupport::TempFolder folder;
    std::string html = "<HTML><HEAD><TITLE>Long</TITLE></HEAD><BODY><H1>A heading</H1>";
    for (int i = 0; i < 80; ++i)
        html += "<P>Paragraph " + std::to_string(i) + " of <B>bold</B>, <I>italic</I> and plain words.\n";
    html += "</BODY></HTML>";
    kittest::Options options;
    options.fixed_metrics = false;
    options.args = {folder.Write("long.html", html)};
    shelltest::ProgramRun run("1 1 0\nStartup type: 0\n\nCopyURLs 0\n\n", options);
    kittest::App& app = run.app();
    WINDOW win = run.TickUntilPageShown();
    ASSERT_NE(win, NULL_WIN);
    app.run_pending();
    PageView* view = PageWinViewOf(win);
    WINDOW drawing = view->viewWindow;
    auto differing = [&](const QImage& a, const QImage& b) {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    };
    // From the page as it was first shown: a pixel, an arrow's step, most
    // of a window, and back to the top.
    const QImage shown = kittest::grab(drawing);
    const int32_t steps[] = {1, 13, 200, -200, -13, -1};
    for (int32_t step : steps) {
        SCOPED_TRACE(step);
        int32_t from = view->yOrigin;
        if (step == 13 || step == -13)
            kittest::scroll_action(drawing, VSCROLL, step > 0 ? QAbstractSlider::SliderSingleStepAdd
                                                                : QAbstractSlider::SliderSingleStepSub);
        else
            ViewScrollToY(view, from + step);
        app.run_pending();
        ASSERT_EQ(view->yOrigin, from + step);
        QImage scrolled = kittest::grab(drawing);
        ViewRepaint(view);
        app.run_pending();
        EXPECT_EQ(differing(scrolled, kittest::grab(drawing)), 0);
    }
    ASSERT_EQ(view->yOrigin, 0);
    EXPECT_EQ(differing(shown, kittest::grab(drawing)), 0) << "the first showing";
}
