// The real servers the DNS, FTP and mail clients talk to, each started on its
// fixed port in a private network and spoken to through a plain socket, with
// the library's own readers and writers of their messages.
#include <gtest/gtest.h>

#include <string>

#include "lib/dnsmsg.h"
#include "lib/ftpreply.h"
#include "lib/mailmsg.h"
#include "lib/poplist.h"
#include "tests/support/daemon.h"
#include "tests/support/dnsserver.h"
#include "tests/support/ftpserver.h"
#include "tests/support/netns.h"
#include "tests/support/popserver.h"
#include "tests/support/smtpserver.h"

using testsupport::PlainSocket;

namespace {

constexpr uint32_t kLoopback = 0x7F000001;

class TestServers : public testsupport::PrivateNetworkTest {};

// Reads one whole reply of an FTP or SMTP server.
FtpReply ReadReply(PlainSocket* s) {
    FtpReply reply;
    // One line is fed in at a time until the reply is whole. The end of the connection is passed
    // along because no later line could then complete it.
    for (std::string line = s->ReadLine(); !FtpReplyTake(&reply, line.c_str(), s->AtEnd()); line = s->ReadLine()) {}
    return reply;
}

FtpReply Command(PlainSocket* s, const std::string& line) {
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_TRUE(s->SendLine(line)) << line;
    return ReadReply(s);
}

}  // namespace

TEST_F(TestServers, DnsmasqAnswersOverTcpFromItsHostsFile) {
    // The first argument is hosts file text, one address and name a line; the second lists aliases
    // as "alias,target".
    testsupport::DnsServer server("127.0.0.9 www.example.test\n10.1.2.3 other.example.test\n",
                                  {"alias.example.test,www.example.test"});
    struct Case {
        const char* name;
        DnsReplyResult result;
        uint32_t address;
    } cases[] = {
        {"www.example.test", DNS_REPLY_FOUND, 0x7F000009},
        {"Other.Example.TEST", DNS_REPLY_FOUND, 0x0A010203},     // names compare without case
        {"alias.example.test", DNS_REPLY_FOUND, 0x7F000009},     // a CNAME, then the target's address
        {"missing.example.test", DNS_REPLY_NONE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t query[DNS_MESSAGE_MAX];
        // The same id goes into the query and to the reader of the reply, so that the two can be
        // matched.
        uint16_t id = DnsNextQueryId();
        int32_t length = DnsBuildQuery(query, sizeof query, c.name, id);
        ASSERT_GT(length, 0);
        // Over TCP a DNS message follows its own length in two bytes, high byte first, so a query
        // of 34 bytes is preceded by 00 22.
        uint8_t prefix[2];
        DnsPut16(prefix, prefix + 2, static_cast<uint16_t>(length));
        PlainSocket s(server.port());
        ASSERT_TRUE(s.Send(std::string(reinterpret_cast<char*>(prefix), 2) +
                           std::string(reinterpret_cast<char*>(query), static_cast<size_t>(length))));
        // The reply has the same two-byte length in front, and it must be read first to know how
        // many bytes to wait for.
        std::string got = s.ReadBytes(2);
        ASSERT_EQ(got.size(), 2u) << server.Log();
        int32_t replyLength = DnsReplyLength(reinterpret_cast<const uint8_t*>(got.data()), DNS_MESSAGE_MAX);
        ASSERT_GT(replyLength, 0);
        std::string reply = s.ReadBytes(static_cast<size_t>(replyLength));
        ASSERT_EQ(reply.size(), static_cast<size_t>(replyLength));
        // Starts at zero, which is also what the missing name expects, so a failed lookup must not
        // leave an address here.
        uint32_t address = 0;
        EXPECT_EQ(DnsReadReply(reinterpret_cast<const uint8_t*>(reply.data()), replyLength, id, c.name, &address),
                  c.result);
        EXPECT_EQ(address, c.address);
    }
}

TEST_F(TestServers, PyftpdlibLetsAnAnonymousUserListAFolderInPassiveMode) {
    testsupport::FtpServer server;
    server.files().Write("pub/notes.txt", "some notes\n");
    server.files().Write("pub/a b.html", "<P>x</P>\n");
    PlainSocket control(server.port());
    // The greeting comes unasked and must be read before the first command, or each later reply
    // would be taken for that of the command before it.
    EXPECT_EQ(ReadReply(&control).digit, 2);
    EXPECT_EQ(Command(&control, "USER anonymous").digit, 3);
    EXPECT_EQ(Command(&control, "PASS wwwUser@example.test").digit, 2);
    EXPECT_EQ(Command(&control, "TYPE i").digit, 2);
    FtpReply pasv = Command(&control, "PASV");
    uint32_t address = 0;
    uint16_t port = 0;
    ASSERT_TRUE(FtpReadPassive(pasv.line.c_str(), kLoopback, &address, &port)) << pasv.line;
    // The data connection is opened before NLST is sent, since in passive mode the server waits
    // for the client on the port it named.
    PlainSocket data(port);
    ASSERT_TRUE(data.connected());
    // Sent without Command because this one command gets two replies, one before the data and one
    // after it, and both go through the transfer's state.
    ASSERT_TRUE(control.SendLine("NLST /pub"));
    FtpTransfer transfer;
    EXPECT_EQ(FtpTransferReply(&transfer, ReadReply(&control)), FTP_TRANSFER_RUNNING);
    std::string names = data.ReadToEnd();
    // The transfer counts as finished here once the end of the data is noted and the closing reply
    // has been taken.
    FtpTransferDataEnd(&transfer);
    EXPECT_EQ(FtpTransferReply(&transfer, ReadReply(&control)), FTP_TRANSFER_FINISHED) << server.Log();
    // The line end in the pattern shows that the name is not cut short; the order of the names is
    // left open.
    EXPECT_NE(names.find("notes.txt\r\n"), std::string::npos) << names;
    EXPECT_NE(names.find("a b.html\r\n"), std::string::npos) << names;
}

TEST_F(TestServers, AiosmtpdStoresAMessageWholeWithItsEnvelope) {
    testsupport::SmtpServer server;
    PlainSocket s(server.port());
    EXPECT_EQ(ReadReply(&s).digit, 2);
    EXPECT_EQ(Command(&s, "HELO client.example.test").digit, 2);
    EXPECT_EQ(Command(&s, "VRFY ann").digit, 2);
    // The address is sent without angle brackets and after two blanks, and the envelope checked
    // below must still hold it bare.
    EXPECT_EQ(Command(&s, "MAIL FROM:  wwwUser@client.example.test").digit, 2);
    EXPECT_EQ(Command(&s, "RCPT TO: ann").digit, 2);
    EXPECT_EQ(Command(&s, "DATA").digit, 3);
    MailMessage message;
    ASSERT_TRUE(MailMessageBegin(&message, "Monday, 01-Jan-24 10:00:00 GMT", "wwwUser@client.example.test", "ann",
                                 "Greetings"));
    // The body mixes CRLF with bare LF and has lines that begin with dots. It must be stored with
    // CRLF throughout and the dots as written, so the sent lines need an extra dot that the server
    // takes off.
    const std::string body = "first\r\n.dotted\r\n..twice\nlast\n";
    MailMessageSetBody(&message, body.data(), body.size(), MAIL_BODY_TEXT);
    std::string lines;
    // Nothing else is sent before the reply is awaited, so the lines must already include the lone
    // dot that ends the message.
    for (const std::string& line : MailMessageLines(&message)) lines += line + "\r\n";
    ASSERT_TRUE(s.Send(lines));
    EXPECT_EQ(ReadReply(&s).digit, 2) << server.Log();
    EXPECT_EQ(Command(&s, "QUIT").digit, 2);

    auto mails = server.WaitForMail(1);
    ASSERT_EQ(mails.size(), 1u) << server.Log();
    EXPECT_EQ(mails[0].from, "wwwUser@client.example.test");
    EXPECT_EQ(mails[0].to, std::vector<std::string>{"ann"});
    EXPECT_EQ(mails[0].content,
              "Date: Monday, 01-Jan-24 10:00:00 GMT\r\nFrom: wwwUser@client.example.test\r\nTo: ann\r\n"
              "Subject: Greetings\r\nContent-Type: text/plain\r\n\r\n"
              "first\r\n.dotted\r\n..twice\r\nlast\r\n\r\n");
}

TEST_F(TestServers, DovecotLogsAUserInAndCountsTheMailbox) {
    testsupport::PopServer server("ann", "secret");
    server.Deliver("From: Bob <bob@example.test>\r\nSubject: First\r\n\r\nhello\r\n");
    // This message uses bare LF where the first uses CRLF; both must count.
    server.Deliver("From: carol@example.test\nSubject: Second\n\nhi\n");
    struct Case {
        const char* password;
        bool loggedIn;
    } cases[] = {{"wrong", false}, {"secret", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        // Each password gets a connection of its own, so the refused login cannot affect the next
        // one.
        PlainSocket s(server.port());
        EXPECT_EQ(s.ReadLine().substr(0, 3), "+OK");
        ASSERT_TRUE(s.SendLine("USER ann"));
        EXPECT_EQ(s.ReadLine().substr(0, 3), "+OK");
        ASSERT_TRUE(s.SendLine(std::string("PASS ") + c.password));
        std::string reply = s.ReadLine(10000);  // dovecot delays a refusal
        EXPECT_EQ(reply.substr(0, 3) == "+OK", c.loggedIn) << reply << "\n" << server.Log();
        if (!c.loggedIn) continue;
        ASSERT_TRUE(s.SendLine("STAT"));
        // Starts at -1 so that a count never written is not mistaken for an empty mailbox.
        int32_t count = -1;
        std::string stat = s.ReadLine();
        EXPECT_TRUE(PopStatCount(stat.c_str(), &count)) << stat;
        EXPECT_EQ(count, 2);
        ASSERT_TRUE(s.SendLine("QUIT"));
        EXPECT_EQ(s.ReadLine().substr(0, 3), "+OK");
    }
}
