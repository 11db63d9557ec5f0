/*
 * Reads manifest text into Siteboxes, writes Siteboxes back as text, and compares the results as
 * dumps or byte for byte. A reading has three outcomes: 1 once the first line is good, even if
 * later damage marks the Sitebox corrupted, -1 for a bad first line, and 0 for a path that is no
 * regular file. The writer hands its text to a callback one character at a time, which lets a test
 * collect the output or refuse it at a chosen point. Siteboxes made here join a global list, from
 * which the fixture frees them.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "kit/test_driver.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "sitebox/services.h"
#include "tests/support/siteboxdump.h"
#include "tests/support/tempfolder.h"

namespace {

using testsupport::SiteboxDump;

// Two member pages (the home page with a node the user placed, a page whose
// Up page is the home page) and a ghost image.
const char kExample[] =
    "pelidoc 1.0\n"
    "graph=1\n"
    "nametype=0\n"
    "title=Sample\n"
    "style=\n"
    "template=\n"
    "Pages:\n"
    "\"index.htm\" Up=\"\" Style=\"\" Title=\"Welcome\" 1 120 64\n"
    "\"a.htm\" Up=\"index.htm\" Style=\"\" Title=\"Page A\" 1\n"
    "Ghosts:\n"
    "\"logo.gif\" Up=\"\" Style=\"\" Title=\"\" 0\n"
    "Refs:\n"
    "\"index.htm\"\n"
    "\t4 \"a.htm\"\n"
    "\t2 \"logo.gif\"\n"
    "\"a.htm\"\n"
    "\t4 \"index.htm\"\n";

// What kExample must read into. The ghost's image/gif has no Type in the manifest and comes from
// its name; "120 64" becomes "at 120,64", and a.htm, which has no such numbers, gets no place.
const char kExampleDump[] =
    "graph=1 nametype=0 title=Sample style=- template=-\n"
    "member index.htm title=Welcome type=text/html up=- style=- at 120,64\n"
    "  4 a.htm\n"
    "  2 logo.gif\n"
    "member a.htm title=Page A type=text/html up=index.htm style=-\n"
    "  4 index.htm\n"
    "ghost logo.gif title=- type=image/gif up=- style=-\n";

// Expects text with LF alone; a CR already there would be doubled.
std::string WithCrLf(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// The manifest's head, then the lines given.
std::string Manifest(const std::string& body) {
    return "pelidoc 1.0\ngraph=0\nnametype=1\ntitle=T\nstyle=\ntemplate=\n" + body;
}

// Collects the writer's output in a string. The callback returns the character it was given,
// through the comma operator, because -1 would stop the writer.
std::string Written(Sitebox* box, int* answer = nullptr) {
    std::string out;
    int result = ManifestWrite(
        box, [](void* context, int c) { return static_cast<std::string*>(context)->push_back(char(c)), c; }, &out);
    if (answer) *answer = result;
    return out;
}

class Manifests : public ::testing::Test {
protected:
    // Runs after a failed ASSERT as well, so a test that ends early leaves no Sitebox to the next.
    void TearDown() override { SiteboxFreeAll(); }

    // A new Sitebox with the manifest read into it.
    Sitebox* Read(const std::string& text, int* answer = nullptr) {
        // The Sitebox is returned whatever the reader answered, and it stays owned by the global
        // list, so callers need not delete it.
        Sitebox* box = SiteboxNew("http://example.org/site");
        int result = ManifestReadText(box, text);
        if (answer) *answer = result;
        return box;
    }
};

}  // namespace

TEST_F(Manifests, TheReaderAcceptsWhatTheFormatAllowsAndMarksWhatItCannotRead) {
    struct Case {
        const char* what;
        std::string text;
        std::string dump;
    };
    // The dump's first line for a text from Manifest() that reads without damage. Damaged cases
    // spell the line out, since "corrupted" stands at its end.
    const std::string head = "graph=0 nametype=1 title=T style=- template=-";
    // A page line ends in one number, 1 for a member and 0 for a ghost, or in three, the last two
    // being its place. With "1 120" the page stays a member but loses the place, and with no
    // number it becomes a ghost; both mark the Sitebox corrupted. Places are held to a million
    // either way, so -99999999999 becomes -1000000. A nametype that is absent or out of range,
    // such as 7, gives 2. An absent or empty Type falls back on the name, while a given one wins,
    // as for a.cgi.
    const Case cases[] = {
        {"the example", kExample, kExampleDump},
        {"the example with CR LF", WithCrLf(kExample), kExampleDump},
        {"no nametype line", "pelidoc 1.0\ngraph=0\ntitle=\nstyle=s.stl\ntemplate=t.htm\nPages:\nGhosts:\nRefs:\n",
         "graph=0 nametype=2 title=- style=s.stl template=t.htm\n"},
        {"a nametype out of range", "pelidoc 1.0\ngraph=1\nnametype=7\nPages:\n",
         "graph=1 nametype=2 title=- style=- template=-\n"},
        {"tails of a page line",
         Manifest("Pages:\n\"a.htm\" Up=\"\" Style=\"\" Title=\"\" 1 -5 7\n\"b.htm\" Up=\"\" Style=\"\" Title=\"\" 1\n"
                  "\"c.htm\" Up=\"\" Style=\"\" Title=\"\" 0\n"),
         head + "\nmember a.htm title=- type=text/html up=- style=- at -5,7\n"
                "member b.htm title=- type=text/html up=- style=-\n"
                "ghost c.htm title=- type=text/html up=- style=-\n"},
        {"two numbers", Manifest("Pages:\n\"a.htm\" Up=\"\" Style=\"\" Title=\"\" 1 120\n"),
         "graph=0 nametype=1 title=T style=- template=- corrupted\nmember a.htm title=- type=text/html up=- style=-\n"},
        {"no number", Manifest("Pages:\n\"a.htm\" Up=\"\" Style=\"\" Title=\"\" \n"),
         "graph=0 nametype=1 title=T style=- template=- corrupted\nghost a.htm title=- type=text/html up=- style=-\n"},
        {"a place far out is held", Manifest("Pages:\n\"a.htm\" Up=\"\" Style=\"\" Title=\"\" 1 -99999999999 2000000\n"),
         head + "\nmember a.htm title=- type=text/html up=- style=- at -1000000,1000000\n"},
        {"Type present, absent, empty",
         Manifest("Pages:\n\"a.cgi\" Up=\"\" Style=\"\" Title=\"\" Type=\"text/html\" 1\n"
                  "\"b.gif\" Up=\"\" Style=\"\" Title=\"\" 1\n\"c.gif\" Up=\"\" Style=\"\" Title=\"\" Type=\"\" 1\n"),
         head + "\nmember a.cgi title=- type=text/html up=- style=-\nmember b.gif title=- type=image/gif up=- style=-\n"
                "member c.gif title=- type=image/gif up=- style=-\n"},
        {"the block of an unknown page",
         Manifest("Pages:\n\"a.htm\" Up=\"\" Style=\"\" Title=\"\" 1\nGhosts:\nRefs:\n\"x.htm\"\n\t0 \"y.htm\"\n"),
         head + "\nmember a.htm title=- type=text/html up=- style=-\n"},
        {"an unknown target and an unlisted Up become ghosts",
         Manifest("Pages:\n\"a.htm\" Up=\"top.htm\" Style=\"s.stl\" Title=\"\" 1\nGhosts:\nRefs:\n\"a.htm\"\n\t9 \"b.htm\"\n"),
         head + "\nmember a.htm title=- type=text/html up=top.htm style=s.stl\n  9 b.htm\nghost b.htm title=- type=text/html "
                "up=- style=-\nghost top.htm title=- type=text/html up=- style=-\nghost s.stl title=- type=application/x-pelistyle "
                "up=- style=-\n"},
        {"a link line without its target",
         Manifest("Pages:\n\"a.htm\" Up=\"\" Style=\"\" Title=\"\" 1\nGhosts:\nRefs:\n\"a.htm\"\n\t0 \"b.htm\"\n\t4\n"),
         "graph=0 nametype=1 title=T style=- template=- corrupted\nmember a.htm title=- type=text/html up=- style=-\n"
         "  0 b.htm\nghost b.htm title=- type=text/html up=- style=-\n"},
        {"a header line not known", "pelidoc 1.0\ngraph=1\nnametype=0\ntitle=Sub\nstyle=\ntemplate=\nsubweb: 1\nPages:\n"
                                    "\"a.htm\" Up=\"\" Style=\"\" Title=\"\" 1\n",
         "graph=1 nametype=0 title=Sub style=- template=-\nmember a.htm title=- type=text/html up=- style=-\n"},
        {"no Pages line", "pelidoc 1.0\ngraph=1\ntitle=Lost\n\"a.htm\" Up=\"\" Style=\"\" Title=\"\" 1\n",
         "graph=1 nametype=2 title=Lost style=- template=- corrupted\n"},
        {"a value's control bytes", Manifest("Pages:\n\"a\tb.htm\" Up=\"\" Style=\"\" Title=\"x\ty\" 1\n"),
         head + "\nmember a%09b.htm title=x y type=text/html up=- style=-\n"},
    };
    // Each case has its own Sitebox, deleted at the end of the round, so no pages carry over.
    for (const Case& c : cases) {
        int answer = 0;
        Sitebox* box = Read(c.text, &answer);
        EXPECT_EQ(answer, 1) << c.what;
        EXPECT_EQ(SiteboxDump(box), c.dump) << c.what;
        EXPECT_TRUE(testsupport::SiteboxLinksConsistent(box)) << c.what;
        SiteboxDelete(box);
    }
}

TEST_F(Manifests, TheExampleReadsIntoTwoSidedLinksAndUpReferrers) {
    Sitebox* box = Read(kExample);
    SiteboxPage* index = SiteboxFindPage(box, "index.htm");
    SiteboxPage* a = SiteboxFindPage(box, "a.htm");
    SiteboxPage* logo = SiteboxFindPage(box, "logo.gif");
    ASSERT_TRUE(index && a && logo);
    EXPECT_EQ(box->firstPage, index) << "the first page is the home page";
    EXPECT_EQ(index->node.top, 64);
    // The node's left edge is the first number of the place, 120, and its top the second, 64.
    EXPECT_EQ(index->node.right, 120 + SITEBOX_NODE_SIZE);
    ASSERT_NE(index->upReferrers, nullptr);
    EXPECT_EQ(index->upReferrers->page, a);
    EXPECT_EQ(index->upReferrers->next, nullptr);
    // Two lines of the manifest meet here: a.htm names index.htm as Up, and the Refs block of
    // index.htm lists a.htm.
    EXPECT_TRUE(a->flags & SITEBOX_PAGE_UP_LINKS_HERE) << "its Up page links to it";
    EXPECT_FALSE(index->flags & SITEBOX_PAGE_UP_LINKS_HERE);
    // The manifest lists links under their source only; the reader must add the entry on the
    // target's side itself.
    ASSERT_NE(logo->linksIn, nullptr);
    EXPECT_EQ(logo->linksIn->page, index);
    // Compared whole rather than masked, so an extra bit on the entry fails as well.
    EXPECT_EQ(logo->linksIn->flags, SITEBOX_LINK_SOURCE | SITEBOX_LINK_REDRAW | SITEBOX_LINK_SEEN);
    EXPECT_EQ(box->nameType, SITEBOX_NAMES_SHORT);
}

TEST_F(Manifests, ABadHeaderReadsNothing) {
    // The first line must match exactly, its line end included: the second text has the right
    // words but no newline and is refused. Another version, a leading space and capitals are
    // refused too.
    for (const std::string text : {"", "pelidoc 1.0", "pelidoc 1.1\nPages:\n", " pelidoc 1.0\n", "PELIDOC 1.0\n"}) {
        Sitebox* box = SiteboxNew("http://example.org/site");
        // Set before the dump is taken, so the comparison covers a field that header lines can
        // change.
        box->nameType = SITEBOX_NAMES_LONG;
        std::string before = SiteboxDump(box);
        EXPECT_EQ(ManifestReadText(box, text), -1) << text;
        EXPECT_EQ(SiteboxDump(box), before) << text;
        SiteboxDelete(box);
    }
}

TEST_F(Manifests, LongValuesAreReadWhole) {
    // Must exist before Read, which is where the 100000-byte title passes that limit of 65536
    // bytes.
    kittest::BoxRecorder boxes;  // the allocator's warning of a block above 64 KB
    const std::string title(100000, 'T');
    const std::string name = std::string(5000, 'n') + ".htm";
    // The page line alone runs to more than 105000 bytes, 5004 for the name and 100000 for the
    // title, so a reader with a fixed line buffer could not pass.
    Sitebox* box = Read("pelidoc 1.0\ngraph=1\ntitle=" + title + "\nPages:\n\"" + name + "\" Up=\"\" Style=\"\" Title=\"" +
                        title + "\" 1\n");
    EXPECT_EQ(std::string(box->title), title);
    ASSERT_NE(box->firstPage, nullptr);
    EXPECT_EQ(std::string(box->firstPage->name), name);
    EXPECT_EQ(std::string(box->firstPage->title), title);
    EXPECT_FALSE(box->flags & SITEBOX_CORRUPTED);
}

TEST_F(Manifests, AFileIsReadOnlyWhenItIsARegularOne) {
    testsupport::TempFolder folder;
    std::string path = folder.Write("document.qdx", kExample);
    Sitebox* made = nullptr;
    // Without a Sitebox to fill, the reader makes one and hands it out through the last argument.
    EXPECT_EQ(ManifestRead(nullptr, path.c_str(), &made), 1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->base, nullptr) << "a Sitebox made for the file has no base";
    EXPECT_EQ(SiteboxListHead(), made);
    EXPECT_EQ(SiteboxDump(made), kExampleDump);

    std::string fifo = folder / "pipe.qdx";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Sitebox* box = SiteboxNew(folder.path().c_str());
    EXPECT_EQ(ManifestRead(box, fifo.c_str()), 0) << "a FIFO would wait for a writer";
    EXPECT_EQ(ManifestRead(box, (folder / "missing.qdx").c_str()), 0);
    EXPECT_EQ(ManifestRead(box, folder.path().c_str()), 0);
    // Cleared because it still points to the Sitebox made above, which would defeat the null check
    // below.
    made = nullptr;
    EXPECT_EQ(ManifestRead(nullptr, folder.Write("bad.qdx", "pelidoc 2.0\n").c_str(), &made), -1);
    EXPECT_EQ(made, nullptr);
    // New Siteboxes go to the head of the list, so finding box there shows that none made for the
    // bad file was left behind.
    EXPECT_EQ(SiteboxListHead(), box);
}

TEST_F(Manifests, WritingWhatWasReadGivesTheSameBytes) {
    Sitebox* box = Read(kExample);
    int answer = 0;
    // Equal bytes need kExample to be in the writer's own form, with its order of header lines,
    // pages and links. An edit to that text must keep to this form.
    EXPECT_EQ(Written(box, &answer), kExample);
    EXPECT_EQ(answer, 1);
    Sitebox* again = Read(WithCrLf(kExample));
    EXPECT_EQ(Written(again), kExample) << "lines end with LF alone";
}

TEST_F(Manifests, WrittenValuesStayOnTheirLinesAndReadBackAsWritten) {
    Sitebox* box = SiteboxNew("/srv/site");
    box->title = StrDup("Two\nlines");
    SiteboxPage* page = SiteboxAddPage(box, "say\"hi\".htm", nullptr, nullptr);
    page->title = StrDup("A \"quoted\"\nword");
    SiteboxPage* image = SiteboxAddGhost(box, "pic.cgi");
    // The page owns its type string, so the old one is freed before it is replaced. The new type
    // does not follow from the name pic.cgi, which is why the ghost's line needs a Type field.
    MemFree(image->mimeType);
    image->mimeType = StrDup("image/gif");
    SiteboxAddPage(box, "http://other.org/", nullptr, nullptr);  // external: no line of its own
    // SiteboxNewLink makes a single entry, so both sides are hooked up by hand. Both lists are
    // empty here, so plain assignment loses nothing. The lone 1 among the arguments comes out as
    // the 2 of the Refs line.
    page->linksOut = SiteboxNewLink(image, nullptr, 0, 1, 0, 0, 0);
    image->linksIn = SiteboxNewLink(page, nullptr, 0, 1, 0, 0, 0);

    std::string text = Written(box);
    // A quote would end a value early and a newline would end its line. Names therefore carry a
    // quote as %22, while titles turn it into an apostrophe and a newline into a space. The ghost
    // has no links of its own and gets no Refs block.
    EXPECT_EQ(text,
              "pelidoc 1.0\ngraph=1\nnametype=0\ntitle=Two lines\nstyle=\ntemplate=\nPages:\n"
              "\"say%22hi%22.htm\" Up=\"\" Style=\"\" Title=\"A 'quoted' word\" 1\n"
              "Ghosts:\n\"pic.cgi\" Up=\"\" Style=\"\" Title=\"\" Type=\"image/gif\" 0\n"
              "Refs:\n\"say%22hi%22.htm\"\n\t2 \"pic.cgi\"\n");
    Sitebox* back = SiteboxNew("/srv/site");
    ASSERT_EQ(ManifestReadText(back, text), 1);
    // The title changed in the first writing, so the check is against that text and not the
    // original values: a second pass must alter nothing more.
    EXPECT_EQ(Written(back), text);
}

TEST_F(Manifests, ASinkThatFailsStopsTheWriterAtOnce) {
    Sitebox* box = Read(kExample);
    const std::string whole = Written(box);
    struct Sink {
        // How many characters the sink takes before it refuses one.
        size_t room = 0;
        std::string taken;
        int callsAfterFailure = 0;
        bool failed = false;
    };
    // Fails the writer once at every position. The bound leaves out whole.size(), since a sink
    // with that much room would never refuse.
    for (size_t room = 0; room < whole.size(); ++room) {
        Sink sink;
        sink.room = room;
        int answer = ManifestWrite(
            box,
            [](void* context, int c) {
                auto* s = static_cast<Sink*>(context);
                // Counted before the room is checked, so the refused call itself does not count,
                // only calls that follow it.
                if (s->failed) ++s->callsAfterFailure;
                if (s->taken.size() == s->room) {
                    s->failed = true;
                    return -1;
                }
                s->taken.push_back(char(c));
                return c;
            },
            &sink);
        EXPECT_EQ(answer, -1) << room;
        // With room for 3 the sink holds "pel" and the fourth call fails; what was taken is the
        // exact start of the full text.
        EXPECT_EQ(sink.taken, whole.substr(0, room));
        EXPECT_EQ(sink.callsAfterFailure, 0) << "after a failure at " << room;
    }
}
