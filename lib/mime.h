// Content types: from a name's extension, through a table the user can
// replace in the preferences, and from a document's first bytes.
#pragma once
#include <cstddef>

#include "lib/prefpair.h"

// The type of the extension after the name's last '.', when that stands after
// its last '/': the first table row whose extension is a prefix of it, without
// case (so ".html" and ".HTM" find ".htm").  "*/*" when nothing matches or the
// name is null.
const char* MimeTypeOfName(const char* name);
// The type of a document by its first 512 bytes: data ("image/gif",
// "image/jpeg", "image/tiff", "audio/basic", "x-compress", "x-gzip",
// "application/octet-stream") or text ("text/html", "application/postscript",
// "image/x-xbitmap", "text/plain").
const char* MimeSniff(const void* bytes, size_t count);
// True when the text's first '<' starts <HTML>, <HEAD, <TITLE>, <BODY>, <PRE>,
// <PLAINTEXT> (without case) or a heading such as <H1>.  The first form reads
// up to the NUL, the second len bytes at most.
bool MimeLooksLikeHtml(const char* text);
bool MimeLooksLikeHtml(const char* text, size_t len);

// The extension table in use: rows {".ext", "type"} ended by a row whose first
// text is null.
const PrefPair* MimeGetExtTable();
// Installs a table and takes it over: the array and its texts must come from
// myalloc (or StrDup).  The table installed before is freed with its texts,
// unless it is the built-in one.  Null puts the built-in table back.
void MimeSetExtTable(PrefPair* table);
