#include "shell/prefs.h"

char*& Proxy = LibNetSettings.proxy;
int& AlwaysProxy = LibNetSettings.alwaysProxy;
char*& NeverProxy = LibNetSettings.neverProxy;
char*& NameServer = LibNetSettings.nameServer;
char*& MailAddress = LibNetSettings.mailAddress;
