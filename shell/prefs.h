// The preferences: the settings file and the lists it holds.
#pragma once

// One row of the preferences' two-column lists (extensions and MIME types,
// viewers, filters, servers).  A list is an array of rows ended by a row whose
// first text is null.  Rows of a list that a setter takes over own their
// texts (allocated with myalloc or StrDup); the built-in lists' texts are
// never freed.
struct PrefPair {
    char* first;
    char* second;  // may be null
};

// The network settings, read from the preferences file and set from the
// General Preferences dialog.  The texts are owned (myalloc or StrDup), null
// for none.
// The proxy server: a host name, optionally ":" and a port (80 without one).
extern char* Proxy;
// Non-zero: http:// requests go through the proxy too, unless their host is
// in NeverProxy.
extern int AlwaysProxy;
// Domains separated by commas whose hosts are always reached directly.
extern char* NeverProxy;
// The name server as a dotted address; null or "0.0.0.0" for none (the
// system resolver is used then).
extern char* NameServer;
// The user's mail address: the From address of requests and mail when set.
extern char* MailAddress;
