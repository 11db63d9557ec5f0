// dovecot (Debian dovecot-pop3d) as the POP3 server of a test: a
// configuration of its own in a folder of the test's, one user with a
// password in the clear over loopback, and that user's Maildir beside it.
//
// dovecot runs its login and mail processes as unprivileged users: the
// mail user is nobody, which owns the Maildir, and the test's folder is
// opened to them (mode 0755).
#pragma once
#include <cstdint>
#include <string>

#include "tests/support/daemon.h"

namespace testsupport {

class PopServer : public DaemonFixture {
public:
    PopServer(const std::string& user, const std::string& password, uint16_t port = 110);

    // Delivers a message (header lines, an empty line, the body; CR LF or
    // LF) into the mailbox, after the ones delivered before.
    void Deliver(const std::string& message);

private:
    int delivered_ = 0;
};

}  // namespace testsupport
