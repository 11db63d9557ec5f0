/*
 * Prints laid-out pages to a PDF and checks the outcome from several sides: the recorded drawing
 * calls, the test kit's list of jobs, and the finished file as read by pdfinfo and pdftoppm.
 * Printable prepares a view, which then goes to PrintJob, or to PrintMakeView when the print view
 * itself is to be examined and then taken down with FreePrintView. The commands PrintDocument and
 * PrintSetup are driven through the page's frame, with dialog answers scripted beforehand. The PDF
 * target has to be set before a job starts.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "document/services.h"
#include "kit/print.h"
#include "kit/test_driver.h"
#include "kit/vobj.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "res/strings.h"
#include "tests/support/tempfolder.h"
#include "tests/support/viewharness.h"
#include "view/services.h"

namespace {

using testsupport::ViewHarness;
using testsupport::ViewPage;

// What a command prints on its standard output.
std::string Output(const std::string& command) {
    // If the command cannot be started the result is empty, the same as for a command that prints
    // nothing.
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

int PdfPages(const std::string& pdf) {
    std::string info = Output("pdfinfo '" + pdf + "'");
    size_t at = info.find("Pages:");
    // Skips the six characters of "Pages:", and atoi passes over the blanks that follow. -1 means
    // there was no such line.
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// The darkest grey (0 black .. 255 white) of one page rendered small.
int DarkestOnPage(const testsupport::TempFolder& dir, const std::string& pdf, int page) {
    // With -singlefile the page number is not added to the name, so the picture is always
    // shot.pgm, and a later call replaces it.
    std::string prefix = dir / "shot";
    std::string n = std::to_string(page);
    if (std::system(("pdftoppm -r 20 -gray -singlefile -f " + n + " -l " + n + " '" + pdf + "' '" + prefix + "'").c_str()) != 0)
        return -1;
    std::ifstream in(prefix + ".pgm", std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    // One whitespace byte separates the header from the binary pixels. Left unread, it would count
    // as the first pixel and shift all the others.
    in.get();
    int darkest = 255;
    for (int i = 0; i < w * h; ++i) darkest = std::min(darkest, in.get());
    return darkest;
}

// A page window view of the page, its Doc given a print record.
PageView* Printable(ViewPage& page) {
    page.Layout();
    // A record that is already there is kept, so a test may call this more than once for a page.
    if (!page.doc()->printRecord) page.doc()->printRecord = xvt_print_create();
    return page.view();
}

// Undoes PrintMakeView as a job's end does.
void FreePrintView(PageView* p) {
    // The Doc is fetched first, as p is gone at the end. Its lock goes back to what the print view
    // noted when it was made, so a Doc that was locked before stays locked.
    Doc* doc = p->doc;
    doc->flags = uint16_t((doc->flags & ~DOC_LOCKED) | ((p->flags & VIEW_PRINT_WAS_LOCKED) ? DOC_LOCKED : 0));
    xvt_vobj_destroy(p->window);
    // The pixmap is cleared before the tools are freed, and the tools pointer before the view is,
    // so neither later call finds what has already been dealt with.
    p->tools->backgroundPixmap = NULL_WIN;
    PageWinFreeTools(p->tools);
    p->tools = nullptr;
    PageWinFreeView(p, true);
}

}  // namespace

TEST(Printing, FourHundredLinesPrintEachOnceWholeOnOnePage) {
    ViewHarness harness;
    testsupport::TempFolder dir;
    std::string pdf = dir / "job.pdf";
    kittest::print_to_pdf(pdf, 300);
    std::string html = "<TITLE>Numbers</TITLE>";
    for (int i = 1; i <= 400; ++i) html += "<P>Line" + std::to_string(i);
    ViewPage& page = harness.Open(html, "http://test/numbers.html");
    PageView* view = Printable(page);
    // Recording starts before the job and covers everything it draws.
    harness.app().record_draws(NULL_WIN);
    ASSERT_EQ(PrintJob(view), 1);
    std::map<std::string, int> seen;
    for (const kittest::DrawCall& d : harness.app().draws()) {
        // rfind from position 0 tests for a prefix, so the title and other text are passed over. A
        // line drawn in pieces would show: "Line40" and "0" for "Line400" would count Line40 twice
        // and leave 399 entries.
        if (d.call != "draw_text" || d.text.rfind("Line", 0) != 0) continue;
        ++seen[d.text];
        // Its baseline lies far enough inside the page for the whole line.
        EXPECT_GE(d.args[1], 0) << d.text;
        // At 300 pixels per inch 3300 is 11 inches, and the baseline has to stay half an inch
        // above that.
        EXPECT_LT(d.args[1], 3300 - 150) << d.text;
    }
    EXPECT_EQ(seen.size(), 400u);
    for (const auto& [text, count] : seen) EXPECT_EQ(count, 1) << text;
    std::vector<kittest::PrintJob> jobs = kittest::print_jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0].finished);
    EXPECT_EQ(jobs[0].title, "Numbers");
    int pages = int(jobs[0].bands.size());
    // Ten pages of 3300 pixels make 33,000, so a job with more than ten runs past what a signed
    // 16-bit coordinate holds.
    EXPECT_GT(pages, 10);  // over 32,767 printer pixels
    EXPECT_EQ(PdfPages(pdf), pages);
    EXPECT_LT(DarkestOnPage(dir, pdf, pages), 128) << "the last page has ink";
}

TEST(Printing, TheJobIsNamedByTitleElseNameElseUrl) {
    struct Case {
        const char* title;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"A title", "a name", "A title"},
        {nullptr, "a name", "a name"},
        {nullptr, nullptr, "http://test/untitled.html"},
    };
    for (const Case& c : cases) {
        ViewHarness harness;
        testsupport::TempFolder dir;
        kittest::print_to_pdf(dir / "job.pdf", 100);
        ViewPage& page = harness.Open("<P>text", "http://test/untitled.html");
        Doc* doc = page.doc();
        // The Doc's strings are allocated with the program's own allocator, so the old ones are
        // freed and replaced by fresh copies, not by pointers to literals.
        MemFree(doc->title);
        MemFree(doc->name);
        doc->title = c.title ? StrDup(c.title) : nullptr;
        doc->name = c.name ? StrDup(c.name) : nullptr;
        ASSERT_EQ(PrintJob(Printable(page)), 1);
        std::vector<kittest::PrintJob> jobs = kittest::print_jobs();
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0].title, c.expected);
    }
}

TEST(Printing, ImagesScaleByThePrinterResolutionNeverBelowOne) {
    struct Case {
        int ppi;
        int32_t scale;
    };
    // The expected scales fit the resolution divided by 96 in whole numbers: 300 gives 3 and 200
    // gives 2. 40 would give 0, at which images would vanish, so it is held at 1.
    for (Case c : {Case{300, 3}, Case{40, 1}, Case{96, 1}, Case{200, 2}}) {
        ViewHarness harness;
        testsupport::TempFolder dir;
        kittest::print_to_pdf(dir / "job.pdf", c.ppi);
        ViewPage& page = harness.Open("<P>text", "http://test/s.html");
        // Made directly, without a job, so the view can be inspected while it exists; the Doc
        // stays locked until FreePrintView.
        PageView* p = PrintMakeView(Printable(page));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->scaleX, c.scale) << c.ppi;
        EXPECT_EQ(p->scaleY, c.scale) << c.ppi;
        EXPECT_EQ(p->resolutionY, c.ppi);
        EXPECT_TRUE(PageWinIsPrintView(p));
        EXPECT_NE(page.doc()->flags & DOC_LOCKED, 0) << "locked while it prints";
        FreePrintView(p);
    }
}

TEST(Printing, TheLockAndTheScrollPositionEndAsTheyWere) {
    for (bool locked : {false, true}) {
        ViewHarness harness;
        testsupport::TempFolder dir;
        kittest::print_to_pdf(dir / "job.pdf", 100);
        std::string html;
        for (int i = 0; i < 80; ++i) html += "<P>line " + std::to_string(i);
        ViewPage& page = harness.Open(html, "http://test/l.html", 300, 200);
        PageView* view = Printable(page);
        ViewScrollToY(view, 300);
        // The position is read back, since scrolling need not land exactly on 300. It has to be
        // above 0, or an origin reset by printing would go unnoticed.
        int32_t origin = view->yOrigin;
        ASSERT_GT(origin, 0);
        if (locked) page.doc()->flags |= DOC_LOCKED;
        ASSERT_EQ(PrintJob(view), 1);
        EXPECT_EQ(bool(page.doc()->flags & DOC_LOCKED), locked);
        EXPECT_EQ(view->yOrigin, origin);
    }
}

TEST(Printing, AnInvalidRecordWarnsOffersPageSetupAndAborts) {
    ViewHarness harness;
    ResRegisterStrings();
    testsupport::TempFolder dir;
    kittest::print_to_pdf(dir / "job.pdf", 100);
    ViewPage& page = harness.Open("<P>text", "http://test/i.html");
    Printable(page);
    // Set only after Printable has made the record. The switch belongs to the test kit and not to
    // this page, so it is turned off again at the end.
    kittest::force_print_invalid(true);
    harness.app().script().page_setup(true);
    PrintDocument(page.frame());
    EXPECT_EQ(harness.app().boxes().texts(KIT_BOX_WARNING),
              std::vector<std::string>{"This is not set up for the current printer."});
    EXPECT_EQ(harness.app().script().shown().size(), 1u) << "page setup was offered";
    EXPECT_STREQ(page.view()->statusText, "Aborted");
    EXPECT_TRUE(kittest::print_jobs().empty());
    kittest::force_print_invalid(false);
}

TEST(Printing, NoPrintWindowAbortsAndAJobThatPrintedSaysDone) {
    ViewHarness harness;
    ResRegisterStrings();
    testsupport::TempFolder dir;
    kittest::print_to_pdf(dir / "job.pdf", 100);
    ViewPage& page = harness.Open("<P>text", "http://test/w.html");
    Printable(page);
    // Another job holds the printer: no print window can be made.
    WINDOW busy = xvt_print_create_win(page.doc()->printRecord, "busy");
    ASSERT_NE(busy, NULL_WIN);
    PrintDocument(page.frame());
    EXPECT_STREQ(page.view()->statusText, "Aborted");
    // Destroying the window releases the printer, and the same page with the same record then
    // prints, so the aborted attempt left nothing behind.
    xvt_vobj_destroy(busy);
    PrintDocument(page.frame());
    EXPECT_STREQ(page.view()->statusText, "Printing done");
    EXPECT_EQ(page.doc()->flags & DOC_LOCKED, 0);
}

TEST(Printing, PrintSetupMakesTheRecordAndOffersTheDialog) {
    ViewHarness harness;
    ViewPage& page = harness.Open("<P>text", "http://test/p.html");
    // Laid out directly and not through Printable, which would already have made the record.
    page.Layout();
    ASSERT_EQ(page.doc()->printRecord, nullptr);
    // The dialog is answered with false, yet the record is expected to exist afterwards.
    harness.app().script().page_setup(false);
    PrintSetup(page.frame());
    EXPECT_NE(page.doc()->printRecord, nullptr);
    EXPECT_EQ(harness.app().script().shown().size(), 1u);
}
