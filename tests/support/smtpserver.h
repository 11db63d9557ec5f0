// aiosmtpd (Debian python3-aiosmtpd) as the SMTP server of a test: it takes
// every message and stores it, with its envelope, for the test to read.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/daemon.h"

namespace testsupport {

struct ReceivedMail {
    std::string from;             // the MAIL FROM address
    std::vector<std::string> to;  // the RCPT TO addresses
    std::string content;          // the message as sent, dots undone, CR LF kept
};

class SmtpServer : public DaemonFixture {
public:
    explicit SmtpServer(uint16_t port = 25);

    // The messages received so far, in order.
    std::vector<ReceivedMail> Received() const;
    // Waits up to five seconds for the count of messages; answers them.
    std::vector<ReceivedMail> WaitForMail(size_t count) const;
};

}  // namespace testsupport
