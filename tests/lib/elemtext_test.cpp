/*
 * Checks the functions that walk, measure, search and edit text in which elements stand between
 * the characters as binary markers: 0x7F, a two-byte payload length, a code byte, then the
 * payload. Start, End and Note build such markers as strings, and Node wraps a text in a heap
 * element for the functions that take one; ElemFreeList releases it. Markers can contain zero
 * bytes, so the length of marked text comes from the std::string or from walking the markers, not
 * from strlen. Tests that expect internal errors collect their boxes with a BoxRecorder.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kit/test_driver.h"
#include "lib/lhtml/elem.h"
#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/entities.h"
#include "lib/lhtml/tags.h"
#include "lib/memory.h"
#include "lib/strings.h"

namespace {

// Element-marked text for the tests, built item by item.
std::string Start(TagCode code, const std::string& attrs = "") {
    // The length goes high byte first and counts the attributes alone, not the four bytes of head:
    // " HREF=x" is stored as 0, 7 and makes a marker of 11 bytes.
    std::string m = "\x7F";
    m += static_cast<char>(attrs.size() >> 8);
    m += static_cast<char>(attrs.size() & 0xFF);
    m += static_cast<char>(code);
    return m + attrs;
}
// The explicit 4 is needed because the literal holds a zero byte, at which a plain conversion
// would stop. 0xFD stands where a start marker has its tag code; the code of the ended element is
// the one byte of payload.
std::string End(TagCode code) { return std::string("\x7F\x00\x01\xFD", 4) + static_cast<char>(code); }
std::string Note(int error, TagCode code) {
    // Three bytes of payload, the error number with its high byte first and then a tag code, make
    // 7 with the head.
    return std::string("\x7F\x00\x03\xFF", 4) + static_cast<char>(error >> 8) + static_cast<char>(error & 0xFF) +
           static_cast<char>(code);
}

// A node owning a copy of the text, as the parser makes them.
Elem* Node(const std::string& text, TagCode code = TAG_P, const char* attrs = nullptr) {
    auto* e = static_cast<Elem*>(myalloc(sizeof(Elem)));
    e->text = StrNDup(text.data(), static_cast<ptrdiff_t>(text.size()));
    e->length = static_cast<int32_t>(text.size());
    // One byte more than the text, for the terminating zero.
    e->capacity = e->length + 1;
    e->attributes = StrDup(attrs);
    e->code = code;
    // Links to other nodes are not set here; the tests that build trees set them.
    return e;
}

}  // namespace

TEST(ElemText, ItemLengthsOfCharactersAndMarkers) {
    struct Case {
        std::string item;
        size_t len;
    } cases[] = {
        {"a", 1},
        {Start(TAG_B), 4},
        {Start(TAG_A, " HREF=x"), 11},
        {End(TAG_B), 5},
        {Note(7, TAG_UL), 7},
    };
    for (const Case& c : cases) {
        // The "z" shows that an item ends by its own length and not because the text does. For a
        // bare start marker the text measures 5 although its second byte is already zero.
        std::string text = c.item + "z";
        EXPECT_EQ(ElemItemLen(text.c_str()), c.len);
        EXPECT_EQ(ElemItemSpan(text.c_str()), c.len);
        EXPECT_EQ(ElemTextLen(text.c_str()), c.len + 1);
    }
    EXPECT_EQ(ElemItemLen(""), 0u);
    EXPECT_EQ(ElemTextLen(nullptr), 0u);
}

TEST(ElemText, FormControlsSpanToTheirEndAsOnePosition) {
    // The start marker takes 11 bytes, the two options with their words 7 each and the end marker
    // 5, so the span is 30.
    std::string select = Start(TAG_SELECT, " NAME=s") + Start(TAG_OPTION) + "one" + Start(TAG_OPTION) + "two" +
                         End(TAG_SELECT);
    std::string text = select + "after";
    EXPECT_EQ(ElemItemSpan(text.c_str()), select.size());
    EXPECT_EQ(ElemItemLen(text.c_str()), 11u);  // the marker alone
    // Without an end marker the control reaches to the end of the text, here 4 + 6 bytes.
    std::string open = Start(TAG_TEXTAREA) + "no end";
    EXPECT_EQ(ElemItemSpan(open.c_str()), open.size());
    EXPECT_EQ(ElemTextLen(text.c_str()), text.size());
}

TEST(ElemText, SkipElementPassesNestedMarkersOfTheSameCode) {
    // The first end marker closes the inner FONT, so the skip has to count depth and go on past
    // "c" to the second.
    std::string text = Start(TAG_FONT, " SIZE=1") + "a" + Start(TAG_FONT) + "b" + End(TAG_FONT) + "c" +
                       End(TAG_FONT) + "rest";
    EXPECT_STREQ(ElemSkipElement(text.c_str()), "rest");
    // The first marker is 11 bytes long, so this offset is the "a".
    EXPECT_STREQ(ElemSkipElement(text.c_str() + 11), text.c_str() + 11);  // a character stays put
    // With no end to find, the result is the terminating zero and not null.
    std::string unclosed = Start(TAG_B) + "bold";
    EXPECT_EQ(ElemSkipElement(unclosed.c_str()), unclosed.c_str() + unclosed.size());
}

TEST(ElemText, WalksStopAtTheLimitWhenAMarkerLies) {
    // The marker claims 0x7FFF payload bytes; only 3 follow it.
    std::string text = "ab" + std::string("\x7F\x7F\xFF\x51", 4) + "xyz";
    size_t limit = text.size();
    // The limit wins over the claimed length: 7 bytes are left from offset 2, four of head and
    // three of payload.
    EXPECT_EQ(ElemItemLen(text.c_str() + 2, limit - 2), 7u);
    EXPECT_EQ(ElemTextLen(text.c_str(), limit), limit);
    // The conversion stops at the zero, so head holds two bytes, 'a' and 0x7F, and the limits
    // passed below match that.
    std::string head = "a\x7F\x00";  // a marker cut inside its head
    EXPECT_EQ(ElemTextLen(head.c_str(), 2), 2u);
    EXPECT_FALSE(ElemTakesPosition(head.c_str() + 1, 1));
    // A limit of 3 falls inside the four-byte head, and the span ends there.
    std::string select = Start(TAG_SELECT) + "x";
    EXPECT_EQ(ElemItemSpan(select.c_str(), 3), 3u);
}

TEST(ElemText, PlainTextHoldsNoMarker) {
    EXPECT_TRUE(ElemIsPlain("just words"));
    EXPECT_FALSE(ElemIsPlain(("a" + Start(TAG_B)).c_str()));
}

TEST(ElemText, PositionTakingItems) {
    struct Case {
        std::string item;
        // An INPUT takes a position unless its TYPE is hidden, whatever the case of the letters
        // and with or without quotes.
        bool takes;
    } cases[] = {
        {"x", true},
        {Start(TAG_IMG, " SRC=a.gif"), true},
        {Start(TAG_BR), true},
        {Start(TAG_HR), true},
        {Start(TAG_TEXTAREA), true},
        {Start(TAG_SELECT), true},
        {Start(TAG_INPUT), true},
        {Start(TAG_INPUT, " TYPE=text"), true},
        {Start(TAG_INPUT, " TYPE=HIDDEN NAME=k"), false},
        {Start(TAG_INPUT, " type=\"hidden\""), false},
        {Start(TAG_B), false},
        {End(TAG_B), false},
        {Note(3, 255), false},
    };
    for (const Case& c : cases) EXPECT_EQ(ElemTakesPosition(c.item.c_str()), c.takes) << c.item;
    EXPECT_FALSE(ElemTakesPosition(""));
    // Taking a position does not make a form control: an IMG does the first but is not the second.
    EXPECT_TRUE(ElemIsFormControl(Start(TAG_INPUT).c_str()));
    EXPECT_FALSE(ElemIsFormControl(Start(TAG_IMG).c_str()));
}

TEST(ElemText, BalanceCountsContainersButNotCodes) {
    struct Case {
        std::string text;
        bool balanced;
    } cases[] = {
        {Start(TAG_B) + "x" + End(TAG_I), true},
        {End(TAG_B) + Start(TAG_B), false},
        {Start(TAG_B) + "x", false},
        {Start(TAG_IMG) + Start(TAG_BR), true},  // not containers
        {Start(TAG_A) + Start(TAG_B) + End(TAG_B) + End(TAG_A), true},
        {"", true},
    };
    for (const Case& c : cases) EXPECT_EQ(ElemIsBalanced(c.text.c_str(), c.text.size()), c.balanced);
}

TEST(ElemText, AttributesAreFoundInMarkers) {
    std::string marker = Start(TAG_IMG, " ALT=\"two words\" HREF=bare SRC=\"open");
    char buf[64];
    EXPECT_TRUE(ElemGetAttr(marker.c_str(), buf, sizeof buf, "HREF"));
    EXPECT_STREQ(buf, "bare");
    EXPECT_TRUE(ElemGetAttr(marker.c_str(), buf, sizeof buf, "alt"));
    EXPECT_STREQ(buf, "two words");
    EXPECT_TRUE(ElemGetAttr(marker.c_str(), buf, sizeof buf, "SRC"));
    EXPECT_STREQ(buf, "open");  // no closing quote: the value runs to the end
    EXPECT_FALSE(ElemGetAttr(marker.c_str(), buf, sizeof buf, "WIDTH"));
    // A failed search empties the buffer, so the value found before is gone.
    EXPECT_STREQ(buf, "");
    EXPECT_TRUE(ElemGetAttr(marker.c_str(), buf, 4, "ALT"));
    EXPECT_STREQ(buf, "two");  // cut to size - 1
}

TEST(ElemText, FindAttrReportsWhereNamesAndValuesLie) {
    // Offsets: NAME at 1, its closing quote at 12, CHECKED at 14, data-id at 22, ISMAP at 32.
    const char* text = " NAME = \"x y\" CHECKED data-id=7 ISMAP";
    const char* after = nullptr;
    char buf[32];
    const char* at = HtmlFindAttr(text, std::strlen(text), TAG_INPUT, buf, sizeof buf, "NAME", &after);
    EXPECT_EQ(at, text + 1);
    EXPECT_STREQ(buf, "x y");
    EXPECT_EQ(after, text + 13);  // past the closing quote
    // An attribute without a value is found too and leaves an empty string, so presence shows in
    // the return value and not in buf.
    at = HtmlFindAttr(text, std::strlen(text), TAG_INPUT, buf, sizeof buf, "checked", &after);
    EXPECT_EQ(at, text + 14);
    EXPECT_STREQ(buf, "");
    // Attribute names are letters only: "data-id" reads as "data", "-" and "id".
    EXPECT_TRUE(HtmlGetAttr(text, TAG_INPUT, buf, sizeof buf, "id"));
    EXPECT_STREQ(buf, "7");
    // A null buffer of size 0 asks for the position alone.
    EXPECT_EQ(HtmlFindAttr(text, std::strlen(text), TAG_INPUT, nullptr, 0, "ISMAP"), text + 32);
    EXPECT_FALSE(HtmlGetAttr(nullptr, TAG_INPUT, buf, sizeof buf, "NAME"));
    // The length bounds the search, whatever follows.
    EXPECT_EQ(HtmlFindAttr(text, 5, TAG_INPUT, buf, sizeof buf, "CHECKED"), nullptr);
}

TEST(ElemText, ReplaceAttrOverwritesOnlyValuesOfTheSameLength) {
    kittest::BoxRecorder boxes;
    std::string marker = Start(TAG_A, " HREF=\"abc\" NAME = xyz");
    // The edits go straight into the string's bytes. A value of another length would have to move
    // what follows and change the length in the head, so it is refused.
    char* m = marker.data();
    ElemReplaceAttr(m, "HREF", "def");
    ElemReplaceAttr(m, "NAME", "uvw");
    EXPECT_EQ(marker, Start(TAG_A, " HREF=\"def\" NAME = uvw"));
    EXPECT_TRUE(boxes.boxes().empty());
    // Both failures, a value of the wrong length and a missing name, show an error box and leave
    // the marker as it was.
    ElemReplaceAttr(m, "HREF", "longer");
    ElemReplaceAttr(m, "TITLE", "x");
    EXPECT_EQ(boxes.texts(KIT_BOX_ERROR),
              (std::vector<std::string>{"Internal Error: Bad replace attribute",
                                        "Internal Error: No replace attribute"}));
    EXPECT_EQ(marker, Start(TAG_A, " HREF=\"def\" NAME = uvw"));
}

TEST(ElemText, SameAttrsTreatsWhiteSpaceRunsAlike) {
    // Space at either end is ignored and a run inside equals a single blank, but it cannot vanish:
    // "HREF=xNAME=y" differs. The case of values and the tag code count as well.
    Elem* node = Node("", TAG_A, " HREF=x  NAME=y ");
    struct Case {
        std::string marker;
        bool same;
    } cases[] = {
        {Start(TAG_A, "HREF=x NAME=y"), true},
        {Start(TAG_A, "\tHREF=x\n NAME=y   "), true},
        {Start(TAG_A, "HREF=x NAME=Y"), false},
        {Start(TAG_A, "HREF=xNAME=y"), false},
        {Start(TAG_IMG, "HREF=x NAME=y"), false},
        {Start(TAG_A, ""), false},
    };
    for (const Case& c : cases) EXPECT_EQ(ElemSameAttrs(c.marker.c_str(), node), c.same) << c.marker;
    Elem* bare = Node("", TAG_B);
    // A node without attributes equals a marker whose attributes are nothing but blanks.
    EXPECT_TRUE(ElemSameAttrs(Start(TAG_B, "  ").c_str(), bare));
    EXPECT_FALSE(ElemSameAttrs(Start(TAG_B, "X").c_str(), bare));
    ElemFreeList(node);
    ElemFreeList(bare);
}

TEST(ElemText, NestingListsOpenContainersAndIgnoresBlockEnds) {
    kittest::BoxRecorder boxes;
    // Offsets: "a" at 11, the B marker at 12, "b" at 16, the FORM end at 17, BR at 22, "c" at 26.
    // The FORM end has no start, yet it must neither close anything nor raise an error.
    std::string text = Start(TAG_A, " HREF=x") + "a" + Start(TAG_B) + "b" + End(TAG_FORM) + Start(TAG_BR) + "c" +
                       End(TAG_B) + "d";
    Elem* node = Node(text);
    ElemNesting n;
    size_t at_c = text.find('c');
    ElemGetNesting(node, at_c, &n);
    ASSERT_EQ(n.count, 2);
    EXPECT_EQ(n.codes[0], TAG_A);
    EXPECT_EQ(n.codes[1], TAG_B);
    EXPECT_EQ(n.positions[1], node->text + 12);
    // The arrays in an ElemNesting belong to the caller, who frees both.
    MemFree(n.codes);
    MemFree(n.positions);
    EXPECT_TRUE(ElemIsOpenAt(node, at_c, TAG_B));
    EXPECT_FALSE(ElemIsOpenAt(node, text.find('d'), TAG_B));
    EXPECT_TRUE(ElemIsOpenAt(node, text.find('d'), TAG_A));
    // An element is not yet open at the offset where its own marker begins.
    EXPECT_FALSE(ElemIsOpenAt(node, 0, TAG_A));
    EXPECT_TRUE(boxes.boxes().empty());
    ElemFreeList(node);

    Elem* surplus = Node("x" + End(TAG_I));
    EXPECT_FALSE(ElemIsOpenAt(surplus, 100, TAG_I));
    EXPECT_EQ(boxes.texts(KIT_BOX_ERROR),
              std::vector<std::string>{"Internal Error: Nesting screwed up in FindNesting"});
    ElemFreeList(surplus);
}

TEST(ElemText, NestingGrowsPastTenOpenElements) {
    std::string text;
    // 25 markers of 4 bytes put the "x" at offset 100, with all of them still open there.
    for (int i = 0; i < 25; ++i) text += Start(TAG_I);
    Elem* node = Node(text + "x");
    ElemNesting n;
    ElemGetNesting(node, text.size(), &n);
    EXPECT_EQ(n.count, 25);
    EXPECT_GE(n.capacity, 25);
    MemFree(n.codes);
    MemFree(n.positions);
    ElemFreeList(node);
}

TEST(ElemText, MarkerWritersWriteTheFixedBytes) {
    char buf[8];
    // The result points at the terminating zero, which is written but not counted, so a following
    // write can start there and replace it.
    EXPECT_EQ(ElemPutStart(buf, TAG_B), buf + 4);
    EXPECT_EQ(std::string(buf, 5), std::string("\x7F\x00\x00\x71\x00", 5));
    EXPECT_EQ(ElemPutEnd(buf, TAG_B), buf + 5);
    EXPECT_EQ(std::string(buf, 6), std::string("\x7F\x00\x01\xFD\x71\x00", 6));
}

TEST(ElemText, WhiteSpaceIsTabLineEndsAndBlank) {
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(HtmlIsSpace(c), c == '\t' || c == '\n' || c == '\r' || c == ' ') << c;
    // Both arguments are advanced in place: two blanks use up the count, and the tab stays
    // although it is white space.
    const char* p = "  \t x";
    ptrdiff_t n = 2;
    HtmlSkipSpaces(p, n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(*p, '\t');  // the counter ran out first
}

TEST(ElemTree, FreeingADeepTreeNeedsNoDeepStack) {
    Elem* root = Node("top");
    Elem* at = root;
    // A function calling itself for each level would need 200,000 frames here.
    for (int i = 0; i < 200000; ++i) {
        Elem* child = Node("", TAG_UL, " TYPE=disc");
        child->parent = at;
        at->children = child;
        at = child;
    }
    // The sibling hangs on the deepest node, so it is freed only if the walk looks at next there
    // as well as at children.
    at->next = Node("sibling");
    ElemFreeList(root);  // the sanitizer reports anything left or freed twice
}

TEST(ElemTree, PreformattedComesFromTheNodeOrAnAncestor) {
    Elem* pre = Node("", TAG_PRE);
    Elem* inner = Node("x", TAG_P);
    // Linked both ways: the lookup needs a way up to the PRE, and freeing needs the way down.
    inner->parent = pre;
    pre->children = inner;
    Elem* plain = Node("y", TAG_P);
    EXPECT_TRUE(ElemIsPreformatted(inner));
    EXPECT_TRUE(ElemIsPreformatted(pre));
    EXPECT_FALSE(ElemIsPreformatted(plain));
    // This frees inner too, as a child of pre; freeing it separately would release it twice.
    ElemFreeList(pre);
    ElemFreeList(plain);
}
