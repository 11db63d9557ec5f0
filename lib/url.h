// Resolution of a link reference (an HREF, SRC, ACTION or BACKGROUND value, a
// typed location) against the page it stands in.
#pragma once
#include <cstddef>
#include <string>

// Resolves link against the page's BASE HREF (base_href, used only when it has
// a scheme or begins with '/') or else its own URL or path (doc_url), into out:
// an absolute URL, or a canonical local path.  The text after the link's first
// '#' goes into frag ("" when there is none, or when it does not fit in
// frag_size bytes; frag may be null).  With neither base the link is copied
// whole, '#' part and all.
//
// "." and ".." segments are removed, never above the host of a URL; a link
// beginning with '/' replaces a URL's path and stays as it is against a local
// base; a base whose last segment begins with '~' counts as a folder.
//
// Answers out, or null when the result does not fit in out_size bytes (out is
// then ""): a cut name would name another resource.  Any argument may be the
// same buffer as out.
char* UrlResolve(const char* link, const char* doc_url, const char* base_href, char* out,
                 size_t out_size, char* frag, size_t frag_size);

// A local name or path as it may stand in a link value: the bytes that would
// end the value, begin a query or a fragment, or read as an escape (control
// bytes, the blank, '"', '#', '%', '<', '>', '?' and DEL) become %XX, '/' and
// every other byte stay.  A relative name whose first segment holds ':' gets
// "./" in front, so that it cannot read as a scheme ("mailto:x" is a file
// here, not an address).
std::string UrlEncodeName(const char* name);
// The reverse of UrlEncodeName for a URL's path: each %XX becomes its byte; a
// '%' without two hexadecimal digits after it stays as it is.
std::string UrlDecodeName(const char* text);
