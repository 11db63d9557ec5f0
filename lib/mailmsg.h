// The form of a mail message as the SMTP client sends it after DATA
// (RFC 5321 section 4.5.2): header lines, an empty line, the body's lines
// with a leading '.' doubled, and a line holding only ".".
//
// Outside text (the addresses, the subject) never carries a line end into a
// command or a header, and the body's line ends never reach the server
// bare: each line goes out whole with "\r\n".
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// True when the text holds no control character (a byte below 0x20, or DEL):
// what may stand in an SMTP command or a header line.  False for null.
bool MailTextIsSafe(const char* text);

// Where a body comes from.  Text typed in the compose form that ends with a
// line end sends one more empty line, as the form's text area shows it; a
// document's last line end just ends its last line.
enum MailBodyKind { MAIL_BODY_TEXT, MAIL_BODY_DOCUMENT };

struct MailMessage {
    std::vector<std::string> head;  // header lines and the empty line after them
    std::string body;
    MailBodyKind kind = MAIL_BODY_TEXT;
    size_t headLine = 0;  // the next header line to send
    size_t bodyPos = 0;   // the next body byte to send
    bool bodyDone = false;
    bool ended = false;   // the final "." has been given
};

// Begins the message: "Date: ", "From: " and "To: " with the texts, then with
// a subject "Subject: " and "Content-Type: text/plain", without one (a
// document) "Content-Type: text/html", and the empty line; the body is empty.
// False, with nothing begun, when a text (the subject too, when there is one)
// is null or holds a control character.
bool MailMessageBegin(MailMessage* message, const char* date, const char* from, const char* to,
                      const char* subject);
// The body's bytes.  CR LF, a lone LF and a lone CR each end a line (SMTP
// allows CR and LF only as a pair).
void MailMessageSetBody(MailMessage* message, const char* bytes, size_t length, MailBodyKind kind);
// The next line to send, without its line end; false after the final ".".
bool MailMessageNextLine(MailMessage* message, std::string* line);
// Every line of the message, for whoever sends it at once.
std::vector<std::string> MailMessageLines(MailMessage* message);
