#include "kit/print.h"

#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrinter>

#include "kit/task.h"

struct PRINT_RCD {
    QPageLayout layout{QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(36, 36, 36, 36)};
};

namespace {

bool g_force_invalid = false;

}  // namespace

PRINT_RCD* xvt_print_create() { return new PRINT_RCD; }

void xvt_print_destroy(PRINT_RCD* rec) { delete rec; }

BOOLEAN xvt_print_is_valid(const PRINT_RCD* rec) { return rec && !g_force_invalid ? TRUE : FALSE; }

void KitPrintForceInvalid(bool invalid) { g_force_invalid = invalid; }

BOOLEAN KitPrintPageSetup(PRINT_RCD* rec) {
    if (!rec) return FALSE;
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
    if (width_pt) *width_pt = wide ? size.height() : size.width();
    if (height_pt) *height_pt = wide ? size.width() : size.height();
    if (landscape) *landscape = wide;
}
