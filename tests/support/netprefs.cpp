/*
 * Fills the library's global LibNetSettings for a test: construction and destruction both pass
 * through Reset, and the setters between them swap single strings through Replace.
 */
#include "tests/support/netprefs.h"

#include "lib/memory.h"
#include "lib/netsettings.h"
#include "lib/strings.h"

namespace testsupport {

namespace {

// The setting owns its string, and the old one is freed before the new one is copied, so value
// must not point into it. The setters pass c_str(), which is never null; only Reset leaves a
// setting null.
void Replace(char*& setting, const char* value) {
    MemFree(setting);
    setting = value ? StrDup(value) : nullptr;
}

// No proxy and no name server, and the mail address given.
void Reset(const char* mailAddress) {
    NetSettings& net = LibNetSettings;
    Replace(net.proxy, nullptr);
    Replace(net.neverProxy, nullptr);
    Replace(net.nameServer, nullptr);
    Replace(net.mailAddress, mailAddress);
    net.alwaysProxy = 0;
}

}  // namespace

NetworkPrefs::NetworkPrefs() { Reset("test@pelicarte.invalid"); }

NetworkPrefs::~NetworkPrefs() { Reset(nullptr); }

void NetworkPrefs::SetProxy(const std::string& proxy, bool always) {
    Replace(LibNetSettings.proxy, proxy.c_str());
    LibNetSettings.alwaysProxy = always;
}

void NetworkPrefs::SetNeverProxy(const std::string& list) { Replace(LibNetSettings.neverProxy, list.c_str()); }

void NetworkPrefs::SetMailAddress(const std::string& address) { Replace(LibNetSettings.mailAddress, address.c_str()); }

void NetworkPrefs::SetNameServer(const std::string& address) { Replace(LibNetSettings.nameServer, address.c_str()); }

}  // namespace testsupport
