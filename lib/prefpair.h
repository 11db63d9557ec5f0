// One row of the preferences' two-column lists (extensions and MIME types,
// viewers, filters, Sitebox icons, servers), and a list as its owner keeps it.
#pragma once

// A list is an array of rows ended by a row whose first text is null.  Rows
// of a list that a setter takes over own their texts (allocated with myalloc
// or StrDup); the built-in lists' texts are never freed.
struct PrefPair {
    char* first;
    char* second;  // may be null
};

// Frees every text up to the end row, the end row's second text and the
// array; null is ignored.
void PrefPairFreeList(PrefPair* rows);

// A preference list: the rows in use and the built-in table they start as.
// The built-in table is never freed; installing rows frees the rows they
// replace (unless those are the built-in table) with their texts.
class PrefPairTable {
public:
    constexpr explicit PrefPairTable(PrefPair* builtin) : builtin_(builtin), rows_(builtin) {}
    PrefPairTable(const PrefPairTable&) = delete;
    PrefPairTable& operator=(const PrefPairTable&) = delete;

    PrefPair* rows() const { return rows_; }
    bool builtin() const { return rows_ == builtin_; }
    // Takes over rows (array and texts from myalloc); null puts the built-in
    // table back.
    void install(PrefPair* rows);
    // Adds a row at the end, taking over its texts; false (the texts freed,
    // the list unchanged) when the list cannot grow.
    bool append(char* first, char* second);

private:
    PrefPair* builtin_;
    PrefPair* rows_;
};
