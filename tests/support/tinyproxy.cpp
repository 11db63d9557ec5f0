/*
 * Writes a configuration for a loopback proxy and starts it, with its output going to a file that
 * Log reads.
 */
#include "tests/support/tinyproxy.h"

#include <unistd.h>

namespace testsupport {

TinyproxyServer::TinyproxyServer() {
    // Another program may take the free port before the daemon binds it, so each attempt picks a
    // new one.
    for (int attempt = 0; attempt < 5 && !daemon_.running(); ++attempt) {
        port_ = FreeLoopbackPort();
        std::string conf = "Port " + std::to_string(port_) + "\nListen 127.0.0.1\nTimeout 60\nLogLevel Info\n"
                           "MaxClients 16\nAllow 127.0.0.1\nViaProxyName \"tinyproxy\"\n";
        // Started as root, tinyproxy switches to the account named here.
        if (geteuid() == 0) conf += "User " + CurrentUserName() + "\nGroup " + CurrentGroupName() + "\n";
        std::string path = folder_.Write("tinyproxy.conf", conf);
        daemon_.Start({"tinyproxy", "-d", "-c", path}, folder_.Path("output.log"), port_);
    }
}

std::string TinyproxyServer::Address() const { return "127.0.0.1:" + std::to_string(port_); }

std::string TinyproxyServer::Log() const { return folder_.Read("output.log"); }

}  // namespace testsupport
