/*
 * Builds small status documents by taking a StoreWriter through begin, head, text and tail, and
 * answers the id that the finish gives. Text from outside passes the escaping loop on its way to
 * the writer. The results of the puts are not looked at: a writer that has failed refuses further
 * bytes, and StoreWriterFinish at the end turns the failure into the page whose id is answered.
 */
#include "lib/respages.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Each page has a writer of its own.  One that fails on the way finishes as
// the store's "Out of Resources" page, whose id is then the answer.
StoreId TitlePage(int status, const char* title) {
    StoreWriter writer;
    StoreWriterBegin(&writer, status, "text/html");
    StorePutHead(&writer, title);
    StorePutTail(&writer);
    return StoreWriterFinish(&writer);
}

StoreId EmptyPage(int status, const char* type) {
    StoreWriter writer;
    StoreWriterBegin(&writer, status, type);
    return StoreWriterFinish(&writer);
}

}  // namespace

void StorePutEscaped(StoreWriter* writer, const char* text) {
    // Null is read as empty text and writes nothing. A replaced character grows: "a&b" goes out as
    // seven bytes.
    for (const char* p = text ? text : ""; *p; ++p) {
        switch (*p) {
            case '&': StoreWriterPuts(writer, "&amp;"); break;
            case '<': StoreWriterPuts(writer, "&lt;"); break;
            case '>': StoreWriterPuts(writer, "&gt;"); break;
            case '"': StoreWriterPuts(writer, "&quot;"); break;
            // Without the cast, a byte above 127 would arrive as a negative int where char is
            // signed.
            default: StoreWriterPutc(writer, static_cast<unsigned char>(*p));
        }
    }
}

void StorePutHead(StoreWriter* writer, const char* title) {
    StoreWriterPuts(writer, "<HEAD><TITLE>");
    StorePutEscaped(writer, title);
    StoreWriterPuts(writer, "</TITLE></HEAD><BODY><H1>");
    StorePutEscaped(writer, title);
    StoreWriterPuts(writer, "</H1>");
}

void StorePutTail(StoreWriter* writer) { StoreWriterPuts(writer, "</BODY>"); }

StoreId StoreErrorPage(const char* message) { return TitlePage(500, message); }

StoreId StoreReplyErrorPage(const char* line, const char* text) {
    StoreWriter writer;
    StoreWriterBegin(&writer, 500, "text/html");
    StorePutHead(&writer, line);
    if (text) {
        StoreWriterPuts(&writer, "<PRE>");
        StorePutEscaped(&writer, text);
        StoreWriterPuts(&writer, "</PRE>");
    }
    StorePutTail(&writer);
    return StoreWriterFinish(&writer);
}

StoreId StoreOkPage(const char* format, ...) {
    char message[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    return TitlePage(200, message);
}

StoreId StoreRedirect(const char* url) { return EmptyPage(302, url); }

StoreId StoreNoContent() { return EmptyPage(204, ""); }
