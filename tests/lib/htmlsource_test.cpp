#include <gtest/gtest.h>

#include <string>

#include "lib/lhtml/parser.h"
#include "lib/lhtml/source.h"
#include "lib/store.h"
#include "tests/support/htmldump.h"

namespace {

// A page held in a store document, as a fetched page is.
StoreId StorePage(const std::string& page) {
    StoreWriter* w = StoreCreate(200, "text/html");
    StorePuts(w, page.c_str());
    return StoreFinish(w);
}

}  // namespace

TEST(HtmlSources, APageFromTheStoreParsesAsFromMemory) {
    std::string page = "<TITLE>Stored</TITLE><H1>Head</H1><P>one <B>two</B><UL><LI>x</UL>";
    // Long enough that the body lives in a temporary file, not in memory.
    for (int i = 0; i < 3000; ++i) page += "<P>paragraph " + std::to_string(i) + " &amp; more\n";
    StoreReader* reader = StoreOpen(StorePage(page), nullptr);
    ASSERT_NE(reader, nullptr);
    HtmlDoc* stored = HtmlParse(nullptr, HtmlGetcStore, reader);
    StoreClose(reader);
    HtmlDoc* direct = HtmlParseBytes(page);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(HtmlDumpTree(stored->tree), HtmlDumpTree(direct->tree));
    EXPECT_STREQ(stored->title, "Stored");
    HtmlDocFree(stored);
    HtmlDocFree(direct);
}
