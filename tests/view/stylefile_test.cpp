/*
 * Checks how a style sheet becomes text and comes back: header, paragraph, character, list and
 * rule lines, and the images a save can copy along. A test usually changes a copy of the built-in
 * sheet or reads one from a temporary file, then compares fields, written text, message boxes and
 * stored files. Describe turns a sheet into text for such comparisons, and Written gives the exact
 * file content. Loads into a sheet finish within the call, while stores and image copies go on as
 * requests, so Settle has to run before their files and errors are looked at. The sheet list,
 * StyleCurrent and the font map are global, which is why the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "document/services.h"
#include "kit/font.h"
#include "kit/test_driver.h"
#include "lib/crud.h"
#include "lib/crudtask.h"
#include "lib/memory.h"
#include "lib/store.h"
#include "lib/strings.h"
#include "res/strings.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/netprefs.h"
#include "tests/support/nginx.h"
#include "tests/support/programhome.h"
#include "tests/support/questions.h"
#include "tests/support/replies.h"
#include "tests/support/tempfolder.h"
#include "view/services.h"

namespace {

using testsupport::TempFolder;

// Every test starts from the program's string table and a fresh style model,
// on the kit with fixed metrics (whose fonts are "System", "Fixed",
// "Courier", "Times" and "Helvetica"), and frees every sheet at its end.
class StyleFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ResRegisterStrings();
        StyleFontMapReset();
        StyleInit(nullptr);
    }
    // Requests are ended before the sheets are freed, so that no store or copy runs on into the
    // next test's model.
    void TearDown() override {
        Settle();
        StyleFreeAll();
        StyleFontMapReset();
    }
    // Copies and stores run as requests: every one ended.
    static void Settle() {
        // Work remains while a request is active or the run queue's head is something other than
        // its sentinel. A pass that returns false is followed by an idle wait, so the loop does
        // not spin while waiting for the network. The bound of 4000 rounds keeps a stuck request
        // from hanging the run; the loop then just ends, and the test's own expectations have to
        // show the failure.
        for (int i = 0; i < 4000 && (CrudActiveCount() != 0 || CrudRunQueue()->kind != CRUD_SENTINEL); ++i)
            if (!CrudRunPass()) CrudWaitIdle(5);
    }

    // The texts gather over the whole test. A test that loops over cases therefore notes the count
    // before each case and expects it to grow by one or to stay.
    std::vector<std::string> Errors() const { return app_.boxes().texts(KIT_BOX_ERROR); }
    std::vector<std::string> Warnings() const { return app_.boxes().texts(KIT_BOX_WARNING); }

    // Reads the text as the file of that name into the sheet (a new one for null).
    StyleSheet* ReadText(const std::string& text, StyleSheet* into = nullptr, const std::string& name = "sheet.stl") {
        // The file stays in the temporary folder, and a later call with the same name writes over
        // it. Tests free the sheets they made with StyleCopy themselves, but leave a sheet loaded
        // here for a null argument to TearDown.
        return StyleLoad(folder_.Write(name, text).c_str(), NULL_WIN, into, nullptr);
    }

    // Both members are built before SetUp and destroyed after TearDown, so the kit and the folder
    // are still there while requests settle and fonts are freed.
    kittest::App app_;
    TempFolder folder_;
};

// A null string gets a text of its own, so a comparison tells a cleared field from an empty one.
std::string Text(const char* s) { return s ? s : "(null)"; }

// A message as the string table's format gives it for the name.
std::string Message(const char* format, const std::string& name) {
    // The formats carry a precision such as %.60s, so a path of 80 characters appears as its first
    // 60. Formatting the expected text the same way keeps the tests independent of how long the
    // temporary folder's path is.
    char buf[512];
    std::snprintf(buf, sizeof buf, format, name.c_str());
    return buf;
}

// The text the sheet writes, no image copied.
std::string Written(StyleSheet* sheet) {
    StoreWriter* w = StoreCreate(200, STYLE_MIME_TYPE);
    // Saving clears the sheet's modified flag, here too. A test that wants to know whether an
    // earlier save cleared it must look at the flag before it calls this.
    EXPECT_EQ(StyleSave(w, "unused.stl", sheet, 0, nullptr), 1);
    return testsupport::ReadReply(StoreFinish(w)).body;
}

// The style is printed in the kit's bits, which differ from the file's number for underline: a
// font read from 0x11 in a file shows here as 0x40001.
std::string FontText(FONT_OBJ font) {
    if (!font) return "no font";
    char family[256];
    xvt_font_get_family(font, family, sizeof family);
    char rest[64];
    std::snprintf(rest, sizeof rest, " %ld 0x%lx", xvt_font_get_size(font), xvt_font_get_style(font));
    return std::string("\"") + family + "\"" + rest;
}

// Every field a file keeps, one line an entry; the emphasis code only where
// the file writes it (for a style without a font).
std::string Describe(const StyleSheet& s) {
    // The name, the flags and the link to the next sheet are left out, so a sheet read under
    // another name can still equal its source.
    std::string out;
    char buf[128];
    for (int i = 0; i < STYLE_PARA_COUNT; ++i) {
        const ParaStyle& p = s.para[i];
        std::snprintf(buf, sizeof buf, " %d %d %d %d ", p.firstIndent, p.otherIndent, p.spaceBefore, p.alignment);
        out += std::string(StyleParaKeys[i]) + ": " + FontText(p.font) + buf + Text(p.color) + "\n";
    }
    for (int i = 0; i < STYLE_TYPE_COUNT; ++i) {
        const TypeStyle& t = s.type[i];
        std::snprintf(buf, sizeof buf, "0x%x", t.emphasis);
        out += std::string(StyleTypeKeys[i]) + ": " + Text(t.color) + " " + (t.font ? FontText(t.font) : buf) + "\n";
    }
    for (int i = 0; i < STYLE_LEVEL_COUNT; ++i) {
        // Levels are numbered from 1, as in the file, while the arrays start at 0: the line "2:"
        // shows numbering[1] and bullets[1].
        std::snprintf(buf, sizeof buf, "%d: %d %d ", i + 1, s.numbering[i], s.bullets[i].style);
        out += buf + Text(s.bullets[i].imageUrl) + "\n";
    }
    std::snprintf(buf, sizeof buf, "Lists: %d %d %d %d\nHR: %d %d ", s.listFirstIndent, s.listOtherIndent,
                  s.listFirstSpace, s.listItemSpace, s.ruleSpaceAbove, s.ruleSpaceBelow);
    return out + buf + Text(s.ruleImageUrl) + "\n";
}

// The field owns its string, so the old one is freed and a copy of the new one is kept. Because
// the freeing comes first, url must not point into the field's own string. Null clears the field.
void SetUrl(char*& field, const char* url) {
    MemFree(field);
    field = url ? StrDup(url) : nullptr;
}

// Without the environment variable the path is relative to the working directory, so the tests
// then have to be run from the top of the source tree.
std::string SourceFile(const std::string& name) {
    const char* dir = std::getenv("PELICARTE_SOURCE_DIR");
    return std::string(dir ? dir : ".") + "/" + name;
}

}  // namespace

// Ties the installed file to the sheet built into the program, byte for byte: a change to one
// needs the same change to the other. Reading the file back must then give the same fields without
// a warning.
TEST_F(StyleFiles, TheBuiltInSheetIsWrittenAsTheInstalledDefaultFile) {
    std::string text = Written(StyleBuiltIn());
    std::string installed = SourceFile("data/default.stl");
    FILE* f = std::fopen(installed.c_str(), "rb");
    ASSERT_NE(f, nullptr) << installed;
    std::string file;
    // The character is held in an int, since a char could not tell the byte 0xFF from EOF on every
    // platform.
    for (int c; (c = std::fgetc(f)) != EOF;) file += static_cast<char>(c);
    std::fclose(f);
    EXPECT_EQ(text, file) << "data/default.stl must be the built-in sheet as written";
    // "STYLE" and its line end take up positions 0 to 5, so the search from 6 finds the end of the
    // second line, and the 1 added keeps that line end in the compared text.
    EXPECT_EQ(text.substr(0, text.find('\n', 6) + 1), "STYLE\nNormal: \"times\" 12 0x0 0 0 12 0 \"-\"\n");

    StyleSheet* read = StyleLoad(installed.c_str(), NULL_WIN, nullptr, nullptr);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Describe(*read), Describe(*StyleBuiltIn()));
    EXPECT_TRUE(Warnings().empty());
}

// The values are chosen so that a dropped, swapped or narrowed field shows: each level has its own
// numbering, and several numbers sit at the ends of the 16-bit range, -32768 and 32767.
TEST_F(StyleFiles, WriteThenReadKeepsEveryEntryFontColourListAndRule) {
    StyleSheet* sheet = StyleCopy("/styles/house.stl", StyleBuiltIn());
    StyleSetParaEntry(&sheet->para[STYLE_PARA_NORMAL], StyleMakeFont("Helvetica", 0x3, 18), 5, 7, 3,
                      STYLE_ALIGN_JUSTIFY, "#102030");
    StyleSetParaEntry(&sheet->para[STYLE_PARA_PRE], StyleMakeFont("Courier", STYLE_EMPH_UNDERLINE | 0x1, 14), -20,
                      32767, -32768, STYLE_ALIGN_RIGHT, nullptr);
    // This style has no font, so its emphasis code itself goes into the file. The two styles below
    // have fonts, and for them the font's style is written instead.
    StyleSetTypeEntry(&sheet->type[STYLE_TYPE_B], nullptr, 0x8003, "green");
    StyleSetTypeEntry(&sheet->type[STYLE_TYPE_TT], StyleMakeFont("Times", STYLE_EMPH_ITALIC, 10), 0x1, "0 128 128");
    StyleSetTypeEntry(&sheet->type[STYLE_TYPE_ANCHOR], StyleMakeFont("Helvetica", 0x40002, 12), 0x40002, "blue");
    // The prefix has 19 characters, which with 981 more makes 1000. A reader or writer with a
    // short fixed buffer for URLs would cut it.
    const std::string longUrl = "http://example.org/" + std::string(981, 'a');
    const int32_t numbering[] = {1, 2, 3, 4};
    // The third level has no image and so no URL, which sends both a present and an absent one
    // through the file.
    const int32_t bullets[] = {STYLE_BULLET_IMAGE, STYLE_BULLET_IMAGE, STYLE_BULLET_HOLLOW_SQUARE, STYLE_BULLET_IMAGE};
    const char* urls[] = {"dots/red.gif", longUrl.c_str(), nullptr, "http://example.org/x.gif"};
    for (int i = 0; i < STYLE_LEVEL_COUNT; ++i) {
        sheet->numbering[i] = numbering[i];
        sheet->bullets[i].style = bullets[i];
        SetUrl(sheet->bullets[i].imageUrl, urls[i]);
    }
    sheet->listFirstIndent = -5;
    sheet->listOtherIndent = 0;
    sheet->listFirstSpace = 32767;
    sheet->listItemSpace = -32768;
    sheet->ruleSpaceAbove = 3;
    sheet->ruleSpaceBelow = 4;
    SetUrl(sheet->ruleImageUrl, "rules/line.gif");
    ASSERT_EQ(longUrl.size(), 1000u);

    std::string text = Written(sheet);
    EXPECT_EQ(sheet->flags & STYLE_MODIFIED, 0u) << "saving clears the modified flag";
    // The second level has numbering 2 and the image bullet, which is written as 4, followed by
    // the whole URL.
    EXPECT_NE(text.find("\n2: 2 4 " + longUrl + "\n"), std::string::npos) << text;
    StyleSheet* read = ReadText(text);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(Warnings().empty());
    EXPECT_EQ(Describe(*read), Describe(*sheet));
    // A style with a font keeps no code in the file: it takes its style as written.
    struct Case {
        int type;
        uint32_t emphasis;
    };
    // TT was given the code 0x1 beside an italic font; only the font's 0x2 reaches the file, so
    // 0x2 comes back. The anchor's 0x40002 is written as 0x12, and the code keeps that file number
    // instead of the kit's bits. B has no font and returns its 0x8003 unchanged.
    const Case cases[] = {{STYLE_TYPE_B, 0x8003}, {STYLE_TYPE_TT, 0x2}, {STYLE_TYPE_ANCHOR, 0x12}, {STYLE_TYPE_I, 0x2}};
    for (const Case& c : cases) EXPECT_EQ(read->type[c.type].emphasis, c.emphasis) << StyleTypeKeys[c.type];
    // The codes of TT and the anchor now differ between the two sheets, yet the text is the same,
    // because a style with a font does not write its code.
    EXPECT_EQ(Written(read), text);
    StyleFree(sheet);
}

// The kit's underline bit and the file's are different numbers, so the writer and the reader each
// have to translate it while the other bits pass through. Dashed, underlined, bold and italic
// together give 0x8000 + 0x10 + 0x3 = 0x8013.
TEST_F(StyleFiles, TheUnderlineBitOfAFontIsWrittenAs0x10AndReadBack) {
    struct Case {
        uint32_t style;
        const char* written;
    };
    const Case cases[] = {
        {STYLE_EMPH_UNDERLINE | STYLE_EMPH_BOLD, "0x11"},
        {STYLE_EMPH_UNDERLINE, "0x10"},
        {STYLE_EMPH_BOLD, "0x1"},
        {STYLE_EMPH_UNDERLINE | STYLE_EMPH_DASHED | 0x3, "0x8013"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        StyleSheet* sheet = StyleCopy("u.stl", StyleBuiltIn());
        // Adding 3 to the first header's index gives the fourth, which relies on the header kinds
        // following one another in the enumeration.
        StyleSetParaEntry(&sheet->para[STYLE_PARA_HEADER1 + 3], StyleMakeFont("times", c.style, 14), 0, 0, 12, 0,
                          nullptr);
        StyleSetTypeEntry(&sheet->type[STYLE_TYPE_CODE], StyleMakeFont("courier", c.style, 14), 0, nullptr);
        std::string text = Written(sheet);
        // Both line forms are checked, as they are laid out differently: a paragraph line begins
        // with the font and ends with the colour, a character style line has the colour first. A
        // null colour is written as "-".
        EXPECT_NE(text.find(std::string("\nHeader4: \"times\" 14 ") + c.written + " 0 0 12 0 \"-\"\n"),
                  std::string::npos);
        EXPECT_NE(text.find(std::string("\nCode: \"-\" \"courier\" 14 ") + c.written + "\n"), std::string::npos);
        StyleSheet* read = ReadText(text, sheet);
        EXPECT_EQ(xvt_font_get_style(read->para[STYLE_PARA_HEADER1 + 3].font), c.style);
        EXPECT_EQ(xvt_font_get_style(read->type[STYLE_TYPE_CODE].font), c.style);
        StyleFree(sheet);
    }
}

// A URL stands in the file without quotes and ends at the first blank or tab, so "my images/a
// b.gif" written as it is would come back as "my". The writer turns a blank into %20 and a tab
// into %09.
TEST_F(StyleFiles, ImageUrlsEndAtWhiteSpaceWhichIsWrittenEscaped) {
    StyleSheet* sheet = StyleCopy("w.stl", StyleBuiltIn());
    sheet->bullets[0].style = STYLE_BULLET_IMAGE;
    SetUrl(sheet->bullets[0].imageUrl, "my images/a b.gif");
    SetUrl(sheet->ruleImageUrl, "rule\tline.gif");
    std::string text = Written(sheet);
    EXPECT_NE(text.find("\n1: 0 4 my%20images/a%20b.gif\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nHR: 9 9 rule%09line.gif\n"), std::string::npos) << text;
    StyleSheet* read = ReadText(text);
    ASSERT_NE(read, nullptr);
    // The reader does not undo the escapes: the model holds the URL in its escaped form from here
    // on.
    EXPECT_EQ(Text(read->bullets[0].imageUrl), "my%20images/a%20b.gif");
    EXPECT_EQ(Text(read->ruleImageUrl), "rule%09line.gif");
    // A second round changes nothing, so the percent signs of the first round are not escaped
    // again.
    EXPECT_EQ(Written(read), text);
    StyleFree(sheet);
}

// Two failures are told apart: a file that opens but lacks the exact header line, and a path that
// cannot be opened as a file. Either way one error box comes, no sheet is appended and the current
// sheet stays.
TEST_F(StyleFiles, AFileWithoutItsHeaderOrThatCannotBeOpenedGivesNoSheet) {
    struct Case {
        const char* what;
        const char* content;  // null: made by make
        std::function<void(const std::string& path)> make;
        const char* message;
    };
    const char* const noStyle = "%.60s does not contain a style.";
    const char* const cannotOpen = "Cannot open %.100s for reading a style.";
    // The header has to be "STYLE" with its line end directly after it, in capitals and on the
    // first line. In the last cases nothing is at the path, or something other than a regular
    // file. No one writes to the FIFO, so an ordinary blocking open for reading would wait for
    // ever and hang the test.
    const Case cases[] = {
        {"STYLE followed by a blank", "STYLE \nNormal: \"times\" 20 0x0 0 0 12 0 \"-\"\n", nullptr, noStyle},
        {"an empty file", "", nullptr, noStyle},
        {"STYLE without a line end", "STYLE", nullptr, noStyle},
        {"style in small letters", "style\n", nullptr, noStyle},
        {"a line before the header", "\nSTYLE\n", nullptr, noStyle},
        {"a header too long", nullptr,
         [](const std::string& path) {
             // This content is built at run time, and a plain pointer in the table would outlive
             // the string it points to; the case writes its own file instead.
             FILE* f = std::fopen(path.c_str(), "wb");
             std::fputs(("STYLE" + std::string(70000, ' ') + "\n").c_str(), f);
             std::fclose(f);
         },
         noStyle},
        {"no file", nullptr, [](const std::string&) {}, cannotOpen},
        {"a folder", nullptr, [](const std::string& path) { mkdir(path.c_str(), 0755); }, cannotOpen},
        {"a FIFO, not waited on", nullptr, [](const std::string& path) { mkfifo(path.c_str(), 0600); }, cannotOpen},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has a file name of its own. With a shared name the "no file" case would find
        // the file of the case before it, and mkdir and mkfifo would fail on an existing path.
        std::string name = "bad" + std::to_string(n++) + ".stl";
        std::string path = folder_ / name;
        // The test is for null and not for an empty text, because the empty file is a case of its
        // own and must really be written.
        if (c.content)
            folder_.Write(name, c.content);
        else
            c.make(path);
        size_t before = Errors().size();
        EXPECT_EQ(StyleLoad(path.c_str(), NULL_WIN, nullptr, nullptr), nullptr);
        std::vector<std::string> errors = Errors();
        // This has to stop the test when it fails, as back() below needs at least one entry.
        ASSERT_EQ(errors.size(), before + 1);
        EXPECT_EQ(errors.back(), Message(c.message, path));
        // The built-in sheet heads the list, so a null link after it means that no other sheet is
        // there.
        EXPECT_EQ(StyleBuiltIn()->next, nullptr) << "nothing appended";
        EXPECT_EQ(StyleCurrent, StyleBuiltIn());
    }
    EXPECT_TRUE(Warnings().empty());
}

// The carriage return must not stay on the last field of a line, where it would turn an unquoted
// URL into "dot.gif" plus a stray character. The header is accepted with it, and a line holding
// nothing else counts as empty and brings no warning.
TEST_F(StyleFiles, LinesEndingInCrLfAreRead) {
    StyleSheet* read =
        ReadText("STYLE\r\nNormal: \"Helvetica\" 20 0x1 1 2 3 1 \"red\"\r\n\r\n1: 2 4 dot.gif\r\nHR: 1 2 rule.gif\r\n");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(FontText(read->para[STYLE_PARA_NORMAL].font), "\"Helvetica\" 20 0x1");
    EXPECT_EQ(Text(read->para[STYLE_PARA_NORMAL].color), "red");
    EXPECT_EQ(Text(read->bullets[0].imageUrl), "dot.gif");
    EXPECT_EQ(Text(read->ruleImageUrl), "rule.gif");
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(StyleFiles, BadLinesWarnOnceAfterTheWholeFileAndTheOthersApply) {
    StyleSheet* sheet = StyleCopyAndAppend("given.stl", StyleBuiltIn(), NULL_WIN);
    // These values differ from what the file gives, so the checks below can tell a field that was
    // set from one that was left alone.
    StyleSetParaEntry(&sheet->para[STYLE_PARA_NORMAL], StyleMakeFont("times", 0x2, 12), 5, 6, 7, 2, "red");
    // The first line stops after the size and "Bogus" is no key, yet a single box is expected for
    // the file. The header and B lines around them are complete and must apply.
    std::string path = folder_.Write("family-and-size.stl",
                                     "STYLE\nNormal: \"Helvetica\" 20\nBogus: 1\n"
                                     "Header1: \"times\" 30 0x1 1 2 3 2 \"blue\"\nB: \"-\" 0x2\n");
    EXPECT_EQ(StyleLoad(path.c_str(), NULL_WIN, sheet, nullptr), sheet);
    EXPECT_EQ(Warnings(), std::vector<std::string>{Message("%.60s is in an invalid format; it may not be correct.",
                                                           path)});
    const ParaStyle& normal = sheet->para[STYLE_PARA_NORMAL];
    EXPECT_EQ(FontText(normal.font), "\"Helvetica\" 20 0x0") << "family, size and the default style apply";
    // The colour is the last field of the line, yet it does not keep its "red" as the indents keep
    // their numbers: a missing colour means the default one.
    EXPECT_EQ(normal.color, nullptr) << "and the default colour";
    EXPECT_EQ(normal.firstIndent, 5) << "what was not read is kept";
    EXPECT_EQ(normal.otherIndent, 6);
    EXPECT_EQ(normal.spaceBefore, 7);
    EXPECT_EQ(normal.alignment, 2);
    EXPECT_EQ(FontText(sheet->para[STYLE_PARA_HEADER1].font), "\"times\" 30 0x1");
    EXPECT_EQ(Text(sheet->para[STYLE_PARA_HEADER1].color), "blue");
    // The "-" stands for no colour, and the number after it is an emphasis code because no family
    // comes between them.
    EXPECT_EQ(sheet->type[STYLE_TYPE_B].emphasis, 0x2u);
    // The sheet was put after the built-in one when it was made, and loading into it must leave
    // the list as it was.
    EXPECT_EQ(StyleBuiltIn()->next, sheet);
    EXPECT_EQ(sheet->next, nullptr) << "a given sheet is filled, not appended again";
}

TEST_F(StyleFiles, EachLineFormIsReadAsItsRulesSay) {
    struct Case {
        const char* what;
        std::string line;
        bool bad;
        std::function<void(const StyleSheet&)> check;
    };
    // Each case feeds one line below the header into a prepared sheet. The bad field says whether
    // a warning must come; it does not mean that nothing was applied, since a bad line can still
    // set the fields before the fault. The checks state which ones for each kind of line.
    const Case cases[] = {
        // Character styles.
        {"colour and emphasis code", "B: \"-\" 0x40001", false,
         [](const StyleSheet& s) {
             EXPECT_EQ(s.type[STYLE_TYPE_B].font, nullptr);
             EXPECT_EQ(s.type[STYLE_TYPE_B].emphasis, 0x40001u);
             EXPECT_EQ(s.type[STYLE_TYPE_B].color, nullptr);
         }},
        {"colour, family, size and style", "B: \"red\" \"Courier\" 14 0x11", false,
         [](const StyleSheet& s) {
             // The font gets the kit's bits, 0x40001, for the file's 0x11, while the code below
             // keeps the file's number.
             EXPECT_EQ(FontText(s.type[STYLE_TYPE_B].font), "\"Courier\" 14 0x40001");
             EXPECT_EQ(s.type[STYLE_TYPE_B].emphasis, 0x11u) << "the style number as written";
             EXPECT_EQ(Text(s.type[STYLE_TYPE_B].color), "red");
         }},
        {"an emphasis code removes the font", "TT: \"-\" 0x8000", false,
         [](const StyleSheet& s) {
             EXPECT_EQ(s.type[STYLE_TYPE_TT].font, nullptr);
             EXPECT_EQ(s.type[STYLE_TYPE_TT].emphasis, 0x8000u);
             EXPECT_EQ(s.type[STYLE_TYPE_TT].color, nullptr);
         }},
        {"code first, then colour and font", "B: 0x3 \"blue\" \"Times\" 10 0x2", false,
         [](const StyleSheet& s) {
             EXPECT_EQ(FontText(s.type[STYLE_TYPE_B].font), "\"Times\" 10 0x2");
             // Where a code leads the line, it stays the emphasis, and the style after the size,
             // here 0x2, goes to the font alone.
             EXPECT_EQ(s.type[STYLE_TYPE_B].emphasis, 0x3u);
             EXPECT_EQ(Text(s.type[STYLE_TYPE_B].color), "blue");
         }},
        {"code alone", "TT: 0x3", false,
         [](const StyleSheet& s) {
             EXPECT_EQ(s.type[STYLE_TYPE_TT].font, nullptr);
             EXPECT_EQ(s.type[STYLE_TYPE_TT].emphasis, 0x3u);
             EXPECT_EQ(s.type[STYLE_TYPE_TT].color, nullptr);
         }},
        {"code and colour", "TT: 0x3 \"blue\"", false,
         [](const StyleSheet& s) {
             EXPECT_EQ(s.type[STYLE_TYPE_TT].font, nullptr);
             EXPECT_EQ(Text(s.type[STYLE_TYPE_TT].color), "blue");
         }},
        {"colour alone", "TT: \"green\"", false,
         [](const StyleSheet& s) {
             // A complete line without a font removes the one the style had, even when no code is
             // given.
             EXPECT_EQ(s.type[STYLE_TYPE_TT].font, nullptr);
             EXPECT_EQ(s.type[STYLE_TYPE_TT].emphasis, 0u);
             EXPECT_EQ(Text(s.type[STYLE_TYPE_TT].color), "green");
         }},
        {"colour and family keep the font", "TT: \"-\" \"Times\"", true,
         [](const StyleSheet& s) {
             // A family without a size makes no font, so the old font stays. The colour came
             // before the fault and applies: "-" clears the blue.
             EXPECT_EQ(FontText(s.type[STYLE_TYPE_TT].font), "\"courier\" 12 0x0");
             EXPECT_EQ(s.type[STYLE_TYPE_TT].color, nullptr);
         }},
        {"code, colour, family and size keep the font", "TT: 0x5 \"green\" \"Times\" 10", true,
         [](const StyleSheet& s) {
             // The code and the colour are taken, but the font lacks its style number, so the old
             // one stays although family and size were there.
             EXPECT_EQ(FontText(s.type[STYLE_TYPE_TT].font), "\"courier\" 12 0x0");
             EXPECT_EQ(s.type[STYLE_TYPE_TT].emphasis, 0x5u);
             EXPECT_EQ(Text(s.type[STYLE_TYPE_TT].color), "green");
         }},
        {"nothing after the key", "TT:", true,
         [](const StyleSheet& s) {
             // A bare key warns and still clears both the font and the colour.
             EXPECT_EQ(s.type[STYLE_TYPE_TT].font, nullptr);
             EXPECT_EQ(s.type[STYLE_TYPE_TT].color, nullptr);
         }},
        {"an emphasis code past 32 bits", "TT: \"-\" 0x100000000", true,
         [](const StyleSheet& s) {
             // 0x100000000 is 2 to the power of 32, one more than 32 bits hold. Here not even the
             // "-" before it applies: font and colour both stay.
             EXPECT_EQ(FontText(s.type[STYLE_TYPE_TT].font), "\"courier\" 12 0x0");
             EXPECT_EQ(Text(s.type[STYLE_TYPE_TT].color), "blue");
         }},
        {"a size above 1000 points", "TT: \"-\" \"Times\" 1001 0x0", true,
         [](const StyleSheet& s) { EXPECT_EQ(FontText(s.type[STYLE_TYPE_TT].font), "\"courier\" 12 0x0"); }},
        // Paragraph kinds.
        {"every field", "Normal: \"Helvetica\" 20 0x1 1 2 3 1 \"red\"", false,
         [](const StyleSheet& s) {
             // This case shows the full order of a paragraph line: family, size, style, first
             // indent, other indent, space before, alignment, colour.
             const ParaStyle& p = s.para[STYLE_PARA_NORMAL];
             EXPECT_EQ(FontText(p.font), "\"Helvetica\" 20 0x1");
             EXPECT_EQ(p.firstIndent, 1);
             EXPECT_EQ(p.otherIndent, 2);
             EXPECT_EQ(p.spaceBefore, 3);
             EXPECT_EQ(p.alignment, 1);
             EXPECT_EQ(Text(p.color), "red");
         }},
        {"no colour", "Normal: \"Helvetica\" 20 0x1 1 2 3 1", false,
         [](const StyleSheet& s) { EXPECT_EQ(s.para[STYLE_PARA_NORMAL].color, nullptr); }},
        {"a mapped family with the style it implies", "Normal: \"Zapf Chancery\" 12 0x0 0 0 12 0 \"-\"", false,
         [](const StyleSheet& s) { EXPECT_EQ(FontText(s.para[STYLE_PARA_NORMAL].font), "\"times\" 12 0x2"); }},
        {"an indent outside 16 bits", "Normal: \"times\" 14 0x0 40000 0 12 0 \"-\"", true,
         [](const StyleSheet& s) {
             const ParaStyle& p = s.para[STYLE_PARA_NORMAL];
             // The font stands before the faulty indent and is applied. 40000 is above 32767, so
             // reading stops there.
             EXPECT_EQ(FontText(p.font), "\"times\" 14 0x0");
             EXPECT_EQ(p.firstIndent, 5) << "kept, and what follows is not read";
             EXPECT_EQ(p.otherIndent, 6);
             EXPECT_EQ(p.spaceBefore, 7);
             EXPECT_EQ(p.alignment, 2);
         }},
        {"an alignment outside 0 to 3", "Normal: \"times\" 14 0x0 0 0 12 4 \"-\"", true,
         [](const StyleSheet& s) {
             // The three numbers before the alignment are applied, so the first indent is 0, while
             // the alignment keeps its 2.
             EXPECT_EQ(s.para[STYLE_PARA_NORMAL].alignment, 2);
             EXPECT_EQ(s.para[STYLE_PARA_NORMAL].firstIndent, 0);
         }},
        {"a size of 0", "Normal: \"times\" 0 0x0 0 0 12 0 \"-\"", false,
         [](const StyleSheet& s) { EXPECT_EQ(xvt_font_get_size(s.para[STYLE_PARA_NORMAL].font), 12); }},
        {"a negative size", "Normal: \"times\" -5 0x0 0 0 12 0 \"-\"", false,
         [](const StyleSheet& s) { EXPECT_EQ(xvt_font_get_size(s.para[STYLE_PARA_NORMAL].font), 12); }},
        {"a size above 1000 points", "Normal: \"times\" 1001 0x0 0 0 12 0 \"-\"", true,
         [](const StyleSheet& s) {
             EXPECT_EQ(xvt_font_get_size(s.para[STYLE_PARA_NORMAL].font), 12);
             // The bad size comes before the indents, so they keep their old values, unlike in the
             // case of the bad alignment.
             EXPECT_EQ(s.para[STYLE_PARA_NORMAL].firstIndent, 5);
         }},
        {"a size past 32 bits", "Normal: \"times\" 99999999999 0x0 0 0 12 0 \"-\"", true,
         [](const StyleSheet& s) { EXPECT_EQ(xvt_font_get_size(s.para[STYLE_PARA_NORMAL].font), 12); }},
        {"style bits past 32 bits", "Normal: \"times\" 14 0x100000000 0 0 12 0 \"-\"", true,
         [](const StyleSheet& s) { EXPECT_EQ(FontText(s.para[STYLE_PARA_NORMAL].font), "\"times\" 14 0x0"); }},
        {"a line over 64 KB", "Normal: \"" + std::string(70000, 'x') + "\" 30 0x1 0 0 12 0 \"-\"", true,
         [](const StyleSheet& s) { EXPECT_EQ(FontText(s.para[STYLE_PARA_NORMAL].font), "\"times\" 12 0x2"); }},
        // List levels.
        {"numbering, bullet and image", "1: 2 4 dot.gif", false,
         [](const StyleSheet& s) {
             EXPECT_EQ(s.numbering[0], 2);
             EXPECT_EQ(s.bullets[0].style, 4);
             EXPECT_EQ(Text(s.bullets[0].imageUrl), "dot.gif");
         }},
        {"no image clears it", "1: 2 3", false,
         [](const StyleSheet& s) {
             EXPECT_EQ(s.bullets[0].style, 3);
             EXPECT_EQ(s.bullets[0].imageUrl, nullptr);
         }},
        {"a numbering alone", "1: 2", true,
         [](const StyleSheet& s) {
             // The two numbers of a level apply together or not at all: the 2 is valid but is not
             // taken without a bullet style. The image is cleared all the same.
             EXPECT_EQ(s.numbering[0], 0);
             EXPECT_EQ(s.bullets[0].style, 4);
             EXPECT_EQ(s.bullets[0].imageUrl, nullptr);
         }},
        {"a numbering style outside 0 to 4", "1: 5 0", true,
         [](const StyleSheet& s) { EXPECT_EQ(s.bullets[0].style, 4); }},
        {"a bullet style outside 0 to 4", "2: 1 -1", true,
         [](const StyleSheet& s) {
             // The 1 would be a valid numbering, but the -1 after it rejects both, and the level
             // keeps the values of the built-in sheet.
             EXPECT_EQ(s.numbering[1], 0);
             EXPECT_EQ(s.bullets[1].style, 2);
         }},
        // Lists and rules.
        {"four list values", "Lists: 1 2 3 4", false,
         [](const StyleSheet& s) {
             EXPECT_EQ(s.listFirstIndent, 1);
             EXPECT_EQ(s.listItemSpace, 4);
         }},
        {"two list values", "Lists: 1 2", true,
         [](const StyleSheet& s) {
             // Unlike the numbers of a level, list values apply one by one: the first two are set
             // and the third keeps the built-in 12.
             EXPECT_EQ(s.listOtherIndent, 2);
             EXPECT_EQ(s.listFirstSpace, 12);
         }},
        {"a rule with an image", "HR: 3 4 rule.gif", false,
         [](const StyleSheet& s) {
             EXPECT_EQ(s.ruleSpaceAbove, 3);
             EXPECT_EQ(s.ruleSpaceBelow, 4);
             EXPECT_EQ(Text(s.ruleImageUrl), "rule.gif");
         }},
        {"a rule without one clears it", "HR: 3 4", false,
         [](const StyleSheet& s) { EXPECT_EQ(s.ruleImageUrl, nullptr); }},
        {"one rule value", "HR: 3", true,
         [](const StyleSheet& s) {
             // The first value is set and the second keeps the built-in 9, but the old image goes,
             // as it does for a complete line without one.
             EXPECT_EQ(s.ruleSpaceAbove, 3);
             EXPECT_EQ(s.ruleSpaceBelow, 9);
             EXPECT_EQ(s.ruleImageUrl, nullptr);
         }},
        {"a rule image of 60,000 characters", "HR: 3 4 " + std::string(60000, 'r'), false,
         [](const StyleSheet& s) { EXPECT_EQ(Text(s.ruleImageUrl), std::string(60000, 'r')); }},
        // Lines that are passed over, and lines of no key.
        {"a line without a colon", "Lists 1 2 3 4", false,
         [](const StyleSheet& s) { EXPECT_EQ(s.listFirstIndent, 40); }},
        {"Example", "Example: \"times\" 99", false, [](const StyleSheet&) {}},
        {"a key beginning with example in any case", "EXAMPLE2: x", false, [](const StyleSheet&) {}},
        {"an empty line", "", false, [](const StyleSheet&) {}},
        {"an unknown key", "Bogus: 1", true, [](const StyleSheet&) {}},
        {"a key in the wrong case", "normal: \"times\" 14 0x0 0 0 12 0 \"-\"", true,
         [](const StyleSheet& s) { EXPECT_EQ(xvt_font_get_size(s.para[STYLE_PARA_NORMAL].font), 12); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts again from the same values, so no line can lean on the one before it. A
        // check that expects one of them, such as the size 12, the indent 5 or the colour "blue",
        // shows that the line left that field alone.
        StyleSheet* sheet = StyleCopy("forms.stl", StyleBuiltIn());
        StyleSetParaEntry(&sheet->para[STYLE_PARA_NORMAL], StyleMakeFont("times", 0x2, 12), 5, 6, 7, 2, "red");
        StyleSetTypeEntry(&sheet->type[STYLE_TYPE_TT], StyleMakeFont("courier", 0, 12), 0, "blue");
        sheet->bullets[0].style = STYLE_BULLET_IMAGE;
        SetUrl(sheet->bullets[0].imageUrl, "old.gif");
        SetUrl(sheet->ruleImageUrl, "old-rule.gif");
        size_t warnings = Warnings().size();
        EXPECT_EQ(ReadText("STYLE\n" + c.line + "\n", sheet), sheet);
        EXPECT_EQ(Warnings().size(), warnings + (c.bad ? 1 : 0));
        c.check(*sheet);
        StyleFree(sheet);
    }
    // A bad line is a matter for a warning; an error box is for a file that gives no sheet.
    EXPECT_TRUE(Errors().empty());
}

// The call answers before any reply could arrive, so no server is needed at this address. Until
// the content comes, the sheet holds the built-in values under the URL as its name, and a second
// look-up by that name must find it.
TEST_F(StyleFiles, ARemoteNameAnswersTheBuiltInCopyUnderItsUrlAtOnce) {
    const std::string url = "http://127.0.0.1:9/styles/house.stl";
    StyleSheet* sheet = StyleLoad(url.c_str(), NULL_WIN, nullptr, "http://127.0.0.1:9/page.html");
    ASSERT_NE(sheet, nullptr);
    EXPECT_NE(sheet, StyleBuiltIn());
    EXPECT_EQ(Text(sheet->name), url);
    EXPECT_EQ(StyleBuiltIn()->next, sheet) << "appended";
    EXPECT_EQ(StyleCurrent, sheet) << "and current";
    EXPECT_EQ(Describe(*sheet), Describe(*StyleBuiltIn()));
    EXPECT_EQ(StyleGet(url.c_str(), nullptr, nullptr), sheet) << "found again, not loaded again";
    StyleSheet* given = StyleCopy("given", StyleBuiltIn());
    // With a sheet given, the same sheet comes back, and neither a list entry nor a message box
    // results.
    EXPECT_EQ(StyleLoad(url.c_str(), NULL_WIN, given, nullptr), given);
    EXPECT_EQ(sheet->next, nullptr) << "a given sheet is not appended";
    EXPECT_TRUE(app_.boxes().boxes().empty());
    StyleFree(given);
}

TEST_F(StyleFiles, SavingWithImagesCopiesRelativeOnesFromTheServerBesideTheTarget) {
    testsupport::NetworkPrefs prefs;
    testsupport::NginxServer nginx;
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("styles/dot.gif", "GIF89a dot");
    nginx.Put("styles/rules/line.gif", "GIF89a line");
    // A sheet named by its URL, as a fetch of it makes it (the fetch itself
    // is the page load's: none runs here).
    StyleSheet* sheet = StyleCopyAndAppend(nginx.Url("/styles/house.stl").c_str(), StyleBuiltIn(), NULL_WIN);
    // What the fetch of the sheet would read into it.
    ASSERT_EQ(ReadText("STYLE\n1: 0 4 dot.gif\n2: 0 4 http://example.org/remote.gif\nHR: 9 9 rules/line.gif\n", sheet,
                       "fetched.stl"),
              sheet);

    folder_.MakeDir("site");
    // StyleSave puts the sheet's text into the writer; the target path tells it which folder the
    // images go to and against which names the sheet's own are compared.
    std::string target = folder_ / "site/house.stl";
    StoreWriter* w = StoreCreate(200, STYLE_MIME_TYPE);
    EXPECT_EQ(StyleSave(w, target.c_str(), sheet, SAVE_COPY_RELATIVE, nullptr), 1);
    // The text already names the copies here, before Settle has let their requests end: the new
    // names are fixed when the save starts.
    std::string text = testsupport::ReadReply(StoreFinish(w)).body;
    Settle();
    // The source is found from the sheet's own URL, so dot.gif is taken from the server's styles
    // folder. Only the last part of the name is kept beside the target: rules/line.gif becomes
    // site/line.gif, without the rules folder.
    EXPECT_EQ(folder_.Read("site/dot.gif"), "GIF89a dot");
    EXPECT_EQ(folder_.Read("site/line.gif"), "GIF89a line");
    EXPECT_EQ(Text(sheet->bullets[0].imageUrl), folder_ / "site/dot.gif") << "the sheet names the copy";
    EXPECT_EQ(Text(sheet->bullets[1].imageUrl), "http://example.org/remote.gif") << "a remote image stays";
    EXPECT_EQ(Text(sheet->ruleImageUrl), folder_ / "site/line.gif");
    // The slash binds tighter than the plus, so the path is joined first and the text is put
    // around the result.
    EXPECT_NE(text.find("\n1: 0 4 " + folder_ / "site/dot.gif" + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n2: 0 4 http://example.org/remote.gif\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nHR: 9 9 " + folder_ / "site/line.gif" + "\n"), std::string::npos) << text;
    EXPECT_TRUE(Errors().empty());

    // Saved again beside the copies: the one named from the server is asked
    // about, and "Don't Save" copies nothing over it; the one the sheet names
    // in its place already is no question at all.
    folder_.Write("site/dot.gif", "kept");
    SetUrl(sheet->bullets[0].imageUrl, "dot.gif");
    // The answer is set up before the save, because the question comes up while StyleSave runs.
    testsupport::AnswerNextQuestion(app_, "Don't Save");
    w = StoreCreate(200, STYLE_MIME_TYPE);
    EXPECT_EQ(StyleSave(w, target.c_str(), sheet, SAVE_COPY_RELATIVE, nullptr), 1);
    // The text of this save is of no interest, so the finished reply is opened and closed unread.
    StoreClose(StoreOpen(StoreFinish(w), nullptr));
    EXPECT_EQ(folder_.Read("site/dot.gif"), "kept");
    // A refused copy also leaves the name in the sheet as it was, instead of pointing it at the
    // file already there.
    EXPECT_EQ(Text(sheet->bullets[0].imageUrl), "dot.gif");

    // Without relocation nothing is copied.
    folder_.MakeDir("other");
    w = StoreCreate(200, STYLE_MIME_TYPE);
    EXPECT_EQ(StyleSave(w, (folder_ / "other/house.stl").c_str(), sheet, 0, nullptr), 1);
    StoreClose(StoreOpen(StoreFinish(w), nullptr));
    EXPECT_EQ(folder_.Read("other/dot.gif"), "");
}

TEST_F(StyleFiles, SavingWithImagesCopiesLocalOnesBesideTheTarget) {
    folder_.Write("images/near.gif", "GIF89a near");
    std::string far = folder_.Write("images/far.gif", "GIF89a far");
    // The first image is relative to the sheet's file, so styles/ and ../images/near.gif lead to
    // images/near.gif. The second is an absolute local path, and is copied too, where an absolute
    // URL of a server would stay.
    StyleSheet* sheet = ReadText("STYLE\n1: 0 4 ../images/near.gif\n2: 0 4 " + far + "\n", nullptr, "styles/mine.stl");
    ASSERT_NE(sheet, nullptr);
    folder_.MakeDir("site");
    std::string target = folder_ / "site/mine.stl";
    EXPECT_EQ(SaveStyleSheetToURL(sheet, target.c_str(), SAVE_COPY_RELATIVE, nullptr, nullptr), 1);
    Settle();
    EXPECT_EQ(folder_.Read("site/near.gif"), "GIF89a near");
    EXPECT_EQ(folder_.Read("site/far.gif"), "GIF89a far");
    EXPECT_EQ(Text(sheet->bullets[0].imageUrl), folder_ / "site/near.gif");
    EXPECT_EQ(Text(sheet->bullets[1].imageUrl), folder_ / "site/far.gif");
    // The sheet was changed to name the copies, and the stored file must hold those new names, so
    // the two texts agree.
    EXPECT_EQ(folder_.Read("site/mine.stl"), Written(sheet));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(StyleFiles, AFailingImageCopyIsToldWhenItsFetchEnds) {
    testsupport::NetworkPrefs prefs;
    testsupport::NginxServer nginx;
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    // A sheet named by its URL, as a fetch of it makes it (the fetch itself
    // is the page load's: none runs here).
    StyleSheet* sheet = StyleCopyAndAppend(nginx.Url("/styles/house.stl").c_str(), StyleBuiltIn(), NULL_WIN);
    sheet->bullets[1].style = STYLE_BULLET_IMAGE;
    // No such file was put on the server, so the fetch for the copy is bound to fail.
    SetUrl(sheet->bullets[1].imageUrl, "missing.gif");
    folder_.MakeDir("site");
    std::string target = folder_.Write("site/house.stl", "old sheet");

    // The copy runs beside the sheet's own store; the sheet names where the
    // copy was to go.
    EXPECT_EQ(SaveStyleSheetToURL(sheet, target.c_str(), SAVE_COPY_RELATIVE, nullptr, nullptr), 1);
    Settle();
    EXPECT_EQ(folder_.Read("site/house.stl"), Written(sheet));
    EXPECT_EQ(folder_.Read("site/missing.gif"), "");
    EXPECT_EQ(Text(sheet->bullets[1].imageUrl), folder_ / "site/missing.gif");
    // One error is expected, and it names the source on the server, not the local path the copy
    // was meant for.
    EXPECT_EQ(Errors(), std::vector<std::string>{Message("Cannot read %.60s.", nginx.Url("/styles/missing.gif"))});
}

TEST_F(StyleFiles, SaveCurrentWritesAnUnnamedSheetToTheHomesDefaultFile) {
    testsupport::ProgramHome home;
    struct Case {
        const char* what;
        bool builtIn;
        const char* name;  // of a copy; null: none at all
    };
    const Case cases[] = {
        {"the built-in sheet", true, nullptr},
        {"a sheet without a name", false, nullptr},
        {"an empty name", false, ""},
        {"the default's own name", false, ">> Default <<"},
    };
    // The size grows with each case, giving 11, 12, 13 and 14. Each save thus has a different
    // text, and a file left by the case before cannot pass for the new one.
    int size = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StyleSheet* sheet = c.builtIn ? StyleBuiltIn() : StyleCopyAndAppend("x", StyleBuiltIn(), NULL_WIN);
        // The copy is made under the name "x", which is then replaced by null, an empty text or
        // the default's name.
        if (!c.builtIn) SetUrl(sheet->name, c.name);
        xvt_font_set_size(sheet->para[STYLE_PARA_NORMAL].font, ++size);
        // StyleSaveCurrent takes no sheet, so the one to be saved has to be made current first.
        StyleCurrent = sheet;
        EXPECT_EQ(StyleSaveCurrent(), 1);
        Settle();
        EXPECT_EQ(home.Read("default.stl"), Written(sheet));
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(StyleFiles, SaveCurrentStoresASheetNamedByAUrlThere) {
    testsupport::NetworkPrefs prefs;
    testsupport::NginxServer nginx;
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    // A sheet named by its URL, as a fetch of it makes it (the fetch itself
    // is the page load's: none runs here).
    StyleSheet* sheet = StyleCopyAndAppend(nginx.Url("/styles/house.stl").c_str(), StyleBuiltIn(), NULL_WIN);
    // The changed size makes the stored text differ from that of the built-in sheet.
    xvt_font_set_size(sheet->para[STYLE_PARA_NORMAL].font, 20);
    ASSERT_EQ(StyleCurrent, sheet);
    EXPECT_EQ(StyleSaveCurrent(), 1);
    Settle();
    // This check stands before the call of Written, which would clear the flag itself and hide a
    // store that had not done so.
    EXPECT_EQ(sheet->flags & STYLE_MODIFIED, 0u);
    EXPECT_EQ(nginx.Read("styles/house.stl"), Written(sheet));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(StyleFiles, AFailedLocalSaveLeavesTheOldFile) {
    std::string path = folder_.Write("kept.stl", "the old sheet\n");
    StyleCurrent = StyleCopyAndAppend(path.c_str(), StyleBuiltIn(), NULL_WIN);
    int answer = 0;
    {
        testsupport::FileSizeLimit limit(64);
        ASSERT_TRUE(limit.ok());
        answer = StyleSaveCurrent();
        // The store runs as a request after StyleSaveCurrent has returned, so it has to end inside
        // this block, while the limit holds. The checks come after the block, where the limit no
        // longer affects them.
        Settle();
    }
    EXPECT_EQ(answer, 1) << "the store was started";
    // The old content must be whole, so a failed write may not have emptied or shortened the file
    // in place.
    EXPECT_EQ(folder_.Read("kept.stl"), "the old sheet\n");
    EXPECT_EQ(Errors(), std::vector<std::string>{Message("Cannot write to %.50s.", path)});
    // The flag may be cleared only once the store has succeeded; cleared at the start, it would
    // hide that the changes are not on disk.
    EXPECT_NE(StyleCurrent->flags & STYLE_MODIFIED, 0u) << "still not saved";
}
