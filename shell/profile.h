// The profiling table: elapsed time charged to named slots, reported to the
// debug trace at exit.
#pragma once
#include <cstdint>

// The slots a run can name; a name past them is charged to the slot in use.
constexpr int PROFILE_SLOTS = 32;

// Slot 0 becomes "init" and the one in use; the clock of the last charge is
// taken now.  Every other slot is made free.
void AppProfileStart();
// Charges the time since the last charge to the slot in use, then makes the
// slot of the name the one in use: the slot holding that very pointer (names
// are compared by identity), else the first free one, its time at 0; with
// every slot taken by other names the slot in use stays.  Answers the name
// that was in use, so that the caller can go back to it.
const char* AppProfileEnter(const char* name);
// Charges the time since the last charge, then writes one trace line per
// named slot: "-- NAME\tMILLISECONDS\tPERCENT%" of the total of the slots;
// without the percentage when the total is 0.
void AppProfileReport();
// The milliseconds charged to the slot (for tests); 0 for a free one.
uint64_t AppProfileMillis(int slot);
const char* AppProfileName(int slot);
