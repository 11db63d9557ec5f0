/*
 * Checks the ready-made answers that the program produces itself: errors, confirmations, redirects
 * and empty replies. Each builder puts a finished document in the store and returns its id, which
 * is opened, read and closed like any other document. The same page frame can also be written
 * piece by piece around a caller's text, in the order head, text, tail, finish.
 */
#include <gtest/gtest.h>

#include <string>

#include "lib/respages.h"
#include "lib/store.h"
#include "tests/support/replies.h"

using testsupport::StatusPageText;

TEST(ResponsePages, HaveTheirStatusTypeAndTextByteForByte) {
    std::string longMessage(400, 'm');
    // For the redirect, the type field carries the target address and there is no body. The calls
    // in this table run as it is built, so its documents are all in the store before the first is
    // read.
    struct Case {
        const char* what;
        StoreId id;
        int status;
        std::string type;
        std::string text;
    } cases[] = {
        {"error", StoreErrorPage("null URL"), 500, "text/html", StatusPageText("null URL")},
        {"ok", StoreOkPage("mail sent to %s@%s", "ann", "example.org"), 200, "text/html",
         StatusPageText("mail sent to ann@example.org")},
        {"ok, cut to 255 characters", StoreOkPage("%s", longMessage.c_str()), 200, "text/html",
         StatusPageText(std::string(255, 'm'))},
        {"a server's refusal, its lines preformatted",
         StoreReplyErrorPage("550 <x>: no such file", "\n550-<x>:\n550 <x>: no such file"), 500, "text/html",
         StatusPageText("550 &lt;x&gt;: no such file", "<PRE>\n550-&lt;x&gt;:\n550 &lt;x&gt;: no such file</PRE>")},
        {"a server's refusal without its lines", StoreReplyErrorPage("-ERR locked", nullptr), 500, "text/html",
         StatusPageText("-ERR locked")},
        {"redirect", StoreRedirect("http://example.org/new.html"), 302, "http://example.org/new.html", ""},
        {"no content", StoreNoContent(), 204, "", ""},
        {"markup in a message is shown, not obeyed", StoreErrorPage("bad <A HREF=\"x\">reply</A> & more"), 500,
         "text/html", StatusPageText("bad &lt;A HREF=&quot;x&quot;&gt;reply&lt;/A&gt; &amp; more")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoredDocInfo info;
        StoreReader* r = StoreOpen(c.id, &info);
        // Stops the test here, since the reads below need a valid reader.
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(info.status, c.status);
        EXPECT_EQ(info.type, c.type);
        EXPECT_EQ(info.length, c.text.size());
        // One byte more than expected, so that a page that is too long shows up as a difference
        // instead of being cut to a match.
        std::string text(c.text.size() + 1, '\0');
        text.resize(static_cast<size_t>(StoreReaderRead(r, static_cast<int32_t>(text.size()), text.data())));
        EXPECT_EQ(text, c.text);
        StoreClose(r);
        EXPECT_EQ(StoreFindById(c.id), nullptr);  // released by its one reader
    }
}

TEST(ResponsePages, HeadAndTailFrameTheCallersOwnText) {
    StoreWriter* w = StoreCreate(404, "text/html");
    StorePutHead(w, "Retrieve Failed");
    StorePrintf(w, "couldn't find %s", "/pages/gone.html");
    StorePutTail(w);
    // The document information is optional, and null leaves it out.
    StoreReader* r = StoreOpen(StoreFinish(w), nullptr);
    std::string text(200, '\0');
    text.resize(static_cast<size_t>(StoreReaderRead(r, 200, text.data())));
    EXPECT_EQ(text, StatusPageText("Retrieve Failed", "couldn't find /pages/gone.html"));
    StoreClose(r);
}
