/*
 * Checks how an outgoing mail message is built and handed out line by line, and which texts its
 * headers accept. A message is begun with its header texts, may then be given a body, and is read
 * until the closing dot, after which nothing more comes. The expected lines are put together from
 * a common block of headers plus what each case adds, and are compared without their line ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/mailmsg.h"

namespace {

using Lines = std::vector<std::string>;

const char kDate[] = "Monday, 01-Jan-24 10:00:00 GMT";

// A null subject stands for a document: no Subject line and an HTML type. An empty subject still
// counts as typed text and gives "Subject: " with nothing after it.
Lines Head(const char* subject) {
    Lines head = {std::string("Date: ") + kDate, "From: wwwUser@here.test", "To: ann"};
    if (subject) {
        head.push_back(std::string("Subject: ") + subject);
        head.push_back("Content-Type: text/plain");
    } else {
        head.push_back("Content-Type: text/html");
    }
    // The empty line that parts the headers from the body.
    head.emplace_back();
    return head;
}

Lines Plus(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

TEST(MailText, RefusesControlCharactersForCommandsAndHeaders) {
    // An empty text is accepted but null is not. Bytes above 0x7F pass, so accented names work,
    // while a tab is refused like any other control character.
    struct Case {
        const char* text;
        bool safe;
    } cases[] = {
        {"ann", true},         {"Ann Smith <ann@example.test>", true}, {"Grüße & more", true},
        {"", true},            {nullptr, false},                       {"ann\r\nRCPT TO: eve", false},
        {"ann\nx", false},     {"ann\rx", false},                      {"a\tb", false},
        {"a\x1B[0m", false},   {"a\x7F", false},
    };
    for (const Case& c : cases) EXPECT_EQ(MailTextIsSafe(c.text), c.safe) << (c.text ? c.text : "(null)");
}

TEST(MailMessage, SendsHeadersThenTheBodyLineByLineWithDotsDoubled) {
    std::string longLine(5000, 'w');
    struct Case {
        const char* what;
        const char* subject;
        // A line end closes typed text's line and opens another, so "one\n" gives "one" and an
        // empty line; a document gets no such extra line. In "a\rb\n\rc" the LF and CR are two
        // line ends, not a pair, which leaves an empty line between b and c.
        std::string body;
        MailBodyKind kind;
        Lines lines;
    } cases[] = {
        {"typed text", "Hi", "one\ntwo", MAIL_BODY_TEXT, Plus(Head("Hi"), {"one", "two", "."})},
        {"typed text ending with a line end sends one more empty line", "Hi", "one\n", MAIL_BODY_TEXT,
         Plus(Head("Hi"), {"one", "", "."})},
        {"CR LF is one line end", "Hi", "a\r\nb\r\n", MAIL_BODY_TEXT, Plus(Head("Hi"), {"a", "b", "", "."})},
        {"a lone CR ends a line too", "Hi", "a\rb\n\rc", MAIL_BODY_TEXT, Plus(Head("Hi"), {"a", "b", "", "c", "."})},
        {"leading dots doubled", "Hi", ".x\n..y\n.", MAIL_BODY_TEXT, Plus(Head("Hi"), {"..x", "...y", "..", "."})},
        {"an empty text is one empty line", "", "", MAIL_BODY_TEXT, Plus(Head(""), {"", "."})},
        {"trailing blanks and long lines are sent whole", "Hi", "a  \n" + longLine, MAIL_BODY_TEXT,
         Plus(Head("Hi"), {"a  ", longLine, "."})},
        {"a document", nullptr, "<P>x</P>\r\n.y\n", MAIL_BODY_DOCUMENT, Plus(Head(nullptr), {"<P>x</P>", "..y", "."})},
        {"an empty document", nullptr, "", MAIL_BODY_DOCUMENT, Plus(Head(nullptr), {"."})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MailMessage message;
        ASSERT_TRUE(MailMessageBegin(&message, kDate, "wwwUser@here.test", "ann", c.subject));
        MailMessageSetBody(&message, c.body.data(), c.body.size(), c.kind);
        EXPECT_EQ(MailMessageLines(&message), c.lines);
        // Filled beforehand, to show that a call past the end clears the string as well as
        // returning false.
        std::string after = "x";
        EXPECT_FALSE(MailMessageNextLine(&message, &after));
        EXPECT_EQ(after, "");
    }
}

TEST(MailMessage, WithoutABodyEndsAfterTheHeaders) {
    MailMessage message;
    ASSERT_TRUE(MailMessageBegin(&message, kDate, "wwwUser@here.test", "ann", nullptr));
    // The closing dot is sent even when no body was ever set.
    EXPECT_EQ(MailMessageLines(&message), Plus(Head(nullptr), {"."}));
}

TEST(MailMessage, RefusesHeaderTextsWithControlCharacters) {
    // Each case spoils one text. The null subject in the third is allowed; it is the CR in the
    // recipient that is refused. A null sender is refused too.
    struct Case {
        const char* date;
        const char* from;
        const char* to;
        const char* subject;
    } cases[] = {
        {kDate, "w@h", "ann", "Hi\r\nBcc: eve@example.test"},
        {kDate, "w@h\n", "ann", "Hi"},
        {kDate, "w@h", "ann\rx", nullptr},
        {"today\n", "w@h", "ann", "Hi"},
        {kDate, nullptr, "ann", "Hi"},
    };
    for (const Case& c : cases) {
        MailMessage message;
        EXPECT_FALSE(MailMessageBegin(&message, c.date, c.from, c.to, c.subject));
    }
}
