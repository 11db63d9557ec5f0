// The network settings that the protocols read: one record, filled by the
// program's preferences (the General Preferences dialog and the preferences
// file) and empty until then.
#pragma once

struct NetSettings {
    // Texts are owned (myalloc or StrDup), null for none.
    // The proxy server: a host name, optionally ":" and a port (80 without one).
    char* proxy = nullptr;
    // Non-zero: http:// requests go through the proxy too, unless their host
    // is in neverProxy.
    int alwaysProxy = 0;
    // Domains separated by commas whose hosts are always reached directly.
    char* neverProxy = nullptr;
    // The name server as a dotted address; null or "0.0.0.0" for none (the
    // system resolver is used then).
    char* nameServer = nullptr;
    // The user's mail address: the From address of requests and mail when set.
    char* mailAddress = nullptr;
};

// The one record in use.
extern NetSettings LibNetSettings;
