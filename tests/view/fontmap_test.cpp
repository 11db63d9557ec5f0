/*
 * Checks how a requested font family name is matched against the installed ones and rewritten on a
 * font object. The FontNames tests call the matching functions directly, with no App. The
 * FontMapping tests start an App with a chosen list of families, make a font, map it, and read
 * back its family and style bits. What the mapping remembers outlives a single call, so the
 * fixture resets it around each test, and the table of families resets it again before each row's
 * new App. The last test switches to real metrics and looks at the face a font is drawn in.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/attr.h"
#include "kit/font.h"
#include "kit/test_driver.h"
#include "kit/vobj.h"
#include "view/services.h"

namespace {

// Null becomes "(null)", since building a std::string from null is undefined. It also keeps a null
// answer apart from an empty one when two results are compared.
std::string Text(const char* s) { return s ? s : "(null)"; }

std::string Family(FONT_OBJ font) {
    char buf[256];
    // The return value is turned into a std::string before buf goes out of scope, so callers hold
    // no pointer into this frame.
    return xvt_font_get_family(font, buf, sizeof buf);
}

std::string Mapped(FONT_OBJ font) {
    char buf[256];
    return xvt_font_get_family_mapped(font, buf, sizeof buf);
}

// The family a mapping leaves on a font of the requested family, and the
// style bits it adds to 0x40000 (which it must keep).
struct Mapping {
    std::string family;
    // The whole style word after the mapping, the starting underline bit included, so a test
    // compares it with STYLE_EMPH_UNDERLINE | added.
    uint32_t style;
};

// Needs a running kittest::App. The font lives just for this call: its family is copied into the
// result before the font is destroyed.
Mapping MapFamily(const std::string& requested) {
    FONT_OBJ font = StyleMakeFont(requested.c_str(), 0, 12);
    // Starting from a bit that is already set shows whether the mapping adds to the word or
    // overwrites it.
    uint32_t style = STYLE_EMPH_UNDERLINE;
    StyleMapFont(font, &style);
    Mapping m{Family(font), style};
    xvt_font_destroy(font);
    return m;
}

// Each test asks the kit afresh: the font database is the App's.
class FontMapping : public ::testing::Test {
protected:
    void SetUp() override { StyleFontMapReset(); }
    void TearDown() override { StyleFontMapReset(); }
};

// The fake font database draws the installed family of the same name, else
// "System" (the kit's default rule).
kittest::Options FakeFonts(std::vector<std::string> families) {
    kittest::Options options;
    options.font_families = std::move(families);
    return options;
}

}  // namespace

TEST(FontNames, MatchIgnoringBlanksAndCaseWithinBothEnds) {
    struct Case {
        const char* pattern;
        const char* text;
        // matchAt wants the pattern at the start of the text, contains accepts it further in.
        // "york" in "New York" fails the first at 'N' and passes the second.
        bool matchAt;
        bool contains;
    };
    const Case cases[] = {
        {"New York", "newyork", true, true},
        {"newyork", "NEW  YORK", true, true},
        {"NEW YORK", "New York Bold", true, true},
        {"york", "New York", false, true},
        {"times ", "Times New Roman", true, true},  // blanks at the pattern's end
        {"Times New Roman", "times", false, false},  // the text ends first
        {"Helvetica", "Helvetica Narrow", true, true},
        {"Helvetica Narrow", "Helvetica", false, false},
        {"a", "   a", true, true},
        {" a b ", "ab", true, true},
        {"ab", "a", false, false},
        {"", "abc", true, true},
        {"", "", true, false},  // an empty text holds nothing, not even the empty pattern
        {"abc", "", false, false},
        {"   ", "x", true, true},
        {"x", "   ", false, false},
        {nullptr, "x", false, false},
        {"x", nullptr, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Text(c.pattern) + " in " + Text(c.text));
        EXPECT_EQ(StyleNameMatchAt(c.pattern, c.text), c.matchAt);
        EXPECT_EQ(StyleNameContains(c.pattern, c.text), c.contains);
    }
}

// Three outcomes are told apart: null when the requested name does not hold the pattern, an empty
// string when it does but no installed name within count holds it, and otherwise the installed
// name in its own spelling.
TEST(FontNames, LookupFindsTheFirstInstalledFamilyHoldingThePattern) {
    const char* const installed[] = {"Liberation Serif", "Times New Roman", "Helvetica", "Arial Black"};
    struct Case {
        const char* pattern;
        const char* requested;
        // Bounds the search. With 2, "Helvetica" at index 2 of installed is out of reach, so the
        // answer is empty although the requested name matches.
        size_t count;
        const char* answer;  // null: the pattern is not in the requested name
    };
    const Case cases[] = {
        {"Helvetica", "Helvetica Narrow", 4, "Helvetica"},
        {"times", "TIMES", 4, "Times New Roman"},
        {"arial", "Arial", 4, "Arial Black"},
        {"Helvetica", "Helvetica Narrow", 2, ""},  // only the first two installed
        {"Helvetica", "Times", 4, nullptr},
        {"Palatino", "Palatino", 4, ""},
        {"Palatino", "Palatino", 0, ""},
        {"Serif", "", 4, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " for " + c.requested);
        const char* answer = StyleNameLookup(c.pattern, c.requested, installed, c.count);
        EXPECT_EQ(Text(answer), Text(c.answer));
    }
}

TEST_F(FontMapping, FamiliesTheSystemLacksBecomeOnesItHas) {
    const std::vector<std::string> withHelvetica = {"System", "Fixed", "Courier", "Times", "Helvetica"};
    const std::vector<std::string> withArial = {"System", "Courier", "Times", "Arial"};
    struct Case {
        const char* name;
        std::vector<std::string> installed;
        const char* requested;
        const char* family;
        uint32_t added;
    };
    // The comparison keeps case, so the spelling tells where a name came from: "TIMES" stays as
    // requested, "Helvetica" is the installed spelling, and "times", "courier" and "helvetica" are
    // the mapping's own lower-case names.
    const Case cases[] = {
        {"a provided family is left alone", withHelvetica, "times", "times", 0},
        {"provided whatever its case", withHelvetica, "TIMES", "TIMES", 0},
        {"Helvetica Narrow to an installed Helvetica", withHelvetica, "Helvetica Narrow", "Helvetica", 0},
        {"Helvetica Narrow to Arial without any Helvetica", withArial, "Helvetica Narrow", "Arial", 0},
        {"an installed family holding the name", {"System", "Palatino Linotype"}, "Palatino", "Palatino Linotype",
         0},
        {"Zapf Chancery to times, italic", withHelvetica, "Zapf Chancery", "times", STYLE_EMPH_ITALIC},
        {"Chicago to courier, bold", withHelvetica, "Chicago", "courier", STYLE_EMPH_BOLD},
        {"an installed Chicago adds no bold", {"System", "Chicago Plain"}, "Chicago", "Chicago Plain", 0},
        {"an unknown family to courier", withHelvetica, "Wingdings", "courier", 0},
        {"a family only classified to the sans fallback", withHelvetica, "Geneva", "helvetica", 0},
        {"the sans fallback without a Helvetica", withArial, "Geneva", "Arial", 0},
        {"NHelvetica decides before Helvetica", withHelvetica, "NHelvetica", "helvetica", 0},
        {"Impact Bold adds bold", withArial, "Impact Bold", "Arial", STYLE_EMPH_BOLD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole table, while each row has its own App and installed list.
        // Without this reset a row could get an answer worked out for the previous row's fonts.
        StyleFontMapReset();
        kittest::App app(nullptr, FakeFonts(c.installed));
        Mapping m = MapFamily(c.requested);
        EXPECT_EQ(m.family, c.family);
        EXPECT_EQ(m.style, STYLE_EMPH_UNDERLINE | c.added);
    }
}

TEST_F(FontMapping, TheProbeWindowMapsWhenNoWindowExistsAndIsNeverShown) {
    {
        // The inner scope ends this App, and its windows with it, before the second one is made
        // below.
        kittest::App app;
        EXPECT_EQ(kittest::find_by_title("Junk"), NULL_WIN) << "made on first use only";
        EXPECT_EQ(MapFamily("Zapf Chancery").family, "times");
        WINDOW probe = kittest::find_by_title("Junk");
        ASSERT_NE(probe, NULL_WIN);
        EXPECT_EQ(StyleFontProbeWindow(), probe);
        // The result is dropped on purpose: this second mapping is here to show that the count of
        // "Junk" windows stays at one.
        MapFamily("Chicago");
        size_t junk = 0;
        for (const kittest::ObjectInfo& o : kittest::objects()) {
            if (o.title != "Junk") continue;
            ++junk;
            EXPECT_EQ(o.type, WIN_DOC);
            EXPECT_EQ(o.parent, app.task());
            EXPECT_FALSE(o.visible);
        }
        EXPECT_EQ(junk, 1u) << "one probe window for every mapping";
        EXPECT_EQ(kittest::active(), NULL_WIN) << "the probe window is never activated";
        EVENT ev{};
        ev.type = E_UPDATE;
        EXPECT_EQ(StyleJunkWinHandler(probe, &ev), 0);
    }
    // A new application knows no old window: the probe is made again.
    kittest::App again;
    // No reset runs between the two Apps, so a handle kept from the first would come back here and
    // fail the validity check.
    WINDOW probe = StyleFontProbeWindow();
    EXPECT_TRUE(xvt_vobj_is_valid(probe));
    EXPECT_EQ(kittest::find_by_title("Junk"), probe);
}

TEST_F(FontMapping, OnTheRealFontsTimesAndHelveticaAreDrawnInTheLiberationFaces) {
    kittest::Options real;
    real.fixed_metrics = false;
    kittest::App app(nullptr, real);
    struct Case {
        const char* requested;
        const char* drawn;
    };
    const Case cases[] = {
        {"times", "Liberation Serif"},
        {"Helvetica", "Liberation Sans"},
        {"Helvetica Narrow", "Liberation Sans"},
        {"Zapf Chancery", "Liberation Serif"},
        {"courier", "Liberation Mono"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        // The font is made here and not through MapFamily, because Mapped has to ask about a font
        // that still exists and MapFamily destroys its own.
        FONT_OBJ font = StyleMakeFont(c.requested, 0, 12);
        uint32_t style = 0;
        StyleMapFont(font, &style);
        EXPECT_EQ(Mapped(font), c.drawn) << "family set: " << Family(font);
        xvt_font_destroy(font);
    }
}
