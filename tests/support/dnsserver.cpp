#include "tests/support/dnsserver.h"

#include <sys/stat.h>

namespace testsupport {

DnsServer::DnsServer(const std::string& hosts, const std::vector<std::string>& aliases, uint16_t port) {
    port_ = port;
    chmod(folder_.path().c_str(), 0755);
    std::string file = folder_.Write("hosts", hosts);
    std::vector<std::string> argv = {
        "/usr/sbin/dnsmasq", "--no-daemon", "--conf-file=/dev/null", "--port=" + std::to_string(port),
        "--listen-address=127.0.0.1", "--bind-interfaces", "--no-resolv", "--no-hosts",
        "--addn-hosts=" + file, "--pid-file=",
        // It stays root: a process that changes its user loses the signal
        // that ends it with the test.
        "--user=root", "--log-queries", "--log-facility=-"};
    for (const std::string& a : aliases) argv.push_back("--cname=" + a);
    StartOrThrow(argv, "dnsmasq.log", "");
}

}  // namespace testsupport
