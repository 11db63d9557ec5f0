#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QStringList>
#include <string>
#include <vector>

#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "tests/support/tempfolder.h"

namespace {

// Letter at 300 pixels per inch less the record's half-inch margins.
constexpr short kPageWidth = 2250, kPageHeight = 3000;
constexpr int kPages = 3;

// A square per page, lower down on each, and a line of text on the first.
RCT Square(int page) {
    short top = static_cast<short>(200 + page * 800);
    return RCT{top, 200, static_cast<short>(top + 400), 600};
}
constexpr short kTextX = 1200, kTextY = 400;

struct Job {
    PRINT_RCD* rec;
    std::vector<RCT> bands;  // every band handed out
    bool second_window = true;
    int screen_ascent = 0, print_ascent = 0;
};

BOOLEAN PrintJob(long data) {
    Job& job = *reinterpret_cast<Job*>(data);
    WINDOW win = xvt_print_create_win(job.rec, "Test page");
    if (!win) return FALSE;
    job.second_window = xvt_print_create_win(job.rec, "Another") != NULL_WIN;
    xvt_dwin_set_font_size(win, 24);
    int leading, descent;
    xvt_dwin_get_font_metrics(win, &leading, &job.print_ascent, &descent);
    CBRUSH black{PAT_SOLID, COLOR_BLACK};
    for (int page = 0; page < kPages; ++page) {
        if (!xvt_print_open_page(job.rec)) return FALSE;
        while (const RCT* band = xvt_print_get_next_band()) {
            job.bands.push_back(*band);
            xvt_dwin_set_cbrush(win, &black);
            RCT square = Square(page);
            xvt_dwin_draw_rect(win, &square);
            if (page == 0) xvt_dwin_draw_text(win, kTextX, kTextY, "Printed", -1);
        }
        if (!xvt_print_close_page(job.rec)) return FALSE;
    }
    xvt_vobj_destroy(win);
    return TRUE;
}

// The page's grey level at a point of the printable page given in printer
// pixels, on a picture of the page rendered at 30 pixels per inch.
int Grey(const QImage& page, int x, int y) {
    const int margin = 15;  // half an inch
    return qGray(page.pixel(margin + x / 10, margin + y / 10));
}

}  // namespace

TEST(KitPrint, PagesPrintToAPdfOneBandEachAtThePrintersResolution) {
    kittest::App app;
    testsupport::TempFolder dir;
    std::string pdf = dir / "job.pdf";
    kittest::print_to_pdf(pdf, 300);

    Job job{xvt_print_create(), {}, true, 0, 0};
    long info[4] = {0, 0, 0, 0};
    ASSERT_TRUE(xvt_app_escape(XVT_ESC_GET_PRINTER_INFO, job.rec, info));
    EXPECT_EQ(info[0], kPageHeight);
    EXPECT_EQ(info[1], kPageWidth);
    EXPECT_EQ(info[2], 300);
    EXPECT_EQ(info[3], 300);
    EXPECT_FALSE(xvt_app_escape(1, job.rec, info));
    EXPECT_FALSE(xvt_print_open_page(job.rec));  // no job yet

    ASSERT_TRUE(xvt_print_start_thread(PrintJob, reinterpret_cast<long>(&job)));
    EXPECT_FALSE(job.second_window);  // one job at a time
    // Fonts scale with the printer's resolution: 24 points are 100 pixels.
    EXPECT_EQ(job.print_ascent, 100 - 100 / 4);
    ASSERT_EQ(job.bands.size(), static_cast<size_t>(kPages));
    for (const RCT& b : job.bands) {
        EXPECT_EQ(b.top, 0);
        EXPECT_EQ(b.left, 0);
        EXPECT_EQ(b.bottom, kPageHeight);
        EXPECT_EQ(b.right, kPageWidth);
    }
    std::vector<kittest::PrintJob> jobs = kittest::print_jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].title, "Test page");
    EXPECT_EQ(jobs[0].bands, std::vector<int>(kPages, 1));
    EXPECT_TRUE(jobs[0].finished);
    EXPECT_FALSE(xvt_print_close_page(job.rec));
    xvt_print_destroy(job.rec);

    // Read back: every page has its own square and nothing of the others'.
    std::string prefix = dir / "page";
    ASSERT_EQ(QProcess::execute("pdftoppm", {"-r", "30", "-gray", QString::fromStdString(pdf),
                                             QString::fromStdString(prefix)}),
              0);
    for (int page = 0; page < kPages; ++page) {
        SCOPED_TRACE(page);
        QImage picture(QString::fromStdString(prefix + "-" + std::to_string(page + 1) + ".pgm"));
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.width(), 255);  // 8.5 inches
        EXPECT_EQ(picture.height(), 330);
        for (int other = 0; other < kPages; ++other) {
            RCT s = Square(other);
            int grey = Grey(picture, (s.left + s.right) / 2, (s.top + s.bottom) / 2);
            if (other == page) EXPECT_LT(grey, 64) << "square " << other;
            else EXPECT_GT(grey, 200) << "square " << other;
        }
        EXPECT_GT(Grey(picture, 1000, 2900), 200);  // blank paper
        int darkest = 255;
        for (int x = kTextX; x < kTextX + 400; x += 10)
            for (int y = kTextY - 70; y < kTextY; y += 10) darkest = std::min(darkest, Grey(picture, x, y));
        if (page == 0) EXPECT_LT(darkest, 160) << "the text";
        else EXPECT_GT(darkest, 200);
    }
    EXPECT_TRUE(QImage(QString::fromStdString(prefix + "-" + std::to_string(kPages + 1) + ".pgm")).isNull());
}

TEST(KitPrint, AJobEndsWithItsPrintWindow) {
    kittest::App app;
    testsupport::TempFolder dir;
    struct Case {
        const char* what;
        std::string pdf;
        bool window;
    };
    const Case cases[] = {
        // A page left open when the window goes is printed all the same.
        {"open page", dir / "open.pdf", true},
        // A file that cannot be made gives no print window.
        {"no file", dir / "missing/dir/x.pdf", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kittest::print_to_pdf(c.pdf);
        PRINT_RCD* rec = xvt_print_create();
        WINDOW win = xvt_print_create_win(rec, c.what);
        EXPECT_EQ(win != NULL_WIN, c.window);
        if (win) {
            EXPECT_EQ(xvt_vobj_get_type(win), WIN_PRINT);
            ASSERT_TRUE(xvt_print_open_page(rec));
            EXPECT_FALSE(xvt_print_open_page(rec));  // one page at a time
            EXPECT_NE(xvt_print_get_next_band(), nullptr);
            xvt_vobj_destroy(win);
            EXPECT_FALSE(xvt_vobj_is_valid(win));
        }
        xvt_print_destroy(rec);
    }
    std::vector<kittest::PrintJob> jobs = kittest::print_jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].bands, std::vector<int>{1});
    EXPECT_TRUE(jobs[0].finished);
    std::string prefix = dir / "open";
    ASSERT_EQ(QProcess::execute("pdftoppm", {"-r", "10", "-gray", QString::fromStdString(dir / "open.pdf"),
                                             QString::fromStdString(prefix)}),
              0);
    EXPECT_FALSE(QImage(QString::fromStdString(prefix + "-1.pgm")).isNull());
    EXPECT_TRUE(QImage(QString::fromStdString(prefix + "-2.pgm")).isNull());
}
