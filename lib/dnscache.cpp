#include "lib/dnscache.h"

#include <string>

namespace {

struct Entry {
    std::string name;  // "" for an unused entry
    uint32_t address = 0;
};

Entry entries[DNS_CACHE_SIZE];
int cursor = 0;  // the entry replaced next

}  // namespace

bool DnsCacheFind(const char* name, uint32_t* address) {
    if (!name || !*name) return false;
    // Oldest first, so that of two entries for one name the earlier answers.
    for (int i = 0; i < DNS_CACHE_SIZE; ++i) {
        const Entry& e = entries[(cursor + i) % DNS_CACHE_SIZE];
        if (!e.name.empty() && e.name == name) {
            *address = e.address;
            return true;
        }
    }
    return false;
}

void DnsCacheAdd(const char* name, uint32_t address) {
    if (!name || !*name) return;
    entries[cursor] = Entry{name, address};
    cursor = (cursor + 1) % DNS_CACHE_SIZE;
}

void DnsCacheClear() {
    for (Entry& e : entries) e = Entry{};
    cursor = 0;
}
