// The mail clients against aiosmtpd and dovecot, and against scripted
// servers, on ports 25 and 110 of a private network.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/credential.h"
#include "lib/crud.h"
#include "lib/form.h"
#include "lib/mail.h"
#include "lib/sock.h"
#include "lib/store.h"
#include "tests/support/netns.h"
#include "tests/support/netprefs.h"
#include "tests/support/popserver.h"
#include "tests/support/replies.h"
#include "tests/support/scriptedserver.h"
#include "tests/support/smtpserver.h"

using namespace testsupport;

namespace {

// Each test gets the private network of its base class and a known sender address. The list of
// credentials is shared by the process, so it is emptied after each test: a login left by the
// listing test could otherwise be used where another test expects to be asked for one.
class MailClients : public PrivateNetworkTest {
protected:
    void TearDown() override { CrudFreeCredentials(); }

    NetworkPrefs prefs;  // the From address test@pelicarte.invalid
};

// The compose form as it is submitted: its action and its fields.
Crud* ComposedMail(const char* action, const char* subject, const char* body) {
    NameValueList* form = FormNew("mail", action, 0);
    // A null subject or body leaves its field out of the form altogether, which is not the same as
    // submitting it empty.
    if (subject) FormAdd(form, "subject", subject);
    if (body) FormAdd(form, "body", body);
    // The request gets no URL of its own, because the target is the action held by the form.
    return CrudNewGet(nullptr, form);
}

// Runs the request and frees its form.
Reply RunComposed(Crud* request) {
    // The form is taken from the request before the run, so that freeing it afterwards does not
    // reach through a request that has already been run.
    NameValueList* form = request->form;
    Reply reply = RunRequest(request);
    FormFree(form);
    return reply;
}

// The message without its first line, the Date, which names the moment it
// was sent.
std::string AfterDate(const std::string& content) {
    // This has to be an EXPECT: the fatal ASSERT macros return without a value, which a function
    // returning a string cannot do.
    EXPECT_EQ(content.compare(0, 6, "Date: "), 0) << content;
    size_t end = content.find("\r\n");
    // Text without a line end is returned whole, so the caller's comparison fails and shows it.
    // Otherwise the 2 steps over CR and LF.
    return end == std::string::npos ? content : content.substr(end + 2);
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST_F(MailClients, AMailFromTheComposeFormArrivesWhole) {
    SmtpServer server;
    std::string longLine(990, 'w');  // SMTP allows 998 characters a line
    Reply reply = RunComposed(
        ComposedMail("mailto:ann@127.0.0.1", "Greetings", ("first\r\n.dotted\r\n" + longLine + "\nlast\r\n").c_str()));
    EXPECT_EQ(reply.status, 200) << reply.body << server.Log();
    EXPECT_EQ(reply.body, StatusPageText("mail sent to ann@127.0.0.1"));
    auto mails = server.WaitForMail(1);
    // The count is fatal when wrong, since the lines below read mails[0].
    ASSERT_EQ(mails.size(), 1u) << server.Log();
    EXPECT_EQ(mails[0].from, "test@pelicarte.invalid");
    // Only the part before the @ is given to the server as the recipient; the host part chooses
    // which server to connect to.
    EXPECT_EQ(mails[0].to, std::vector<std::string>{"ann"});
    // The lone LF after the long line arrives as CR LF, and the dotted line has its single dot
    // again. The typed text ends with a line end, which sends one more empty line: "last\r\n"
    // arrives as "last\r\n\r\n".
    EXPECT_EQ(AfterDate(mails[0].content),
              "From: test@pelicarte.invalid\r\nTo: ann\r\nSubject: Greetings\r\nContent-Type: text/plain\r\n\r\n"
              "first\r\n.dotted\r\n" + longLine + "\r\nlast\r\n\r\n");
}

TEST_F(MailClients, ADocumentStoredToAMailtoUrlIsSentAsHtml) {
    SmtpServer server;
    Reply reply = RunRequest(CrudNewUpdate("mailto:bob@127.0.0.1", nullptr, StoredDocument("<P>page</P>\r\n.x\n", "text/html")));
    EXPECT_EQ(reply.body, StatusPageText("mail sent to bob@127.0.0.1")) << server.Log();
    auto mails = server.WaitForMail(1);
    ASSERT_EQ(mails.size(), 1u) << server.Log();
    // There is no Subject header, as a stored document brings none. Unlike typed text, a
    // document's final line end adds no empty line, so the content stops right after ".x\r\n".
    EXPECT_EQ(AfterDate(mails[0].content),
              "From: test@pelicarte.invalid\r\nTo: bob\r\nContent-Type: text/html\r\n\r\n<P>page</P>\r\n.x\r\n");
}

namespace {

// A scripted SMTP server: the greeting, then one reply for each command,
// the message's reply after the text that follows DATA.
ScriptedConversation SmtpTalk(const std::vector<std::string>& replies, bool byteByByte = false) {
    ScriptedConversation c;
    for (size_t i = 0; i < replies.size(); ++i) {
        // The index follows the order of the commands: 0 is the greeting, sent without waiting, 1
        // answers HELO, 2 VRFY, 3 MAIL FROM, 4 RCPT TO and 5 DATA. Reply 6 must wait for the whole
        // message, since its text is many lines, and 7 answers QUIT. A conversation that ends
        // early just has fewer replies.
        ScriptedWait wait = i == 0 ? ScriptedWait::Nothing : i == 6 ? ScriptedWait::MailText : ScriptedWait::Line;
        c.turns.push_back({wait, replies[i], byteByByte, nullptr});
    }
    return c;
}

}  // namespace

TEST_F(MailClients, SaysHeloFirstAndReadsRepliesOfManyLines) {
    // An empty reply stands for the server hanging up. After a refusal, the last line of the reply
    // becomes the page's title and the whole reply its body. A hang-up counts as an error only
    // before the message has been accepted: once reply 6 is in, losing the answer to QUIT still
    // gives "mail sent".
    struct Case {
        const char* what;
        std::vector<std::string> replies;
        std::string page;
        bool byteByByte = false;
    } cases[] = {
        {"replies of many lines, each a byte at a time",
         {"220-mail.example.test\r\n220 ready\r\n", "250-mail.example.test\r\n250 HELP\r\n", "252 Try it\r\n",
          "250 OK\r\n", "250 OK\r\n", "354 Go on\r\n", "250 Queued\r\n", "221 Bye\r\n"},
         StatusPageText("mail sent to ann@127.0.0.1"), true},
        {"a hang-up after the message was taken", {"220 ready\r\n", "250 Hi\r\n", "252 Try\r\n", "250 OK\r\n",
                                                    "250 OK\r\n", "354 Go on\r\n", "250 Queued\r\n", ""},
         StatusPageText("mail sent to ann@127.0.0.1")},
        {"a server that does not verify addresses", {"220 ready\r\n", "250 Hi\r\n", "502 VRFY disabled\r\n",
                                                     "250 OK\r\n", "250 OK\r\n", "354 Go on\r\n", "250 Queued\r\n",
                                                     "221 Bye\r\n"},
         StatusPageText("mail sent to ann@127.0.0.1")},
        {"a refused recipient", {"220 ready\r\n", "250 Hi\r\n", "252 Try\r\n", "250 OK\r\n", "550-No such\r\n550 user\r\n"},
         StatusPageText("550 user", "<PRE>\n550-No such\n550 user</PRE>")},
        {"a server that hangs up", {"220 ready\r\n", "250 Hi\r\n", ""}, StatusPageText("the server closed the connection")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer server(SMTP_PORT, {SmtpTalk(c.replies, c.byteByByte)});
        Reply reply = RunComposed(ComposedMail("mailto:ann@127.0.0.1", "Hi", "text"));
        EXPECT_EQ(reply.body, c.page);
        std::vector<std::string> sent = server.Requests();
        // One conversation was scripted, and everything the client sent in it is a single string,
        // so the checks below can look for commands across line ends.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].compare(0, 5, "HELO "), 0) << sent[0];
        // The refused and broken-off conversations never get as far as DATA, so the full sequence
        // is looked for only where the mail was sent.
        if (c.page == StatusPageText("mail sent to ann@127.0.0.1")) {
            // The leading CR LF ties VRFY to the start of a line, right after HELO. Both 252 and
            // 502 let the client go on to MAIL FROM, so the answer to VRFY does not decide whether
            // the mail is sent.
            EXPECT_TRUE(Contains(sent[0], "\r\nVRFY ann\r\nMAIL FROM:  test@pelicarte.invalid\r\nRCPT TO: ann\r\nDATA\r\n"))
                << sent[0];
            // The empty line ends the headers, and the lone dot ends the text; QUIT may follow
            // only after that.
            EXPECT_TRUE(Contains(sent[0], "\r\n\r\ntext\r\n.\r\nQUIT\r\n")) << sent[0];
        }
    }
}

TEST_F(MailClients, RefusesAddressesAndSubjectsWithControlCharacters) {
    ScriptedServer server(SMTP_PORT, {SmtpTalk({"220 ready\r\n"})});
    // The line break stands before the @, after the @ and in the subject, so each place where a
    // second command or header could slip in is tried.
    struct Case {
        const char* action;
        const char* subject;
        const char* title;
    } cases[] = {
        {"mailto:ann\r\nRCPT TO: eve@127.0.0.1", "Hi", "refused a mail address holding control characters"},
        {"mailto:ann@127.0.0.1\r\nRCPT TO: eve", "Hi", "refused a mail address holding control characters"},
        {"mailto:ann@127.0.0.1", "Hi\r\nBcc: eve@example.test", "refused a subject or address holding control characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        Reply reply = RunComposed(ComposedMail(c.action, c.subject, "text"));
        EXPECT_EQ(reply.body, StatusPageText(c.title));
    }
    // No conversation was recorded over all three cases, so the refusal comes before anything is
    // sent to the server.
    EXPECT_TRUE(server.Requests().empty());
}

namespace {

// The hook is a plain function that cannot carry state, so the text is gathered here. It is not
// cleared, which is enough while a single test installs the hook.
std::string g_trace;
int KeepTrace(const char* text) {
    g_trace += text;
    return 1;
}

// Builds a Basic credential, the Base64 form of "user:password". The 9 bytes of "ann:wrong", for
// example, become 12 characters.
Credential* Login(const std::string& user, const std::string& password) {
    std::string pair = user + ":" + password;
    std::vector<char> encoded(StrBase64EncodedSize(pair.size()));
    StrBase64Encode(pair.data(), pair.size(), encoded.data(), encoded.size());
    return CrudNewCredential("Basic", encoded.data());
}

}  // namespace

TEST_F(MailClients, ListsAPopMailboxAndReadsItsMessages) {
    PopServer server("ann", "secret");
    // Registered once for the mailbox, this login also serves the requests for single messages
    // below it, such as "/1" and "/9".
    CrudAddCredential("pop:ann@127.0.0.1", Login("ann", "secret"));
    StoreTraceHook old = StoreSetTraceHook(KeepTrace);
    Reply empty = RunRequest(CrudNewGet("pop:ann@127.0.0.1", nullptr));
    // The earlier hook goes back before the checks, so only the first request is traced.
    StoreSetTraceHook(old);
    EXPECT_EQ(empty.body, "<HEAD><TITLE>ann's mail</TITLE></HEAD><BODY><H1>new messages</H1><UL></UL></BODY>")
        << server.Log();
    // The conversation is echoed to the trace, the password masked.
    EXPECT_TRUE(Contains(g_trace, "USER ann\n")) << g_trace;
    // The password occurs nowhere else in the conversation, so finding it would mean that the
    // login was echoed unmasked.
    EXPECT_FALSE(Contains(g_trace, "secret")) << g_trace;

    std::string longLine(6000, 'x');
    server.Deliver("From: Bob <bob@example.test>\r\nSubject: First & <best>\r\nDate: Mon, 1 Jan 2024 10:00:00 +0000\r\n"
                   "\r\nhello\r\n.dotted\r\n" + longLine + "\r\n");
    // This message uses bare LF line ends where the first uses CR LF; both must be listed alike.
    server.Deliver("From: carol@example.test\nSubject: Second\n\nhi\n");
    Reply list = RunRequest(CrudNewGet("pop:ann@127.0.0.1", nullptr));
    EXPECT_EQ(list.status, 200);
    EXPECT_EQ(list.type, "text/html");
    // Header texts are escaped for HTML. The reply link takes the address from between the angle
    // brackets when there are some, as for Bob, and the whole From text otherwise, as for carol.
    EXPECT_EQ(list.body,
              "<HEAD><TITLE>ann's mail</TITLE></HEAD><BODY><H1>new messages</H1><UL>"
              "<LI><B><A HREF=\"pop:ann@127.0.0.1/1\">Subject: First &amp; &lt;best&gt;</A></B>"
              "<BR>From: Bob &lt;bob@example.test&gt;<BR>Date: Mon, 1 Jan 2024 10:00:00 +0000"
              "<BR><I><A HREF=\"mailto:bob@example.test\">reply...</A></I>"
              // The second message has no Date of its own.
              "<LI><B><A HREF=\"pop:ann@127.0.0.1/2\">Subject: Second</A></B><BR>From: carol@example.test<BR>"
              "<BR><I><A HREF=\"mailto:carol@example.test\">reply...</A></I></UL></BODY>");

    Reply message = RunRequest(CrudNewGet("pop:ann@127.0.0.1/1", nullptr));
    EXPECT_EQ(message.status, 200);
    EXPECT_EQ(message.type, "text/plain");
    // A message is served as plain text, so nothing is escaped. CR LF becomes LF, the doubled dot
    // is single again, and the line of 6000 characters is neither cut nor split.
    EXPECT_EQ(message.body, "From: Bob <bob@example.test>\nSubject: First & <best>\nDate: Mon, 1 Jan 2024 10:00:00 +0000\n"
                            "\nhello\n.dotted\n" + longLine + "\n");

    // The mailbox holds two messages, so the server refuses number 9, and its own error line
    // becomes the title of the page.
    Reply missing = RunRequest(CrudNewGet("pop:ann@127.0.0.1/9", nullptr));
    EXPECT_EQ(missing.status, 500);
    EXPECT_TRUE(Contains(missing.body, "<TITLE>-ERR ")) << missing.body;
}

TEST_F(MailClients, APopLoginWithoutTheRightPasswordAsksForOne) {
    PopServer server("ann", "secret");
    struct Case {
        const char* what;
        const char* url;
        Credential* credential;  // registered for the mailbox, or none
    } cases[] = {
        {"no credential", "pop:ann@127.0.0.1", nullptr},
        {"a credential without a password", "pop:ann@127.0.0.1/1", CrudNewCredential("Basic", "YW5u")},
        {"a wrong password", "pop:ann@127.0.0.1/2", Login("ann", "wrong")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The credential is registered under the very URL that is requested next, message number
        // included.
        if (c.credential) CrudAddCredential(c.url, c.credential);
        Reply reply = RunRequest(CrudNewGet(c.url, nullptr));
        EXPECT_EQ(reply.status, 401) << reply.body << server.Log();
        // The 401 comes with an empty body and no status page, whether the login is missing,
        // incomplete or wrong.
        EXPECT_EQ(reply.body, "");
        // Emptied within the loop too, so that one case's login cannot be found for the next
        // case's URL.
        CrudFreeCredentials();
    }
}

// These requests are refused from the URL and the method alone, so the test does without the
// private network and a server. A user name holding a line break gets the same answer as a missing
// host.
TEST(PopStart, ServesOnlyRetrievesOfAMailbox) {
    struct Case {
        Crud* request;
        const char* title;
    } cases[] = {
        {CrudNewDelete("pop:ann@127.0.0.1/1"), "not yet implemented"},
        {CrudNewGet("pop:ann", nullptr), "use as pop:user@host"},
        {CrudNewGet("pop:ann\r\nQUIT@127.0.0.1", nullptr), "use as pop:user@host"},
    };
    for (const Case& c : cases) {
        Reply reply = RunRequest(c.request);
        EXPECT_EQ(reply.body, StatusPageText(c.title));
    }
}
