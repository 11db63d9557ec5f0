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

}  // namespace

NetworkPrefs::NetworkPrefs() {
    Replace(Proxy, nullptr);
    Replace(NeverProxy, nullptr);
    Replace(NameServer, nullptr);
    Replace(MailAddress, "test@pelicarte.invalid");
    AlwaysProxy = 0;
}

NetworkPrefs::~NetworkPrefs() {
    Replace(Proxy, nullptr);
    Replace(NeverProxy, nullptr);
    Replace(NameServer, nullptr);
    Replace(MailAddress, nullptr);
    AlwaysProxy = 0;
}

void NetworkPrefs::SetProxy(const std::string& proxy, bool always) {
    Replace(Proxy, proxy.c_str());
    AlwaysProxy = always;
}

void NetworkPrefs::SetNeverProxy(const std::string& list) { Replace(NeverProxy, list.c_str()); }

void NetworkPrefs::SetMailAddress(const std::string& address) { Replace(MailAddress, address.c_str()); }

void NetworkPrefs::SetNameServer(const std::string& address) { Replace(NameServer, address.c_str()); }

}  // namespace testsupport
