// Character sources of the HTML parser: each answers the next byte of its
// input as 0 to 255, or -1 at the end and on every call after it.
#pragma once
#include <cstdint>
#include <cstdio>

// A plain-text stream presented as one PRE element: the PRE start tag, the
// stream's bytes with '&' and '<' as numeric references, the PRE end tag.
struct Text2HtmlState {
    int16_t state;  // 0 at the start
    FILE* stream;
};
int text2html(void* state);

// Over a NUL-terminated string; the context is a pointer to the string's cursor.
int HtmlGetcString(void* cursor);
// Over a buffered file stream (FILE*).
int HtmlGetcFile(void* stream);

// Over bytes in memory, which may hold NULs; the context is an HtmlMemory.
struct HtmlMemory {
    const char* next;
    const char* end;
};
int HtmlGetcMemory(void* memory);

// Over a document of the store; the context is its StoreReader.  Pages from the
// network and from files are parsed this way, whatever part of their body has
// arrived (the reader answers -1 at what has been flushed so far).
int HtmlGetcStore(void* reader);
