/*
 * Tests the passage of a parsed page between the parser's HtmlDoc and the Doc, and the copying of
 * Doc content. Pages are parsed, moved into a Doc with DocFromHtmlDoc, then lent back through
 * DocToHtmlDoc or written with DocWriteHtml and compared with what the parser's own record gave.
 * Trees are copied by three routes, list copy, tree copy and DocDuplicate, and stationery through
 * DocCopyHead; CopyDifference judges most of these copies node by node. The last tests set
 * bodyAttrs by hand and check the colours and background image that DocApplyBodyAttrs derives.
 * Ownership matters throughout: a moved record is left empty, a lent one must not be freed, a copy
 * shares no buffer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/docconvert.h"
#include "document/doclife.h"
#include "lib/lhtml/parser.h"
#include "lib/lhtml/writer.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "shell/services.h"
#include "tests/support/htmldump.h"
#include "tests/support/htmlroundtrip.h"
#include "view/services.h"

namespace {

const char* const PAGE_URL = "http://example.org/docs/page.html";

// Resets document state on both sides of a test. Only the fixture-page test closes its Docs
// itself; the others leave them open when they end.
class DocConversion : public ::testing::Test {
protected:
    void SetUp() override { DocReset(); }
    void TearDown() override { DocReset(); }
};

// Output callback for the writers. The context must be a std::string, which grows by one byte a
// call; handing the character back follows the convention of putc.
int StringSink(void* context, int c) {
    static_cast<std::string*>(context)->push_back(static_cast<char>(c));
    return c;
}

// A Doc filled from the page as the loader fills it.
Doc* DocOfPage(const std::string& page, const char* url = PAGE_URL) {
    // The three null arguments leave the Doc with nothing but its address until the parsed page is
    // moved in.
    Doc* doc = DocCreate(url, nullptr, nullptr, nullptr);
    HtmlDoc* parsed = HtmlParseBytes(page, url);
    DocFromHtmlDoc(doc, parsed);
    HtmlDocFree(parsed);  // only the record is left in it
    return doc;
}

std::string NodeName(const Elem* node) { return "node " + std::to_string(node->index); }

// Empty when copy is a deep copy of tree under parent: the same shape and the
// same fields (of the flags only the parser's two), the text and attributes in
// buffers of their own, every copy's parent the copy of the source's.  Walks
// without recursion, as deep trees need.
std::string CopyDifference(const Elem* tree, const Elem* copy, const Elem* parent) {
    // One pending comparison: the heads of two sibling lists and the node that every member of the
    // copied list must name as its parent.
    struct Pair {
        const Elem* source;
        const Elem* copy;
        const Elem* parent;
    };
    std::vector<Pair> pending{{tree, copy, parent}};
    while (!pending.empty()) {
        Pair p = pending.back();
        pending.pop_back();
        // Runs while either list still has a node, so a list that ends early is met as a null
        // beside a node and reported, not silently accepted.
        for (const Elem *s = p.source, *c = p.copy; s || c; s = s->next, c = c->next) {
            if (!s || !c) return "sibling lists of different lengths";
            std::string name = NodeName(s);
            if (s == c) return name + " shared";
            if (c->parent != p.parent) return name + ": parent";
            // The copy's flags must equal the masked source flags exactly: a source with 0x0100
            // set beside a parser flag needs a copy with the parser flag alone.
            if (c->length != s->length || c->capacity != s->capacity || c->index != s->index ||
                c->code != s->code || c->flags != (s->flags & (ELEM_ISINDEX_FORM | ELEM_IMPLICIT_P)))
                return name + ": fields";
            // The double negation compares presence: one null text beside a real one is a
            // difference. Where both exist, memcmp covers the full length, so a zero byte inside
            // the text would not end the comparison, and the copy must have its own terminator at
            // index length.
            if (!s->text != !c->text || (s->text && (s->text == c->text || c->text[c->length] != '\0' ||
                                                     std::memcmp(s->text, c->text, size_t(s->length)) != 0)))
                return name + ": text";
            if (!s->attributes != !c->attributes ||
                (s->attributes && (s->attributes == c->attributes || std::strcmp(s->attributes, c->attributes) != 0)))
                return name + ": attributes";
            // Pushed even when just one side has children; the length check then catches the
            // missing list when the pair is popped. The copy c, not the source, becomes the
            // expected parent.
            if (s->children || c->children) pending.push_back({s->children, c->children, c});
        }
    }
    return "";
}

// Sets neither next, children, attributes nor flags, though the tree walks read them, so it
// depends on myalloc returning zeroed memory. The caller links the node into its list.
Elem* NewElem(int32_t index, TagCode code, Elem* parent) {
    auto* node = static_cast<Elem*>(myalloc(sizeof(Elem)));
    node->index = index;
    node->code = code;
    node->parent = parent;
    node->text = StrDup("x");
    node->length = 1;
    // The letter and its terminator fill two bytes, so this buffer has no spare room.
    node->capacity = 2;
    return node;
}

}  // namespace

TEST_F(DocConversion, FixturePagesWriteTheSameThroughADoc) {
    std::vector<HtmlFixture> pages = HtmlFixturePages();
    // Keeps the test from passing on an empty or nearly empty set of fixtures.
    ASSERT_GE(pages.size(), 10u);
    for (const HtmlFixture& page : pages) {
        HtmlDoc* parsed = HtmlParseBytes(page.bytes, PAGE_URL);
        // The dump and the direct output must be taken now, because DocFromHtmlDoc empties the
        // record.
        std::string dump = HtmlDumpDocument(parsed);
        std::string direct[4];
        // The two low bits of i run through the four combinations of the writer's switches: 0 is
        // neither, 1 the first, 2 the second, 3 both.
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(HtmlWrite(parsed, i & 1, i & 2, StringSink, &direct[i]));
        Doc* doc = DocCreate(PAGE_URL, nullptr, nullptr, nullptr);
        DocFromHtmlDoc(doc, parsed);
        HtmlDocFree(parsed);
        for (int i = 0; i < 4; ++i) {
            std::string through;
            EXPECT_TRUE(DocWriteHtml(doc, i & 1, i & 2, StringSink, &through)) << page.name;
            EXPECT_EQ(through, direct[i]) << page.name << " " << HtmlFirstDifference(through, direct[i]);
        }
        // Lent to the writer, the Doc's own data: every field and node the same.
        HtmlDoc lent{};
        DocToHtmlDoc(&lent, doc);
        EXPECT_EQ(HtmlDumpDocument(&lent), dump) << page.name;
        // Comparing addresses, not content, shows that lending hands over the Doc's own tree and
        // title without a copy.
        EXPECT_EQ(lent.tree, doc->root);
        EXPECT_EQ(lent.title, doc->title);
        DocClose(doc);  // frees each field once; the lent record frees nothing
    }
}

TEST_F(DocConversion, FillingADocReplacesItsContentAndKeepsItsOwnFlags) {
    Doc* doc = DocCreateUntitled("http://h/a.html", "Old title");
    // Two flags with different fates: the error flag must afterwards follow the new page, while
    // the lock belongs to the Doc and must survive.
    doc->flags |= DOC_HAS_ERRORS | DOC_LOCKED;
    // The list ends with a null pointer. The temporary vector is gone after this statement, so the
    // Doc needs a list of its own.
    doc->headComments = DocCopyStrings(std::vector<char*>{const_cast<char*>("<!-- old -->"), nullptr}.data());
    doc->bodyAttrs = StrDup(" BGCOLOR=#FFFFFF");
    HtmlDoc* parsed = HtmlParseBytes(
        "<!-- new --><HTML><HEAD><TITLE>New</TITLE><ISINDEX PROMPT=\"Find\"></HEAD>"
        "<BODY BGCOLOR=#112233 TEXT=#445566><P>text</BODY></HTML>",
        nullptr);
    // Flags and tree address are saved before the move, to be compared with the Doc once the
    // record has been freed.
    uint16_t parserFlags = parsed->flags;
    Elem* tree = parsed->tree;
    DocFromHtmlDoc(doc, parsed);
    // The record gave away all it held.
    EXPECT_EQ(parsed->tree, nullptr);
    EXPECT_EQ(parsed->title, nullptr);
    EXPECT_EQ(parsed->leading_comments, nullptr);
    HtmlDocFree(parsed);
    EXPECT_STREQ(doc->url, "http://h/a.html");  // a page without URL keeps the Doc's
    EXPECT_EQ(doc->tag, DOC_TAG);
    EXPECT_STREQ(doc->title, "New");
    ASSERT_NE(doc->headComments, nullptr);
    // The parser keeps a comment without its opening "<!" and closing ">", so "<!-- new -->"
    // becomes "-- new --".
    EXPECT_STREQ(doc->headComments[0], "-- new --");
    EXPECT_EQ(doc->root, tree);
    EXPECT_NE(doc->isindexPrompt, nullptr);
    EXPECT_EQ(doc->flags & DOC_IS_INDEX, DOC_IS_INDEX);
    // The & binds before the ?:, so the expected value is the Doc's error bit if the parser noted
    // errors and zero if not, whatever the Doc held earlier.
    EXPECT_EQ(doc->flags & DOC_HAS_ERRORS, parserFlags & HTMLDOC_ERRORS ? DOC_HAS_ERRORS : 0);
    EXPECT_EQ(doc->flags & (DOC_LOADED | DOC_EDITABLE | DOC_LOCKED | DOC_IS_NEW),
              DOC_LOADED | DOC_EDITABLE | DOC_LOCKED | DOC_IS_NEW);
    EXPECT_EQ(doc->bgColor, 0x112233u);
    EXPECT_EQ(doc->textColor, 0x445566u);

    // Back to the parser's record, the three flag bits come with it.
    doc->flags |= DOC_CONVERTED | DOC_HAS_ERRORS;
    HtmlDoc lent{};
    lent.flags = HTMLDOC_ERRORS;
    DocToHtmlDoc(&lent, doc);
    EXPECT_EQ(lent.flags, HTMLDOC_ISINDEX | HTMLDOC_ERRORS | HTMLDOC_CONVERTED);
    doc->flags &= uint16_t(~(DOC_HAS_ERRORS | DOC_IS_INDEX));
    DocToHtmlDoc(&lent, doc);
    // The record still carried all three bits from the call before, so this holds only if
    // DocToHtmlDoc clears bits as well as setting them.
    EXPECT_EQ(lent.flags, HTMLDOC_CONVERTED);
}

TEST_F(DocConversion, CopiesAreEqualTreesOfTheirOwn) {
    Doc* doc = DocOfPage("<P>first paragraph<UL><LI>one<LI>two<UL><LI>deeper</UL></UL><PRE>pre\nline</PRE>"
                         "<ISINDEX PROMPT=here><P>last");
    // Room to type: a buffer with spare capacity, flags beyond the parser's.
    Elem* first = doc->root;
    // The new size is the old capacity plus 50, and capacity grows by the same 50 to stay in step.
    // The buffer may move, hence the reassignment.
    first->text = static_cast<char*>(myrealloc(first->text, size_t(first->capacity) + 50));
    first->capacity += 50;
    first->flags |= 0x0100;
    bool implicitP = false, isindexForm = false;
    std::vector<const Elem*> walk{doc->root};
    while (!walk.empty()) {
        const Elem* node = walk.back();
        walk.pop_back();
        for (; node; node = node->next) {
            implicitP |= (node->flags & ELEM_IMPLICIT_P) != 0;
            isindexForm |= (node->flags & ELEM_ISINDEX_FORM) != 0;
            if (node->children) walk.push_back(node->children);
        }
    }
    ASSERT_TRUE(implicitP && isindexForm);  // the page shows both parser flags

    // Serves only as an address for the copies' parent pointers; the copies are not linked in as
    // its children.
    Elem parent{};
    // Both copy functions have the same signature and must pass the same checks, including for a
    // list of several top-level siblings.
    for (Elem* (*copier)(const Elem*, Elem*) : {DocCopyElemList, DocCopyElemTree}) {
        Elem* copy = copier(doc->root, &parent);
        EXPECT_EQ(CopyDifference(doc->root, copy, &parent), "");
        // Typing fills the spare capacity of the copy's buffer.
        std::memset(copy->text + copy->length, 'y', size_t(copy->capacity - copy->length));
        // The fill covers indices length to capacity - 1, old terminator included. A zero must
        // still follow, so a copy's buffer needs capacity + 1 bytes with the last one zero.
        EXPECT_EQ(copy->text[copy->capacity], '\0');
        ElemFreeList(copy);
    }
    EXPECT_EQ(DocCopyElemList(nullptr, nullptr), nullptr);
    EXPECT_EQ(DocCopyElemTree(nullptr, nullptr), nullptr);

    // Written back, a copied tree gives the same page: no P or FORM gained.
    Doc* duplicate = DocDuplicate(doc);
    std::string a, b;
    ASSERT_TRUE(DocWriteHtml(doc, false, true, StringSink, &a));
    // Prompt and index flag are brought over by hand, so that the two pages differ in neither when
    // written.
    MemFree(duplicate->isindexPrompt);
    duplicate->isindexPrompt = StrDup(doc->isindexPrompt);
    duplicate->flags |= doc->flags & DOC_IS_INDEX;
    ASSERT_TRUE(DocWriteHtml(duplicate, false, true, StringSink, &b));
    // The head is left out of the comparison. If "<BODY" were absent, substr would throw and the
    // test would fail.
    EXPECT_EQ(b.substr(b.find("<BODY")), a.substr(a.find("<BODY")));
}

TEST_F(DocConversion, LongAndDeepTreesCopyWithoutRecursion) {
    struct Case {
        const char* what;
        bool deep;
        int nodes;
    } cases[] = {
        {"100,000 siblings", false, 100000},
        {"10,000 levels", true, 10000},
    };
    for (const Case& c : cases) {
        Elem* root = NewElem(0, TAG_P, nullptr);
        Elem* last = root;
        for (int i = 1; i < c.nodes; ++i) {
            // A deep case hangs each node below the one before, giving 10,000 levels of one child;
            // a wide case chains parentless siblings through next.
            Elem* node = NewElem(i, c.deep ? TAG_BLOCKQUOTE : TAG_P, c.deep ? last : nullptr);
            (c.deep ? last->children : last->next) = node;
            last = node;
        }
        Elem* copy = DocCopyElemList(root, nullptr);
        EXPECT_EQ(CopyDifference(root, copy, nullptr), "") << c.what;
        ElemFreeList(copy);
        copy = DocCopyElemTree(root, nullptr);
        EXPECT_EQ(CopyDifference(root, copy, nullptr), "") << c.what;
        ElemFreeList(copy);
        // Freeing goes through the same extremes as copying, so ElemFreeList must also cope with
        // the deep tree.
        ElemFreeList(root);
    }
}

TEST_F(DocConversion, StationeryGivesANewPageItsHeadAndBody) {
    Doc* stationery = DocOfPage(
        "<!-- made by hand --><HTML><HEAD><TITLE>Template <B>bold</B></TITLE>"
        "<LINK REL=STYLE HREF=site.stl><LINK REL=UP HREF=index.html TITLE=Home><LINK REL=next HREF=n.html>"
        "<META NAME=author CONTENT=me><BASE HREF=http://h/site/><ISINDEX PROMPT=\"Search\"></HEAD>"
        "<BODY BGCOLOR=#FFFFCC><REFRESH SECONDS=60><H1>Heading</H1><P>Body text</BODY></HTML><!-- end -->trailing",
        "http://h/site/template.html");
    // Both error lists must exist, as the loop further down indexes them without a null check.
    ASSERT_NE(stationery->headErrorCodes, nullptr);
    ASSERT_NE(stationery->tailErrorCodes, nullptr);
    Doc* page = DocCreateUntitled("http://h/site/page3.htm", "Please title this page. (Page 3 in site)");
    DocCopyHead(page, stationery);

    // The new page keeps its own title and address, and the template's style, up and base links
    // stay behind, although the template names all three.
    EXPECT_STREQ(page->title, "Please title this page. (Page 3 in site)");
    EXPECT_EQ(page->styleHref, nullptr);
    EXPECT_EQ(page->upHref, nullptr);
    EXPECT_EQ(page->baseHref, nullptr);
    EXPECT_STREQ(page->url, "http://h/site/page3.htm");
    // The empty paragraph made way for the stationery's body.
    EXPECT_EQ(CopyDifference(stationery->root, page->root, nullptr), "");
    // Pointers to members let one loop check four lists of the same form, arrays of strings ended
    // by a null. Array and strings must both be separate copies.
    for (auto field : {&Doc::headComments, &Doc::links, &Doc::headUnknown, &Doc::tailComments}) {
        char** from = stationery->*field;
        char** to = page->*field;
        ASSERT_NE(from, nullptr);
        ASSERT_NE(to, nullptr);
        ASSERT_NE(from, to);
        size_t i = 0;
        for (; from[i]; ++i) {
            ASSERT_NE(to[i], nullptr);
            EXPECT_STREQ(to[i], from[i]);
            EXPECT_NE(to[i], from[i]);
        }
        EXPECT_EQ(to[i], nullptr);
    }
    // Codes and texts are parallel arrays. A zero code marks the end, and the text array must hold
    // a zero at that same index.
    for (auto [codes, text] : {std::pair{&Doc::headErrorCodes, &Doc::headErrorText},
                               std::pair{&Doc::tailErrorCodes, &Doc::tailErrorText}}) {
        size_t i = 0;
        for (; (stationery->*codes)[i]; ++i) {
            EXPECT_EQ((page->*codes)[i], (stationery->*codes)[i]);
            EXPECT_EQ((page->*text)[i], (stationery->*text)[i]);
        }
        EXPECT_EQ((page->*codes)[i], 0);
        EXPECT_EQ((page->*text)[i], 0);
    }
    EXPECT_STREQ(page->bodyAttrs, stationery->bodyAttrs);
    EXPECT_STREQ(page->isindexPrompt, stationery->isindexPrompt);
    EXPECT_EQ(page->refreshSeconds, 60);
    EXPECT_EQ(page->flags & (DOC_IS_INDEX | DOC_HAS_ERRORS), DOC_IS_INDEX | DOC_HAS_ERRORS);
    // Flags the page got when it was created; taking over the stationery's head must not clear
    // them.
    constexpr uint16_t own = DOC_LOADED | DOC_EDITABLE | DOC_JUST_CREATED | DOC_IS_NEW;
    EXPECT_EQ(page->flags & own, own);

    // A stationery without those lists leaves none.
    Doc* bare = DocCreateEmpty("http://h/site/bare.html", nullptr, nullptr, nullptr);
    // Applied to the page already filled above, so what the first stationery brought must be
    // removed, not kept or merged.
    DocCopyHead(page, bare);
    EXPECT_EQ(page->headComments, nullptr);
    EXPECT_EQ(page->headErrorCodes, nullptr);
    EXPECT_EQ(page->headErrorText, nullptr);
    EXPECT_EQ(page->bodyAttrs, nullptr);
    EXPECT_EQ(page->flags & (DOC_IS_INDEX | DOC_HAS_ERRORS), 0);
    EXPECT_EQ(CopyDifference(bare->root, page->root, nullptr), "");
}

// A value that breaks the form falls back to the system colour, separately for background and
// text. "#0x0080" has six characters after the hash, and a plain base 16 strtol would read it as
// 0x80, but x is no hex digit, so it is refused.
TEST_F(DocConversion, BodyColoursTakeOnlyHashAndSixDigits) {
    // Fallback colours that no case names in its attributes, so a fallback cannot be mistaken for
    // a parsed value.
    SysBackColor = 0xC0C0C0;
    SysTextColor = 0x101010;
    struct Case {
        const char* attrs;
        COLOR bg;
        COLOR text;
    } cases[] = {
        {" BGCOLOR=#000080", 0x000080, 0x101010},
        {" BGCOLOR=\"#000080\" TEXT=#FFFF00", 0x000080, 0xFFFF00},
        {" bgcolor=#00ff7f text=#aBcDeF", 0x00FF7F, 0xABCDEF},
        {" BGCOLOR=navy TEXT=navy", 0xC0C0C0, 0x101010},
        {" BGCOLOR=#fff TEXT=#fff", 0xC0C0C0, 0x101010},
        {" BGCOLOR=\"\" TEXT=\"\"", 0xC0C0C0, 0x101010},
        {" BGCOLOR TEXT", 0xC0C0C0, 0x101010},
        {" BGCOLOR=#00008G TEXT=#0x0080", 0xC0C0C0, 0x101010},
        {" BGCOLOR=#0000801 TEXT=000080", 0xC0C0C0, 0x101010},
        {" LINK=#FF0000", 0xC0C0C0, 0x101010},
        {"", 0xC0C0C0, 0x101010},
        {nullptr, 0xC0C0C0, 0x101010},
    };
    Doc* doc = DocCreate("http://h/colours.html", nullptr, nullptr, nullptr);
    for (const Case& c : cases) {
        // A value that is expected nowhere: both colours must be written on each call, even when
        // they fall back.
        doc->bgColor = doc->textColor = 0x123456;
        MemFree(doc->bodyAttrs);
        doc->bodyAttrs = StrDup(c.attrs);
        DocApplyBodyAttrs(doc);
        EXPECT_EQ(doc->bgColor, c.bg) << (c.attrs ? c.attrs : "no attributes");
        EXPECT_EQ(doc->textColor, c.text) << (c.attrs ? c.attrs : "no attributes");
    }
    // These are globals that outlive the test, so they are set to white and black for whatever
    // runs next.
    SysBackColor = 0xFFFFFF;
    SysTextColor = 0x000000;
}

TEST_F(DocConversion, ABackgroundMetTwiceIsOneCacheEntry) {
    Doc* a = DocCreate("http://h/bgtest/a.html", nullptr, nullptr, nullptr);
    Doc* b = DocCreate("http://h/bgtest/b.html", nullptr, nullptr, nullptr);
    a->bodyAttrs = StrDup(" BACKGROUND=img/bg.gif");
    // Quoted, with dot segments and a fragment, this resolves to the same address as the plain
    // img/bg.gif: "img/.." cancels out and "#x" is dropped.
    b->bodyAttrs = StrDup(" BACKGROUND=\"./img/../img/bg.gif#x\"");
    DocApplyBodyAttrs(a);
    DocApplyBodyAttrs(b);
    ASSERT_NE(a->bgImage, nullptr);
    // Pointer equality shows that entries are keyed by the resolved address, not by the
    // attribute's spelling.
    EXPECT_EQ(b->bgImage, a->bgImage);
    EXPECT_STREQ(a->bgImage->url, "http://h/bgtest/img/bg.gif");
    // Filled again, the same entry; it is still pending, so nothing finds a picture.
    DocApplyBodyAttrs(a);
    EXPECT_EQ(a->bgImage, b->bgImage);
    EXPECT_EQ(ImageGetEntry("http://h/bgtest/img/bg.gif", nullptr, nullptr), a->bgImage);
    EXPECT_EQ(ImageFind("http://h/bgtest/img/bg.gif", nullptr, nullptr), nullptr);

    // The BASE decides where the picture lies.
    Doc* based = DocCreate("http://h/bgtest/c.html", nullptr, nullptr, nullptr);
    based->baseHref = StrDup("http://cdn/bgtest/");
    based->bodyAttrs = StrDup(" BACKGROUND=bg.gif");
    DocApplyBodyAttrs(based);
    ASSERT_NE(based->bgImage, nullptr);
    EXPECT_STREQ(based->bgImage->url, "http://cdn/bgtest/bg.gif");

    // A background no longer named is gone; an empty one names none.
    for (const char* attrs : {" BGCOLOR=#000000", " BACKGROUND=\"\"", static_cast<const char*>(nullptr)}) {
        MemFree(a->bodyAttrs);
        a->bodyAttrs = StrDup(attrs);
        DocApplyBodyAttrs(a);
        EXPECT_EQ(a->bgImage, nullptr) << (attrs ? attrs : "no attributes");
    }
}
