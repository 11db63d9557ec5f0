/*
 * Runs a Python SMTP server as a child process and reads back what it stored. The constructor
 * writes the script and the mail folder, then starts the server; the two sides share nothing but
 * the numbered files in that folder. Received parses those files afresh on each call, and
 * WaitForMail polls it.
 */
#include "tests/support/smtpserver.h"

#include <chrono>
#include <thread>

namespace testsupport {

namespace {

// Each message becomes "mail/N": "MAIL FROM: a", one "RCPT TO: b" line a
// recipient, an empty line and the content.  It is written beside and
// renamed into place, so a test never reads half a message.
const char kScript[] = R"(import os, signal, sys
from aiosmtpd.controller import Controller

folder, port = sys.argv[1], int(sys.argv[2])

class Store:
    count = 0
    async def handle_DATA(self, server, session, envelope):
        Store.count += 1
        name = os.path.join(folder, str(Store.count))
        with open(name + ".part", "wb") as f:
            f.write(b"MAIL FROM: " + envelope.mail_from.encode() + b"\n")
            for rcpt in envelope.rcpt_tos:
                f.write(b"RCPT TO: " + rcpt.encode() + b"\n")
            f.write(b"\n" + envelope.original_content)
        os.rename(name + ".part", name)
        return "250 Message accepted for delivery"

# Blocked before the server's thread starts, so that only sigwait takes them.
signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTERM, signal.SIGINT})
controller = Controller(Store(), hostname="127.0.0.1", port=port)
controller.start()
signal.sigwait({signal.SIGTERM, signal.SIGINT})
controller.stop()
)";

}  // namespace

SmtpServer::SmtpServer(uint16_t port) {
    port_ = port;
    std::string script = folder_.Write("smtpserver.py", kScript);
    // The handler opens its files in this folder without making it, so it must exist before the
    // first message.
    folder_.MakeDir("mail");
    StartOrThrow({"/usr/bin/python3", "-u", script, folder_.Path("mail"), std::to_string(port)}, "smtpserver.log",
                 "220");
}

std::vector<ReceivedMail> SmtpServer::Received() const {
    std::vector<ReceivedMail> mails;
    // The script numbers messages from 1 without gaps, so the first name that reads as empty ends
    // the list. A stored message is not empty itself, as it begins with its MAIL FROM line.
    for (int n = 1;; ++n) {
        std::string stored = folder_.Read("mail/" + std::to_string(n));
        if (stored.empty()) break;
        ReceivedMail mail;
        size_t pos = 0;
        // Envelope lines run up to the empty line. The prefixes are 11 and 9 characters long, so
        // "RCPT TO: b" yields "b".
        while (pos < stored.size() && stored[pos] != '\n') {
            size_t nl = stored.find('\n', pos);
            if (nl == std::string::npos) break;
            std::string line = stored.substr(pos, nl - pos);
            if (line.rfind("MAIL FROM: ", 0) == 0) mail.from = line.substr(11);
            if (line.rfind("RCPT TO: ", 0) == 0) mail.to.push_back(line.substr(9));
            pos = nl + 1;
        }
        // pos stands on the newline of the empty line, and the content starts one past it.
        mail.content = pos < stored.size() ? stored.substr(pos + 1) : "";
        mails.push_back(mail);
    }
    return mails;
}

std::vector<ReceivedMail> SmtpServer::WaitForMail(size_t count) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::vector<ReceivedMail> mails = Received();
    // At the deadline the answer may hold fewer messages than asked for, so the caller has to
    // check its size.
    while (mails.size() < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        mails = Received();
    }
    return mails;
}

}  // namespace testsupport
