/*
 * Builds a mail message and hands it out line by line. MailMessageBegin clears the whole record
 * and fills the header lines, so MailMessageSetBody must come after it or the body is lost.
 * MailMessageNextLine then moves through headers, body and final dot by the positions and flags
 * kept in the message, which makes a message good for one pass.
 */
#include "lib/mailmsg.h"

#include "lib/strings.h"

bool MailTextIsSafe(const char* text) {
    return text && !StrHasControl(text);
}

bool MailMessageBegin(MailMessage* message, const char* date, const char* from, const char* to,
                      const char* subject) {
    // Every check comes before the reset, so a refused text leaves the caller's message as it was.
    if (!MailTextIsSafe(date) || !MailTextIsSafe(from) || !MailTextIsSafe(to)) return false;
    if (subject && !MailTextIsSafe(subject)) return false;
    *message = MailMessage{};
    message->head.push_back(std::string("Date: ") + date);
    message->head.push_back(std::string("From: ") + from);
    message->head.push_back(std::string("To: ") + to);
    if (subject) {
        message->head.push_back(std::string("Subject: ") + subject);
        message->head.push_back("Content-Type: text/plain");
    } else {
        message->head.push_back("Content-Type: text/html");
    }
    message->head.emplace_back();
    // An empty document sends no line; an empty text one empty line.
    message->bodyDone = true;
    return true;
}

void MailMessageSetBody(MailMessage* message, const char* bytes, size_t length, MailBodyKind kind) {
    message->body.assign(bytes ? bytes : "", bytes ? length : 0);
    message->kind = kind;
    message->bodyPos = 0;
    message->bodyDone = kind == MAIL_BODY_DOCUMENT && message->body.empty();
}

bool MailMessageNextLine(MailMessage* message, std::string* line) {
    line->clear();
    if (message->ended) return false;
    if (message->headLine < message->head.size()) {
        *line = message->head[message->headLine++];
        return true;
    }
    if (message->bodyDone) {
        *line = ".";
        message->ended = true;
        return true;
    }
    const std::string& body = message->body;
    size_t start = message->bodyPos;
    size_t stop = body.find_first_of("\r\n", start);
    // A text ending in a line end also comes here, with start at the body's size, and yields its
    // one extra empty line.
    if (stop == std::string::npos) {
        stop = body.size();
        message->bodyPos = stop;
        message->bodyDone = true;
    } else {
        // CR LF must count as one end: in "a\r\nb" stop is 1 and the next line starts at 3, where
        // stepping by 1 would send an empty line between.
        size_t next = stop + (body[stop] == '\r' && stop + 1 < body.size() && body[stop + 1] == '\n' ? 2 : 1);
        message->bodyPos = next;
        // A document's last line end closes its last line; a text's opens one more.
        if (next == body.size() && message->kind == MAIL_BODY_DOCUMENT) message->bodyDone = true;
    }
    // Without the doubling, a body line holding only "." would end the message early at the
    // server.
    if (start < stop && body[start] == '.') *line = ".";
    line->append(body, start, stop - start);
    return true;
}

std::vector<std::string> MailMessageLines(MailMessage* message) {
    std::vector<std::string> lines;
    for (std::string line; MailMessageNextLine(message, &line);) lines.push_back(line);
    return lines;
}
