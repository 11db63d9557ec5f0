/*
 * Checks how a run of block records is turned into paragraphs, how such records are found in a
 * run, and which kinds of paragraph may stand where. A run is a byte string that mixes text with
 * start and end markers, and RunBuildParasAfter walks it to extend the element tree after a given
 * paragraph. The main test compares the resulting tree with an expected dump and then with the
 * paragraph tree of each of two windows on the same document. The other tests call the scanning
 * and fitting helpers directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/paratree.h"
#include "editor/runblocks.h"
#include "editor/services.h"
#include "tests/editor/editpage.h"
#include "tests/support/htmldump.h"
#include "tests/support/viewharness.h"

using edittest::ElemShape;
using edittest::End;
using edittest::Nth;
using edittest::Range;
using edittest::Start;
using edittest::VParaShape;
using testsupport::ViewPage;

namespace {

const std::string P = Start(TAG_P), EP = End(TAG_P), LI = Start(TAG_LI), ELI = End(TAG_LI);

class RunBlocks : public ::testing::Test {
protected:
    testsupport::ViewHarness harness;
};

}  // namespace

// The run from its first block record, inserted after the paragraph with
// the tail of the paragraph split: the tree made, the same in both windows.
TEST_F(RunBlocks, BlockRecordsBecomeParagraphsThatKeepListsLegal) {
    // A container opened by the run joins a following one only if the two match, attributes
    // included: a bare UL merges into a bare UL but stays apart from one with TYPE=disc. Whether
    // the run closes its item then decides between filling the first item, "x" and "one" together,
    // and adding an item in front of it.
    struct Case {
        const char* what;
        const char* html;
        int at;  // the paragraph the run's first part went into
        // Each run begins with the end record of the paragraph that took its first part. In the
        // first row that end and the item's end close "first", the next records open a new item
        // with "tw", and the tail "rst" makes it "twrst".
        std::string run;
        std::string tail;
        std::string tree;
        std::string last;  // the text of the paragraph made last
    } cases[] = {
        {"an item's end to the next item's middle, in an item: one new item", "<UL><LI>first<LI>second</UL>", 2,
         EP + ELI + LI + P + "tw" + EP + ELI, "rst",
         "UL(LI(P\"first\") LI(P\"twrst\") LI(P\"second\"))", "twrst"},
        {"a UL matching the next one, left open: its first item filled", "<P>before<UL><LI>one</UL>", 0,
         EP + Start(TAG_UL) + LI + P + "x", "", "P\"before\" UL(LI(P\"x\" P\"one\"))", "x"},
        {"a UL matching the next one, its item closed: a first item of it", "<P>before<UL><LI>one<LI>two</UL>", 0,
         EP + Start(TAG_UL) + LI + P + "x" + EP + ELI, "",
         "P\"before\" UL(LI(P\"x\") LI(P\"one\") LI(P\"two\"))", "x"},
        {"a UL of other attributes: a UL of its own", "<P>before<UL TYPE=disc><LI>one</UL>", 0,
         EP + Start(TAG_UL) + LI + P + "x", "", "P\"before\" UL(LI(P\"x\")) UL[ TYPE=disc](LI(P\"one\"))", "x"},
        {"P records under a DL: a term, a definition, a term", "<P>a", 0,
         EP + Start(TAG_DL) + P + "t" + EP + P + "d" + EP + P + "u" + EP + End(TAG_DL), "",
         "P\"a\" DL(DT(P\"t\") DD(P\"d\") DT(P\"u\"))", "u"},
        {"an item at the top: a P", "<P>a", 0, EP + LI + P + "x" + EP + ELI, "!", "P\"a\" P\"x!\"", "x!"},
        {"an open container at the end: an empty P in it", "<P>a", 0, EP + Start(TAG_BLOCKQUOTE), "t",
         "P\"a\" BLOCKQUOTE(P\"t\")", "t"},
        {"a container entered at the end: an empty P first in it", "<P>a<BLOCKQUOTE><P>q</BLOCKQUOTE>", 0,
         EP + Start(TAG_BLOCKQUOTE), "t", "P\"a\" BLOCKQUOTE(P\"t\" P\"q\")", "t"},
        {"a P matching the next P: no paragraph inside a paragraph", "<P>a<P>b", 0, EP + P + "x", "",
         "P\"a\" P\"x\" P\"b\"", "x"},
        {"text with no record before it, under a list: an item", "<UL><LI>a</UL>", 2,
         EP + ELI + "loose", "", "UL(LI(P\"a\") LI(P\"loose\"))", "loose"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewPage& page = harness.Open(c.html);
        page.Layout();
        ViewPage& other = harness.OpenView(page, 300, 200);
        other.Layout();
        Doc* doc = page.doc();
        Elem* at = Nth(page, c.at);
        // Covers the whole paragraph to start with; RunBuildParasAfter moves the end to where the
        // run's text stops.
        Selection sel = Range(edittest::At(page, at, 0), edittest::At(page, at, at->length));
        Elem* made = RunBuildParasAfter(doc, &sel, c.run, c.tail);
        EditRenumberElems(doc);
        EXPECT_EQ(HtmlDumpTree(doc->root), c.tree);
        // Checked before made is read through on the next line.
        ASSERT_TRUE(made);
        EXPECT_EQ(std::string(made->text, size_t(made->length)), c.last);
        // The end lies between the run's text and the tail: for "twrst" with the tail "rst" it is
        // 5 - 3 = 2, and for a container left empty by the run it is 0.
        EXPECT_EQ(sel.end.offset, int32_t(c.last.size() - c.tail.size()));
        // The second window must follow the change too, not just the one the selection was made
        // in.
        for (ViewPage* v : {&page, &other}) EXPECT_EQ(VParaShape(v->view()->root), ElemShape(doc->root));
        page.Layout();
        other.Layout();
        other.Close();
        page.Close();
    }
}

TEST_F(RunBlocks, RecordsAreFoundAndCountedItemByItem) {
    struct Case {
        std::string run;
        // The byte offset of the first block record, -1 if there is none. Inline markers are
        // stepped over but counted: "ab", a B marker, "c" and its end marker make 2 + 4 + 1 + 5 =
        // 12.
        int32_t first;
        // True only when a container stays open, as with a UL whose item is closed but which is
        // not. A P left open at the end does not count.
        bool leftOpen;
    } cases[] = {
        {"plain", -1, false},
        {"ab" + Start(TAG_B) + "c" + End(TAG_B) + EP, 12, false},
        {Start(TAG_UL) + LI + "x" + ELI, 0, true},
        {Start(TAG_UL) + LI + "x" + ELI + End(TAG_UL) + P, 0, false},
        // A block code inside an inline marker's payload is no record.
        {Start(TAG_A, " NAME=\x35") + "x", -1, false},
        // A marker whose length runs past the run's end ends the walk.
        {"ab" + std::string("\x7F\x10\x00", 3), -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(HtmlDumpText(c.run.data(), c.run.size()));
        EXPECT_EQ(RunFirstBlockRecord(c.run), c.first);
        EXPECT_EQ(RunBlockLeftOpen(c.run), c.leftOpen);
    }
}

TEST_F(RunBlocks, ItemsFitOnlyInLists) {
    ViewPage& page = harness.Open("<UL><LI>a</UL><DL><DT>b</DL><BLOCKQUOTE>c</BLOCKQUOTE>");
    // Indexes include the items and their paragraphs: UL, LI and P are 0 to 2, DL, DT and P are 3
    // to 5, and the BLOCKQUOTE is 6.
    Elem* ul = Nth(page, 0);
    Elem* dl = Nth(page, 3);
    Elem* quote = Nth(page, 6);
    struct Case {
        int kind;
        // When current is given, the question is whether the kind may stand beside it: a DD fits
        // next to the DL's first child, while a DT does not fit next to a UL at the top level.
        // With both pointers null the place is the top level itself.
        const Elem* current;
        const Elem* parent;
        bool fits;
    } cases[] = {
        {TAG_LI, nullptr, ul, true},     {TAG_UL, nullptr, ul, true},      {TAG_P, nullptr, ul, false},
        {TAG_DD, dl->children, nullptr, true}, {TAG_LI, nullptr, quote, false}, {TAG_P, nullptr, quote, true},
        {TAG_DT, ul, nullptr, false},    {TAG_H1, nullptr, nullptr, true},
    };
    for (const Case& c : cases) EXPECT_EQ(ParaKindFitsUnder(c.kind, c.current, c.parent), c.fits) << c.kind;
}
