// Accelerators: keys that give a command before any window or control sees
// them.  The kit's table is the accelerator resource KIT_ACCEL_TABLE (res.h
// registers it).  A key in it sends E_COMMAND{tag} to the active MDI child,
// or to the task window when none is active, whether or not a menu item with
// that tag exists or is greyed; the key goes no further.  The first entry of
// a key wins.  Accelerators apply while the keyboard focus is in the task
// window, an MDI child or a tool window, never in a dialog.
#pragma once

constexpr long KIT_ACCEL_TABLE = 9001;

constexpr int ACCEL_CTRL = 0x1;
constexpr int ACCEL_SHIFT = 0x2;
constexpr int ACCEL_ALT = 0x4;

// Function keys in accelerator tables (they never arrive as E_CHAR).
constexpr int K_F(int n) { return 0x1000 + n; }

// Inside the kit.
// Starts watching the application's keys (once).
void KitAccelInstall();
