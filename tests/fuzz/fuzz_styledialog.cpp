// Reads arbitrary bytes as a style sheet file and, when the reader takes
// them, opens the sheet in the Edit Style dialog on the kit (offscreen,
// fixed metrics) as a sheet shown as a page opens it: every category, every
// item of it and every list level is shown, then OK is pressed (twice at
// most, for a colour refused once).  Shown and kept unchanged, the sheet
// writes the very same text as before; the same with Cancel, whose copy is
// freed (a leak shows).  The list of loaded sheets is as it was after each.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor/services.h"
#include "kit/app.h"
#include "kit/attr.h"
#include "kit/dlg.h"
#include "kit/dm.h"
#include "kit/list.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/store.h"
#include "res/resources.h"
#include "tests/fuzz/fuzztext.h"
#include "view/services.h"

namespace {

bool g_ok = true;
bool g_walked = false;

void IgnoreBoxes(KitBoxKind, const char*) {}

long IgnoreEvents(WINDOW, EVENT*) { return 0; }

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

// The control's event as the user's choice or click gives it.
void Send(WINDOW dlg, long id) {
    WINDOW ctl = xvt_win_get_ctl(dlg, id);
    Check(ctl != NULL_WIN, "the dialog has its control");
    EVENT ev{};
    ev.type = E_CONTROL;
    ev.v.ctl.id = id;
    ev.v.ctl.ci.type = xvt_vobj_get_type(ctl);
    ev.v.ctl.ci.win = ctl;
    xvt_win_dispatch_event(dlg, &ev);
}

void Choose(WINDOW dlg, long id, int row) {
    xvt_list_set_sel(xvt_win_get_ctl(dlg, id), row, TRUE);
    Send(dlg, id);
}

void Walk(WINDOW dlg) {
    g_walked = true;
    for (int category = EDIT_STYLE_PARAGRAPHS; category <= EDIT_STYLE_RULE; ++category) {
        Choose(dlg, EDIT_STYLE_CATEGORY, category);
        int items = xvt_list_count_all(xvt_win_get_ctl(dlg, EDIT_STYLE_ITEM));
        Check(items > 0, "a category lists its items");
        for (int item = 0; item < items; ++item) {
            Choose(dlg, EDIT_STYLE_ITEM, item);
            if (category == EDIT_STYLE_LISTS)
                for (int level = 0; level < STYLE_LEVEL_COUNT; ++level) Choose(dlg, EDIT_STYLE_LEVEL, level);
        }
    }
    if (g_ok) {
        for (int press = 0; press < 2 && xvt_vobj_is_valid(dlg); ++press) Send(dlg, EDIT_STYLE_OK);
        Check(!xvt_vobj_is_valid(dlg), "a second OK closes the dialog");
    } else {
        Send(dlg, EDIT_STYLE_CANCEL);
        Check(!xvt_vobj_is_valid(dlg), "Cancel closes the dialog");
    }
}

bool StartKit() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    KitSetBoxPresenter(IgnoreBoxes);
    KitAppSetTestMode(true);
    KitAttrSetFixedMetrics(true);
    static char name[] = "fuzz_styledialog";
    static char* argv[] = {name, nullptr};
    KIT_CONFIG config{1000, 103, "Pelicart", "Pelicarte", "Pelicarte"};
    xvt_app_create(1, argv, 0, IgnoreEvents, &config);
    ResRegisterAll();
    StyleInit(nullptr);
    KitSetModalHook(Walk);
    return true;
}

std::string Written(StyleSheet* sheet) {
    StoreWriter* writer = StoreCreate(200, STYLE_MIME_TYPE);
    Check(StyleSave(writer, "fuzz.stl", sheet, 0, nullptr) == 1, "the sheet is written");
    return fuzztext::Page(writer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = StartKit();
    (void)started;
    // An empty buffer is no file to fmemopen.
    if (size == 0) return 0;
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    Check(file != nullptr, "the bytes open as a file");
    // A name no file has: an unchanged sheet is never saved.
    StyleSheet* sheet = StyleReadFile(file, "/nonexistent/fuzz.stl", NULL_WIN, nullptr);
    std::fclose(file);
    if (!sheet) return 0;
    std::string before = Written(sheet);
    for (bool ok : {true, false}) {
        g_ok = ok;
        g_walked = false;
        StyleCurrent = sheet;
        StyleDlgEditSheet(NULL_WIN);
        Check(g_walked, "the dialog opened");
        Check(StyleCurrent == sheet, "the sheet is current again");
        Check(StyleBuiltIn()->next == sheet && !sheet->next, "the list holds the sheet alone");
        Check(!(sheet->flags & STYLE_CANCELLED), "the sheet itself is never cancelled");
        Check(Written(sheet) == before, ok ? "OK keeps an unchanged sheet as it was" : "Cancel changes nothing");
    }
    StyleUnload(sheet);
    return 0;
}
