/*
 * Turns a URL, a credential and POP reply lines into checked values, and writes the HTML list of a
 * mailbox. The functions keep no state between calls, so the caller holds the order: PopListBegin,
 * then for each message the headers gathered by PopHeadersTake passed to PopListEntry, then
 * PopListEnd. The links in the entries are written in the form PopParseUrl reads back.
 */
#include "lib/poplist.h"

#include <cstdio>
#include <cstring>

#include "lib/mailmsg.h"
#include "lib/respages.h"
#include "lib/strings.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void PutQuoted(StoreWriter* writer, const std::string& value) {
    StoreWriterPutc(writer, '"');
    StorePutEscaped(writer, value.c_str());
    StoreWriterPutc(writer, '"');
}

}  // namespace

bool PopParseUrl(const char* rest, PopMailbox* mailbox) {
    *mailbox = PopMailbox{};
    const char* at = rest ? std::strchr(rest, '@') : nullptr;
    if (!at) return false;
    // Parts are gathered in a local copy, so a failure at any later check leaves the caller's
    // mailbox empty.
    PopMailbox box;
    box.user.assign(rest, static_cast<size_t>(at - rest));
    const char* host = at + 1;
    const char* slash = std::strchr(host, '/');
    box.host = slash ? std::string(host, static_cast<size_t>(slash - host)) : std::string(host);
    if (slash) {
        int64_t n = 0;
        // The loop stops once n passes INT32_MAX, so the 64-bit value cannot overflow. "/12" gives
        // 12, while "/2147483648" is out of range and gives 0, the whole list.
        for (const char* p = slash + 1; IsDigit(*p) && n <= INT32_MAX; ++p) n = n * 10 + (*p - '0');
        box.message = n <= INT32_MAX ? static_cast<int32_t>(n) : 0;
    }
    if (box.user.empty() || box.host.empty()) return false;
    if (!MailTextIsSafe(box.user.c_str()) || !MailTextIsSafe(box.host.c_str())) return false;
    *mailbox = box;
    return true;
}

bool PopPasswordOf(const char* decoded, size_t length, std::string* password) {
    password->clear();
    // The search is bounded by length, so the credential needs no closing NUL. Only the first
    // colon splits: "user:a:b" has the password "a:b".
    const char* colon = decoded ? static_cast<const char*>(std::memchr(decoded, ':', length)) : nullptr;
    if (!colon) return false;
    std::string text(colon + 1, static_cast<size_t>(decoded + length - colon - 1));
    if (StrHasControl(text)) return false;
    *password = text;
    return true;
}

bool PopStatCount(const char* line, int32_t* count) {
    const char* p = line ? StrIPrefix("+OK ", line) : nullptr;
    if (!p) return false;
    while (*p == ' ') ++p;
    if (!IsDigit(*p)) return false;
    int64_t n = 0;
    for (; IsDigit(*p); ++p) {
        n = n * 10 + (*p - '0');
        // Testing after each digit keeps n far below the 64-bit limit however many digits the
        // server sends.
        if (n > INT32_MAX) return false;
    }
    // The size must follow: "+OK 2" alone is not a STAT reply.
    if (*p != ' ') return false;
    while (*p == ' ') ++p;
    // The count is stored only once a size digit is seen: "+OK 2 320" gives 2, and a refused line
    // leaves the caller's count untouched.
    if (!IsDigit(*p)) return false;
    *count = static_cast<int32_t>(n);
    return true;
}

bool PopReplyLine(const char* line, std::string* text) {
    text->clear();
    if (!line) line = "";
    if (line[0] == '.') {
        // Only a dot standing alone ends the reply; "..x" goes on below and comes out as ".x".
        if (line[1] == '\0') return false;
        ++line;  // RFC 1939 section 3: a leading '.' of the text was doubled
    }
    *text = line;
    return true;
}

bool PopHeadersTake(PopHeaders* headers, const char* line) {
    std::string* field = nullptr;
    if (StrIPrefix("Subject:", line)) field = &headers->subject;
    else if (StrIPrefix("From:", line)) field = &headers->from;
    else if (StrIPrefix("Date:", line)) field = &headers->date;
    if (!field) return false;
    // The limit includes the header's name, so "Subject:" leaves 119 characters for the rest. A
    // repeated header replaces the earlier one.
    field->assign(line, strnlen(line, POP_HEADER_MAX));
    return true;
}

std::string PopHeaderValue(const char* line) {
    if (!line) return "";
    const char* open = std::strchr(line, '<');
    const char* close = std::strrchr(line, '>');
    // "From: Some Name <user@host>" gives "user@host". Without the brackets, "From: user@host
    // (Name)" gives the same through the first word below.
    if (open && close && open < close) return std::string(open + 1, static_cast<size_t>(close - open - 1));
    const char* p = StrIPrefix("From:", line);
    if (!p) p = line;
    while (*p == ' ' || *p == '\t') ++p;
    size_t n = std::strcspn(p, " \t");
    return std::string(p, n);
}

void PopListBegin(StoreWriter* writer, const char* user) {
    StoreWriterPuts(writer, "<HEAD><TITLE>");
    StorePutEscaped(writer, user);
    StoreWriterPuts(writer, "'s mail</TITLE></HEAD><BODY><H1>new messages</H1><UL>");
}

void PopListEntry(StoreWriter* writer, const PopMailbox& mailbox, int32_t n, const PopHeaders& headers) {
    char number[16];
    std::snprintf(number, sizeof number, "%d", n);
    StoreWriterPuts(writer, "<LI><B><A HREF=");
    // Message numbers must start at 1, because PopParseUrl reads "/0" as the whole list.
    PutQuoted(writer, "pop:" + mailbox.user + "@" + mailbox.host + "/" + number);
    StoreWriterPuts(writer, ">");
    // The field keeps the header's name, so it is empty only when no Subject line came; a bare
    // "Subject:" is shown as it stands.
    StorePutEscaped(writer, headers.subject.empty() ? "(no subject)" : headers.subject.c_str());
    StoreWriterPuts(writer, "</A></B><BR>");
    StorePutEscaped(writer, headers.from.c_str());
    StoreWriterPuts(writer, "<BR>");
    StorePutEscaped(writer, headers.date.c_str());
    StoreWriterPuts(writer, "<BR><I><A HREF=");
    PutQuoted(writer, "mailto:" + PopHeaderValue(headers.from.c_str()));
    StoreWriterPuts(writer, ">reply...</A></I>");
}

void PopListEnd(StoreWriter* writer) { StoreWriterPuts(writer, "</UL></BODY>"); }
