/*
 * Compares the kit's text widths, font metrics and drawn pixels with Qt's own measures and with
 * each other. ForEachFace sets the window font to one face after another and runs a check, which
 * either compares Width with QtWidth or draws samples and reads the grabbed image back through
 * InkColumns or SameRows. Tests with RealFonts use the installed fonts; the others rely on fixed
 * metrics, where a byte is half the pixel size wide and results can be written as plain numbers.
 * Each drawing check clears the window first, since ink left from an earlier sample would count as
 * its own.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kit/test_driver.h"
#include "kit/text.h"
#include "kit/typeface.h"
#include "kit/xvt.h"
#include "tests/kit/canvas.h"
#include "tests/support/tempfolder.h"

namespace {

using kitcanvas::Canvas;

// The faces the program draws pages with, as the families it asks for.
struct Family {
    const char* asked;
    const char* drawn;
};
const Family kFamilies[] = {
    {"Times", "Liberation Serif"},
    {"Helvetica", "Liberation Sans"},
    {"Arial", "Liberation Sans"},
    {"Courier", "Liberation Mono"},
};
const unsigned long kStyles[] = {0, FS_BOLD, FS_ITALIC, FS_BOLD | FS_ITALIC};
// With four families and four styles these eight sizes make 128 faces, and ForEachFace runs its
// check for each of them.
const long kPoints[] = {6, 8, 10, 12, 14, 18, 24, 36};

// ASCII words, Latin-1 and Windows-1252 letters and signs, and the pairs that
// kerning or ligatures would change.
const char* const kSamples[] = {
    "the",      "quick",   "Brown",         "Wavy",          "jumped",      "1,234.50", "a b",
    "\xe9t\xe9", "na\xefve", "Stra\xdf" "e",  "\xc6sir \xf8\xe5", "\xbfQu\xe9?", "\xa9\xae\xb0\xb1",
    "\x80" "5",  "\x93quoted\x94", "\x85\x96\x97", "\x8c\x9c\x9f\x99",
    "AV",       "To",      "ff",            "fi",            "ffi",         "fl",       "Ta",
    "Yo",       "LT",      "W,",            "\"A\"",         "--",          "...",      "(x)",
};

// Room for the longest sample at 36 points, twice one above the other.
const int kWidth = 320, kHeight = 140;

// Turns fixed metrics off, which a plain App leaves on. Comparing with Qt's measures or the
// Liberation faces needs this.
kittest::Options RealFonts() {
    kittest::Options options;
    options.fixed_metrics = false;
    return options;
}

// Sets all three properties, so nothing of the previous face remains in the window.
void SetFont(WINDOW win, const KitFontSpec& spec) {
    xvt_dwin_set_font_family(win, spec.family.c_str());
    xvt_dwin_set_font_size(win, spec.size);
    xvt_dwin_set_font_style(win, spec.style);
}

// Runs check with the window's font set to each face of the table.
void ForEachFace(WINDOW win, const std::function<void(const KitFontSpec&)>& check) {
    for (const Family& family : kFamilies)
        for (unsigned long style : kStyles)
            for (long points : kPoints) {
                KitFontSpec spec{family.asked, points, style};
                // Stays in force until the end of this pass, so a failure inside check names the
                // family, size and style.
                SCOPED_TRACE(std::string(family.asked) + " " + std::to_string(points) + " style " +
                             std::to_string(style));
                SetFont(win, spec);
                check(spec);
            }
}

// Passes the length explicitly, so a NUL inside the text is measured like any other byte instead
// of ending it.
int Width(WINDOW win, const std::string& text) {
    return xvt_dwin_get_text_width(win, text.data(), static_cast<int>(text.size()));
}

// Qt's own measure of the host text in the font that draws it.
int QtWidth(const KitFontSpec& spec, const std::string& text) {
    // 96 is the screen's resolution in pixels per inch, so 12 points are 16 pixels. The bytes are
    // converted to Qt's text first, as Qt would not read them in the host's character set.
    return QFontMetrics(KitTypefaceQtFont(spec, 96)).horizontalAdvance(KitTextToQt(text.data(), text.size()));
}

// The first and last columns with ink between the rows top and bottom (-1 when none).
std::pair<int, int> InkColumns(const QImage& image, int top, int bottom) {
    // The starting values lie outside the image on either side, so the first inked pixel replaces
    // both. If last is still -1 at the end there was no ink, and first is returned as -1 too.
    int first = image.width(), last = -1;
    for (int y = top; y < bottom; ++y) {
        // Reads each pixel as a 32-bit QRgb, so the image must have that depth. The mask below
        // leaves out the alpha byte; anything but pure white counts as ink.
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((row[x] & 0xFFFFFF) != 0xFFFFFF) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    }
    return {last < 0 ? -1 : first, last};
}

// Compares two bands of the same image byte for byte, alpha included. Both top + rows and
// other_top + rows must stay within the image height, as there is no check here.
bool SameRows(const QImage& image, int top, int other_top, int rows) {
    size_t bytes = static_cast<size_t>(image.width()) * sizeof(QRgb);
    for (int y = 0; y < rows; ++y)
        if (std::memcmp(image.constScanLine(top + y), image.constScanLine(other_top + y), bytes) != 0) return false;
    return true;
}

}  // namespace

TEST(KitTypeface, TheProgramsFamiliesDrawWithTheLiberationFaces) {
    kittest::App app(nullptr, RealFonts());
    WINDOW win = Canvas(app);
    for (const Family& family : kFamilies) {
        xvt_dwin_set_font_family(win, family.asked);
        FONT_OBJ font = xvt_dwin_get_font(win);
        char mapped[80];
        EXPECT_STREQ(xvt_font_get_family_mapped(font, mapped, sizeof mapped), family.drawn) << family.asked;
        // The font object fetched from the window is destroyed by the test in every pass; the
        // window goes on with its own font.
        xvt_font_destroy(font);
    }
}

TEST(KitTypeface, ATextIsAsWideAsQtAdvancesItWithoutKerningOrShaping) {
    kittest::App app(nullptr, RealFonts());
    WINDOW win = Canvas(app);
    ForEachFace(win, [&](const KitFontSpec& spec) {
        // The samples hold pairs such as AV and ffi, which kerning or a ligature would make
        // narrower than the sum of their letters.
        for (const char* sample : kSamples) EXPECT_EQ(Width(win, sample), QtWidth(spec, sample)) << sample;
    });
}

TEST(KitTypeface, EveryByteAddsItsOwnWidthToAText) {
    kittest::App app(nullptr, RealFonts());
    WINDOW win = Canvas(app);
    // Every byte but the tab (a text of its own below), NUL and the controls included.
    std::string all;
    // An int counter is needed, as an 8-bit one would never reach 256. The string gets 255 bytes
    // and begins with NUL, which is why it is never handled by a C string call.
    for (int b = 0; b < 256; ++b)
        if (b != '\t') all += static_cast<char>(b);
    ForEachFace(win, [&](const KitFontSpec& spec) {
        int sum = 0;
        // Measures each byte alone. The sum equals the width of the whole only if no byte's width
        // depends on its neighbours and nothing is rounded over the text as a whole.
        for (char c : all) sum += xvt_dwin_get_text_width(win, &c, 1);
        EXPECT_EQ(sum, Width(win, all));
        EXPECT_EQ(Width(win, all), QtWidth(spec, all));
        // What Qt draws nothing for measures nothing.
        for (const char* unseen : {"\x01", "\x1f", "\x7f", "\x81", "\x9d", "\xad"}) EXPECT_EQ(Width(win, unseen), 0);
    });
}

TEST(KitTypeface, DrawnTextEndsWithinItsMeasuredWidth) {
    kittest::App app(nullptr, RealFonts());
    WINDOW win = Canvas(app, kWidth, kHeight);
    // Starting at 20 leaves room on the left for ink that reaches back before the starting point.
    const int x = 20, baseline = 60;
    // Aliased (exclusive-or) text keeps within its cells; smooth (copy) text,
    // placed at fractions of a pixel, may shade two more columns at either end.
    for (auto [mode, fringe] : {std::pair{M_XOR, 0}, std::pair{M_COPY, 2}}) {
        ForEachFace(win, [&](const KitFontSpec& spec) {
            QFontMetricsF metrics(KitTypefaceQtFont(spec, 96));
            for (const char* sample : kSamples) {
                std::string text = sample;
                xvt_dwin_clear(win, 0xFFFFFF);
                xvt_dwin_set_draw_mode(win, mode);
                xvt_dwin_draw_text(win, x, baseline, text.c_str(), -1);
                // Goes back to copying, so the next sample's clear does not run in the
                // exclusive-or mode.
                xvt_dwin_set_draw_mode(win, M_COPY);
                auto [first, last] = InkColumns(kittest::grab(win), 0, kHeight);
                // Without ink both columns are -1, and the upper bound below would hold for a text
                // that was never drawn.
                ASSERT_GE(first, 0) << text;
                // Only the last glyph's own overhang (an italic f, say) may reach past the width.
                QChar end = KitTextToQt(text.data() + text.size() - 1, 1).at(0);
                // A negative bearing means ink beyond the advance. Rounding goes outward: -1.3
                // gives floor -2 and so 2 columns allowed, while a positive bearing gives 0.
                int overhang = std::max(0, static_cast<int>(-std::floor(metrics.rightBearing(end))));
                // The comparison is strict because columns count from x: a text 30 wide at 20
                // covers columns 20 to 49.
                EXPECT_LT(last, x + Width(win, text) + overhang + fringe) << text;
                QChar start = KitTextToQt(text.data(), 1).at(0);
                int underhang = std::max(0, static_cast<int>(-std::floor(metrics.leftBearing(start))));
                // The same allowance on the left: an underhang of 1 with a fringe of 2 lets ink
                // begin at column 17.
                EXPECT_GE(first, x - underhang - fringe) << text;
            }
        });
    }
}

TEST(KitTypeface, TextDrawnAtOnceLiesWhereTheWidthsOfItsBytesPutThem) {
    kittest::App app(nullptr, RealFonts());
    WINDOW win = Canvas(app, kWidth, kHeight);
    // The window is split into two bands of 70 rows. The lower baseline is 70 + 55 = 125, at the
    // same height within its band as 55 in the upper one.
    const int x = 20, band = kHeight / 2, baseline = 55;
    ForEachFace(win, [&](const KitFontSpec&) {
        for (const char* sample : kSamples) {
            std::string text = sample;
            xvt_dwin_clear(win, 0xFFFFFF);
            xvt_dwin_draw_text(win, x, baseline, text.c_str(), -1);
            // Byte by byte in the lower band, each where the width of the bytes before it ends.
            for (size_t i = 0; i < text.size(); ++i)
                xvt_dwin_draw_text(win, x + Width(win, text.substr(0, i)), band + baseline, text.c_str() + i, 1);
            // For AV the V in the lower band starts exactly where the width of A ends. Had the
            // upper text been kerned, or placed at different fractions of a pixel, the rows would
            // differ.
            EXPECT_TRUE(SameRows(kittest::grab(win), 0, band, band)) << text;
        }
    });
}

TEST(KitTypeface, ATabMeasuresAndDrawsAsABlank) {
    kittest::App app(nullptr, RealFonts());
    WINDOW win = Canvas(app, kWidth, kHeight);
    for (const Family& family : kFamilies) {
        SCOPED_TRACE(family.asked);
        SetFont(win, KitFontSpec{family.asked, 12, 0});
        EXPECT_EQ(Width(win, "a\tb"), Width(win, "a b"));
        EXPECT_EQ(Width(win, "\t"), Width(win, " "));
        xvt_dwin_clear(win, 0xFFFFFF);
        // Both texts start at column 20 with baselines 70 rows apart, so the bands match only if
        // the tab draws nothing and moves on by exactly one blank.
        xvt_dwin_draw_text(win, 20, 40, "tab\there", -1);
        xvt_dwin_draw_text(win, 20, 40 + kHeight / 2, "tab here", -1);
        EXPECT_TRUE(SameRows(kittest::grab(win), 0, kHeight / 2, kHeight / 2));
    }
}

TEST(KitTypeface, MeasuresFollowEveryChangeOfTheWindowFont) {
    kittest::App app(nullptr, RealFonts());
    WINDOW win = Canvas(app);
    const std::string text = "Wavy office";
    struct Step {
        const char* what;
        std::function<void()> change;
        KitFontSpec now;
    };
    FONT_OBJ courier = xvt_font_create();
    xvt_font_set_family(courier, "Courier");
    xvt_font_set_size(courier, 10);
    // The steps depend on their order, each changing the font the one before it left, with the
    // whole expected font beside it. The first expects size 10, which the window has from the
    // start. An unknown style bit, 0x40000, changes nothing. Setting the font object replaces all
    // three properties, so size 24 and bold are gone and do not come back with the last step's
    // change of family.
    const Step steps[] = {
        {"family", [&] { xvt_dwin_set_font_family(win, "Times"); }, {"Times", 10, 0}},
        {"size", [&] { xvt_dwin_set_font_size(win, 24); }, {"Times", 24, 0}},
        {"style", [&] { xvt_dwin_set_font_style(win, FS_BOLD); }, {"Times", 24, FS_BOLD}},
        {"other style bits", [&] { xvt_dwin_set_font_style(win, FS_BOLD | 0x40000); }, {"Times", 24, FS_BOLD}},
        {"font object", [&] { xvt_dwin_set_font(win, courier); }, {"Courier", 10, 0}},
        {"back", [&] { xvt_dwin_set_font_family(win, "Times"); }, {"Times", 10, 0}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // Measured right after the change, so a width remembered from the font before would show
        // as a mismatch.
        EXPECT_EQ(Width(win, text), QtWidth(step.now, text));
        QFontMetrics qt(KitTypefaceQtFont(step.now, 96));
        int leading, ascent, descent;
        xvt_dwin_get_font_metrics(win, &leading, &ascent, &descent);
        EXPECT_EQ((std::vector<int>{leading, ascent, descent}),
                  (std::vector<int>{qt.leading(), qt.ascent(), qt.descent()}));
    }
    xvt_font_destroy(courier);
}

TEST(KitTypeface, AWindowMeasuresOnAfterTheFacesMadeSoFarAreDropped) {
    kittest::App app;  // fixed metrics: faces are cheap to make
    WINDOW win = Canvas(app);
    xvt_dwin_set_font_size(win, 12);  // 16 pixels: 8 a byte
    EXPECT_EQ(Width(win, "abc"), 24);
    // Far more faces than are kept: the window's own goes with the others.
    FONT_OBJ font = xvt_font_create();
    // Each size is a different face, and asking for its metrics puts it to use, so 1200 of them
    // follow the one the window measured with.
    for (long points = 1; points <= 1200; ++points) {
        xvt_font_set_size(font, points);
        int leading, ascent, descent;
        xvt_font_get_metrics(font, &leading, &ascent, &descent);
    }
    xvt_font_destroy(font);
    // The same 24 as before the loop: the window has to find its face again by itself, as its font
    // is not set anew.
    EXPECT_EQ(Width(win, "abc"), 24);
    int leading, ascent, descent;
    xvt_dwin_get_font_metrics(win, &leading, &ascent, &descent);
    EXPECT_EQ(ascent, 12);
}

TEST(KitTypeface, TextScalesWithTheResolutionOfItsTarget) {
    kittest::App app;
    testsupport::TempFolder dir;
    kittest::print_to_pdf(dir / "job.pdf", 300);
    PRINT_RCD* rec = xvt_print_create();
    // Carries the printer record in and the widths out through the single long that the callback
    // gets. It lives on this stack and is read once xvt_print_start_thread returns, so the
    // callback must be finished by then.
    struct Measures {
        PRINT_RCD* rec;
        int print = 0, pixmap = 0;
    } measures{rec};
    ASSERT_TRUE(xvt_print_start_thread(
        [](long data) -> BOOLEAN {
            auto& m = *reinterpret_cast<Measures*>(data);
            WINDOW win = xvt_print_create_win(m.rec, "Widths");
            // Giving up here returns FALSE, and the widths stay 0, which the checks below do not
            // accept.
            if (!win) return FALSE;
            xvt_dwin_set_font_size(win, 24);
            m.print = xvt_dwin_get_text_width(win, "abc", 3);
            // A pixmap made for the printer measures at its resolution too.
            WINDOW pixmap = xvt_pmap_create(win, IMAGE_RGB, 10, 10, 0);
            xvt_dwin_set_font_size(pixmap, 24);
            m.pixmap = xvt_dwin_get_text_width(pixmap, "abc", 3);
            // The pixmap was made from the print window, so it goes first.
            xvt_pmap_destroy(pixmap);
            xvt_vobj_destroy(win);
            return TRUE;
        },
        reinterpret_cast<long>(&measures)));
    xvt_print_destroy(rec);
    // 24 points are 100 pixels at 300 per inch, 32 on the screen.
    EXPECT_EQ(measures.print, 3 * 50);
    // A byte is half the pixel size wide: 24 * 300 / 72 = 100 pixels gives 50 a byte, and 24 * 96
    // / 72 = 32 on the screen gives 16.
    EXPECT_EQ(measures.pixmap, 3 * 50);
    WINDOW screen = Canvas(app);
    xvt_dwin_set_font_size(screen, 24);
    EXPECT_EQ(xvt_dwin_get_text_width(screen, "abc", 3), 3 * 16);
}

TEST(KitTypeface, CopyTextIsSmoothWhileExclusiveOrAndFixedMetricsTextStaysAliased) {
    // The greys between black and white that a text leaves on white.
    auto greys = [](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                QRgb p = image.pixel(x, y) & 0xFFFFFF;
                // Adds 1 for a pixel that is neither white nor black. Aliased black text on white
                // leaves none, so any count above 0 means smoothing.
                n += p != 0xFFFFFF && p != 0x000000;
            }
        return n;
    };
    struct Case {
        bool fixed;
        DRAW_MODE mode;
        bool smooth;
    };
    for (Case c : {Case{false, M_COPY, true}, Case{false, M_XOR, false}, Case{true, M_COPY, false}}) {
        // Fixed metrics are chosen when the App is made, so each case needs an App, a window and a
        // font of its own.
        kittest::Options options = RealFonts();
        options.fixed_metrics = c.fixed;
        kittest::App app(nullptr, options);
        WINDOW win = Canvas(app, kWidth, kHeight);
        FONT_OBJ font = xvt_font_create();
        xvt_font_set_family(font, "Times New Roman");
        xvt_font_set_size(font, 14);
        xvt_dwin_set_font(win, font);
        xvt_dwin_clear(win, 0xFFFFFF);
        xvt_dwin_set_draw_mode(win, c.mode);
        xvt_dwin_draw_text(win, 10, 60, "Smooth Qwerty &", -1);
        QImage once = kittest::grab(win);
        EXPECT_EQ(greys(once) > 0, c.smooth) << c.fixed << " mode " << c.mode;
        if (c.mode == M_XOR) {
            xvt_dwin_draw_text(win, 10, 60, "Smooth Qwerty &", -1);
            // Drawing the same text twice with exclusive-or restores every pixel, so no ink may be
            // left. That works only if both drawings cover exactly the same pixels.
            EXPECT_EQ(InkColumns(kittest::grab(win), 0, kHeight).first, -1);
        }
        xvt_font_destroy(font);
    }
}
