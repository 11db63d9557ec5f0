// All of the program's resource tables at once, as the start-up registers them.
#pragma once

// Strings, menu bars, accelerators, toolbar texts, window definitions,
// pictures and cursors.
void ResRegisterAll();
