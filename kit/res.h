// The kit's resources.  The program registers its tables at start-up; the kit
// itself holds none.  Tests register their own.
#pragma once
#include <cstddef>

struct KitStringRes {
    long id;
    const char* text;  // exactly as the program shows it
};

// Adds a table of strings; an id registered again takes the newer text.
void KitResRegisterStrings(const KitStringRes* table, size_t count);
// Forgets every registered string.
void KitResClearStrings();

// The string of the id into buf, cut to size - 1 bytes; null when the id has no
// string (buf is then "").
char* xvt_res_get_str(long id, char* buf, long size);
