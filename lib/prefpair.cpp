/*
 * Replaces, extends and frees lists of text pairs, telling owned rows from built-in ones by
 * comparing array pointers. Both install and append can release the old array, so a pointer from
 * rows() must be fetched again afterwards.
 */
#include "lib/prefpair.h"

#include "lib/memory.h"
#include "lib/strings.h"

void PrefPairFreeList(PrefPair* rows) {
    if (!rows) return;
    PrefPair* row = rows;
    for (; row->first; ++row) {
        MemFree(row->first);
        MemFree(row->second);
    }
    MemFree(row->second);
    MemFree(rows);
}

void PrefPairTable::install(PrefPair* rows) {
    PrefPair* old = rows_;
    rows_ = rows ? rows : builtin_;
    // Installing the list already in use must not free it.
    if (old != rows_ && old != builtin_) PrefPairFreeList(old);
}

bool PrefPairTable::append(char* first, char* second) {
    size_t count = 0;
    while (rows_[count].first) ++count;
    PrefPair* grown;
    if (rows_ == builtin_) {
        // The built-in texts stay where they are: the new list owns copies.
        grown = static_cast<PrefPair*>(myalloc((count + 2) * sizeof(PrefPair)));
        for (size_t i = 0; i < count; ++i) grown[i] = PrefPair{StrDup(rows_[i].first), StrDup(rows_[i].second)};
    } else {
        // On failure rows_ still points to the valid old block, and only the two new texts are
        // freed.
        grown = static_cast<PrefPair*>(myrealloc(rows_, (count + 2) * sizeof(PrefPair)));
        if (!grown) {
            MemFree(first);
            MemFree(second);
            return false;
        }
    }
    grown[count] = PrefPair{first, second};
    grown[count + 1] = PrefPair{nullptr, nullptr};
    rows_ = grown;
    return true;
}
