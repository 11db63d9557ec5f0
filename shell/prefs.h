// The preferences: the settings file and the lists it holds.
#pragma once
#include "lib/netsettings.h"
#include "lib/prefpair.h"

// The network settings, read from the preferences file and set from the
// General Preferences dialog.  They live in the library's record
// (lib/netsettings.h), which the protocols read; these are their names here.
extern char*& Proxy;
extern int& AlwaysProxy;
extern char*& NeverProxy;
extern char*& NameServer;
extern char*& MailAddress;
