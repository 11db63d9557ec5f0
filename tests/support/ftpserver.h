// pyftpdlib (Debian python3-pyftpdlib) as the FTP server of a test: an
// anonymous user who may list, read, store and delete in a folder of the
// test's own; passive mode on ports the system chooses.
#pragma once
#include <cstdint>
#include <string>

#include "tests/support/daemon.h"
#include "tests/support/tempfolder.h"

namespace testsupport {

class FtpServer : public DaemonFixture {
public:
    explicit FtpServer(uint16_t port = 21);

    // The folder the server serves, and its files by name within it.
    const TempFolder& files() const { return files_; }

private:
    TempFolder files_;
};

}  // namespace testsupport
