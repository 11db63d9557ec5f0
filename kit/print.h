// Printing.  A print record holds the page a document prints on (page setup
// edits it).  A job runs in the print thread's routine: it makes the print
// window, then for each page opens it, draws each band the kit hands out with
// the xvt_dwin_* calls, and closes it; destroying the print window ends the
// document.  The print window is a drawing target at the printer's
// resolution whose client area is the printable part of the page (the page
// less its margins); fonts scale with that resolution.  Each page is one
// band, the whole printable page.  One job at a time.
#pragma once
#include <string>
#include <vector>

#include "kit/types.h"

// A record for the default page (Letter, portrait, half-inch margins); the
// caller destroys it.
PRINT_RCD* xvt_print_create();
void xvt_print_destroy(PRINT_RCD* rec);
// Whether the record suits the current printer: always, on this platform,
// unless a test says otherwise.
BOOLEAN xvt_print_is_valid(const PRINT_RCD* rec);

// The job's routine runs at once on this thread, and start_thread returns when
// it does (TRUE when it answered non-zero).  No events are processed meanwhile.
using PRINT_THREAD_FN = BOOLEAN (*)(long data);
BOOLEAN xvt_print_start_thread(PRINT_THREAD_FN fn, long data);

// The print window of a job with the title (the printer's document name);
// null when the printer cannot be opened or a job is already printing.
WINDOW xvt_print_create_win(PRINT_RCD* rec, const char* title);
// Begins the next page, blank; FALSE when there is no job or a page is open.
BOOLEAN xvt_print_open_page(PRINT_RCD* rec);
// Sends what the page holds to the printer; FALSE when no page is open.
BOOLEAN xvt_print_close_page(PRINT_RCD* rec);
// The open page's next band in the print window's coordinates: the whole
// printable page the first time, then null.
const RCT* xvt_print_get_next_band();

// Inside the kit and for its test driver.
// The printable page in printer pixels and the printer's pixels per inch.
struct KitPrintInfo {
    long height, width;
    long ppi_y, ppi_x;
};
bool KitPrintGetInfo(const PRINT_RCD* rec, KitPrintInfo* info);
void KitPrintForceInvalid(bool invalid);
// The platform's page setup dialog on the record (dm.h's presenter).
BOOLEAN KitPrintPageSetup(PRINT_RCD* rec);
// The record's page as width and height in points, and its orientation.
void KitPrintPage(const PRINT_RCD* rec, double* width_pt, double* height_pt, bool* landscape);
// Jobs go to a PDF file at the resolution instead of the printer (an empty
// path: the printer again).
void KitPrintToPdf(const std::string& path, int ppi);
// The print window is going: the document ends (an open page is sent first).
void KitPrintForget(WINDOW win);
// What each job printed, in order, since the log was last cleared.
struct KitPrintJob {
    std::string title;
    std::vector<int> bands;  // bands handed out, one entry per page opened
    bool finished = false;   // the print window was destroyed
};
const std::vector<KitPrintJob>& KitPrintJobs();
void KitPrintClearJobs();
