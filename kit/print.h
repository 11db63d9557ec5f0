// Print records: the page a document prints on.  Only what the page setup
// dialog needs is here yet; the print window, pages and bands come with the
// rest of printing.
#pragma once
#include "kit/types.h"

// A record for the default page (Letter, portrait); the caller destroys it.
PRINT_RCD* xvt_print_create();
void xvt_print_destroy(PRINT_RCD* rec);
// Whether the record suits the current printer: always, on this platform,
// unless a test says otherwise.
BOOLEAN xvt_print_is_valid(const PRINT_RCD* rec);

// Inside the kit and for its test driver.
void KitPrintForceInvalid(bool invalid);
// The platform's page setup dialog on the record (dm.h's presenter).
BOOLEAN KitPrintPageSetup(PRINT_RCD* rec);
// The record's page as width and height in points, and its orientation.
void KitPrintPage(const PRINT_RCD* rec, double* width_pt, double* height_pt, bool* landscape);
