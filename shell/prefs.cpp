#include "shell/prefs.h"

char* Proxy = nullptr;
int AlwaysProxy = 0;
char* NeverProxy = nullptr;
char* NameServer = nullptr;
char* MailAddress = nullptr;
