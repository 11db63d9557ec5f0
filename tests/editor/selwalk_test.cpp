/*
 * Checks the two ways of reading a selection out of a page: as a run of text and markers, and as
 * plain text or HTML. Both write into one shared edit buffer and return a pointer to it, so the
 * next read replaces the last result, and tests copy what they need to keep. EditSelTooBig
 * estimates a run's length without handing out the run, and its answer is checked against the runs
 * really built. The last test writes to the buffer directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/services.h"
#include "lib/lhtml/elemtext.h"
#include "tests/editor/editpage.h"
#include "tests/support/viewharness.h"

using edittest::At;
using edittest::Buffer;
using edittest::End;
using edittest::Nth;
using edittest::Range;
using edittest::Start;
using testsupport::ViewPage;

namespace {

// Built by count, because a string made from the literal would stop at the NUL and come out empty.
const std::string NUL(1, '\0');

class SelectionReaders : public ::testing::Test {
protected:
    // The buffer is shared by the whole program and not owned by the page, so it is freed after
    // each test.
    void TearDown() override { EditBufFree(); }
    ViewPage& Shown(const std::string& html) {
        ViewPage& page = harness.Open(html);
        page.MirrorParas();
        return page;
    }
    testsupport::ViewHarness harness;
};

}  // namespace

TEST_F(SelectionReaders, ACollapsedSelectionReadsAsNothing) {
    ViewPage& page = Shown("<P>abc</P>");
    Selection sel = Range(page, 0, 1, 0, 1);
    for (int styles : {0, 1}) {
        EXPECT_STREQ(EditSelToRun(page.view(), &sel, styles), "");
        // An empty result has length 0, whereas the length of any other result here includes its
        // closing NUL.
        EXPECT_EQ(EditBufLength(), 0u);
        EXPECT_EQ(EditRunPrefixLen, 0);
        EXPECT_EQ(EditSelTooBig(page.view(), &sel, styles, 1), 0);
    }
    EXPECT_STREQ(EditSelToText(page.view(), &sel, 1, 1), "");
    EXPECT_EQ(EditBufLength(), 0u);
}

// Each run byte for byte, its NUL included; the size estimate reaches
// exactly the run's length.
TEST_F(SelectionReaders, RunsHoldTheirParagraphsBoundariesAndOpenStyles) {
    // A run carries the records needed to get from one paragraph to the other and closes what it
    // entered. Ending in the last item closes the item and the list; ending in an item with later
    // siblings closes the item alone. With styles on, a style open at the start is written in
    // front and one open at the end is closed.
    const std::string B = Start(TAG_B), EB = End(TAG_B), P = Start(TAG_P), EP = End(TAG_P);
    const std::string LI = Start(TAG_LI), ELI = End(TAG_LI);
    const std::string list = "<P>intro<UL><LI>one<LI>two<LI>three</UL><P>after";
    // intro 0, UL 1, LI 2, P one 3, LI 4, P two 5, LI 6, P three 7, P after 8
    struct Case {
        const char* what;
        std::string html;
        int a;
        int32_t offsetA;
        int b;
        int32_t offsetB;
        int styles;
        std::string run;
        // The bytes written ahead of the selected text to open styles: 4 for the one B marker, 0
        // when nothing was open or styles are off.
        int32_t prefix;
    } cases[] = {
        {"in one paragraph, into a B", "<P>ab<B>cd</B>ef", 0, 0, 0, 7, 0, "ab" + B + "c" + NUL, 0},
        {"the same closing what is open", "<P>ab<B>cd</B>ef", 0, 0, 0, 7, 1, "ab" + B + "c" + EB + NUL, 0},
        {"out of a B", "<P>ab<B>cd</B>ef", 0, 7, 0, 14, 0, "d" + EB + "e" + NUL, 0},
        {"the same opening what is open", "<P>ab<B>cd</B>ef", 0, 7, 0, 14, 1, B + "d" + EB + "e" + NUL, 4},
        {"mid P to mid P", "<P>abc<P ALIGN=center>def", 0, 1, 1, 2, 0,
         "bc" + EP + Start(TAG_P, " ALIGN=center") + "de" + EP + NUL, 0},
        {"an item to the next", list, 3, 1, 5, 2, 0, "ne" + EP + ELI + LI + P + "tw" + EP + ELI + NUL, 0},
        {"into the last item: item and list closed", list, 0, 3, 7, 3, 0,
         "ro" + EP + Start(TAG_UL) + LI + P + "one" + EP + ELI + LI + P + "two" + EP + ELI + LI + P + "thr" + EP +
             ELI + End(TAG_UL) + NUL,
         0},
        {"into an item with later siblings: the item closed", list, 0, 3, 5, 1, 0,
         "ro" + EP + Start(TAG_UL) + LI + P + "one" + EP + ELI + LI + P + "t" + EP + ELI + NUL, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewPage& page = Shown(c.html);
        Selection sel = Range(page, c.a, c.offsetA, c.b, c.offsetB);
        const char* run = EditSelToRun(page.view(), &sel, c.styles);
        // The returned pointer is the shared buffer itself, so it must be used before the next
        // read.
        EXPECT_EQ(run, EditBufData());
        EXPECT_EQ(Buffer(), c.run);
        EXPECT_EQ(EditRunPrefixLen, c.prefix);
        int32_t length = int32_t(c.run.size() - 1);
        // A run counts as too big once it reaches the limit: a limit equal to its length, NUL left
        // out, gives 1, and one byte more gives 0.
        EXPECT_EQ(EditSelTooBig(page.view(), &sel, c.styles, length), 1);
        EXPECT_EQ(EditSelTooBig(page.view(), &sel, c.styles, length + 1), 0);
        page.Close();
    }
}

TEST_F(SelectionReaders, ASelectionFromBeforeEverythingEntersEveryLevel) {
    ViewPage& page = Shown("<UL><LI>one</UL><P ALIGN=right>two");
    Selection sel = Range(page, 0, 0, 3, 2);
    // An empty position stands before the first element, so the UL, the LI and the P are entered
    // by the run and their start records written. From offset 0 of the paragraph they would
    // already be open.
    sel.start = TextPos{};
    const std::string P = Start(TAG_P), EP = End(TAG_P);
    EditSelToRun(page.view(), &sel, 1);
    EXPECT_EQ(Buffer(), Start(TAG_UL) + Start(TAG_LI) + P + "one" + EP + End(TAG_LI) + End(TAG_UL) +
                            Start(TAG_P, " ALIGN=right") + "tw" + EP + NUL);
    // Without a view there is nothing to begin from.
    EXPECT_STREQ(EditSelToRun(nullptr, &sel, 0), "");
    // Leaving the paragraph, its item and the list gives a line break each, even without tags.
    EXPECT_STREQ(EditSelToText(page.view(), &sel, 0, 0), "one\r\n\r\n\r\ntw");
}

TEST_F(SelectionReaders, TheTextFormWritesCharactersAsHtmlAndParagraphsAsLines) {
    struct Case {
        const char* what;
        std::string html;
        int a;
        int32_t offsetA;
        int b;
        // Marker bytes count here too: "a", B, "b", its end, an IMG marker of 4 + 10 bytes and "c"
        // make 1 + 4 + 1 + 5 + 14 + 1 = 26.
        int32_t offsetB;
        int tags;
        std::string text;
    } cases[] = {
        {"two paragraphs", "<P>ab<P>c&amp;d", 0, 0, 1, 3, 0, "ab\r\nc&amp;d"},
        {"the same with tags: no end tag for P", "<P>ab<P>c&amp;d", 0, 0, 1, 3, 1, "ab\r\n<P>c&amp;d"},
        {"markers left out", "<P>a<B>b</B><IMG SRC=x.gif>c", 0, 0, 0, 26, 0, "abc"},
        {"markers as tags", "<P>a<B>b</B><IMG SRC=x.gif>c", 0, 0, 0, 26, 1, "a<B>b</B><IMG SRC=x.gif>c"},
        {"an implicit P (a later line of a PRE) gets no tag", "<P>ab<PRE>x\ncd</PRE>", 0, 0, 3, 2, 1,
         "ab\r\n<PRE><P>x\r\ncd"},
        {"a list left after its last item", "<UL><LI>a</UL><P>b", 2, 0, 3, 1, 1, "a\r\n\r\n</UL>\r\n<P>b"},
        {"a script's text stands as it is among the tags", "<P>a<SCRIPT>if (x<y) go();</SCRIPT>b", 0, 0, 0, 42, 1,
         "a<SCRIPT>if (x<y) go();</SCRIPT>b"},
        {"and goes with them without", "<P>a<SCRIPT>if (x<y) go();</SCRIPT>b", 0, 0, 0, 42, 0, "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewPage& page = Shown(c.html);
        Selection sel = Range(page, c.a, c.offsetA, c.b, c.offsetB);
        EXPECT_EQ(std::string(EditSelToText(page.view(), &sel, 0, c.tags)), c.text);
        // The buffer's length counts the NUL after the text.
        EXPECT_EQ(EditBufLength(), c.text.size() + 1);
        page.Close();
    }
}

TEST_F(SelectionReaders, TheTextFormSkipsErrorNotesAndBreaksWhereLinesWrapped) {
    ViewPage& page = Shown("<P>x");
    Elem* p = Nth(page, 0);
    ViewPage::SetText(p, "one " + testsupport::ElemMarker(TAG_ERROR, std::string("\0\5\x71", 3)) + "two three" +
                             testsupport::ElemMarker(TAG_BR) + "four");
    // Lines begin after "one " (at the note), after "two ", and after the BR.
    int32_t br = int32_t(p->length) - 4;
    // Line starts are set by hand so the wraps are known: the note is 4 + 3 = 7 bytes, so "three"
    // begins at 4 + 7 + 4 = 15. This has to follow SetText, as the offsets refer to the new text.
    ViewPage::SetLines(page.ParaOf(p), {0, 4, 4 + 7 + 4, br});
    Selection sel = Range(page, 0, 0, 0, p->length);
    // With line breaks on, the blank before each wrap is dropped and the break takes its place.
    // With them off, the BR leaves nothing behind, so "three" and "four" run together.
    EXPECT_EQ(std::string(EditSelToText(page.view(), &sel, 1, 0)), "one\r\ntwo\r\nthree\r\nfour");
    EXPECT_EQ(std::string(EditSelToText(page.view(), &sel, 1, 1)), "one\r\ntwo\r\nthree<BR>\r\nfour");
    EXPECT_EQ(std::string(EditSelToText(page.view(), &sel, 0, 0)), "one two threefour");
    // From inside the second line only its own wraps count.
    sel.start.offset = 4 + 7 + 1;
    EXPECT_EQ(std::string(EditSelToText(page.view(), &sel, 1, 0)), "wo\r\nthree\r\nfour");
}

TEST_F(SelectionReaders, TheSizeEstimateStopsAtItsLimit) {
    ViewPage& page = Shown("<P>x");
    Elem* p = Nth(page, 0);
    // A selection within one paragraph adds no block records, so the estimate equals the character
    // count: 64,034 stays under the limit and 64,035 reaches it.
    for (int32_t size : {64034, 64035}) {
        ViewPage::SetText(p, std::string(size_t(size), 'a'));
        Selection sel = Range(page, 0, 0, 0, size);
        EXPECT_EQ(EditSelTooBig(page.view(), &sel, 0, 64035), size >= 64035 ? 1 : 0) << size;
    }
}

// Larger than any 16-bit length, built whole: every item walks through to
// its NUL.
TEST_F(SelectionReaders, ARunOfTwoHundredKilobytesIsBuiltWhole) {
    std::string html;
    for (int i = 0; i < 2000; ++i) html += "<P>" + std::string(96, char('a' + i % 26));
    ViewPage& page = Shown(html);
    Selection sel = Range(page, 0, 0, 1999, 96);
    // Starting before everything gives the first paragraph its start record too, so all 2,000
    // paragraphs add the same 4 + 96 + 5 = 105 bytes: 210,000, and 1 for the NUL.
    sel.start = TextPos{};
    const char* run = EditSelToRun(page.view(), &sel, 0);
    size_t length = EditBufLength();
    EXPECT_EQ(length, 2000u * (96 + 4 + 5) + 1);
    EXPECT_EQ(ElemTextLen(run, length), length - 1);
    EXPECT_EQ(EditSelTooBig(page.view(), &sel, 0, int32_t(length - 1)), 1);
    EXPECT_EQ(EditSelTooBig(page.view(), &sel, 0, int32_t(length)), 0);
    std::string text = EditSelToText(page.view(), &sel, 0, 0);
    // Each paragraph is 96 letters and a line break of 2 bytes, except that none follows the last:
    // 196,000 - 2.
    EXPECT_EQ(text.size(), 2000u * 98 - 2);
}

TEST_F(SelectionReaders, TheBufferWritesRecordsAndRefusesALengthItCannotHold) {
    EditBufReset();
    EditBufPuts("a");
    // A null string adds nothing, as the contents checked below show.
    EditBufPuts(nullptr);
    EditBufPutCRLF();
    EditBufPutStart(TAG_P, " ALIGN=left");
    EditBufPutEnd(TAG_UL);
    EXPECT_EQ(EditBufPutc(0), 0);
    EXPECT_EQ(Buffer(), "a\r\n" + Start(TAG_P, " ALIGN=left") + End(TAG_UL) + NUL);
    char* copy = EditBufDup();
    EXPECT_EQ(std::string(copy, EditBufLength()), Buffer());
    // The copy belongs to the caller and is released with MemFree; it does not go away with the
    // buffer.
    MemFree(copy);
    EditBufReset();
    // One byte more than a record's payload may hold. The attributes are refused whole and not cut
    // short: the record is still written, but bare, and one error box appears.
    std::string huge(EDIT_RECORD_PAYLOAD_MAX + 1, 'x');
    EditBufPutStart(TAG_P, huge.c_str());
    EXPECT_EQ(Buffer(), Start(TAG_P));
    EXPECT_EQ(harness.app().boxes().texts(KIT_BOX_ERROR),
              (std::vector<std::string>{"Internal Error: Attribute text too long for a start record in EditBufPutStart"}));
}
