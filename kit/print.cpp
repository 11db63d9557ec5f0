/*
 * Prints by drawing each page into an image and sending that image to a printer or a PDF file.
 * xvt_print_create_win opens the device and the job; then each page is opened, its band fetched,
 * drawn and closed, in that order. Destroying the print window leads to KitPrintForget, which ends
 * the job and lets another begin. Only one job exists at a time, in g_job, while g_jobs logs the
 * pages and bands of jobs.
 */
#include "kit/print.h"

#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <memory>
#include <sys/stat.h>

#include "kit/attr.h"
#include "kit/fsys.h"
#include "kit/object.h"
#include "kit/surface.h"
#include "kit/task.h"
#include "kit/text.h"

// The margins are in points, so 36 is half an inch on each side.
struct PRINT_RCD {
    QPageLayout layout{QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(36, 36, 36, 36)};
};

namespace {

// Pages are drawn into an image first, as every drawing target is: at most
// this resolution, so that a page stays a few tens of megabytes.
constexpr int PRINT_PPI = 300;

// Changes only the answer of xvt_print_is_valid; a job can still be started.
bool g_force_invalid = false;
// When not empty, jobs go to this PDF file, whether or not a printer exists.
std::string g_pdf_path;
int g_pdf_ppi = PRINT_PPI;
std::vector<KitPrintJob> g_jobs;

struct Job {
    WINDOW win = NULL_WIN;
    std::unique_ptr<QPagedPaintDevice> device;
    // Declared after the device so that it is destroyed before it: a painter must not outlive what
    // it paints on.
    QPainter painter;
    QSize page;  // the printable page in printer pixels
    int pages = 0;
    bool page_open = false;
    bool band_given = false;
    RCT band{};
    size_t log = 0;  // its entry in g_jobs
};
std::unique_ptr<Job> g_job;

int Ppi() { return g_pdf_path.empty() ? PRINT_PPI : g_pdf_ppi; }

// A file name made of the title that cannot leave the directory it is put in.
std::string SafeName(const char* title) {
    std::string name;
    // Slashes and control characters become underscores, and leading dots are then removed:
    // "../a/b" turns into "_a_b".
    for (const char* p = title ? title : ""; *p && name.size() < 100; ++p)
        name += (*p == '/' || static_cast<unsigned char>(*p) < 0x20) ? '_' : *p;
    while (!name.empty() && name[0] == '.') name.erase(0, 1);
    return name.empty() ? "print" : name;
}

// Without a printer a job becomes a PDF file in the default directory, under
// a name no other file has.
QString FallbackPdf(const char* title) {
    DIRECTORY dir{};
    xvt_fsys_get_default_dir(&dir);
    std::string base = std::string(dir.path) + "/" + SafeName(title);
    std::string path = base + ".pdf";
    struct stat st;
    // A title "report" tries report.pdf, then report-2.pdf, report-3.pdf and so on.
    for (int n = 2; stat(path.c_str(), &st) == 0 && n < 1000; ++n) path = base + "-" + std::to_string(n) + ".pdf";
    return KitTextToQt(path.c_str());
}

std::unique_ptr<QPagedPaintDevice> OpenDevice(const PRINT_RCD& rec, const char* title) {
    QString name = KitTextToQt(title ? title : "");
    if (!g_pdf_path.empty()) {
        auto pdf = std::make_unique<QPdfWriter>(KitTextToQt(g_pdf_path.c_str()));
        pdf->setResolution(g_pdf_ppi);
        pdf->setPageLayout(rec.layout);
        pdf->setTitle(name);
        pdf->setCreator("Pelicarte");
        return pdf;
    }
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(FallbackPdf(title));
    }
    // The same resolution as the page image, so that a page needs no scaling where the printer
    // accepts it.
    printer->setResolution(PRINT_PPI);
    printer->setPageLayout(rec.layout);
    printer->setDocName(name);
    printer->setCreator("Pelicarte");
    return printer;
}

// The page image goes to the printable part of the device page, scaled when
// the device's resolution is not the kit's.
void SendPage(Job& job) {
    KitSurface* s = KitSurfaceOf(job.win);
    if (!s) return;
    job.painter.drawImage(QRect(0, 0, job.device->width(), job.device->height()), s->image);
}

}  // namespace

PRINT_RCD* xvt_print_create() { return new PRINT_RCD; }

void xvt_print_destroy(PRINT_RCD* rec) { delete rec; }

BOOLEAN xvt_print_is_valid(const PRINT_RCD* rec) { return rec && !g_force_invalid ? TRUE : FALSE; }

// Runs fn on the calling thread and returns when it is done; the answer is whether fn was given
// and succeeded.
BOOLEAN xvt_print_start_thread(PRINT_THREAD_FN fn, long data) { return fn && fn(data) ? TRUE : FALSE; }

WINDOW xvt_print_create_win(PRINT_RCD* rec, const char* title) {
    KitPrintInfo info;
    if (!rec || g_job || !KitPrintGetInfo(rec, &info)) return NULL_WIN;
    auto screen = KitObjectFind(reinterpret_cast<WINDOW>(xvt_vobj_get_attr(NULL_WIN, ATTR_SCREEN_WINDOW)));
    if (!screen) return NULL_WIN;
    auto job = std::make_unique<Job>();
    job->page = QSize(static_cast<int>(info.width), static_cast<int>(info.height));
    job->device = OpenDevice(*rec, title);
    // The output is opened before any kit object exists, so a failure here has only the local job
    // to release.
    if (!job->device || !job->painter.begin(job->device.get())) return NULL_WIN;
    // Text and rules must stay crisp: no lossy compression of the page images.
    job->painter.setRenderHint(QPainter::LosslessImageRendering);
    job->painter.setRenderHint(QPainter::SmoothPixmapTransform);

    KitObject* obj = KitObjectNew(WIN_PRINT, screen->handle);
    obj->place = KitPlace::Pixmap;
    obj->created = true;
    obj->title = title ? title : "";
    obj->surface = std::make_unique<KitSurface>(obj->handle, job->page);
    obj->surface->ppi_x = static_cast<int>(info.ppi_x);
    obj->surface->ppi_y = static_cast<int>(info.ppi_y);
    obj->client_size = job->page;
    // g_job is not set yet, so KitPrintForget will not recognise this window; the painter is
    // therefore ended here by hand.
    if (obj->surface->image.isNull()) {
        job->painter.end();
        KitObjectDestroy(obj->handle);
        return NULL_WIN;
    }
    job->win = obj->handle;
    // The whole page as top, left, bottom, right. The casts to short cannot overflow, because
    // KitPrintGetInfo refuses pages beyond 32767 pixels.
    job->band = RCT{0, 0, static_cast<short>(info.height), static_cast<short>(info.width)};
    // Logged only now that nothing more can fail, so refused jobs leave no entry.
    g_jobs.push_back(KitPrintJob{obj->title, {}, false});
    job->log = g_jobs.size() - 1;
    g_job = std::move(job);
    return obj->handle;
}

// The record is ignored: the job keeps the layout it was created with.
BOOLEAN xvt_print_open_page(PRINT_RCD*) {
    if (!g_job || g_job->page_open) return FALSE;
    KitSurface* s = KitSurfaceOf(g_job->win);
    if (!s) return FALSE;
    // The device begins with its first page; each later one is asked for.
    if (g_job->pages > 0 && !g_job->device->newPage()) return FALSE;
    // One image serves all pages, so the previous page has to be wiped out first.
    s->image.fill(Qt::white);
    g_job->page_open = true;
    g_job->band_given = false;
    g_jobs[g_job->log].bands.push_back(0);
    return TRUE;
}

BOOLEAN xvt_print_close_page(PRINT_RCD*) {
    if (!g_job || !g_job->page_open) return FALSE;
    SendPage(*g_job);
    g_job->page_open = false;
    ++g_job->pages;
    return TRUE;
}

// A page is a single band: the first call after opening it answers the full page, the next one
// null, which ends the caller's band loop. The pointer is into the job and dies with it.
const RCT* xvt_print_get_next_band() {
    if (!g_job || !g_job->page_open || g_job->band_given) return nullptr;
    g_job->band_given = true;
    ++g_jobs[g_job->log].bands.back();
    return &g_job->band;
}

bool KitPrintGetInfo(const PRINT_RCD* rec, KitPrintInfo* info) {
    if (!rec || !info) return false;
    int ppi = Ppi();
    // The area inside the margins, in pixels: Letter with half-inch margins is 540 x 720 points,
    // which at 300 per inch makes 2250 x 3000.
    QSize page = rec->layout.paintRectPixels(ppi).size();
    if (page.isEmpty() || page.width() > 32767 || page.height() > 32767) return false;
    *info = KitPrintInfo{page.height(), page.width(), ppi, ppi};
    return true;
}

void KitPrintForceInvalid(bool invalid) { g_force_invalid = invalid; }

BOOLEAN KitPrintPageSetup(PRINT_RCD* rec) {
    if (!rec) return FALSE;
    // The dialog works on a temporary printer, so cancelling it leaves the record as it was.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(rec->layout);
    QPageSetupDialog dialog(&printer, KitTaskMainWindow());
    if (dialog.exec() != QDialog::Accepted) return FALSE;
    rec->layout = printer.pageLayout();
    return TRUE;
}

void KitPrintPage(const PRINT_RCD* rec, double* width_pt, double* height_pt, bool* landscape) {
    QSizeF size = rec ? rec->layout.pageSize().size(QPageSize::Point) : QSizeF();
    bool wide = rec && rec->layout.orientation() == QPageLayout::Landscape;
    // The page size is stored upright whatever the orientation, so landscape swaps the sides:
    // Letter gives 792 x 612 instead of 612 x 792. Each output pointer may be null.
    if (width_pt) *width_pt = wide ? size.height() : size.width();
    if (height_pt) *height_pt = wide ? size.width() : size.height();
    if (landscape) *landscape = wide;
}

// Takes effect with the next job, as an open one already has its device. An empty path returns to
// the printers, and a resolution of 0 or less to PRINT_PPI.
void KitPrintToPdf(const std::string& path, int ppi) {
    g_pdf_path = path;
    g_pdf_ppi = ppi > 0 ? ppi : PRINT_PPI;
}

void KitPrintForget(WINDOW win) {
    // KitObjectDestroy calls this for every object that goes, so anything but the job's own window
    // is passed over.
    if (!g_job || g_job->win != win) return;
    // A page left open is still printed. This must happen while the window's record exists, since
    // SendPage reads its surface.
    if (g_job->page_open) xvt_print_close_page(nullptr);
    // Ending the painter completes the document, so it comes before the job and its device are
    // freed.
    g_job->painter.end();
    g_jobs[g_job->log].finished = true;
    g_job.reset();
}

// The live list, not a copy; an entry counts as finished only once its print window has been
// destroyed.
const std::vector<KitPrintJob>& KitPrintJobs() { return g_jobs; }
void KitPrintClearJobs() { g_jobs.clear(); }
