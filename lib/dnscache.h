// The resolver's cache of the addresses it has found: 16 entries, the
// oldest replaced first.  Names compare exactly, case and all, as they were
// asked for; entries never expire.
#pragma once
#include <cstdint>

constexpr int DNS_CACHE_SIZE = 16;

// Writes the address cached for the name (the entry made first, when two
// hold it) and answers true; false when none holds it.
bool DnsCacheFind(const char* name, uint32_t* address);
// Puts the name and its address in the place of the oldest entry.
void DnsCacheAdd(const char* name, uint32_t address);
// Empties every entry and starts again from the first.
void DnsCacheClear();
