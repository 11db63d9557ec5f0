#include "lib/mail.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "lib/credential.h"
#include "lib/ftp.h"
#include "lib/http.h"
#include "lib/respages.h"
#include "lib/sock.h"
#include "lib/strings.h"

namespace {

// The name HELO gives: this machine's, or "localhost" when it has none fit
// for a command line.
std::string HeloName() {
    std::string name = SockLocalHostName();
    return !name.empty() && name.find(' ') == std::string::npos && MailTextIsSafe(name.c_str()) ? name
                                                                                                : "localhost";
}

// The whole document, as the body of a mail.
bool ReadDocument(StoreId id, std::string* bytes) {
    StoredDocInfo info;
    StoreReader* reader = StoreOpen(id, &info);
    if (!reader) return false;
    char block[CONN_BUFFER_SIZE];
    for (int32_t n; (n = StoreReaderRead(reader, sizeof block, block)) > 0;) bytes->append(block, static_cast<size_t>(n));
    StoreClose(reader);
    return true;
}

int SmtpSend(SmtpTask* t, int next, int expected, const std::string& command) {
    ConnWriteLine(t->conn, command.c_str());
    t->step = next;
    t->expected = expected;
    return TaskContinue(t, 0);
}

// The message's lines, each whole, while the connection has room; the
// connection steps the task again when it has room for more.
int SendMessage(SmtpTask* t) {
    t->conn->mode |= CONN_SENDING;
    std::string line;
    while (ConnPending(t->conn) < CONN_OUTPUT_ROOM && !(t->conn->mode & CONN_FAILED)) {
        if (!MailMessageNextLine(&t->message, &line)) {
            t->conn->mode &= ~CONN_SENDING;
            t->step = SmtpTask::MESSAGE;
            t->expected = 2;
            return TaskContinue(t, 0);
        }
        ConnWriteLine(t->conn, line.c_str());
    }
    // A connection that failed takes no more: its reply tells.
    if (t->conn->mode & CONN_FAILED) {
        t->conn->mode &= ~CONN_SENDING;
        t->step = SmtpTask::MESSAGE;
        return TaskContinue(t, 0);
    }
    return TaskWait(t, 0);
}

int SmtpReplied(SmtpTask* t) {
    // The message was taken before QUIT: whatever follows it, even a hang-up
    // without a reply, the mail has gone.
    if (t->step == SmtpTask::QUIT)
        return TaskFinish(t, StoreOkPage("mail sent to %s@%s", t->user.c_str(), t->host.c_str()));
    // VRFY only asks: many servers disable it (502) or never verify (252),
    // and the recipient's own reply to RCPT is what decides.
    if (t->reply.digit != t->expected && t->step != SmtpTask::VRFY) return TaskFinish(t, FtpReplyPage(t->reply));
    switch (t->step) {
        // Current servers refuse MAIL from a client that has not said HELO.
        case SmtpTask::GREETING: return SmtpSend(t, SmtpTask::HELO, 2, "HELO " + HeloName());
        case SmtpTask::HELO: return SmtpSend(t, SmtpTask::VRFY, 2, "VRFY " + t->user);
        case SmtpTask::VRFY: {
            const Credential* cred = t->request->credential;
            return SmtpSend(t, SmtpTask::MAIL, 2,
                            std::string("MAIL FROM:  ") + (cred && cred->from ? cred->from : SockDefaultFrom()));
        }
        case SmtpTask::MAIL: return SmtpSend(t, SmtpTask::RCPT, 2, "RCPT TO: " + t->user);
        case SmtpTask::RCPT: return SmtpSend(t, SmtpTask::DATA, 3, "DATA");
        case SmtpTask::DATA: t->step = SmtpTask::SENDING; return SendMessage(t);
        case SmtpTask::MESSAGE: return SmtpSend(t, SmtpTask::QUIT, 2, "QUIT");
        default: return TaskFinish(t, StoreErrorPage("unexpected reply"));
    }
}

// A document of the status alone: a 401 makes the user be asked for a name
// and a password, and the request be made again with them.
StoreId AskForCredentials() {
    StoreWriter w;
    StoreWriterBegin(&w, 401, "*/*");
    return StoreWriterFinish(&w);
}

int PopSend(PopTask* t, int next, const std::string& command) {
    ConnWriteLine(t->conn, command.c_str());
    t->step = next;
    return TaskContinue(t, 0);
}

int PopFinish(PopTask* t, StoreId page) {
    StoreWriterAbandon(&t->writer);
    return TaskFinish(t, page);
}

// The next message's headers, or the end of the list.
int ListNext(PopTask* t) {
    if (++t->counter > t->count) {
        ConnWriteLine(t->conn, "QUIT");
        PopListEnd(&t->writer);
        return TaskFinish(t, StoreWriterFinish(&t->writer));
    }
    t->headers = PopHeaders{};
    return PopSend(t, PopTask::TOP, "TOP " + std::to_string(t->counter) + " 0");
}

// A line of a multi-line reply: the message's text, or a header for the list.
int PopText(PopTask* t) {
    std::string text;
    if (!PopReplyLine(t->line.c_str(), &text)) {
        if (t->step == PopTask::HEADERS) {
            PopListEntry(&t->writer, t->mailbox, t->counter, t->headers);
            return ListNext(t);
        }
        ConnWriteLine(t->conn, "QUIT");
        return TaskFinish(t, StoreWriterFinish(&t->writer));
    }
    if (t->step == PopTask::HEADERS) {
        PopHeadersTake(&t->headers, text.c_str());
    } else {
        StoreWriterWrite(&t->writer, static_cast<int32_t>(text.size()), text.data());
        StoreWriterPutc(&t->writer, '\n');
    }
    return TaskContinue(t, 0);
}

// A status line: "+OK" moves on, "-ERR" ends the task.
int PopStatus(PopTask* t) {
    const char* line = t->line.c_str();
    CrudSetStatus(t->request, "%.255s", line);
    if (line[0] == '-') {
        ConnWriteLine(t->conn, "QUIT");
        if (t->step <= PopTask::PASS) return PopFinish(t, AskForCredentials());
        return PopFinish(t, StoreReplyErrorPage(line, nullptr));
    }
    switch (t->step) {
        case PopTask::GREETING: return PopSend(t, PopTask::USER, "USER " + t->mailbox.user);
        case PopTask::USER: return PopSend(t, PopTask::PASS, "PASS " + t->password);
        case PopTask::PASS:
            if (t->mailbox.message) {
                StoreWriterBegin(&t->writer, 200, "text/plain");
                return PopSend(t, PopTask::RETR, "RETR " + std::to_string(t->mailbox.message));
            }
            StoreWriterBegin(&t->writer, 200, "text/html");
            PopListBegin(&t->writer, t->mailbox.user.c_str());
            return PopSend(t, PopTask::STAT, "STAT");
        case PopTask::RETR: t->step = PopTask::MESSAGE; return TaskContinue(t, 0);
        case PopTask::STAT:
            if (!PopStatCount(line, &t->count)) return PopFinish(t, StoreReplyErrorPage(line, nullptr));
            return ListNext(t);
        case PopTask::TOP: t->step = PopTask::HEADERS; return TaskContinue(t, 0);
        default: return PopFinish(t, StoreErrorPage("unexpected reply"));
    }
}

}  // namespace

StoreId SmtpStart(const char* user, const char* host, const char* subject, const char* body, Crud* request) {
    if (!MailTextIsSafe(user) || !MailTextIsSafe(host))
        return StoreErrorPage("refused a mail address holding control characters");
    const Credential* cred = request->credential;
    const char* from = cred && cred->from ? cred->from : SockDefaultFrom();
    MailMessage message;
    // Without a typed text the request's document is the body, sent as HTML.
    bool typed = subject || body || !request->body;
    if (!MailMessageBegin(&message, HttpFormatDate(static_cast<uint32_t>(std::time(nullptr))), from, user, subject))
        return StoreErrorPage("refused a subject or address holding control characters");
    if (typed) {
        MailMessageSetBody(&message, body, body ? std::strlen(body) : 0, MAIL_BODY_TEXT);
    } else {
        std::string document;
        if (!ReadDocument(request->body, &document)) return StoreErrorPage("couldn't read the document to send");
        MailMessageSetBody(&message, document.data(), document.size(), MAIL_BODY_DOCUMENT);
    }
    request->task = new SmtpTask(request, user, host, message);
    return 0;
}

SmtpTask::SmtpTask(Crud* request_, const char* user_, const char* host_, const MailMessage& message_)
    : Task(nullptr), request(request_), user(user_), host(host_), message(message_) {
    conn = new ConnTask(this, host.c_str(), SMTP_PORT, request->status);
    conn->mode |= CONN_ECHO;
}

int SmtpTask::Step() {
    if (step == CONNECTING) {
        if (!ConnConnected(conn))
            return TaskFinish(this, StoreErrorPage("couldn't contact server"));
        step = GREETING;
        expected = 2;
    }
    if (step == SENDING) return SendMessage(this);
    if (FtpReadReply(conn, &reply, request->status)) return SmtpReplied(this);
    return TaskWait(this, 0);
}

StoreId PopStart(Crud* request) {
    if (request->kind != CRUD_RETRIEVE) return StoreErrorPage("not yet implemented");
    PopMailbox mailbox;
    if (!PopParseUrl(StrIPrefix("pop:", CrudTarget(request)), &mailbox)) return StoreErrorPage("use as pop:user@host");
    const Credential* cred = request->credential;
    if (!cred || !cred->value || !*cred->value) return AskForCredentials();
    // The decoded "user:password" never outgrows its buffer: the decoder
    // stops at its capacity.
    char decoded[256];
    size_t length = StrBase64Decode(cred->value, decoded, sizeof decoded);
    std::string password;
    if (!PopPasswordOf(decoded, length, &password)) return AskForCredentials();
    request->task = new PopTask(request, mailbox, password);
    return 0;
}

PopTask::PopTask(Crud* request_, const PopMailbox& mailbox_, const std::string& password_)
    : Task(nullptr), request(request_), mailbox(mailbox_), password(password_) {
    conn = new ConnTask(this, mailbox.host.c_str(), POP_PORT, request->status);
    conn->mode |= CONN_ECHO;
}

int PopTask::Step() {
    if (step == CONNECTING) {
        if (!ConnConnected(conn))
            return TaskFinish(this, StoreErrorPage("couldn't contact server"));
        step = GREETING;
    }
    if (!ConnLineWaiting(conn)) return TaskWait(this, 0);
    if (ConnAtEnd(conn) || (conn->mode & CONN_FAILED)) {
        line.clear();
        return PopFinish(this, StoreErrorPage(ConnStalled(conn) ? CONN_STALLED_TEXT : "the server closed the connection"));
    }
    if (!ConnTakeWholeLine(conn, &line)) return TaskWait(this, 0);
    int r = step == MESSAGE || step == HEADERS ? PopText(this) : PopStatus(this);
    line.clear();
    return r;
}
