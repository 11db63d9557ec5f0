// dnsmasq (Debian dnsmasq-base) as the name server of a test: it answers
// from a hosts file of the test's own, over UDP and TCP, and forwards
// nothing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/daemon.h"

namespace testsupport {

class DnsServer : public DaemonFixture {
public:
    // hosts: the lines of a hosts file ("127.0.0.9 www.example.test\n").
    // aliases: "alias,target" pairs, answered as a CNAME record for the alias
    // followed by the target's address (the target must be in the hosts).
    explicit DnsServer(const std::string& hosts, const std::vector<std::string>& aliases = {},
                       uint16_t port = 53);
};

}  // namespace testsupport
