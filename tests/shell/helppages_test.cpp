// The help pages installed with the program, read by the program's own
// parser: they parse without an error, every link reaches a page or an anchor
// among them, the contents page reaches every page, and every topic the help
// tables name is there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/parser.h"
#include "lib/lhtml/tags.h"
#include "shell/services.h"
#include "tests/support/htmldump.h"

namespace {

namespace fs = std::filesystem;

// Runs the help's files through the HTML parser and keeps only what the checks need. ReadHelp
// walks the folder afresh for each test and keys its map by path relative to data/help, while
// CollectLinks boils a parsed tree down to a HelpPage. Target turns an HREF into the same kind of
// key plus an anchor, so checking a link is a lookup in the map and then one in that page's
// anchors. The folder is found through PELICARTE_SOURCE_DIR, or from the current folder when that
// is unset.
struct HelpPage {
    std::set<std::string> anchors;
    std::vector<std::string> links;  // HREFs as written
    bool parseErrors = false;
    std::vector<std::string> unknownTags;  // kept verbatim: the layout shows nothing of them
};

// Siblings are walked by the loop and children by recursion, so the call depth follows the nesting
// of the elements and not the length of the page. A null node ends the walk at once.
void CollectLinks(const Elem* node, HelpPage* page) {
    for (; node; node = node->next) {
        const char* text = node->text;
        // The text mixes plain characters with element markers, so the position moves by whole
        // items. A node without text is passed over, but its children are still visited.
        for (size_t at = 0; text && at < static_cast<size_t>(node->length);) {
            const char* p = text + at;
            if (ElemIsMarker(p) && ElemCode(p) == TAG_UNKNOWN)
                page->unknownTags.emplace_back(p + ELEM_MARKER_HEAD, ElemPayloadLen(p));
            if (ElemIsMarker(p) && ElemCode(p) == TAG_A) {
                char value[1024];
                // One A element may carry both HREF and NAME and then counts as a link and as an
                // anchor. The buffer is reused, since the containers take their own copies as
                // strings.
                if (ElemGetAttr(p, value, sizeof value, "HREF")) page->links.push_back(value);
                if (ElemGetAttr(p, value, sizeof value, "NAME")) page->anchors.insert(value);
            }
            size_t step = ElemItemLen(p);
            // A length of 0 still moves on by one character, otherwise the loop would never end.
            at += step ? step : 1;
        }
        CollectLinks(node->children, page);
    }
}

// Every page under data/help, by its path there ("Refer/hotlist.htm").
std::map<std::string, HelpPage> ReadHelp(const fs::path& root) {
    std::map<std::string, HelpPage> pages;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        HtmlDoc* doc = HtmlParseBytes(bytes.str());
        HelpPage page;
        page.parseErrors = (doc->flags & HTMLDOC_ERRORS) != 0;
        CollectLinks(doc->tree, &page);
        // The tree can go here because the page holds copies of its strings and the error flag has
        // been read already.
        HtmlDocFree(doc);
        pages[fs::relative(entry.path(), root).generic_string()] = page;
    }
    return pages;
}

fs::path HelpRoot() {
    const char* source = std::getenv("PELICARTE_SOURCE_DIR");
    return fs::path(source ? source : ".") / "data" / "help";
}

// The page and anchor a link of the page reaches ("" anchor: the top), or
// "" page when it leaves the help.
std::pair<std::string, std::string> Target(const std::string& from, const std::string& href) {
    size_t hash = href.find('#');
    // From "Refer/hotlist.htm", "../faq.htm#top" splits into "../faq.htm" and "top" and gives
    // {"faq.htm", "top"}. Without a '#', substr(0, npos) is the whole HREF.
    std::string file = href.substr(0, hash), anchor = hash == std::string::npos ? "" : href.substr(hash + 1);
    if (file.find(':') != std::string::npos || (!file.empty() && file[0] == '/')) return {"", anchor};
    // An HREF of only "#name" has an empty file part and means the linking page itself. Otherwise
    // the path is taken from the linking page's folder, and its ".." steps are folded so that it
    // matches a key of the map.
    fs::path page = file.empty() ? fs::path(from) : (fs::path(from).parent_path() / file).lexically_normal();
    std::string name = page.generic_string();
    if (name.rfind("..", 0) == 0) return {"", anchor};
    return {name, anchor};
}

TEST(HelpPages, ParseCleanlyInKnownTagsAndEveryLinkReachesAPageOrAnchorOfTheHelp) {
    std::map<std::string, HelpPage> pages = ReadHelp(HelpRoot());
    ASSERT_GT(pages.size(), 30u);
    for (const auto& [name, page] : pages) {
        EXPECT_FALSE(page.parseErrors) << name;
        EXPECT_EQ(page.unknownTags, std::vector<std::string>{}) << name;
        for (const std::string& href : page.links) {
            auto [target, anchor] = Target(name, href);
            auto found = pages.find(target);
            // A link that leaves the help has "" as its target, which is no key of the map, so it
            // fails here like a link to a missing page.
            ASSERT_NE(found, pages.end()) << name << " links to " << href;
            if (!anchor.empty()) {
                EXPECT_TRUE(found->second.anchors.count(anchor)) << name << " links to " << href;
            }
        }
    }
}

TEST(HelpPages, TheContentsReachEveryPageAndTheHelpMenuFindsItsPages) {
    std::map<std::string, HelpPage> pages = ReadHelp(HelpRoot());
    std::set<std::string> linked;
    for (const std::string& href : pages["contents.htm"].links) linked.insert(Target("contents.htm", href).first);
    for (const auto& [name, page] : pages)
        if (name != "contents.htm") {
            EXPECT_TRUE(linked.count(name)) << name << " is not in the contents";
        }
    for (const char* top : {"carte.htm", "contents.htm", "helpsrch.htm", "examples.htm", "faq.htm", "techsprt.htm"})
        EXPECT_TRUE(pages.count(top)) << top;
}

TEST(HelpPages, EveryTopicOfTheHelpTablesIsAPageOrAnchorOfTheReferFolder) {
    std::map<std::string, HelpPage> pages = ReadHelp(HelpRoot());
    for (const std::string& topic : HelpTopicPages()) {
        size_t hash = topic.find('#');
        // Topics are written relative to the context folder, so the folder is put in front to make
        // a key of the map, and the '#' part is cut off for the anchor check.
        std::string page = std::string(HELP_CONTEXT_FOLDER) + "/" + topic.substr(0, hash);
        auto found = pages.find(page);
        ASSERT_NE(found, pages.end()) << topic;
        if (hash != std::string::npos) {
            EXPECT_TRUE(found->second.anchors.count(topic.substr(hash + 1))) << topic;
        }
    }
}

}  // namespace
