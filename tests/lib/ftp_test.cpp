// The FTP client against pyftpdlib and against scripted servers on port 21
// of a private network.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/test_driver.h"
#include "lib/crud.h"
#include "lib/crudtask.h"
#include "lib/ftp.h"
#include "lib/respages.h"
#include "lib/store.h"
#include "tests/support/dnsserver.h"
#include "tests/support/ftpserver.h"
#include "tests/support/netns.h"
#include "tests/support/netprefs.h"
#include "tests/support/passes.h"
#include "tests/support/replies.h"
#include "tests/support/scriptedserver.h"

using namespace testsupport;

namespace {

class FtpClient : public PrivateNetworkTest {
protected:
    NetworkPrefs prefs;  // no name server: 127.0.0.1 is dotted anyway
};

// Bytes of every value, the way a binary file holds them.
std::string Binary(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST_F(FtpClient, RetrievesFilesWithTheTypeTheirNamesGive) {
    FtpServer server;
    std::string picture = Binary(300000);
    server.files().Write("pub/notes.txt", "some notes\r\n");
    server.files().Write("pub/pic.gif", picture);
    server.files().Write("pub/a b.html", "<P>x</P>\n");
    server.files().Write("pub/empty.txt", "");
    struct Case {
        const char* url;
        const char* type;
        std::string body;
    } cases[] = {
        {"ftp://127.0.0.1/pub/notes.txt", "text/plain", "some notes\r\n"},
        {"ftp://127.0.0.1/pub/pic.gif", "image/gif", picture},
        {"ftp://127.0.0.1/pub/a%20b.html", "text/html", "<P>x</P>\n"},
        {"ftp://127.0.0.1/pub/empty.txt", "text/plain", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        Reply reply = RunRequest(CrudNewGet(c.url, nullptr));
        EXPECT_EQ(reply.status, 200) << reply.body << server.Log();
        EXPECT_EQ(reply.type, c.type);
        EXPECT_TRUE(reply.body == c.body) << reply.body.size() << " bytes of " << c.body.size();
    }
}

TEST_F(FtpClient, ListsADirectoryAsAPageOfLinks) {
    FtpServer server;
    server.files().Write("pub/sub/notes.txt", "n");
    server.files().Write("pub/sub/a b&c.html", "n");
    server.files().MakeDir("pub/sub/deeper");
    struct Case {
        const char* url;
        std::vector<std::string> parts;
        bool upLink;
    } cases[] = {
        {"ftp://127.0.0.1/pub/sub/",
         {"<HEAD><TITLE>ftp://127.0.0.1/pub/sub</TITLE>",
          "<LI><A HREF=\"ftp://127.0.0.1/pub/sub/notes.txt\">notes.txt</A>\n",
          "<LI><A HREF=\"ftp://127.0.0.1/pub/sub/a%20b&amp;c.html\">a b&amp;c.html</A>\n",
          "<LI><A HREF=\"ftp://127.0.0.1/pub/sub/deeper\">deeper</A>\n"},
         true},
        {"ftp://127.0.0.1/pub", {"<TITLE>ftp://127.0.0.1/pub</TITLE>", "/pub/sub\">sub</A>"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        Reply reply = RunRequest(CrudNewGet(c.url, nullptr));
        EXPECT_EQ(reply.status, 200) << reply.body << server.Log();
        EXPECT_EQ(reply.type, "text/html");
        for (const std::string& part : c.parts) EXPECT_TRUE(Contains(reply.body, part)) << reply.body;
        EXPECT_EQ(Contains(reply.body, "up to <A HREF=\"ftp://127.0.0.1/pub\">parent</A>directory"), c.upLink)
            << reply.body;
        EXPECT_TRUE(Contains(reply.body, "</UL></BODY>")) << reply.body;
    }
}

TEST_F(FtpClient, StoresADocumentThatReadsBackWhole) {
    FtpServer server;
    server.files().MakeDir("incoming");
    std::string bytes = Binary(1 << 20);
    Reply put = RunRequest(CrudNewUpdate("ftp://127.0.0.1/incoming/up.bin", nullptr, StoredDocument(bytes, "application/octet-stream")));
    EXPECT_EQ(put.status, 200) << put.body << server.Log();
    EXPECT_EQ(put.body, StatusPageText("/incoming/up.bin updated on 127.0.0.1"));
    EXPECT_TRUE(server.files().Read("incoming/up.bin") == bytes);
    Reply get = RunRequest(CrudNewGet("ftp://127.0.0.1/incoming/up.bin", nullptr));
    EXPECT_TRUE(get.body == bytes) << get.body.size();
}

TEST_F(FtpClient, DeletesAFileAndSaysSo) {
    FtpServer server;
    server.files().Write("pub/old.txt", "old");
    Reply gone = RunRequest(CrudNewDelete("ftp://127.0.0.1/pub/old.txt"));
    EXPECT_EQ(gone.status, 200) << gone.body << server.Log();
    EXPECT_EQ(gone.body, StatusPageText("/pub/old.txt deleted on 127.0.0.1"));
    EXPECT_EQ(server.files().Read("pub/old.txt"), "");
    // Deleting it again is refused: the page shows the server's reply.
    Reply again = RunRequest(CrudNewDelete("ftp://127.0.0.1/pub/old.txt"));
    EXPECT_EQ(again.status, 500);
    EXPECT_TRUE(Contains(again.body, "<TITLE>550 ")) << again.body;
}

TEST_F(FtpClient, AMissingFileGivesThePageOfTheRefusal) {
    FtpServer server;
    Reply reply = RunRequest(CrudNewGet("ftp://127.0.0.1/pub/none.txt", nullptr));
    EXPECT_EQ(reply.status, 500);
    EXPECT_TRUE(Contains(reply.body, "<TITLE>550 ")) << reply.body;
}

namespace {

std::string PassiveReply(const std::string& host, uint16_t port) {
    return "227 Entering Passive Mode (" + host + "," + std::to_string(port >> 8) + "," +
           std::to_string(port & 0xFF) + ").\r\n";
}

// A scripted FTP server's control connection: the greeting, the replies to
// the login, to PASV and to the transfer's command.
ScriptedConversation FtpControl(const std::string& greeting, const std::string& passive,
                                const std::vector<std::string>& transfer, bool byteByByte = false) {
    ScriptedConversation c;
    c.turns.push_back({ScriptedWait::Nothing, greeting, byteByByte, nullptr});
    for (const char* reply : {"331 Send the password.\r\n", "230 Logged in.\r\n", "200 Type set to I.\r\n"})
        c.turns.push_back({ScriptedWait::Line, reply, byteByByte, nullptr});
    c.turns.push_back({ScriptedWait::Line, passive, byteByByte, nullptr});
    for (size_t i = 0; i < transfer.size(); ++i)
        c.turns.push_back({i == 0 ? ScriptedWait::Line : ScriptedWait::Nothing, transfer[i], byteByByte, nullptr});
    return c;
}

ScriptedConversation DataSends(const std::string& bytes, bool byteByByte) {
    ScriptedConversation c;
    c.turns.push_back({ScriptedWait::Nothing, bytes, byteByByte, nullptr});
    return c;
}

const char kGreeting[] = "220 ready\r\n";

}  // namespace

TEST_F(FtpClient, RetrievesFromServersThatShapeTheirRepliesOddly) {
    const std::string file = "line one\r\nline two\r\n";
    struct Case {
        const char* what;
        std::string greeting;
        std::string passiveHost;
        std::vector<std::string> transfer;
        bool byteByByte;  // the control connection's replies
        bool dataByteByByte;
    } cases[] = {
        {"a multi-line greeting", "220-Welcome\r\n220-to the test server\r\n220 ready\r\n", "127,0,0,1",
         {"150 Opening.\r\n", "226 Done.\r\n"}, false, false},
        {"every reply a byte at a time", "220-Welcome\r\n220 ready\r\n", "127,0,0,1",
         {"150 Opening.\r\n", "226 Done.\r\n"}, true, false},
        {"the closing reply with the preliminary one, before the data has come", kGreeting, "127,0,0,1",
         {"150 Opening.\r\n226 Done.\r\n"}, false, true},
        {"a passive reply naming another host", kGreeting, "10,0,0,5", {"150 Opening.\r\n226 Done.\r\n"}, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer data(0, {DataSends(file, c.dataByteByByte)});
        ScriptedServer control(FTP_PORT, {FtpControl(c.greeting, PassiveReply(c.passiveHost, data.port()),
                                                     c.transfer, c.byteByByte)});
        Reply reply = RunRequest(CrudNewGet("ftp://127.0.0.1/dir/f.txt", nullptr));
        EXPECT_EQ(reply.status, 200) << reply.body;
        EXPECT_EQ(reply.body, file);
        EXPECT_EQ(data.Requests().size(), 1u) << "the data connection goes to the control connection's peer";
        std::vector<std::string> sent = control.Requests();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], "USER anonymous\r\nPASS test@pelicarte.invalid\r\nTYPE i\r\nPASV\r\nRETR /dir/f.txt\r\n");
    }
}

TEST_F(FtpClient, AStoreTheServerDoesNotTakeWholeIsAnError) {
    std::string body;
    while (body.size() < (16u << 20)) body += "a line of the document being stored\n";
    struct Case {
        const char* what;
        ScriptedEnd dataEnd;
        std::vector<std::string> transfer;
        const char* title;
    } cases[] = {
        // The server claims success at once but drops the data connection.
        {"the data connection reset", ScriptedEnd::Reset, {"150 Ok.\r\n226 Transfer complete.\r\n"},
         "the server did not take the whole document"},
        {"a refusal after the preliminary reply", ScriptedEnd::Silent, {"150 Ok.\r\n", "452 No room.\r\n"},
         "452 No room."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedConversation taker;
        taker.turns.push_back({ScriptedWait::Line, "", false, nullptr});
        taker.end = c.dataEnd;
        taker.receiveBuffer = 4096;
        ScriptedServer data(0, {taker});
        ScriptedServer control(FTP_PORT, {FtpControl(kGreeting, PassiveReply("127,0,0,1", data.port()), c.transfer)});
        Reply reply = RunRequest(CrudNewUpdate("ftp://127.0.0.1/up.txt", nullptr, StoredDocument(body, "application/octet-stream")));
        EXPECT_EQ(reply.status, 500);
        EXPECT_TRUE(Contains(reply.body, std::string("<TITLE>") + c.title + "</TITLE>")) << reply.body;
    }
}

TEST_F(FtpClient, RefusalsAndHangUpsGiveThePageOfTheReply) {
    struct Case {
        const char* what;
        std::vector<std::string> replies;  // the greeting, then one for each command
        std::string page;
    } cases[] = {
        {"a refused login", {kGreeting, "530 Not logged in.\r\n"},
         StatusPageText("530 Not logged in.", "<PRE>\n530 Not logged in.</PRE>")},
        {"a refusal of many lines", {kGreeting, "331 Ok.\r\n", "530-No\r\n530 anonymous here.\r\n"},
         StatusPageText("530 anonymous here.", "<PRE>\n530-No\n530 anonymous here.</PRE>")},
        {"a server that hangs up", {kGreeting}, StatusPageText("the server closed the connection")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedConversation talk;
        talk.turns.push_back({ScriptedWait::Nothing, c.replies[0], false, nullptr});
        for (size_t i = 1; i < c.replies.size(); ++i) talk.turns.push_back({ScriptedWait::Line, c.replies[i], false, nullptr});
        talk.turns.push_back({ScriptedWait::Line, "", false, nullptr});
        ScriptedServer control(FTP_PORT, {talk});
        Reply reply = RunRequest(CrudNewGet("ftp://127.0.0.1/f.txt", nullptr));
        EXPECT_EQ(reply.status, 500);
        EXPECT_EQ(reply.body, c.page);
    }
}

TEST_F(FtpClient, RequestsItCannotServeAreRefusedWithoutConnecting) {
    ScriptedServer control(FTP_PORT, {FtpControl(kGreeting, "227 (127,0,0,1,0,1)\r\n", {"150 Ok.\r\n"})});
    struct Case {
        const char* what;
        Crud* request;
        const char* title;
    } cases[] = {
        {"a browse", CrudNewBrowse("ftp://127.0.0.1/pub/"), "not supported over FTP"},
        {"a new folder", CrudNewMkdir("ftp://127.0.0.1/pub/new"), "not supported over FTP"},
        {"a line end in the path", CrudNewGet("ftp://127.0.0.1/a%0D%0ADELE%20b", nullptr), "bad ftp URL"},
        {"no host", CrudNewGet("ftp:///pub/f.txt", nullptr), "bad ftp URL"},
        {"a store without a document", CrudNewUpdate("ftp://127.0.0.1/up.txt", nullptr, 0),
         "couldn't read the document to send"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reply reply = RunRequest(c.request);
        EXPECT_EQ(reply.status, 500);
        EXPECT_EQ(reply.body, StatusPageText(c.title));
    }
    EXPECT_TRUE(control.Requests().empty());
}

TEST_F(FtpClient, ReachesTheUrlsPortAndTellsNobodyItsUserPart) {
    DnsServer names("127.0.0.1 files.example.test\n");
    prefs.SetNameServer("127.0.0.1");
    const std::string file = "the file\r\n";
    ScriptedServer data(0, {DataSends(file, false)});
    ScriptedServer control(2121, {FtpControl(kGreeting, PassiveReply("127,0,0,1", data.port()),
                                             {"150 Opening.\r\n226 Done.\r\n"})});
    Reply reply = RunRequest(CrudNewGet("ftp://ann:secret@files.example.test:2121/dir/f.txt", nullptr));
    EXPECT_EQ(reply.status, 200) << reply.body << names.Log();
    EXPECT_EQ(reply.body, file);
    EXPECT_TRUE(Contains(names.Log(), "query[A] files.example.test ")) << names.Log();
    EXPECT_FALSE(Contains(names.Log(), "secret")) << names.Log();
    std::vector<std::string> sent = control.Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "USER anonymous\r\nPASS test@pelicarte.invalid\r\nTYPE i\r\nPASV\r\nRETR /dir/f.txt\r\n");
}

namespace {

// The request's FTP task, or null once it has ended.
FtpTask* TaskOf(CrudId id) {
    Crud* r = CrudFindById(id);
    return r && r->task ? static_cast<FtpTask*>(r->task) : nullptr;
}

}  // namespace

TEST_F(FtpClient, AServerThatStopsAnsweringFailsAfterTwoMinutesAndLeavesNothingBehind) {
    kittest::App app;
    const std::string part(60000, 'f');  // past the size that lives in memory
    struct Case {
        const char* what;
        bool greets;
        ScriptedEnd dataEnd;  // after the part of the file
    } cases[] = {
        {"a server that never greets", false, ScriptedEnd::Silent},
        {"a server silent in the middle of a file", true, ScriptedEnd::Silent},
        {"a data connection closed, and no closing reply", true, ScriptedEnd::HangUp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedConversation sends = DataSends(part, false);
        sends.end = c.dataEnd;
        ScriptedServer data(0, {sends});
        ScriptedConversation talk;
        if (c.greets) talk = FtpControl(kGreeting, PassiveReply("127,0,0,1", data.port()), {"150 Opening.\r\n"});
        talk.end = ScriptedEnd::Silent;
        ScriptedServer control(FTP_PORT, {talk});
        StoreId mark = StoreErrorPage("mark");
        ReadReply(mark);
        StoreId reply = 0;
        CrudId id = CrudSubmit(CrudNewGet("ftp://127.0.0.1/f.bin", nullptr), KeepReplyId, &reply)->id;
        CrudStartPump();
        ASSERT_TRUE(PassUntil([&] {
            FtpTask* t = TaskOf(id);
            if (!t || !t->control->connectEnded) return false;
            if (!c.greets) return true;
            bool dataDone = c.dataEnd == ScriptedEnd::Silent || !t->data;
            // The data can all arrive before the preliminary reply on the
            // control connection; that reply is activity, so the idle limit
            // counts from it.
            return t->dataBytes == part.size() && dataDone && t->transfer.started;
        }));
        ASSERT_TRUE(EndsAtTheIdleLimit(app, id));
        Reply got = ReadReply(reply);
        EXPECT_EQ(got.status, 500);
        EXPECT_EQ(got.body, StatusPageText(CONN_STALLED_TEXT));
        for (StoreId doc = mark + 1; doc < mark + 100; ++doc)
            EXPECT_EQ(StoreFindById(doc), nullptr) << "document " << doc << " stays";
        EXPECT_EQ(PrivateTempFiles(), std::vector<std::string>{});
    }
}
