/*
 * Checks how HTML text becomes items and documents, and how the byte sources that feed the reader
 * behave. The tokenizer tests mostly send tables of short texts through one helper, which pulls
 * items until -1 and compares a printable dump of them. In a dump {n} is a note with its error
 * number, {n:B} one that names a tag, <?name> an unknown tag and \xNN a byte shown by its code.
 * The parse tests build a whole document, compare its dump and then free it. The last test has no
 * expected text at all: it holds two ways of reading the same page against each other.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "kit/test_driver.h"
#include "lib/lhtml/ctx.h"
#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/parser.h"
#include "lib/lhtml/source.h"
#include "lib/memory.h"
#include "tests/support/htmldump.h"

namespace {

// The tokenizer's whole item stream for a text, dumped as element-marked text
// (the items are that text's bytes).  Nothing pops the nesting stack here, as
// the tree builder would: an element stays open once its start tag is read.
std::string Items(const std::string& input) {
    HtmlCtx ctx;
    HtmlCtxInit(&ctx);
    HtmlDoc doc{};
    ctx.document = &doc;
    // The range is given by two pointers, so a zero byte in the input is data and does not end it.
    // The pointers refer into input, which has to outlive the loop below.
    HtmlMemory memory{input.data(), input.data() + input.size()};
    ctx.source = HtmlGetcMemory;
    ctx.source_context = &memory;
    std::string items;
    // The result has to stay an int until it is compared: the character 255, which &#255; gives,
    // would equal -1 once narrowed to a signed char, and the loop would stop early.
    for (int c; (c = HtmlNextItem(&ctx)) != -1;) items += static_cast<char>(c);
    HtmlCtxFree(&ctx);
    return HtmlDumpText(items.data(), items.size());
}

// Collects what a source gives up to its first -1. The context is left at the end, so a caller can
// check where a cursor stopped or call the source once more.
std::string Drain(HtmlSource source, void* context) {
    std::string out;
    for (int c; (c = source(context)) != -1;) out += static_cast<char>(c);
    return out;
}

struct ItemCase {
    const char* input;
    const char* items;
};

// The input is a C string here, so a case cannot hold a zero byte; such a text has to go to Items
// directly. The input is printed on failure because every row fails at this same line.
void ExpectItems(const ItemCase* cases, size_t n) {
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(Items(cases[i].input), cases[i].items) << cases[i].input;
}

}  // namespace

// A failed reference gives note 1 just before its '&', and the characters then stay as text:
// "AT&T" becomes "AT", the note, "&T". A numeric reference without a usable character gives '?'
// and no note, as &#0; and &#321; do.
TEST(HtmlTokenizer, DecodesReferencesAndKeepsUnknownOnesAsTextWithANote) {
    const ItemCase cases[] = {
        {"AT&T", "AT{1}&T"},
        {"&amp;", "&"},
        {"&nbsp;", "\\xA0"},  // a glyph name is taken as an entity name
        {"&lt x", "< x"},
        {"&Eacute;&eacute;&EACUTE;", "\\xC9\\xE9\\xC9"},
        {"&bogus;", "{1}&bogus;"},
        {"& alone", "{1}& alone"},
        {"&#65;&#0;&#127;&#321;", "A???"},
        {"&#233x", "\\xE9x"},
        {"&#60;b>", "<b>"},  // a referenced '<' is a character, never a tag
        {"caf\xE9 \x7F\x01", "caf\\xE9 ?\\x01"},
    };
    ExpectItems(cases, std::size(cases));
    // The length 3 is needed, since a string built from the literal alone would end at the zero
    // byte and test only "a".
    EXPECT_EQ(Items(std::string("a\0b", 3)), "a?b");
}

// References are matched by Unicode number and give the Windows-1252 byte: 8364 is 0x20AC, the
// euro sign, and becomes 0x80. The case 65601 is 65536 + 65, so a value cut to 16 bits would show
// up as 'A' where '?' is expected.
TEST(HtmlTokenizer, NumericReferencesGiveTheHostCharacterOrAQuestionMark) {
    const ItemCase cases[] = {
        // The Windows-1252 row 0x80 to 0x9F: what Latin-1 lacks.
        {"&#8364;&#8218;&#8222;&#8230;", "\\x80\\x82\\x84\\x85"},
        {"&#8216;&#8217;&#8220;&#8221;", "\\x91\\x92\\x93\\x94"},
        {"&#8226;&#8211;&#8212;&#8482;", "\\x95\\x96\\x97\\x99"},
        {"&#338;&#339;&#352;&#353;&#376;&#381;&#382;&#402;&#710;&#732;", "\\x8C\\x9C\\x8A\\x9A\\x9F\\x8E\\x9E\\x83\\x88\\x98"},
        {"&#8224;&#8225;&#8240;&#8249;&#8250;", "\\x86\\x87\\x89\\x8B\\x9B"},
        // Hexadecimal reads like decimal, either case, with or without ';'.
        {"&#x20AC;&#X20ac;&#x41;&#x2014 x", "\\x80\\x80A\\x97 x"},
        {"&#xE9;&#233;", "\\xE9\\xE9"},
        // Anything else above 255 has no host character; long numbers never wrap round.
        {"&#321;&#x4E2D;&#65601;&#x1F600;&#99999999999999999999;", "?????"},
        {"&#150;&#255;&#256;", "\\x96\\xFF?"},  // the old codes stay as they were
        {"&#x;&#xg", "??g"},
    };
    ExpectItems(cases, std::size(cases));
}

// Raw content comes as an unknown-tag marker whose text starts with '>', which the dump shows as
// <?>...>. Empty content gives no such marker. The end has to match the whole name in either case,
// so </scripts> and </scr stay content, and references are left undecoded. Inside LISTING a script
// tag is plain text and starts no raw content.
TEST(HtmlTokenizer, ScriptAndStyleTakeTheirContentAsRawTextUpToTheirOwnEnd) {
    const ItemCase cases[] = {
        {"<script>if (a<b && c) x = \"&amp;<p>\";</script>y", "<?script><?>if (a<b && c) x = \"&amp;<p>\";><?/script>y"},
        {"<STYLE type=t>p > b { }</Style >z", "<?STYLE type=t><?>p > b { }><?/Style >z"},
        {"<script>a</scripts>b</script>", "<?script><?>a</scripts>b><?/script>"},
        {"<script>a</scr</script>", "<?script><?>a</scr><?/script>"},
        {"<style></style>x", "<?style><?/style>x"},
        {"<script> a \r\n\tb </script>", "<?script><?> a \\x0D\\x0A\\x09b ><?/script>"},
        {"<script>no end", "<?script><?>no end>"},
        {"<script>x</script", "<?script><?>x><?/script>{4}"},
        {"<scripted>&amp;</scripted>", "<?scripted>&<?/scripted>"},  // only the two names
        {"<listing><script>&amp;</listing>", "<LISTING><script>&amp;</LISTING>"},
    };
    ExpectItems(cases, std::size(cases));
}

TEST(HtmlTokenizer, ScriptTextBeyondOnePayloadTakesSeveralWithNothingLost) {
    // With 7 bytes more than three full payloads the script needs at least four, so the joins
    // between payloads are tested as well as the limit.
    std::string script(3 * HTML_TAG_TEXT_MAX + 7, 'j');
    script[HTML_TAG_TEXT_MAX - 8] = '<';  // a '<' near where a payload ends
    HtmlDoc* doc = HtmlParseBytes("<P>a<script>" + script + "</script>b");
    std::string text, raw;
    for (const Elem* node = doc->tree; node; node = node->next) text.append(node->text, static_cast<size_t>(node->length));
    // The raw text's payloads, each one whole within its paragraph, in their order.
    for (size_t at = 0; at < text.size();) {
        // Stepping by whole items keeps the scan aligned: a payload's bytes are skipped together
        // with its marker and are never looked at as the start of another item.
        size_t len = ElemItemLen(text.data() + at, text.size() - at);
        if (ElemIsMarker(text.data() + at) && ElemCode(text.data() + at) == TAG_UNKNOWN && text[at + 4] == '>') {
            // The measured length leaves out the marker's head but still counts the leading '>',
            // so that sign uses up one byte of the limit.
            EXPECT_LE(len - ELEM_MARKER_HEAD, HTML_TAG_TEXT_MAX);
            raw.append(text, at + 5, len - 5);
        }
        at += len;
    }
    // One comparison covers lost, doubled and reordered bytes, because the payloads were joined in
    // the order they were met.
    EXPECT_EQ(raw, script);
    HtmlDocFree(doc);
}

TEST(HtmlTokenizer, EndTagsCloseWhatTheyPassWithTheirNotes) {
    const ItemCase cases[] = {
        {"<b>x</b foo>y", "<B>x{2:B}</B>y"},
        {"<b><i>x</b>", "<B><I>x{3:B}</I></B>"},
        {"<b><p>x</b>", "<B><P>x</P></B>"},  // only P passed: no error
        {"x</b>y", "xy"},                    // nothing open: nothing at all
        {"<b>x</i>y", "<B>x{3:I}y"},
        {"<b></B  >", "<B></B>"},
        {"<br></br>", "<BR>"},
    };
    ExpectItems(cases, std::size(cases));
}

// A known name is dumped in capitals and an unknown one as it was typed, while attribute text
// keeps its bytes, references included. A tag cut off by the end of input still gives its marker,
// followed by note 4. <sp> gives no marker but the character 0xA0.
TEST(HtmlTokenizer, TagsBecomeMarkersWithTheirRawText) {
    const ItemCase cases[] = {
        {"<A HREF=\"a&amp;b\">", "<A HREF=\"a&amp;b\">"},
        {"<foo bar>x</foo>", "<?foo bar>x<?/foo>"},
        {"< b >", "<B >"},  // white space before the name is skipped
        {"<3>", "<?3>"},
        {"<!-- a > b -->", "<!-- a > b -->"},
        {"<p>x<b", "<P>x<B>{4:B}"},
        {"<sp>x", "\\xA0x"},
        {"<HR SIZE=2>", "<HR SIZE=2>"},
    };
    ExpectItems(cases, std::size(cases));
}

// PLAINTEXT has no end, so even its own end tag is text. LISTING ends at its end tag in any mix of
// case. Both leave references undecoded, and white space after a '<' is dropped inside LISTING, so
// "< b>" reads as "<b>".
TEST(HtmlTokenizer, PlaintextAndListingTakeTheirContentAsText) {
    const ItemCase cases[] = {
        {"<plaintext><b>&amp;</plaintext>", "<PLAINTEXT><b>&amp;</plaintext>"},
        {"<listing>&amp; <b>x</b></LiStInG>y", "<LISTING>&amp; <b>x</b></LISTING>y"},
        {"<listing>< b></listing>", "<LISTING><b></LISTING>"},
    };
    ExpectItems(cases, std::size(cases));
}

TEST(HtmlTokenizer, OverlongTagTextIsCutToTheMarkerLimit) {
    std::string page = "<IMG ALT=\"" + std::string(HTML_TAG_TEXT_MAX + 500, 'x') + "\">after";
    std::string items = Items(page);
    // Has to stop the test here: with fewer than 5 characters the unsigned subtraction below would
    // wrap round and substr would throw.
    ASSERT_GT(items.size(), 5u);
    // Shows that the surplus of the tag is read and dropped up to its '>', and does not spill into
    // the text as characters.
    EXPECT_EQ(items.substr(items.size() - 5), "after");
    // The limit counts the whole text after the name, with the blank, ALT= and the opening quote,
    // so fewer than HTML_TAG_TEXT_MAX of the x characters remain.
    EXPECT_EQ(items.size(), std::string("<IMG>after").size() + HTML_TAG_TEXT_MAX);
}

TEST(HtmlSources, PresentTheirInputAndThenTheEnd) {
    const char* text = "a\xE9z";
    const char* cursor = text;
    EXPECT_EQ(Drain(HtmlGetcString, &cursor), "a\xE9z");
    // The cursor stops on the terminating zero and not behind it, which is why the further call
    // below can give -1 again without reading past the string.
    EXPECT_EQ(cursor, text + 3);
    EXPECT_EQ(HtmlGetcString(&cursor), -1);

    std::string bytes("x\0y", 3);
    HtmlMemory memory{bytes.data(), bytes.data() + bytes.size()};
    EXPECT_EQ(Drain(HtmlGetcMemory, &memory), bytes);

    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fputs("a<b&c", f);
    std::rewind(f);
    Text2HtmlState state{0, f};
    EXPECT_EQ(Drain(text2html, &state), "<PRE>a&#60;b&#38;c</PRE>");
    EXPECT_EQ(text2html(&state), -1);
    // Reading through text2html has used up the file, so it has to go back to the start before the
    // plain file source can give the same bytes unescaped.
    std::rewind(f);
    EXPECT_EQ(Drain(HtmlGetcFile, f), "a<b&c");
    std::fclose(f);
}

TEST(HtmlSources, AWrongStateOrCursorIsReportedAndEnds) {
    // Has to exist before the calls below, since it collects the error boxes they raise; the texts
    // are then compared in the order of the calls.
    kittest::BoxRecorder boxes;
    Text2HtmlState state{99, nullptr};
    EXPECT_EQ(text2html(&state), -1);
    const char* none = nullptr;
    EXPECT_EQ(HtmlGetcString(&none), -1);
    EXPECT_EQ(boxes.texts(KIT_BOX_ERROR),
              (std::vector<std::string>{"Internal Error: text2html messed up",
                                        "Internal Error: lib/lhtml: assertion failed: *ppc != NULL"}));
}

// The source turns '<' and '&' into references, so "a<b" opens no tag and "&&" leaves no error
// flag, although a bare '&' before a blank would give note 1. The line end splits the text into
// two paragraphs, and the second keeps its leading blanks.
TEST(HtmlParse, PlainTextAsPreformattedKeepsItsCharacters) {
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fputs("if a<b && c\n  then", f);
    std::rewind(f);
    Text2HtmlState state{0, f};
    // The parser pulls its bytes from the file through the state, so both have to stay valid until
    // this call returns.
    HtmlDoc* doc = HtmlParse(nullptr, text2html, &state);
    EXPECT_EQ(HtmlDumpTree(doc->tree), "PRE(P\"if a<b && c\" P~\"  then\")");
    EXPECT_EQ(doc->flags & HTMLDOC_ERRORS, 0);
    HtmlDocFree(doc);
    std::fclose(f);
}

TEST(HtmlParse, AStringSourceIsReadToItsEnd) {
    const char* page = "<P>one<P>two";
    const char* cursor = page;
    HtmlDoc* doc = HtmlParse(nullptr, HtmlGetcString, &cursor);
    EXPECT_EQ(HtmlDumpTree(doc->tree), "P\"one\" P\"two\"");
    EXPECT_EQ(cursor, page + std::strlen(page));
    HtmlDocFree(doc);
}

// Numbers outside 1 to 17 give null, so a caller has to check the result before using it as a
// format; text 3 has a %s that needs an argument.
TEST(HtmlParse, ErrorTextsAreNumberedOneToSeventeen) {
    EXPECT_STREQ(HtmlErrorText(1), "& followed by an invalid escape sequence");
    EXPECT_STREQ(HtmlErrorText(3), "A termination tag did not match the opening tag it should have: %s");
    EXPECT_STREQ(HtmlErrorText(15), "HEAD, BODY, or HTML tag found inside BODY");
    EXPECT_STREQ(HtmlErrorText(17), "Paragraph too big, spit up");
    EXPECT_EQ(HtmlErrorText(0), nullptr);
    EXPECT_EQ(HtmlErrorText(18), nullptr);
}

TEST(HtmlParse, InputCutAnywhereStillGivesADocument) {
    // Each page ends in the middle of something; the sanitizers watch the reads.
    const char* cuts[] = {"<", "</", "<a href=", "<a href=\"x", "&", "&#", "&#12", "&amp", "<!", "<!--",
                          "<title>", "<ul><li>", "<pre>\r", "<textarea>", "<head>", "<plaintext>", "</html>x"};
    for (const char* cut : cuts) {
        HtmlDoc* doc = HtmlParseBytes(cut);
        ASSERT_NE(doc, nullptr) << cut;
        HtmlDocFree(doc);
    }
}

namespace {

// The count of bytes read is added to the dump, so two sources that build equal documents but stop
// at different places still compare as different.
std::string ParsedThrough(const std::string& page, HtmlSource source) {
    size_t consumed = 0;
    HtmlDoc* doc = HtmlParseBytes(page.data(), page.size(), nullptr, source, &consumed);
    // The dump is a copy of its own and has to be made before the document is freed.
    std::string dump = HtmlDumpDocument(doc) + "read " + std::to_string(consumed);
    HtmlDocFree(doc);
    return dump;
}

}  // namespace

TEST(HtmlParse, BytesInMemoryGiveTheDocumentThatReadingByteByByteGives) {
    // Pages held in memory are read where they stand; these pages touch every
    // way a tag or a run of text leaves that path.
    static const char bad_bytes[] = "<IMG ALT=\"a\0b\x7F\">c<x y=\0>d";
    // An array and not a pointer, so that sizeof gives the full length across the zero byte
    // inside; the 1 taken off where it is used drops the literal's closing zero.
    static const char block_bad_bytes[] = "<DL><DT>t<DD>d</DL>\n<A HREF=x><P>anchor</P><P>next</A> <H2 ALIGN=\"x\0y\">h</H2>";
    const std::string pages[] = {
        "<P>one <B>two</B>  three\tfour\nfive</P>",
        "<foo bar>x</ foo>y</\tb >z< /i>",  // white space after '<' and after '/'
        std::string(bad_bytes, sizeof bad_bytes - 1),
        "<A HREF=x", "<foo", "</foo", "<p>x</b", "<!-- a > b -->c<!>d</!>",
        "<" + std::string(100, 'q') + " r>s",
        "<IMG ALT=\"" + std::string(HTML_TAG_TEXT_MAX + 10, 'x') + "\">after",
        "<u" + std::string(HTML_TAG_TEXT_MAX, 'v') + ">w",
        "&amp<b>x</b>&bogus;<i>&#60;i></i>",
        "<listing>&amp; <b>x</b>< b></LiStInG>y", "<plaintext><b>&amp;</plaintext>",
        "<PRE>  a <B>b\n  c</B>\r\n\td\r\re</PRE>", "<TEXTAREA> a\n\n b  </TEXTAREA> c  d ",
        "<SELECT><OPTION> a\n b</SELECT>",
        "<A NAME=n><P>one<P>two</A><P>three",
        "<UL><LI>a  <LI>  b<DL><DT>c<DD>d</DL></UL>",
        "<P>" + std::string(70000, 'z') + " <B>bold</B>",
        "<P>" + std::string(64030, 'z') + "  <I>x  y</I> tail",
        "<P>" + std::string(64034, 'z') + "<FONT SIZE=2>f</FONT>",
        "<HTML><HEAD><TITLE> a  b </TITLE><LINK REL=UP HREF=u></HEAD><BODY>x</BODY></HTML>trailing",
        "word" + std::string(40, ' ') + "word\r\n" + std::string(20, '\t') + "end   ",
        // Tags with room behind them, which text read from memory takes in place.
        "<OL><LI class=\"chapter\"><A HREF=\"one.html\"><STRONG>1.</STRONG> One</A></LI>"
        "<LI><B>bold <I>both</I></B> <span class=\"k\">fn</span> x</li></OL>",
        "<P>a <CODE>b</CODE> <b>c</I> d</b> </em> <A NAME=x>e</A> <!-- f --> <SELECT><OPTION>g</SELECT>"
        "<TEXTAREA>h  i</TEXTAREA><PRE>j <B>k\nl</B>\n</PRE><LISTING><B>m</B></LISTING>" + std::string(20, ' '),
        "<P>" + std::string(64000, 'z') + "<B>near the soft limit</B><I>" + std::string(40, 'y') + "</I>",
        "<P>x<script type=\"t\">if (a <b) { s = \"</scr\" + \"ipt>\"; }</SCRIPT>y<style>p{}</style>z" +
            std::string(20, ' '),
        "<script>" + std::string(HTML_TAG_TEXT_MAX + 100, 's') + "</script>",
        "<HEAD><style>@media only screen { a > b { } }</style><TITLE>t</TITLE></HEAD><BODY>x",
        // Tags between blocks and those that end a paragraph, read in place too.
        "<UL>\r\n\t <LI><A NAME=\"n\"></A>  <A HREF=\"a\"><B>one</B></A>\n</LI>\n  <LI>\n<OL>\n<LI>two</LI>\n</OL>\n"
        "</LI>\n</UL>\n\n" + std::string(20, ' '),
        "<div class=\"d\">\n  <nav id=\"n\"></nav>\n<P>para</P>\n<H1>head</H1><PRE>pre\n</PRE></div>"
        "<BLOCKQUOTE><P>q</BLOCKQUOTE></ div>" + std::string(20, ' '),
        "<P>a</P>  <LISTING>l <b></LISTING>  <P>b</P><PLAINTEXT>c</P>" + std::string(20, ' '),
        std::string(block_bad_bytes, sizeof block_bad_bytes - 1) + std::string(20, ' '),
        "<P>" + std::string(64030, 'z') + " <H2>past the soft limit</H2></P>" + std::string(20, ' '),
        "<P>" + std::string(64034, 'z') + "</P><P>x</P>" + std::string(20, ' '),
        "<FORM><INPUT NAME=a></FORM>\n<TEXTAREA>\n<P>t</P></TEXTAREA></P></BODY>\n" + std::string(20, ' '),
    };
    // A mismatch does not stop the loop, so one run shows every page that differs. Only the first
    // 80 characters are printed, as some pages are over 64000 bytes long.
    for (const std::string& page : pages)
        EXPECT_EQ(ParsedThrough(page, HtmlGetcMemory), ParsedThrough(page, HtmlGetcByteAtATime)) << page.substr(0, 80);
}
