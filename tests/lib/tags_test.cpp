/*
 * Checks the tag and entity tables against the lookups built on them, since row numbers and tag
 * codes are fixed values that other code can depend on. A tag name leads to a row or to a code,
 * and a code leads back to a name. Entities are found by name, and characters are turned into the
 * text that a writer puts out.
 */
#include <gtest/gtest.h>

#include <string>

#include "lib/lhtml/entities.h"
#include "lib/lhtml/tags.h"

TEST(TagTable, HasItsRowsInOrder) {
    // The table ends with a row that has no name, which the row constant leaves out.
    int rows = 0;
    while (TagTable[rows].name) ++rows;
    EXPECT_EQ(rows, TAG_TABLE_ROWS);
    EXPECT_STREQ(TagTable[0].name, "A");
    EXPECT_STREQ(TagTable[11].name, "!");
    EXPECT_STREQ(TagTable[60].name, "XMP");
    EXPECT_EQ(HtmlFindTag("blockquote"), 6);
    EXPECT_EQ(HtmlFindTag("Menu"), 39);
    EXPECT_EQ(HtmlFindTag("BLINK"), -1);
}

TEST(TagTable, CodesAndNames) {
    struct Case {
        const char* name;
        int code;
    } cases[] = {
        {"!--", 32}, {"!DOCTYPE", 32}, {"a", 80}, {"IMG", 81}, {"dir", 53}, {"Menu", 53},
        {"ul", 53}, {"textarea", 137}, {"SP", 194}, {"BLINK", 254}, {"", 254},
    };
    // Several names may share one code, as DIR, MENU and UL share 53, so the way back yields one
    // name for all. Unknown and empty names get 254, whereas HtmlFindTag answers -1.
    for (const Case& c : cases) EXPECT_EQ(HtmlTagCode(c.name), c.code) << c.name;
    EXPECT_STREQ(HtmlTagName(53), "UL");
    EXPECT_STREQ(HtmlTagName(72), "P");
    // Here 137 - 256 = -119, which is taken as 137 again. Values outside -128 to 255 cannot come
    // from a byte and give null.
    EXPECT_STREQ(HtmlTagName(137 - 256), "TEXTAREA");  // a code read through a signed byte
    EXPECT_EQ(HtmlTagName(3), nullptr);
    EXPECT_EQ(HtmlTagName(256), nullptr);
    EXPECT_EQ(HtmlTagName(-129), nullptr);
}

TEST(TagTable, ContainersAndAttributeKinds) {
    EXPECT_TRUE(HtmlIsContainer(TAG_A));
    EXPECT_TRUE(HtmlIsContainer(TAG_UL));
    EXPECT_FALSE(HtmlIsContainer(TAG_BR));
    EXPECT_FALSE(HtmlIsContainer(TAG_COMMENT));
    EXPECT_FALSE(HtmlIsContainer(TAG_END));
    EXPECT_EQ(HtmlAttrKind(TAG_IMG, "WIDTH"), ATTR_NUMBER);
    EXPECT_EQ(HtmlAttrKind(TAG_IMG, "SRC"), ATTR_STRING);
    EXPECT_EQ(HtmlAttrKind(TAG_IMG, "ISMAP"), ATTR_FLAG);
    EXPECT_EQ(HtmlAttrKind(TAG_IMG, "src"), 0);  // exact names only
    EXPECT_EQ(HtmlAttrKind(TAG_UL, "START"), ATTR_NUMBER);  // DIR, MENU and UL share UL's row
    EXPECT_EQ(HtmlAttrKind(TAG_BASEFONT, "SIZE"), ATTR_NUMBER);
    EXPECT_EQ(HtmlAttrKind(TAG_B, "SIZE"), 0);
    EXPECT_TRUE(HtmlIsBlockCode(48));
    EXPECT_TRUE(HtmlIsBlockCode(73));
    // Code 74 separates the two tests: it lies in the wider block range but is not itself a block
    // code.
    EXPECT_FALSE(HtmlIsBlockCode(74));
    EXPECT_TRUE(TagInBlockRange(74));
}

TEST(Entities, ExactNamesFirstThenIgnoringCase) {
    int small = HtmlFindEntity("eacute");
    int capital = HtmlFindEntity("Eacute");
    ASSERT_GE(small, 0);
    ASSERT_GE(capital, 0);
    EXPECT_NE(small, capital);
    EXPECT_EQ(HtmlHostCharTable()[small].code, 233);
    EXPECT_EQ(HtmlHostCharTable()[capital].code, 201);
    // Neither spelling matches exactly, so the search falls back to ignoring case and the order of
    // the rows decides.
    EXPECT_EQ(HtmlFindEntity("EACUTE"), capital);  // the first row that matches ignoring case
    EXPECT_EQ(HtmlHostCharTable()[HtmlFindEntity("nbsp")].code, 160);
    EXPECT_EQ(HtmlHostCharTable()[HtmlFindEntity("AMP")].code, 38);
    EXPECT_EQ(HtmlFindEntity("euro"), -1);
    EXPECT_EQ(HtmlFindEntity(""), -1);
    int rows = 0;
    while (HtmlLatin1EntityTable[rows].name) ++rows;
    EXPECT_EQ(rows, ENTITY_TABLE_ROWS);
}

TEST(Entities, CharacterTextsOfTheWriter) {
    // Run before the first HtmlCharText call, whose answers are checked below.
    HtmlInitTables();
    struct Case {
        unsigned char c;
        const char* text;
    } cases[] = {
        {'&', "&amp"}, {'<', "&lt"}, {'>', "&gt"}, {233, "&eacute"}, {169, "&copy"},
        {168, "@dieresis"}, {186, "@masculine"}, {160, "@nbsp"},
        {151, "--"}, {153, "TM"}, {149, "&#183;"}, {147, "\""}, {145, "`"},
    };
    for (const Case& c : cases) EXPECT_STREQ(HtmlCharText(c.c), c.text) << int(c.c);
    EXPECT_EQ(HtmlCharText('"'), nullptr);  // the double quote is written plain
    EXPECT_EQ(HtmlCharText('a'), nullptr);
    // A null means that there is no special text for the character, which callers must handle
    // themselves.
    EXPECT_EQ(HtmlCharText(128), nullptr);
}
