// Where a word is drawn is where a click finds its first byte and where its
// link area lies, on the fixture pages and on pages made for what moves a
// word along its line (alignment, tabs, objects, fonts, rules, lists), in
// the formula's metrics and in the real fonts, at two widths.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document/services.h"
#include "tests/support/expectedfile.h"
#include "tests/support/viewharness.h"
#include "tests/support/wordplaces.h"
#include "view/services.h"

namespace {

struct Page {
    std::string name;
    std::string html;
};

// The fixture pages come first, then eight made ones. The test asks for more than ten in all, so
// at least three fixture pages must have been found: a moved or empty fixture folder fails there
// instead of quietly shrinking the run.
std::vector<Page> Pages() {
    std::vector<Page> pages;
    for (const char* folder : {"html", "layout"}) {
        std::filesystem::path dir = testsupport::ExpectedPath(folder);
        std::error_code ec;
        // With the error code a folder that can't be opened gives an empty range instead of an
        // exception.
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
            if (entry.path().extension() == ".html")
                pages.push_back({std::string(folder) + "/" + entry.path().filename().string(),
                                 testsupport::ExpectedRead(std::string(folder) + "/" + entry.path().filename().string())});
    }
    // Thirty words, word0 to word29, each with its blank in front, 200 characters together: they
    // can follow any text directly and are long enough to wrap.
    std::string words;
    for (int i = 0; i < 30; ++i) words += " word" + std::to_string(i);
    pages.push_back({"a link wrapping over lines", "<P>Before" + words + " <A HREF=\"x.html\">the" + words +
                                                       "</A> after" + words});
    pages.push_back({"a link opened after a blank", "<P>a <A HREF=\"x.html\"> spaced" + words + "</A>"});
    pages.push_back({"centred, right and headed", "<CENTER>centred" + words + "</CENTER><H1>head " + words +
                                                      "</H1><P>tail"});
    pages.push_back({"tabs of preformatted text", "<PRE>a\tbb\tccc\n\tdd <A HREF=\"t.html\">linked\tword</A>\n</PRE>"});
    pages.push_back({"objects on the line", "<FORM><P>x <INPUT NAME=n> y <IMG ALT=pic WIDTH=30 HEIGHT=20> z" + words +
                                                " <A HREF=\"i.html\"><IMG WIDTH=10 HEIGHT=10>img link</A></FORM>"});
    pages.push_back({"fonts, scripts and nobr", "<P><FONT SIZE=+3>big</FONT> <TT>fixed</TT> H<SUB>2</SUB>O x<SUP>2</SUP> "
                                                "<NOBR>kept together here</NOBR>" + words});
    // The words looked for stand after 2100 letters on one preformatted line, so their places lie
    // far to the right of either window width.
    pages.push_back({"words right of the kit's coordinates", "<PRE>" + std::string(2100, 'a') + " tail more</PRE>"});
    pages.push_back({"numbered items", "<OL><LI>1. first<LI>2. second <A HREF=\"n.html\">2.</A></OL><HR><P>after"});
    return pages;
}

}  // namespace

TEST(WordPlaces, EveryWordIsFoundWhereItIsDrawnAndItsLinkAreaLiesThere) {
    std::vector<Page> pages = Pages();
    ASSERT_GT(pages.size(), 10u);
    // One harness serves all pages in one kind of metrics; each page is opened, laid out, checked
    // and closed at both widths before the next.
    for (bool fixed : {true, false}) {
        testsupport::ViewHarnessOptions options;
        options.fixedMetrics = fixed;
        testsupport::ViewHarness harness(options);
        for (const Page& page : pages) {
            for (short width : {short(300), short(544)}) {
                testsupport::ViewPage& shown = harness.Open(page.html, "http://test/page.html", width, 400);
                shown.Layout();
                // Each fault is added without ending the test, so one run lists every misplaced
                // word with its page, width and metrics.
                for (const std::string& fault : testsupport::WordPlaceFaults(harness.app(), shown.view()))
                    ADD_FAILURE() << page.name << " at " << width << (fixed ? "" : " in real fonts") << ": " << fault;
                shown.Close();
            }
        }
    }
}
