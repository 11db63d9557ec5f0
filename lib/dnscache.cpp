#include "lib/dnscache.h"

#include <string>

namespace {

struct Entry {
    std::string name;  // "" for an unused entry
    uint32_t address = 0;
};

Entry g_entries[DNS_CACHE_SIZE];
int g_cursor = 0;  // the entry replaced next

}  // namespace

bool DnsCacheFind(const char* name, uint32_t* address) {
    if (!name || !*name) return false;
    // Oldest first, so that of two g_entries for one name the earlier answers.
    for (int i = 0; i < DNS_CACHE_SIZE; ++i) {
        const Entry& e = g_entries[(g_cursor + i) % DNS_CACHE_SIZE];
        if (!e.name.empty() && e.name == name) {
            *address = e.address;
            return true;
        }
    }
    return false;
}

void DnsCacheAdd(const char* name, uint32_t address) {
    if (!name || !*name) return;
    g_entries[g_cursor] = Entry{name, address};
    g_cursor = (g_cursor + 1) % DNS_CACHE_SIZE;
}

void DnsCacheClear() {
    for (Entry& e : g_entries) e = Entry{};
    g_cursor = 0;
}
