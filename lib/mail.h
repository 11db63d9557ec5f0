// Mail: a message sent over SMTP (the "mailto:" compose form, or a document
// stored to a "mailto:" URL; RFC 5321) and a mailbox read over POP3
// ("pop:user@host"; RFC 1939).  Both tasks talk to the host the URL names,
// over a connection with echo on, and keep their step number in a field of
// their own: their result stays 0 until they have a reply document.
#pragma once
#include <cstdint>
#include <string>

#include "lib/conntask.h"
#include "lib/crud.h"
#include "lib/ftpreply.h"
#include "lib/mailmsg.h"
#include "lib/poplist.h"
#include "lib/store.h"
#include "lib/tasks.h"

constexpr uint16_t SMTP_PORT = 25;
constexpr uint16_t POP_PORT = 110;

// Sends a message to user@host: the subject and body typed in the compose
// form, or, when both are null, the request's body document (as HTML).  0
// when the sending task has been attached to the request; an error page,
// without any connection, when the user, the host, the subject or the From
// address holds a control character, or the document cannot be read.
StoreId SmtpStart(const char* user, const char* host, const char* subject, const char* body, Crud* request);
// Reads the mailbox of a "pop:user@host" URL (with "/n", message n alone).
// 0 with a task attached; at once an error page for a kind other than
// retrieve or a URL without '@', and a 401 document (which makes the user
// be asked) for a request whose credential holds no password.
StoreId PopStart(Crud* request);

struct SmtpTask : Task {
    // A task under the root with its connection to the host,
    // port 25, echo on.
    SmtpTask(Crud* request, const char* user, const char* host, const MailMessage& message);
    // The reply each step awaits, then the next command:
    // HELO, VRFY, MAIL, RCPT, DATA, the message, QUIT.
    int Step() override;

    enum Steps { CONNECTING, GREETING, HELO, VRFY, MAIL, RCPT, DATA, SENDING, MESSAGE, QUIT };

    Crud* request;
    std::string user;
    std::string host;
    MailMessage message;
    ConnTask* conn;
    FtpReply reply;  // SMTP replies have the form of FTP's
    int step = CONNECTING;
    int expected = 2;
};

struct PopTask : Task {
    // A task under the root with its connection to the host,
    // port 110, echo on.
    PopTask(Crud* request, const PopMailbox& mailbox, const std::string& password);
    // The login, then the message's lines, or the count and
    // each message's headers for the list.
    int Step() override;

    enum Steps { CONNECTING, GREETING, USER, PASS, RETR, MESSAGE, STAT, TOP, HEADERS };

    Crud* request;
    PopMailbox mailbox;
    std::string password;  // a secret: masked wherever a line is echoed
    ConnTask* conn;
    int step = CONNECTING;
    int32_t count = 0;    // of the mailbox's messages
    int32_t counter = 0;  // the message being listed
    PopHeaders headers;
    std::string line;     // the line being read, whole however long
    StoreWriter writer;
};
