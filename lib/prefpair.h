// One row of the preferences' two-column lists (extensions and MIME types,
// viewers, filters, servers).
#pragma once

// A list is an array of rows ended by a row whose first text is null.  Rows
// of a list that a setter takes over own their texts (allocated with myalloc
// or StrDup); the built-in lists' texts are never freed.
struct PrefPair {
    char* first;
    char* second;  // may be null
};
