// String duplication and comparison of 8-bit NUL-terminated text.
#pragma once
#include <cstddef>
#include <string_view>

// A new string of exactly n bytes copied from s (bytes after a NUL within them
// too) and a NUL; a negative count copies nothing.  Freed with MemFree.
char* StrNDup(const char* s, ptrdiff_t n);
// A new copy of s, or null for null.
char* StrDup(const char* s);
// Compares with ASCII capitals folded to small letters and nothing else; the
// difference of the first unequal folded bytes, each taken as a signed byte.
int StrICmp(const char* a, const char* b);
// The same over at most n bytes.
int StrNICmp(const char* a, const char* b, size_t n);
// Copies len bytes of src and a NUL into buf when they fit in size bytes and
// answers true; otherwise leaves buf "" (when size allows even that) and
// answers false.  src and buf may overlap.
bool StrCopyFits(const char* src, size_t len, char* buf, size_t size);

// True when any byte of text is a control character (below 0x20, NUL
// included, or 0x7F).
bool StrHasControl(std::string_view text);

// The value of a hexadecimal digit of either case, or -1 for any other byte.
int StrHexDigit(char c);

// When text begins with prefix (ASCII letters compared without case), the
// position in text just after it; else null.  A null prefix matches any text;
// a null text gives null.
const char* StrIPrefix(const char* prefix, const char* text);
