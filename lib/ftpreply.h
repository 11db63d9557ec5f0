// Replies of an FTP server's control connection (RFC 959 section 4.2), read
// the way the connection task hands them over: one line at a time, without
// its line end and trailing white space, with the news of the stream's end
// beside it (ConnAtEnd), since an empty line and the end read alike.  SMTP
// replies (RFC 5321 section 4.2) have the same form.
//
// Also here: the end of a transfer, which the control and the data
// connection decide together, and the data port of a passive-mode reply.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// At most this many characters of a reply's lines are kept for an error page.
constexpr size_t FTP_REPLY_TEXT_MAX = 4096;

struct FtpReply {
    bool complete = false;
    // The first digit of the final line: 1 preliminary, 2 done, 3 more
    // wanted, 4 and 5 refused; 0 when the connection closed.
    int digit = 0;
    int code = 0;      // the final line's three digits, 0 when it has none
    std::string line;  // the final line
    // Every line of the reply, each after a "\n", cut at FTP_REPLY_TEXT_MAX.
    std::string text;
    // The code of an open multi-line reply ("123-"), "" when none is open.
    std::string open;
    // The reply ended because the server stopped answering, not because it
    // closed the connection.
    bool stalled = false;
};

// Takes the next line of the control connection; ended says that the
// server has closed it and nothing more is buffered (an empty line then is
// no line).  A line taken after a complete reply begins the next reply.
// Answers true when the line completed the reply: a line that begins with a
// digit and has no '-' after three characters, or the line that closes an
// open multi-line reply (its code, then a blank or nothing).  Inside a
// multi-line reply other lines, even ones that begin with digits, are its
// text; outside one, so is a line that does not begin with a digit.  At the
// end of the stream a reply not completed by its last line is complete
// with digit 0 and an empty final line: the server hung up.
bool FtpReplyTake(FtpReply* reply, const char* line, bool ended);
void FtpReplyClear(FtpReply* reply);

// A transfer (RETR, STOR, NLST) ends well only when the server has answered
// its preliminary reply (1yz) and then its closing reply (2yz), and the data
// connection has ended, in whichever order the two connections deliver
// them: a closing reply may arrive in the same segment as the preliminary
// one, before the data has been read.
enum FtpTransferState { FTP_TRANSFER_RUNNING, FTP_TRANSFER_FINISHED, FTP_TRANSFER_FAILED };

struct FtpTransfer {
    bool started = false;     // the preliminary reply came
    bool replied = false;     // the closing reply came
    bool dataEnded = false;   // the data connection ended
    bool failed = false;      // a reply refused the transfer
};

// Hands over a complete reply of the control connection: a preliminary
// reply starts the transfer, a closing one after it ends the talk; a closing
// reply before any preliminary one, and every other reply, fails it.
FtpTransferState FtpTransferReply(FtpTransfer* transfer, const FtpReply& reply);
// The data connection has ended (the peer closed it, or the upload is sent).
FtpTransferState FtpTransferDataEnd(FtpTransfer* transfer);
FtpTransferState FtpTransferStateOf(const FtpTransfer& transfer);

// Reads a passive-mode reply ("227 Entering Passive Mode (h1,h2,h3,h4,p1,p2)",
// with or without the parentheses: the first six numbers after the code that
// are separated by commas).  The data connection goes to the control
// connection's peer, whatever host the reply names, so a server cannot send
// the client to another machine: the peer is written to address, and the
// reply's port to port.  False when the reply holds no such numbers, one is
// over 255, or the port is 0.
bool FtpReadPassive(const char* line, uint32_t peer, uint32_t* address, uint16_t* port);
