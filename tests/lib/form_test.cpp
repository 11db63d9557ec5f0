#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "kit/mem.h"
#include "lib/form.h"
#include "lib/strings.h"

namespace {

using Fields = std::vector<std::pair<const char*, const char*>>;

NameValueList* Make(const char* action, uint32_t flags, const Fields& fields) {
    NameValueList* list = FormNew("form", action, 0);
    list->flags = flags;
    for (const auto& [name, value] : fields) FormAdd(list, name, value);
    return list;
}

std::string Text(const char* s) { return s ? s : "(null)"; }

}  // namespace

TEST(FormEncode, QueriesAndPostedBodies) {
    struct Case {
        const char* action;
        uint32_t flags;
        Fields fields;
        const char* encoded;
    } cases[] = {
        {"/cgi/find", 0, {{"q", "a b"}, {"n", "1&2"}}, "/cgi/find?q=a+b&n=1%262"},
        {"/cgi/find", 1, {{"q", "a b"}, {"n", "1&2"}}, "q=a+b&n=1%262"},
        {"/cgi/find", 0, {}, "/cgi/find?"},
        {"/my cgi?x", 0, {}, "/my+cgi%3Fx?"},
        {"/m", 1, {{nullptr, "12,34"}, {"empty", nullptr}}, "12,34&empty="},
        {"/m", 1, {{"a=b", "c+d%e?f#g"}}, "a%3Db=c%2Bd%25e%3Ff%23g"},
        {"/m", 1, {{"t", "tab\there\r\n\x7F\xE9\xFF"}}, "t=tab%09here%0D%0A%7F%E9%FF"},
        {"/m", 1, {{"p", "!\"$'()*,-./:;<>@[\\]^_`{|}~"}}, "p=!\"$'()*,-./:;<>@[\\]^_`{|}~"},
    };
    for (const Case& c : cases) {
        NameValueList* list = Make(c.action, c.flags, c.fields);
        char buf[256];
        EXPECT_STREQ(FormEncodeQuery(list, buf, sizeof buf), c.encoded);
        EXPECT_STREQ(FormEncodeQuery(list, nullptr, 0), c.encoded);  // the built-in buffer
        FormFree(list);
    }
}

TEST(FormEncode, ATextThatDoesNotFitGivesNull) {
    std::string big(FORM_ENCODE_SIZE, 'a');
    NameValueList* list = Make("/m", 1, {{nullptr, big.c_str()}});
    EXPECT_EQ(FormEncodeQuery(list, nullptr, 0), nullptr);  // no room for the NUL
    big.pop_back();
    FormFreeEntries(list);
    list->count = 0;
    FormAdd(list, nullptr, big.c_str());
    EXPECT_NE(FormEncodeQuery(list, nullptr, 0), nullptr);
    char small[6];
    EXPECT_EQ(FormEncodeQuery(list, small, 0), nullptr);
    NameValueList* blanks = Make("/m", 1, {{"q", "  "}});
    EXPECT_STREQ(FormEncodeQuery(blanks, small, sizeof small), "q=++");
    EXPECT_EQ(FormEncodeQuery(blanks, small, 4), nullptr);
    FormFree(blanks);
    FormFree(list);
}

TEST(FormDecode, RoundTripsEveryByteThroughEncoding) {
    struct Case {
        const char* action;
        uint32_t flags;
        Fields fields;
    } cases[] = {
        {"/cgi/find", 0, {{"q", "a b"}, {"n", "1&2"}}},
        {"/my cgi?x=1", 0, {{"q", "100% + more=less?"}}},
        {"/m", 1, {{"name", "caf\xE9 \xFF\x80"}, {"t", "line\r\nnext\ttab"}}},
        {"/m", 1, {{nullptr, "unnamed"}, {"", "empty name"}, {"e", ""}, {nullptr, ""}}},
        {"/m", 0, {}},
        {"", 0, {{"only", "field"}}},
    };
    for (const Case& c : cases) {
        NameValueList* list = Make(c.action, c.flags, c.fields);
        const char* encoded = FormEncodeQuery(list, nullptr, 0);
        ASSERT_NE(encoded, nullptr);
        NameValueList* back = FormDecodeQuery(encoded, std::strlen(encoded), c.flags);
        EXPECT_EQ(Text(back->value), c.flags ? "(null)" : c.action) << encoded;
        ASSERT_EQ(back->count, list->count) << encoded;
        for (int32_t i = 0; i < list->count; ++i) {
            EXPECT_EQ(Text(back->entries[i].name), Text(list->entries[i].name)) << encoded;
            EXPECT_EQ(Text(back->entries[i].value), Text(list->entries[i].value)) << encoded;
        }
        FormFree(back);
        FormFree(list);
    }
}

TEST(FormDecode, PlusPercentAndMalformedEscapes) {
    struct Case {
        const char* text;
        uint32_t flags;
        const char* action;
        Fields fields;
    } cases[] = {
        {"/a+b%2Fc?x=1+2&y=%41%4a%zz%4", 0, "/a b/c", {{"x", "1 2"}, {"y", "AJ%zz%4"}}},
        {"no-query", 0, "no-query", {}},
        {"a=1&&b", 1, nullptr, {{"a", "1"}, {nullptr, ""}, {nullptr, "b"}}},
        {"a=1&", 1, nullptr, {{"a", "1"}, {nullptr, ""}}},
        {"=x&y==z", 1, nullptr, {{"", "x"}, {"y", "=z"}}},
        {"cut%00here=1", 1, nullptr, {{"cut", "1"}}},
        {"", 1, nullptr, {}},
    };
    for (const Case& c : cases) {
        NameValueList* list = FormDecodeQuery(c.text, std::strlen(c.text), c.flags);
        EXPECT_EQ(Text(list->value), Text(c.action)) << c.text;
        ASSERT_EQ(list->count, static_cast<int32_t>(c.fields.size())) << c.text;
        for (size_t i = 0; i < c.fields.size(); ++i) {
            EXPECT_EQ(Text(list->entries[i].name), Text(c.fields[i].first)) << c.text;
            EXPECT_EQ(Text(list->entries[i].value), Text(c.fields[i].second)) << c.text;
        }
        FormFree(list);
    }
}

TEST(FormLists, LookupCopyAndGrowth) {
    NameValueList* list = Make("/act", 1, {{"q", "lower"}, {nullptr, "unnamed"}, {"Q", "upper"}});
    EXPECT_STREQ(FormGet(list, "Q"), "upper");
    EXPECT_STREQ(FormGet(list, "q"), "lower");
    EXPECT_EQ(FormGet(list, "missing"), nullptr);
    EXPECT_EQ(FormGet(nullptr, "q"), nullptr);
    EXPECT_STREQ(FormFind(list, "Q", StrICmp), "lower");  // the first match, without case

    NameValueList* copy = FormCopy(list);
    EXPECT_EQ(copy->flags, 1u);
    EXPECT_STREQ(copy->name, "form");
    EXPECT_STREQ(copy->value, "/act");
    EXPECT_EQ(copy->count, 3);
    EXPECT_EQ(copy->capacity, list->capacity);
    EXPECT_NE(copy->entries[0].value, list->entries[0].value);  // copies, not shared
    FormFree(list);
    EXPECT_STREQ(FormGet(copy, "Q"), "upper");

    EXPECT_EQ(copy->capacity, 8);
    ASSERT_TRUE(FormReserve(copy, 9));
    EXPECT_EQ(copy->capacity, 16);
    EXPECT_TRUE(FormReserve(copy, 12));
    EXPECT_EQ(copy->capacity, 16);
    for (int i = 0; i < 20; ++i) FormAdd(copy, "n", "v");
    EXPECT_EQ(copy->count, 23);
    EXPECT_EQ(copy->capacity, 24);
    FormFree(copy);
    FormFree(nullptr);
    EXPECT_EQ(FormAdd(nullptr, "a", "b"), nullptr);
}

TEST(FormLists, AFailedGrowthLeavesTheListWhole) {
    NameValueList* list = Make("/act", 0, {});
    for (int i = 0; i < 8; ++i) FormAdd(list, "n", "v");
    KitHeapFailAfter(0, 0);
    NameValueList* added = FormAdd(list, "ninth", "v");
    KitHeapFailNever();
    EXPECT_EQ(added, nullptr);
    EXPECT_EQ(list->count, 8);
    EXPECT_EQ(list->capacity, 8);
    EXPECT_STREQ(FormEncodeQuery(list, nullptr, 0), "/act?n=v&n=v&n=v&n=v&n=v&n=v&n=v&n=v");
    EXPECT_EQ(FormAdd(list, "ninth", "v"), list);
    EXPECT_EQ(list->count, 9);
    FormFree(list);
}
