#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "document/services.h"
#include "document/textexport.h"
#include "kit/test_driver.h"
#include "res/resources.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/tempfolder.h"
#include "tests/support/viewharness.h"

namespace {

std::string Dashes(size_t n) { return std::string(n, '-'); }

// The export helpers write to a fixed name in folder_ and read it back, so a second call replaces
// the first result. DocReset() runs before and after a test to keep documents from carrying over;
// the later call still finds harness_ alive, since members are destroyed after TearDown().
class TextExports : public ::testing::Test {
protected:
    void SetUp() override {
        ResRegisterAll();
        DocReset();
    }
    void TearDown() override { DocReset(); }

    // The page laid out in a window of the harness, as Save As exports it.
    testsupport::ViewPage& Shown(const std::string& html) {
        testsupport::ViewPage& page = harness_.Open(html, (folder_ / "page.htm").c_str());
        page.Layout();
        return page;
    }
    std::string Plain(testsupport::ViewPage& page) {
        SavePlainText(page.view(), (folder_ / "plain.txt").c_str());
        return folder_.Read("plain.txt");
    }
    std::string Formatted(testsupport::ViewPage& page) {
        SaveFormattedText(page.view(), (folder_ / "text.txt").c_str());
        return folder_.Read("text.txt");
    }

    testsupport::ViewHarness harness_;
    testsupport::TempFolder folder_;
};

// The lines of an export without their CR LF; "" when a line lacks it.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        // One missing line end gives up the whole result, so comparisons of count or content fail
        // instead of passing on a part.
        if (end == std::string::npos) return {""};
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

}  // namespace

TEST_F(TextExports, PagesExportAsTextInBothForms) {
    const std::string a80(80, 'a');
    // The formatted values follow from 80 columns. A centred line of 20 gets (80 - 20) / 2 = 30
    // blanks before it, a right-aligned word of 5 gets 75. After 74 letters and a blank, the 8
    // columns of [Submit] would end at 83, so the field moves to the next line and the blank is
    // dropped. A word of 85 letters is broken into 80 and 5.
    const struct {
        const char* what;
        std::string html;
        std::string plain;
        std::string formatted;
        int alignment = -1;  // given to every paragraph after layout, -1 as laid out
    } cases[] = {
        {"white space and a rule", "<P>Hello   <B>big</B>\n world<HR>after<P>two",
         "Hello big world\r\n\t" + Dashes(49) + "\r\nafter\r\ntwo\r\n",
         "\r\nHello big world\r\n\t" + Dashes(54) + "\r\nafter\r\n\r\ntwo\r\n"},
        {"a word longer than a line", "<P>" + a80 + "aaaaa", a80 + "aaaaa\r\n", "\r\n" + a80 + "\r\naaaaa\r\n"},
        {"a word longer than a justified line", "<P>" + a80 + "aaaaa", a80 + "aaaaa\r\n", "\r\n" + a80 + "\r\naaaaa\r\n",
         VPARA_ALIGN_JUSTIFY},
        {"a centred line of 20 columns", "<H1 ALIGN=center>twenty columns here.</H1>", "twenty columns here.\r\n",
         "\r\n" + std::string(30, ' ') + "twenty columns here.\r\n"},
        {"a right-aligned line", "<P>right", "right\r\n", "\r\n" + std::string(75, ' ') + "right\r\n",
         VPARA_ALIGN_RIGHT},
        {"form fields and images",
         "<FORM><INPUT TYPE=IMAGE SRC=x.gif> <INPUT TYPE=submit> <INPUT TYPE=Reset VALUE=Clear> <INPUT TYPE=radio> "
         "<INPUT TYPE=checkbox> <INPUT NAME=q> <SELECT><OPTION>a</SELECT> <TEXTAREA>t</TEXTAREA> "
         "<IMG SRC=a.gif ALT=Pic> <IMG SRC=b.gif></FORM>",
         " a t \r\n", "\r\n[Image] [Submit] [Clear] <> [] [________] [_______]v [________] Pic <Image>\r\n"},
        {"a field that does not fit the line left", "<P>" + std::string(74, 'w') + " <INPUT TYPE=submit>",
         std::string(74, 'w') + " \r\n", "\r\n" + std::string(74, 'w') + "\r\n[Submit]\r\n"},
        {"preformatted text", "<PRE>line one\n  line two<BR>three<HR>four</PRE>",
         "line one\r\n line twothree\r\n\t" + Dashes(49) + "\r\nfour\r\n",
         "\r\nline one\r\n\r\n  line two\r\nthree\r\n\t" + Dashes(54) + "\r\nfour\r\n"},
    };
    for (const auto& c : cases) {
        testsupport::ViewPage& page = Shown(c.html);
        // Changes the alignment in the paragraphs already laid out, which the formatted export
        // reads and the plain one ignores.
        if (c.alignment >= 0)
            for (VPara* v = page.view()->root; v; v = v->next) v->alignment = c.alignment;
        EXPECT_EQ(Plain(page), c.plain) << c.what;
        EXPECT_EQ(Formatted(page), c.formatted) << c.what;
        page.Close();
    }
}

TEST_F(TextExports, AJustifiedLineGivesItsFreeColumnsToItsFirstBlanks) {
    // Thirteen words of five letters fill 77 columns; the next word does not fit.
    std::string words;
    for (int i = 0; i < 13; ++i) words += "abcde ";
    testsupport::ViewPage& page = Shown("<P>" + words + "next");
    page.view()->root->alignment = VPARA_ALIGN_JUSTIFY;
    std::vector<std::string> lines = Lines(Formatted(page));
    ASSERT_EQ(lines.size(), 3u);
    // Three free columns: the first three blanks take one each.
    std::string spread;
    // The first word has no blank before it. The 12 gaps take 12 + 3 = 15 blanks, which with 65
    // letters make 80 columns.
    for (int i = 0; i < 13; ++i) spread += std::string(i == 0 ? "" : i <= 3 ? "  " : " ") + "abcde";
    EXPECT_EQ(lines[1], spread);
    EXPECT_EQ(lines[1].size(), 80u);
    EXPECT_EQ(lines[2], "next") << "the last line is left as it is";
}

TEST_F(TextExports, DeepListsStopIndentingAtSixtyColumns) {
    std::string html;
    for (int level = 1; level <= 12; ++level) html += "<UL><LI>level" + std::to_string(level);
    for (int level = 1; level <= 12; ++level) html += "</UL>";
    testsupport::ViewPage& page = Shown(html);
    std::vector<std::string> lines = Lines(Formatted(page));
    std::vector<std::string> items;
    size_t deepest = 0;
    for (const std::string& line : lines) {
        // An empty line has no first non-blank, and the npos found for it would become the deepest
        // indent.
        if (line.empty()) continue;
        EXPECT_LE(line.size(), 80u) << line;
        size_t indent = line.find_first_not_of(' ');
        deepest = std::max(deepest, indent);
        items.push_back(line.substr(indent));
    }
    EXPECT_EQ(deepest, size_t(SAVE_TEXT_MAX_INDENT));
    ASSERT_EQ(items.size(), 12u);
    EXPECT_EQ(items.back(), "level12");
    std::string plain = Plain(page);
    EXPECT_NE(plain.find("level1\r\nlevel2\r\n"), std::string::npos) << plain;
}

TEST_F(TextExports, AnExportThatCannotBeWrittenLeavesTheOldFile) {
    // Both exports of 2000 letters exceed the 100 bytes allowed below, so their writes fail
    // partway.
    testsupport::ViewPage& page = Shown("<P>" + std::string(2000, 'z'));
    folder_.Write("plain.txt", "old text");
    folder_.Write("text.txt", "old text");
    const kittest::BoxRecorder& boxes = harness_.app().boxes();
    {
        testsupport::FileSizeLimit limit(100);
        ASSERT_TRUE(limit.ok());
        SavePlainText(page.view(), (folder_ / "plain.txt").c_str());
        SaveFormattedText(page.view(), (folder_ / "text.txt").c_str());
        // A folder that is not there takes no file at all.
        SavePlainText(page.view(), (folder_ / "none/plain.txt").c_str());
    }
    EXPECT_EQ(folder_.Read("plain.txt"), "old text");
    EXPECT_EQ(folder_.Read("text.txt"), "old text");
    // The boxes come in the order of the calls, one for each failed export. The / binds before the
    // +, so each path is joined before the message is put together.
    EXPECT_EQ(boxes.texts(KIT_BOX_ERROR),
              (std::vector<std::string>{"No write access to " + folder_ / "plain.txt",
                                        "No write access to " + folder_ / "text.txt",
                                        "No write access to " + folder_ / "none/plain.txt"}));
}

TEST(SaveFiltered, IsAnInternalErrorThatWritesNothing) {
    kittest::BoxRecorder boxes;
    SaveFiltered();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Internal Error: Filtered SaveAs NotYetImplemented");
}
