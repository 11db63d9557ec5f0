// The list of the maker's servers that the program has met or the user
// entered: preference list 5.
#pragma once
#include "lib/prefpair.h"

// The rows in use (not a copy): each first text a server as a scheme, "://",
// a host and an optional ":" and port; the second text null (empty once the
// list preferences dialog stored the list).  Ends with a row whose first
// text is null.  The built-in list it starts as is empty and never freed.
const PrefPair* PrefGetServers();
// Takes over rows (array and texts from myalloc) and frees the list it
// replaces; null empties the list.
void PrefSetServers(PrefPair* rows);
// Adds the server unless it is listed, and marks the preferences changed.
// The server is stored as given; it matches a row when the two agree with
// one trailing '/' left out of each and the scheme and host compared
// without case.  Whether a server may be added at all (the user typed or
// confirmed it) is the caller's to decide.
void PrefAddServer(const char* url);
// True when the URL's scheme, host and port are those of a listed server.
bool PrefIsServerURL(const char* url);
