/*
 * While no help file is open, topic bindings gather in g_queue; once g_file is set, HelpSetAssoc
 * passes each one straight to the kit. The change comes inside HelpKitHook: the first help request
 * calls HelpFindFile and then replays the queued bindings through HelpSetAssoc, which by then
 * takes its open-file path. HelpCloseFile returns everything to the starting state, with no
 * bindings kept for a file opened later.
 */
#include "shell/helpfile.h"

#include <cstring>
#include <vector>

#include "kit/attr.h"
#include "kit/dm.h"
#include "kit/fsys.h"
#include "kit/win.h"
#include "shell/app.h"

namespace {

XVT_HELP_INFO g_file = nullptr;
// The queue exists only while no file is open; opening one consumes it.
std::vector<HelpAssoc> g_queue;
// The slot the next queued binding goes into; -1 makes HelpSetAssoc add a block first.
int32_t g_freeSlot = -1;

bool IsHelpRequest(const EVENT& ev) {
    return ev.type == E_HELP || (ev.type == E_COMMAND && ev.v.cmd.tag >= M_HELP_FIRST && ev.v.cmd.tag <= M_HELP_LAST);
}

// The next free slot after the one just taken, else from the start up to
// it; -1 when every slot is taken.
int32_t NextFreeSlot(int32_t taken) {
    // The slot just taken is left out of both scans. With 50 slots and slot 49 just filled, the
    // first loop finds nothing and the second returns the lowest free slot.
    int32_t size = static_cast<int32_t>(g_queue.size());
    for (int32_t i = taken + 1; i < size; ++i)
        if (!g_queue[static_cast<size_t>(i)].window) return i;
    for (int32_t i = 0; i < taken && i < size; ++i)
        if (!g_queue[static_cast<size_t>(i)].window) return i;
    return -1;
}

void Apply(const HelpAssoc& a) {
    switch (a.kind) {
    case HELP_ASSOC_WINDOW: xvt_help_set_win_assoc(g_file, a.window, a.topic, 0); break;
    case HELP_ASSOC_CONTROL:
        // The control is looked up only now, not when the binding was queued; if the window has no
        // such control, the binding is dropped.
        if (WINDOW ctl = xvt_win_get_ctl(a.window, a.id)) xvt_help_set_win_assoc(g_file, ctl, a.topic, 0);
        break;
    case HELP_ASSOC_MENU: xvt_help_set_menu_assoc(g_file, a.window, a.id, a.topic, 0); break;
    default: break;
    }
}

}  // namespace

void HelpInstallKitHook() {
    xvt_vobj_set_attr(NULL_WIN, ATTR_HELP_HOOK, reinterpret_cast<long>(HelpKitHook));
}

long HelpKitHook(XVT_HELP_INFO info, WINDOW win, EVENT* ev) {
    if (!ev) return 1;
    if (!g_file) {
        if (!IsHelpRequest(*ev) || !HelpFindFile()) return 1;
        // The bindings move to a local vector, so the queue is already empty while HelpSetAssoc
        // runs on each.
        std::vector<HelpAssoc> queued;
        queued.swap(g_queue);
        g_freeSlot = 0;
        for (const HelpAssoc& a : queued)
            if (a.window) HelpSetAssoc(a.window, a.id, a.topic, a.kind);
        // The kit's information names no file of ours yet.
        info = nullptr;
    }
    return xvt_help_process_event(info ? info : g_file, win, ev) ? 0 : 1;
}

bool HelpFindFile() {
    if (g_file) return true;
    FILE_SPEC spec{};
    xvt_fsys_get_default_dir(&spec.dir);
    // The copy stops one byte short of the array; the zeroed spec supplies the ending NUL.
    std::strncpy(spec.name, AppConfig.base_name, sizeof spec.name - 1);
    g_file = xvt_help_open_helpfile(&spec, 0);
    while (!g_file) {
        FL_STATUS status = xvt_dm_post_file_open(&spec, "Please Find and Open help file...");
        switch (status) {
        case FL_NOT_READABLE: xvt_dm_post_error("Help file is unreadable, please choose another."); break;
        case FL_IS_DIR: xvt_dm_post_error("Invalid help file, please choose another."); break;
        case FL_OK:
            g_file = xvt_help_open_helpfile(&spec, 0);
            if (!g_file) xvt_dm_post_note("Invalid help file, please choose another.");
            break;
        // A dialog that fails would fail again: asking on would never end.
        default: return false;
        }
    }
    return true;
}

void HelpSetAssoc(WINDOW win, int32_t id, int32_t topic, int16_t kind) {
    HelpAssoc binding{win, id, topic, kind};
    if (g_file) {
        Apply(binding);
        return;
    }
    if (!win) return;
    // The first binding finds no slots, so the queue grows to 50 and slot 0 is used. When all 50
    // are taken g_freeSlot is -1, and the next binding grows it to 100 and takes slot 50.
    if (g_freeSlot < 0 || g_freeSlot >= static_cast<int32_t>(g_queue.size())) {
        g_freeSlot = static_cast<int32_t>(g_queue.size());
        g_queue.resize(g_queue.size() + HELP_ASSOC_BLOCK, HelpAssoc{NULL_WIN, 0, 0, 0});
    }
    g_queue[static_cast<size_t>(g_freeSlot)] = binding;
    g_freeSlot = NextFreeSlot(g_freeSlot);
}

void HelpForgetWindow(WINDOW win) {
    if (g_file || !win) return;
    for (size_t i = 0; i < g_queue.size(); ++i) {
        if (g_queue[i].window != win) continue;
        g_queue[i] = HelpAssoc{NULL_WIN, 0, 0, 0};
        // A window may have several bindings, so the scan goes on. The last slot freed is used
        // next; NextFreeSlot finds the others later.
        g_freeSlot = static_cast<int32_t>(i);
    }
}

void HelpCloseFile() {
    g_queue.clear();
    g_queue.shrink_to_fit();
    g_freeSlot = -1;
    if (g_file) xvt_help_close_helpfile(g_file);
    g_file = nullptr;
}

int32_t HelpQueueCapacity() { return static_cast<int32_t>(g_queue.size()); }

int32_t HelpQueuedCount() {
    int32_t n = 0;
    for (const HelpAssoc& a : g_queue)
        if (a.window) ++n;
    return n;
}

XVT_HELP_INFO HelpOpenFile() { return g_file; }

void HelpFrontEndReset() { HelpCloseFile(); }
