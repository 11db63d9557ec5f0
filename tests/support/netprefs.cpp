#include "tests/support/netprefs.h"

#include "lib/memory.h"
#include "lib/strings.h"
#include "shell/prefs.h"

namespace testsupport {

namespace {

void Replace(char*& setting, const char* value) {
    MemFree(setting);
    setting = value ? StrDup(value) : nullptr;
}

// No proxy and no name server, and the mail address given.
void Reset(const char* mailAddress) {
    Replace(Proxy, nullptr);
    Replace(NeverProxy, nullptr);
    Replace(NameServer, nullptr);
    Replace(MailAddress, mailAddress);
    AlwaysProxy = 0;
}

}  // namespace

NetworkPrefs::NetworkPrefs() { Reset("test@pelicarte.invalid"); }

NetworkPrefs::~NetworkPrefs() { Reset(nullptr); }

void NetworkPrefs::SetProxy(const std::string& proxy, bool always) {
    Replace(Proxy, proxy.c_str());
    AlwaysProxy = always;
}

void NetworkPrefs::SetNeverProxy(const std::string& list) { Replace(NeverProxy, list.c_str()); }

void NetworkPrefs::SetMailAddress(const std::string& address) { Replace(MailAddress, address.c_str()); }

void NetworkPrefs::SetNameServer(const std::string& address) { Replace(NameServer, address.c_str()); }

}  // namespace testsupport
