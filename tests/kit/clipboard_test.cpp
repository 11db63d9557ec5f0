#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kit/test_driver.h"
#include "kit/xvt.h"

namespace {

using namespace std::string_literals;

bool Has(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Puts one block through the program's own steps: a kit block, filled, put.
bool Put(CB_FORMAT format, const char* name, const std::string& bytes) {
    char* block = xvt_cb_alloc(static_cast<long>(bytes.size()));
    if (!block) return false;
    std::memcpy(block, bytes.data(), bytes.size());
    return xvt_cb_put_data(format, name, static_cast<long>(bytes.size()), block);
}

// The block as the kit answers it, with its size; "<none>" when it has none.
std::string Get(CB_FORMAT format, const char* name, long* size = nullptr) {
    long n = -1;
    char* block = xvt_cb_get_data(format, name, &n);
    if (size) *size = n;
    return block ? std::string(block, static_cast<size_t>(n)) : "<none>";
}

const std::string kHtml = "\x7f\x00\x06\x48 CLASS=x\0text\x7f\x00\x01\xfd\x48"s;  // element-marked, NULs inside
const std::string kLink = "Home page\0http://example.org/\0"s;
const std::string kCut = "Old page\0file:///site/old.htm\0"s;

}  // namespace

TEST(KitClipboard, PrivateFormatsKeepTheirBytesBesidePlainText) {
    kittest::App app;
    ASSERT_TRUE(xvt_cb_open(TRUE));
    EXPECT_TRUE(Put(CB_TEXT, nullptr, "one\r\ntwo \xe9\x80\0"s));
    EXPECT_TRUE(Put(CB_APPL, "HTML", kHtml));
    EXPECT_TRUE(Put(CB_APPL, "LINK", kLink));
    EXPECT_TRUE(Put(CB_APPL, "XLNK", kCut));
    xvt_cb_free_data();
    ASSERT_TRUE(xvt_cb_close());

    // Other programs see plain text with line feeds, and no HTML at all.
    std::vector<std::string> types = kittest::clipboard_types();
    for (const char* t : {"text/plain", "application/x-pelikit-HTML", "application/x-pelikit-LINK",
                          "application/x-pelikit-XLNK"})
        EXPECT_TRUE(Has(types, t)) << t;
    EXPECT_FALSE(Has(types, "text/html"));
    EXPECT_EQ(kittest::clipboard_data("text/plain"), "one\ntwo \xc3\xa9\xe2\x82\xac");
    EXPECT_EQ(kittest::clipboard_data("application/x-pelikit-HTML"), kHtml);

    struct Case {
        CB_FORMAT format;
        const char* name;
        std::string want;
        long size;
    };
    const Case cases[] = {
        {CB_TEXT, nullptr, "one\r\ntwo \xe9\x80\0"s, 12},  // the host bytes again, the NUL counted
        {CB_APPL, "HTML", kHtml, static_cast<long>(kHtml.size())},
        {CB_APPL, "LINK", kLink, static_cast<long>(kLink.size())},
        {CB_APPL, "XLNK", kCut, static_cast<long>(kCut.size())},
        {CB_APPL, "html", "<none>", 0},  // names keep their case
        {CB_APPL, "PICT", "<none>", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "text");
        EXPECT_EQ(xvt_cb_has_format(c.format, c.name), c.want != "<none>");
    }
    ASSERT_TRUE(xvt_cb_open(FALSE));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "text");
        long size = -1;
        EXPECT_EQ(Get(c.format, c.name, &size), c.want);
        EXPECT_EQ(size, c.size);
    }
    char* text = xvt_cb_get_data(CB_TEXT, nullptr, nullptr);
    xvt_cb_close();
    // What was got stays readable after the close, until the next operation.
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "one\r\ntwo \xe9\x80");
    xvt_cb_free_data();
}

TEST(KitClipboard, WhatOtherProgramsPutIsReadSafely) {
    kittest::App app;
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> put;
        CB_FORMAT format;
        const char* name;
        std::string want;
    };
    const Case cases[] = {
        {"foreign text is host text, line feeds kept",
         {{"text/plain", "caf\xc3\xa9 \xe2\x82\xac\n\xe2\x98\x83"}}, CB_TEXT, nullptr, "caf\xe9 \x80\n?\0"s},
        {"text stops at a NUL", {{"text/plain", "ab\0cd"s}}, CB_TEXT, nullptr, "ab\0"s},
        {"text/html is not the HTML format", {{"text/html", "<b>x</b>"}}, CB_APPL, "HTML", "<none>"},
        {"no text at all", {{"image/png", "\x89PNG"}}, CB_TEXT, nullptr, "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kittest::clipboard_set(c.put);
        ASSERT_TRUE(xvt_cb_open(FALSE));
        EXPECT_EQ(Get(c.format, c.name), c.want);
        xvt_cb_close();
    }

    // A link block without its NULs still reads as strings that end.
    kittest::clipboard_set({{"application/x-pelikit-LINK", "abc"}});
    ASSERT_TRUE(xvt_cb_open(FALSE));
    long size = -1;
    const char* block = xvt_cb_get_data(CB_APPL, "LINK", &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 3);
    EXPECT_STREQ(block, "abc");
    EXPECT_STREQ(block + std::strlen(block) + 1, "");
    xvt_cb_close();
    xvt_cb_free_data();
}

TEST(KitClipboard, OpensNestAndFailWhereTheyMust) {
    kittest::App app;
    kittest::clipboard_set({{"text/plain", "before"}});

    kittest::force_clipboard_failure(true);
    EXPECT_FALSE(xvt_cb_open(TRUE));
    kittest::force_clipboard_failure(false);

    EXPECT_FALSE(xvt_cb_close());  // not open
    ASSERT_TRUE(xvt_cb_open(FALSE));
    EXPECT_FALSE(Put(CB_TEXT, nullptr, "read only"s));
    xvt_cb_close();
    EXPECT_EQ(Get(CB_TEXT, nullptr), "<none>");  // closed

    // What one operation puts reaches the clipboard when its outermost open closes.
    ASSERT_TRUE(xvt_cb_open(TRUE));
    ASSERT_TRUE(xvt_cb_open(FALSE));
    EXPECT_TRUE(Put(CB_TEXT, nullptr, "after\0"s));
    for (const char* bad : {"text/html", "", "a b"}) EXPECT_FALSE(Put(CB_APPL, bad, "x"s)) << bad;
    EXPECT_FALSE(Put(CB_APPL, nullptr, "x"s));
    EXPECT_EQ(Get(CB_TEXT, nullptr), "after\0"s);  // read back inside the operation
    xvt_cb_close();
    EXPECT_EQ(kittest::clipboard_data("text/plain"), "before");
    xvt_cb_close();
    EXPECT_EQ(kittest::clipboard_data("text/plain"), "after");

    // An operation that puts nothing leaves the clipboard as it was.
    ASSERT_TRUE(xvt_cb_open(TRUE));
    xvt_cb_close();
    EXPECT_EQ(kittest::clipboard_data("text/plain"), "after");
    EXPECT_EQ(xvt_cb_alloc(0), nullptr);
}
