/*
 * Tests the preferences' list of servers: which additions count as new, which URLs belong to a
 * listed server, and how the list is replaced and emptied. The list is state shared by the whole
 * process, so the table tests reset it through PrefsHome before each case. Servers() copies the
 * rows into strings for comparison, while the last test also compares the list's address to tell
 * the built-in one from one made later.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/memory.h"
#include "lib/strings.h"
#include "shell/services.h"
#include "tests/shell/prefshome.h"

namespace {

// The array ends at the first row with a null first text, so an empty list is still one readable
// row. The second text must be null, which suits rows made by PrefAddServer but not a list that
// brings its own second texts.
std::vector<std::string> Servers() {
    std::vector<std::string> out;
    for (const PrefPair* row = PrefGetServers(); row->first; ++row) {
        EXPECT_EQ(row->second, nullptr);
        out.push_back(row->first);
    }
    return out;
}

}  // namespace

TEST(ServerList, AServerIsAddedOnceAsGiven) {
    struct Case {
        std::vector<const char*> added;
        std::vector<std::string> listed;
    };
    // A trailing slash or a difference in case does not make a new server, and the first spelling
    // stays. Another port or scheme does.
    const Case cases[] = {
        {{"http://merrow.example", "http://merrow.example/"}, {"http://merrow.example"}},
        {{"http://merrow.example/", "http://merrow.example"}, {"http://merrow.example/"}},
        {{"http://Merrow.Example", "HTTP://merrow.example/"}, {"http://Merrow.Example"}},
        {{"http://merrow.example", "http://merrow.example:8080"},
         {"http://merrow.example", "http://merrow.example:8080"}},
        {{"http://merrow.example", "https://merrow.example"}, {"http://merrow.example", "https://merrow.example"}},
        {{"http://a.example", "http://b.example", "http://a.example"}, {"http://a.example", "http://b.example"}},
    };
    shelltest::PrefsHome home;
    for (const Case& c : cases) {
        // Without the reset, a server left by the case before would make this one's first addition
        // a duplicate.
        shelltest::PrefsHome::Reset();
        for (const char* url : c.added) PrefAddServer(url);
        EXPECT_EQ(Servers(), c.listed) << c.added[0];
        EXPECT_TRUE(PrefIsDirty());
    }
}

TEST(ServerList, AUrlIsOnAListedServerByItsSchemeHostAndPort) {
    struct Case {
        const char* listed;
        const char* url;
        bool on;
    };
    const Case cases[] = {
        {"http://merrow.example:8080", "http://merrow.example:8080/docs/page.html", true},
        {"http://merrow.example:8080", "http://merrow.example/docs/page.html", false},
        {"http://merrow.example:8080", "http://merrow.example:80/", false},
        {"http://merrow.example", "http://MERROW.example/Page.html", true},
        {"http://merrow.example/", "http://merrow.example/page.html", true},
        {"http://merrow.example/", "http://merrow.example", true},
        {"http://merrow.example", "https://merrow.example/", false},
        {"http://merrow.example", "http://merrow.example.evil/", false},
        {"http://merrow.example", "merrow.example/page.html", false},
        {"http://merrow.example", "", false},
        {"http://merrow.example", "x:", false},
    };
    shelltest::PrefsHome home;
    for (const Case& c : cases) {
        shelltest::PrefsHome::Reset();
        PrefAddServer(c.listed);
        EXPECT_EQ(PrefIsServerURL(c.url), c.on) << c.listed << " " << c.url;
    }
    shelltest::PrefsHome::Reset();
    EXPECT_FALSE(PrefIsServerURL("http://merrow.example/"));
}

TEST(ServerList, ANullSetEmptiesItAndTheBuiltInListIsNeverFreed) {
    shelltest::PrefsHome home;
    const PrefPair* builtin = PrefGetServers();
    EXPECT_EQ(builtin->first, nullptr);
    PrefSetServers(nullptr);
    EXPECT_EQ(PrefGetServers(), builtin);
    PrefAddServer("http://one.example");
    // The first addition leaves the built-in rows alone and moves the list to storage of its own.
    EXPECT_NE(PrefGetServers(), builtin);
    PrefAddServer("http://two.example");
    EXPECT_EQ(Servers(), (std::vector<std::string>{"http://one.example", "http://two.example"}));
    PrefSetServers(nullptr);
    EXPECT_EQ(PrefGetServers(), builtin);
    EXPECT_TRUE(Servers().empty());
    // A list the dialog made is taken over whole, empty second texts and all.
    auto* rows = static_cast<PrefPair*>(myalloc(2 * sizeof(PrefPair)));
    rows[0] = PrefPair{StrDup("http://three.example"), StrDup("")};
    PrefSetServers(rows);
    EXPECT_TRUE(PrefIsServerURL("http://three.example/x"));
    PrefAddServer("http://four.example");
    // Read directly, since Servers() would report the first row's empty, non-null second text as a
    // failure.
    EXPECT_EQ(PrefGetServers()[1].first, std::string("http://four.example"));
    PrefSetServers(nullptr);
    EXPECT_EQ(PrefGetServers(), builtin);
}
