// Reads arbitrary bytes as the preferences file: every list row it keeps has
// its texts, no more than seven recent links stand, and the file written from
// what was read reads back, refusing no line, to the very same file.  Each
// list, shown in the list preferences dialog (on the kit, offscreen) and
// stored by Done as it stands, gives the very same file too.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "document/services.h"
#include "editor/services.h"
#include "lib/mime.h"
#include "kit/app.h"
#include "kit/attr.h"
#include "kit/dlg.h"
#include "kit/dm.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "res/resources.h"
#include "shell/listprefs.h"
#include "shell/services.h"
#include "sitebox/services.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

bool g_done = false;

void IgnoreBoxes(KitBoxKind, const char*) {}

long IgnoreEvents(WINDOW, EVENT*) { return 0; }

// Done, as its click gives it, once the dialog shows.
void PressDone(WINDOW dlg) {
    WINDOW done = xvt_win_get_ctl(dlg, PREF_LIST_DONE);
    Check(done != NULL_WIN);
    EVENT ev{};
    ev.type = E_CONTROL;
    ev.v.ctl.id = PREF_LIST_DONE;
    ev.v.ctl.ci.type = CTL_BUTTON;
    ev.v.ctl.ci.win = done;
    xvt_win_dispatch_event(dlg, &ev);
    g_done = !xvt_vobj_is_valid(dlg);
}

bool StartKit() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    KitSetBoxPresenter(IgnoreBoxes);
    KitAppSetTestMode(true);
    KitAttrSetFixedMetrics(true);
    static char name[] = "fuzz_prefs";
    static char* argv[] = {name, nullptr};
    KIT_CONFIG config{1000, 103, "Pelicart", "Pelicarte", "Pelicarte"};
    xvt_app_create(1, argv, 0, IgnoreEvents, &config);
    ResRegisterAll();
    KitSetModalHook(PressDone);
    return true;
}

std::string Written() {
    char* buf = nullptr;
    size_t len = 0;
    FILE* out = open_memstream(&buf, &len);
    Check(out != nullptr);
    const RCT client{30, 20, 450, 620}, screen{0, 0, 480, 640};
    Check(PrefWriteFile(out, client, screen));
    std::fclose(out);
    std::string text(buf, len);
    std::free(buf);
    return text;
}

void Reset() {
    PrefReset();
    ClipClearRecentLinks();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = StartKit();
    (void)started;
    Reset();
    PrefReadText(std::string(reinterpret_cast<const char*>(data), size));
    const PrefPair* lists[] = {MimeGetExtTable(), LoadGetViewers(), SaveGetFilters(), LoadGetInputFilters(),
                               GraphGetUserIcons()};
    for (const PrefPair* rows : lists)
        for (const PrefPair* row = rows; row->first; ++row) Check(row->second != nullptr);
    for (const PrefPair* row = PrefGetServers(); row->first; ++row) Check(row->second == nullptr);
    Check(ClipRecentLinkCount() >= 0 && ClipRecentLinkCount() <= 7);

    std::string first = Written();
    for (int category = 0; category < PREF_LIST_COUNT; ++category) {
        g_done = false;
        PrefListOpen(category);
        Check(g_done);
    }
    Check(Written() == first);
    Reset();
    PrefReadText(first);
    // What the program writes it reads back without refusing a line, so a
    // file it wrote never needs a backup.
    Check(PrefRefusedLines().empty());
    std::string second = Written();
    Check(first == second);
    Reset();
    return 0;
}
