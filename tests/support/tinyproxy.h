// tinyproxy on 127.0.0.1 and a free port, with a generated configuration in
// a temporary folder, accepting clients of 127.0.0.1 only.
#pragma once
#include <cstdint>
#include <string>

#include "tests/support/daemon.h"

namespace testsupport {

class TinyproxyServer : public DaemonFixture {
public:
    TinyproxyServer();
    // "127.0.0.1:PORT", as the proxy setting holds it.
    std::string Address() const;
    std::string Log() const;
};

}  // namespace testsupport
