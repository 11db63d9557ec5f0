// The POP client's names and pages: the mailbox a "pop:" URL names, the
// password of its credential, the replies it reads (RFC 1939), and the HTML
// page that lists the mailbox's messages.
//
// Nothing from the URL or the credential that holds a control character
// goes into a command, and every header text on the page is escaped, with
// the links' values quoted.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/store.h"

// The mailbox of "pop:user@host" (the text after "pop:"), with "/n" after it
// for message n alone.
struct PopMailbox {
    std::string user;
    std::string host;
    int32_t message = 0;  // 0: the list of every message
};

// Reads the text after "pop:": the user before the first '@', the host after
// it up to a '/', and after that '/' the message number in decimal (0 when
// no number stands there).  False, with the mailbox empty, without '@', with
// an empty user or host, or when either holds a control character.
bool PopParseUrl(const char* rest, PopMailbox* mailbox);
// The password of a decoded "user:password" credential: the bytes after the
// first ':'.  False when there is no ':' or the password holds a control
// character (it goes into the PASS command).
bool PopPasswordOf(const char* decoded, size_t length, std::string* password);
// The message count of a STAT reply "+OK count size"; false for any other reply.
bool PopStatCount(const char* line, int32_t* count);
// A line of a multi-line reply, with the server's doubled leading '.'
// undone; false for the "." that ends the reply.
bool PopReplyLine(const char* line, std::string* text);

// The header lines a list entry shows, each whole with its name and cut to
// POP_HEADER_MAX characters.
constexpr size_t POP_HEADER_MAX = 127;
struct PopHeaders {
    std::string subject;
    std::string from;
    std::string date;
};
// Each message is listed with headers of its own: begin them empty
// (PopHeaders{}) before its lines, so that a message without a From line
// never shows the sender of the one before.
// Keeps a "Subject:", "From:" or "Date:" line (names without regard to
// case) in its field; answers whether it was one.
bool PopHeadersTake(PopHeaders* headers, const char* line);
// The address of a "From:" header line: the text between the first '<' and
// the last '>' when both stand in that order; otherwise the first word after
// the header's name.
std::string PopHeaderValue(const char* line);

// Begins the page of the user's mailbox.
void PopListBegin(StoreWriter* writer, const char* user);
// The entry of message n: its subject ("(no subject)" without one) linked to
// "pop:user@host/n", its From and Date lines, and a link to reply to the sender.
void PopListEntry(StoreWriter* writer, const PopMailbox& mailbox, int32_t n, const PopHeaders& headers);
// Ends the list and the page.
void PopListEnd(StoreWriter* writer);
