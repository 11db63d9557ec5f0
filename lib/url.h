// Resolution of a link reference (an HREF, SRC, ACTION or BACKGROUND value, a
// typed location) against the page it stands in.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Resolves link against the page's BASE HREF (base_href, used only when it has
// a scheme or begins with '/') or else its own URL or path (doc_url), into out:
// an absolute URL, or a canonical local path.  The text after the link's first
// '#' goes into frag ("" when there is none, or when it does not fit in
// frag_size bytes; frag may be null).  With neither base the link is copied
// whole, '#' part and all.
//
// Against a network base a link merges as RFC 3986 says: "//host/x" takes
// the base's scheme only, "?q" the base's path, "/x" replaces the path, and
// the base's query and fragment never count as path.  "." and ".." segments
// are removed from the path alone, never above the host ("/../x" keeps its
// ".."); a link "scheme:x" without "//" takes the base's host; a base whose
// last segment begins with '~' counts as a folder.  Against a local base a
// link beginning with '/' stays as it is and "//x" is a path too.
//
// Answers out, or null when the result does not fit in out_size bytes (out is
// then ""): a cut name would name another resource.  Any argument may be the
// same buffer as out.
char* UrlResolve(const char* link, const char* doc_url, const char* base_href, char* out,
                 size_t out_size, char* frag, size_t frag_size);
// The same into strings that hold the whole result and fragment, whatever
// their length.  False, with out "", only when a local result cannot be made
// canonical (the current directory cannot be read).
bool UrlResolveString(const char* link, const char* doc_url, const char* base_href, std::string& out,
                      std::string* frag = nullptr);

// The name with the "." and ".." segments of its path removed, as UrlResolve
// removes them (a URL's query is no part of its path).
std::string UrlRemoveDotSegments(const std::string& name);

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
// A "file:" URL (the scheme without regard to case) as the local path it
// names: "file:///a/b%20c", "file://localhost/a/b%20c" (the host without
// regard to case) and "file:/a/b%20c" name "/a/b c"; the path's escapes are
// decoded and a '#' fragment stays as it is after it.  Any other name comes
// back as it is, and so does a file: URL of another host, or one whose path
// decodes to a NUL (which would cut the name short), for the request layer
// to refuse.
std::string UrlFileToName(const char* url);
// True for a "file:" URL of another host than this one.
bool UrlFileIsOtherHost(const char* url);

// True for a host name of letters, digits, '-' and '.' alone, and not empty:
// the only names given to a name server or sent in a Host header.
bool UrlHostIsValid(const std::string& host);
// A port as a URL writes it: decimal digits for 1 to 65535.
bool UrlParsePort(const std::string& digits, uint16_t* port);
// The path and query of a URL as they go on a request line: a blank and
// every byte above '~' become %XX (the blank would end the path, and the
// rest is not printable ASCII); everything else stays, control bytes too,
// which the caller refuses.
std::string UrlEncodeRequestPath(const std::string& path);
