/*
 * Feeds server lines one by one to the FTP reply reader and checks which line completes a reply
 * and what it then holds. An FtpReply is passed from call to call, since a multi-line reply
 * gathers in it until its closing line or the end of the stream. Completed replies and the end of
 * the data connection then drive a transfer's state, which must come out the same whether the data
 * or the closing reply ends first. The last test reads the port out of a passive-mode answer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/ftpreply.h"

namespace {

struct Taken {
    int completeAt = 0;  // 1-based line that completed the reply, 0 none
    FtpReply reply;
};

// Takes the lines; with ended, the last comes with the news that the stream ended.
Taken TakeAll(const std::vector<std::string>& lines, bool ended) {
    Taken t;
    for (size_t i = 0; i < lines.size(); ++i) {
        bool last = ended && i + 1 == lines.size();
        // The first completing line is the one noted, but the lines after it still go to the
        // reader, so the reply may by then hold a later one.
        if (FtpReplyTake(&t.reply, lines[i].c_str(), last) && !t.completeAt) t.completeAt = static_cast<int>(i) + 1;
    }
    return t;
}

}  // namespace

TEST(FtpReply, ReadsSingleAndMultiLineRepliesToTheirFinalLine) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        bool ended;  // the stream ends with the last line
        int completeAt;
        // Set as soon as the line starts with a digit, so "22" gives digit 2 with code 0. A stream
        // that ends before the reply closes gives 0 for both.
        int digit;
        int code;
        std::string line;
        // Each line is stored with a newline before it, so an empty line inside gives two in a
        // row. The empty line that comes with the end of the stream adds nothing.
        std::string text;
    } cases[] = {
        {"one line", {"220 ready"}, false, 1, 2, 220, "220 ready", "\n220 ready"},
        {"a multi-line greeting", {"220-Welcome", "220-to the server", "220 ready", "331 never read"}, false, 3, 2,
         220, "220 ready", "\n220-Welcome\n220-to the server\n220 ready"},
        {"text lines that begin with digits", {"211-Features:", " MDTM", "123 padded text", "211 End"}, false, 4, 2,
         211, "211 End", "\n211-Features:\n MDTM\n123 padded text\n211 End"},
        {"another code and a blank does not close", {"250-Start", "226 not this", "250 this"}, false, 3, 2, 250,
         "250 this", "\n250-Start\n226 not this\n250 this"},
        {"a closing line whose blank was taken off", {"226-Done", "226"}, false, 2, 2, 226, "226", "\n226-Done\n226"},
        {"an empty line inside is text", {"220-Welcome", "", "220 ready"}, false, 3, 2, 220, "220 ready",
         "\n220-Welcome\n\n220 ready"},
        {"a line before the code", {"hello there", "", "530 no"}, false, 3, 5, 530, "530 no",
         "\nhello there\n\n530 no"},
        {"a short line", {"22"}, false, 1, 2, 0, "22", "\n22"},
        {"a minus after fewer than three digits is no continuation", {"5-x"}, false, 1, 5, 0, "5-x", "\n5-x"},
        {"a final line, then the end", {"221 Bye"}, true, 1, 2, 221, "221 Bye", "\n221 Bye"},
        {"the end without a reply", {""}, true, 1, 0, 0, "", ""},
        {"the end inside a multi-line reply", {"220-Welcome", ""}, true, 2, 0, 0, "", "\n220-Welcome"},
        {"the end after a line that does not finish", {"220-Welcome"}, true, 1, 0, 0, "", "\n220-Welcome"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Taken t = TakeAll(c.lines, c.ended);
        EXPECT_EQ(t.completeAt, c.completeAt);
        ASSERT_TRUE(t.reply.complete || c.completeAt == 0);
        if (c.completeAt == static_cast<int>(c.lines.size())) {
            EXPECT_EQ(t.reply.digit, c.digit);
            EXPECT_EQ(t.reply.code, c.code);
            EXPECT_EQ(t.reply.line, c.line);
            EXPECT_EQ(t.reply.text, c.text);
        }
    }
}

TEST(FtpReply, TwoRepliesInOneSegmentAreReadOneAfterTheOther) {
    // The caller does not reset the reply between the two: the first line after a completed reply
    // starts afresh, so the text ends up without the 150 line.
    FtpReply reply;
    EXPECT_TRUE(FtpReplyTake(&reply, "150 Opening BINARY mode data connection", false));
    EXPECT_EQ(reply.code, 150);
    EXPECT_TRUE(FtpReplyTake(&reply, "226 Transfer complete", false));
    EXPECT_EQ(reply.code, 226);
    EXPECT_EQ(reply.text, "\n226 Transfer complete");
}

TEST(FtpReply, KeepsAtMost4096CharactersOfText) {
    FtpReply reply;
    FtpReplyTake(&reply, "220-long", false);
    // Forty lines of 300 characters are about 12000, far past the limit. The text stops growing,
    // yet the closing line must still be recognised and kept in full.
    std::string line(300, 'x');
    for (int i = 0; i < 40; ++i) EXPECT_FALSE(FtpReplyTake(&reply, line.c_str(), false));
    EXPECT_TRUE(FtpReplyTake(&reply, "220 end", false));
    EXPECT_EQ(reply.text.size(), FTP_REPLY_TEXT_MAX);
    EXPECT_EQ(reply.line, "220 end");
}

TEST(FtpTransfer, EndsWellOnlyAfterTheClosingReplyAndTheDataEnd) {
    // Events: a reply code, or 0 for the data connection's end.
    struct Case {
        const char* what;
        // A third kind of event, -1, stands for the end of the control connection. Failure lasts:
        // after 226 without a preliminary reply, the data's end leaves the transfer failed.
        std::vector<int> events;
        std::vector<FtpTransferState> states;
    } cases[] = {
        {"the closing reply with the preliminary one, before the data", {150, 226, 0},
         {FTP_TRANSFER_RUNNING, FTP_TRANSFER_RUNNING, FTP_TRANSFER_FINISHED}},
        {"data, then the closing reply", {150, 0, 226},
         {FTP_TRANSFER_RUNNING, FTP_TRANSFER_RUNNING, FTP_TRANSFER_FINISHED}},
        {"the data ends before the preliminary reply is read", {0, 125, 250},
         {FTP_TRANSFER_RUNNING, FTP_TRANSFER_RUNNING, FTP_TRANSFER_FINISHED}},
        {"no closing reply yet", {150, 0}, {FTP_TRANSFER_RUNNING, FTP_TRANSFER_RUNNING}},
        {"refused", {550}, {FTP_TRANSFER_FAILED}},
        {"a closing reply without a preliminary one", {226, 0}, {FTP_TRANSFER_FAILED, FTP_TRANSFER_FAILED}},
        {"aborted after the data", {150, 0, 426}, {FTP_TRANSFER_RUNNING, FTP_TRANSFER_RUNNING, FTP_TRANSFER_FAILED}},
        {"the connection closed", {150, -1}, {FTP_TRANSFER_RUNNING, FTP_TRANSFER_FAILED}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FtpTransfer transfer;
        for (size_t i = 0; i < c.events.size(); ++i) {
            FtpTransferState state;
            if (c.events[i] == 0) {
                state = FtpTransferDataEnd(&transfer);
            } else {
                FtpReply reply;
                // For -1 the reader gets an empty line with the news of the end, which completes a
                // reply with digit 0 and code 0.
                std::string line = c.events[i] < 0 ? "" : std::to_string(c.events[i]) + " text";
                FtpReplyTake(&reply, line.c_str(), c.events[i] < 0);
                state = FtpTransferReply(&transfer, reply);
            }
            EXPECT_EQ(state, c.states[i]) << "event " << i;
            EXPECT_EQ(FtpTransferStateOf(transfer), state);
        }
    }
}

TEST(FtpPassive, TakesThePortAndTheControlConnectionsPeer) {
    const uint32_t peer = 0x7F000001;
    struct Case {
        const char* line;
        bool ok;
        // The fifth number times 256 plus the sixth: 4,1 gives 1025 and 200,10 gives 51210. A
        // seventh number is ignored, and a port of 0 is refused.
        uint16_t port;
    } cases[] = {
        {"227 Entering Passive Mode (10,0,0,5,4,1)", true, 1025},  // 10.0.0.5 is not followed
        {"227 Entering Passive Mode 127,0,0,1,200,10", true, 51210},
        {"227 =127,0,0,1,0,21", true, 21},
        {"227 Mode 2 of 3 (1,2,3,4,5,6).", true, 1286},
        {"227 (1,2,3,4,5,6,7)", true, 1286},
        {"227 (256,0,0,1,4,1)", false, 0},
        {"227 (1,2,3,4,300,1)", false, 0},
        {"227 (1,2,3,4,5)", false, 0},
        {"227 (1,2,3,4,0,0)", false, 0},
        {"227 (1, 2, 3, 4, 5, 6)", false, 0},
        {"Entering Passive Mode (1,2,3,4,5,6)", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Both start at zero, so a refused line that still wrote a result would show. On success
        // the address is the peer's, whatever the line names.
        uint32_t address = 0;
        uint16_t port = 0;
        EXPECT_EQ(FtpReadPassive(c.line, peer, &address, &port), c.ok);
        EXPECT_EQ(port, c.port);
        EXPECT_EQ(address, c.ok ? peer : 0u);
    }
}
