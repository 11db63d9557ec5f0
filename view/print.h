// Printing a page: Print Setup and Print of a page window, the print view
// that lays the page out again at the printer's resolution in pages of the
// printable height, and the job that walks its pages and the kit's bands.
#pragma once

#include "kit/types.h"

struct PageView;

// The Doc's print record made when it has none, then the page setup dialog
// on it.
void PrintSetup(WINDOW pageWin);
// The Print command: a record valid for the printer (page setup offered
// once when it is not), then the job.  The status line says "Printing done"
// when the job printed and "Aborted" when it did not.
void PrintDocument(WINDOW pageWin);
// A view of the printed view's Doc in a new print window of the job title
// (the Doc's title, else its name, else its URL), laid out at the printer's
// resolution; the Doc locked meanwhile.  Null when the printer information
// or the print window cannot be had.
PageView* PrintMakeView(PageView* view);
// Prints every page of the view's Doc, each band by ViewPrintBand; the Doc's
// lock and the view's scroll position end as they were.  Answers 1 when
// every page printed; 0 when no print view could be made, the kit refused to
// open or close a page, or a page printed no height (which would repeat for
// ever).
int PrintJob(PageView* view);
