/*
 * Keeps a running clock over a fixed table, with one slot current at a time. Entering a name or
 * reporting first closes the stretch since the last charge, so time under a nested name is not
 * counted twice. AppProfileStart must come first, since it names slot 0 and sets the clock.
 */
#include "shell/profile.h"

#include <cinttypes>

#include "plat/tick.h"
#include "shell/services.h"

namespace {

struct ProfileSlot {
    const char* name;  // null for a free slot
    uint64_t millis;   // 64 bits: a run of weeks cannot wrap it
};

// Named slots fill from index 0 without gaps, so the first null name ends both the search and the
// report.
ProfileSlot g_slots[PROFILE_SLOTS];
int g_current = 0;
uint32_t g_lastCharge = 0;

void Charge() {
    uint32_t now = GetTickCount();
    g_slots[g_current].millis += PlatTickElapsed(g_lastCharge, now);
    g_lastCharge = now;
}

}  // namespace

void AppProfileStart() {
    for (ProfileSlot& slot : g_slots) slot = ProfileSlot{nullptr, 0};
    g_slots[0].name = "init";
    g_current = 0;
    g_lastCharge = GetTickCount();
}

const char* AppProfileEnter(const char* name) {
    Charge();
    const char* before = g_slots[g_current].name;
    for (int i = 0; i < PROFILE_SLOTS; ++i) {
        if (!g_slots[i].name) {
            g_slots[i] = ProfileSlot{name, 0};
            g_current = i;
            break;
        }
        if (g_slots[i].name == name) {
            g_current = i;
            break;
        }
    }
    return before;
}

void AppProfileReport() {
    Charge();
    int used = 0;
    uint64_t total = 0;
    while (used < PROFILE_SLOTS && g_slots[used].name) total += g_slots[used++].millis;
    for (int i = 0; i < used; ++i) {
        const ProfileSlot& slot = g_slots[i];
        // The division truncates: three slots of 1 ms each print 33%, which adds up to 99.
        if (total)
            MsgTrace("-- %s\t%" PRIu64 "\t%" PRIu64 "%%\n", slot.name, slot.millis, slot.millis * 100 / total);
        else
            MsgTrace("-- %s\t%" PRIu64 "\n", slot.name, slot.millis);
    }
}

uint64_t AppProfileMillis(int slot) { return slot >= 0 && slot < PROFILE_SLOTS ? g_slots[slot].millis : 0; }

const char* AppProfileName(int slot) { return slot >= 0 && slot < PROFILE_SLOTS ? g_slots[slot].name : nullptr; }
