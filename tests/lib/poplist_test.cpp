/*
 * Covers the steps that turn a POP mailbox into an HTML list of its messages. A pop URL is split
 * into user, host and message number, a decoded credential yields the password, and the server's
 * replies give the message count and header lines. The kept headers then become list entries
 * between PopListBegin and PopListEnd. Text from the URL or the mail reaches either a line-based
 * protocol or a page, so the cases dwell on line breaks, nulls and markup.
 */
#include <gtest/gtest.h>

#include <string>

#include "lib/poplist.h"
#include "lib/store.h"
#include "tests/support/replies.h"

// The user ends at the first "@", so "a@b@c" has host "b@c". A message that is missing, not a
// number or too large for 32 bits gives 0, and the URL is still accepted. A line break anywhere
// refuses it, since POP commands end with a line and the rest would be sent as another command.
TEST(PopUrl, NamesTheUserTheHostAndAMessage) {
    struct Case {
        const char* rest;
        bool ok;
        const char* user;
        const char* host;
        int32_t message;
    } cases[] = {
        {"ann@mail.test", true, "ann", "mail.test", 0},
        {"ann@mail.test/3", true, "ann", "mail.test", 3},
        {"ann@mail.test/", true, "ann", "mail.test", 0},
        {"ann@mail.test/x", true, "ann", "mail.test", 0},
        {"ann@mail.test/99999999999", true, "ann", "mail.test", 0},
        {"a@b@c", true, "a", "b@c", 0},
        {"annmail.test", false, "", "", 0},
        {"@mail.test", false, "", "", 0},
        {"ann@", false, "", "", 0},
        {"ann@/3", false, "", "", 0},
        {"ann\r\nDELE 1@mail.test", false, "", "", 0},
        {"ann@mail.test\n", false, "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rest);
        // A new mailbox for each row, so that no field of an accepted URL can carry over into a
        // refused one.
        PopMailbox box;
        EXPECT_EQ(PopParseUrl(c.rest, &box), c.ok);
        EXPECT_EQ(box.user, c.user);
        EXPECT_EQ(box.host, c.host);
        EXPECT_EQ(box.message, c.message);
    }
}

// The user part is not checked here and may be empty, and so may the password. Only a missing
// colon, a line break or a null byte is refused.
TEST(PopCredential, ThePasswordFollowsTheFirstColon) {
    std::string longPassword(300, 'p');
    struct Case {
        std::string decoded;
        bool ok;
        std::string password;
    } cases[] = {
        {"ann:secret", true, "secret"},
        {"ann:se:cret", true, "se:cret"},
        {":secret", true, "secret"},
        {"ann:", true, ""},
        {"ann:" + longPassword, true, longPassword},  // no buffer to overrun
        {"annsecret", false, ""},
        {"ann:pw\r\nDELE 1", false, ""},
        {std::string("ann:p\0w", 7), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decoded);
        // Starts with other text so that the rows expecting "" prove that a refusal empties the
        // output.
        std::string password = "old";
        // The length is passed because the text may hold a null: the last row is 7 bytes long, and
        // a C string would end after "ann:p".
        EXPECT_EQ(PopPasswordOf(c.decoded.data(), c.decoded.size(), &password), c.ok);
        EXPECT_EQ(password, c.password);
    }
}

// The count is accepted only when a second number follows it, so "+OK 2" fails. In the body of a
// multi-line reply a leading dot is doubled by the server: one is removed from "..x", while a lone
// "." ends the reply and is not text.
TEST(PopReply, StatCountAndTheLinesOfAMultiLineReply) {
    struct Stat {
        const char* line;
        bool ok;
        int32_t count;
    } stats[] = {
        {"+OK 2 320", true, 2}, {"+OK 0 0", true, 0},   {"+OK  3  10", true, 3},         {"-ERR locked", false, -1},
        {"+OK", false, -1},     {"+OK x 1", false, -1}, {"+OK 2", false, -1},           {"+OK 99999999999 1", false, -1},
    };
    for (const Stat& s : stats) {
        SCOPED_TRACE(s.line);
        int32_t count = -1;
        EXPECT_EQ(PopStatCount(s.line, &count), s.ok);
        EXPECT_EQ(count, s.count);
    }
    struct Line {
        const char* line;
        bool more;
        const char* text;
    } lines[] = {{"hello", true, "hello"}, {"", true, ""}, {"..", true, "."}, {"..x", true, ".x"}, {".", false, ""}};
    for (const Line& l : lines) {
        SCOPED_TRACE(l.line);
        std::string text = "old";
        EXPECT_EQ(PopReplyLine(l.line, &text), l.more);
        EXPECT_EQ(text, l.text);
    }
}

// A header is recognised by its full name and colon from the start of the line, whatever its case.
// That is why "X-Subject:" and "Subjects:" are turned down. The line is stored with its name.
TEST(PopHeaders, KeepTheirWholeLinesAndTheSendersAddress) {
    PopHeaders h;
    EXPECT_TRUE(PopHeadersTake(&h, "subject: Lunch"));
    EXPECT_TRUE(PopHeadersTake(&h, "FROM: Bob <bob@example.test>"));
    EXPECT_TRUE(PopHeadersTake(&h, ("Date: " + std::string(200, 'd')).c_str()));
    EXPECT_FALSE(PopHeadersTake(&h, "X-Subject: no"));
    EXPECT_FALSE(PopHeadersTake(&h, "Subjects: no"));
    EXPECT_EQ(h.subject, "subject: Lunch");
    EXPECT_EQ(h.from, "FROM: Bob <bob@example.test>");
    // The whole line is cut to POP_HEADER_MAX characters, and "Date: " uses 6 of them.
    EXPECT_EQ(h.date, "Date: " + std::string(POP_HEADER_MAX - 6, 'd'));

    struct Case {
        const char* line;
        const char* address;
    } cases[] = {
        {"From: Bob <bob@example.test>", "bob@example.test"},
        {"From: \"Bob <x>\" <bob@example.test>", "x>\" <bob@example.test"},  // first '<' to last '>'
        {"From: bob@example.test (Bob)", "bob@example.test"},
        {"from:bob@example.test", "bob@example.test"},
        {"From: a>b<c", "a>b<c"},
        {"From: ", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(PopHeaderValue(c.line), c.address) << c.line;
}

TEST(PopListPage, ListsEachMessageWithItsHeadersEscapedAndItsLinksQuoted) {
    // The mailbox supplies the user and host of each link. The message number comes from the
    // separate argument, not from its zero.
    PopMailbox box{"ann", "mail.test", 0};
    StoreWriter* w = StoreCreate(200, "text/html");
    PopListBegin(w, "ann");
    PopListEntry(w, box, 1, PopHeaders{"Subject: <b>Hi</b> & bye", "From: Bob <bob@example.test>", "Date: today"});
    // The quote in this sender would end the HREF attribute if written as it is. The address stops
    // at the space, leaving x and a quote, which goes out as "x&quot;". The empty subject gets a
    // substitute text so that the link can still be clicked.
    PopListEntry(w, box, 2, PopHeaders{"", "From: x\" onclick=\"y", ""});
    PopListEnd(w);
    EXPECT_EQ(testsupport::ReadReply(StoreFinish(w)).body,
              "<HEAD><TITLE>ann's mail</TITLE></HEAD><BODY><H1>new messages</H1><UL>"
              "<LI><B><A HREF=\"pop:ann@mail.test/1\">Subject: &lt;b&gt;Hi&lt;/b&gt; &amp; bye</A></B><BR>"
              "From: Bob &lt;bob@example.test&gt;<BR>Date: today"
              "<BR><I><A HREF=\"mailto:bob@example.test\">reply...</A></I>"
              "<LI><B><A HREF=\"pop:ann@mail.test/2\">(no subject)</A></B><BR>"
              "From: x&quot; onclick=&quot;y<BR>"
              "<BR><I><A HREF=\"mailto:x&quot;\">reply...</A></I>"
              "</UL></BODY>");
}

// With no entries the list tags still balance, and the user name is escaped in the title.
TEST(PopListPage, AnEmptyMailboxIsAnEmptyList) {
    StoreWriter* w = StoreCreate(200, "text/html");
    PopListBegin(w, "<ann>");
    PopListEnd(w);
    EXPECT_EQ(testsupport::ReadReply(StoreFinish(w)).body,
              "<HEAD><TITLE>&lt;ann&gt;'s mail</TITLE></HEAD><BODY><H1>new messages</H1><UL></UL></BODY>");
}
