// The rules a new name must follow for its target, and the making of names
// that follow them.
//
// Name kinds: 0 8.3 names (lower case; base of at most 8 characters, an
// extension of at most 3), 1 names of up to 30 characters, 2 names of up to
// 255 characters.  Kind -1 means "by the name": 2 for a URL and for a local
// path alike, since local names here are long and keep their case.  A kind
// asked for (a Sitebox's name type) applies to either; the URLs-unlimited flag
// makes every URL kind 2.  Only kind 0 lowers a name.
#pragma once
#include <cstddef>

// The characters not allowed under the kind that applies to the name, with its
// maximum length and maximum extension (-1: no extension rule).  Bytes below
// 32, 127 and above are never allowed either.
const char* NameRules(const char* name, int kind, int* max_len, int* max_ext, bool urls_unlimited);
// True when the name's last component breaks the rules.  Under kind 0 the last
// component is lowered in place first.  A "mailto:" name (without case) is valid.
bool NameIsInvalid(char* name, int kind, bool urls_unlimited);
// Rewrites the last component in place so that it follows the rules: bad
// characters dropped, then doubled letters and vowels removed from the end
// while too long, then cut (keeping an extension where the kind has a rule for
// one).  "bookkeeping.html" becomes "bokeping.htm" under kind 0.
char* NameMakeValid(char* name, int kind, bool urls_unlimited);
// The part before the first '.' (the whole component when there is no '.' or
// no extension rule) is longer than max_len.
bool NameTooLong(const char* component, int max_len, int max_ext);
// The part after the first '.' is longer than max_ext (false without a '.' or
// without an extension rule).
bool NameExtTooLong(const char* component, int max_len, int max_ext);

// A short local file name for a URL.  A URL with a file part answers its last
// component (a position in the URL).  Otherwise a name is made in buf from its
// last part: a folder name without its separator, or from a host the label
// before the last '.' ("www.pelicarte.org" gives "pelicarte"), with ".html"
// added when buf has room for it, then made valid for the kind (under kind 0
// lowered first).  Answers buf, or buf holding "" when the name does not fit.
const char* NameShortFromUrl(const char* url, char* buf, size_t size, int kind);
