// Reads arbitrary bytes as pelicart.ini: the hot list read from them, written
// and read again is the same list, and its page kwx://hotlist is one line
// that, parsed, holds exactly one heading for each label, one rule for each
// separator and one link for each page: no tag comes from a title, a date
// or an address.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/dm.h"
#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/parser.h"
#include "lib/lhtml/tags.h"
#include "shell/services.h"
#include "tests/support/htmldump.h"

namespace {

void Check(bool ok, int line = 0) {
    if (ok) return;
    std::fprintf(stderr, "fuzz_hotlist: the check of line %d failed\n", line);
    std::abort();
}

void QuietBoxes(KitBoxKind, const char*) {}

// A home of its own for the whole run, removed at its end.
struct FuzzHome {
    FuzzHome() {
        char pattern[] = "/tmp/fuzz-hotlist-XXXXXX";
        Check(mkdtemp(pattern) != nullptr);
        path = pattern;
        setenv("PELICARTE_HOME", pattern, 1);
        KitSetBoxPresenter(QuietBoxes);
        AppInstallServices();
        AppInitHomeDir();
    }
    ~FuzzHome() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

const std::string& Home() {
    static FuzzHome home;
    return home.path;
}

bool Same(const std::vector<HotlistEntry>& a, const std::vector<HotlistEntry>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].title != b[i].title || a[i].date != b[i].date || a[i].url != b[i].url || a[i].flags != b[i].flags)
            return false;
    return true;
}

struct Counts {
    size_t headings = 0, rules = 0, links = 0, other = 0;
};

void Count(const Elem* node, Counts* counts) {
    for (; node; node = node->next) {
        if (node->code == TAG_H1) ++counts->headings;
        else if (node->code != TAG_P) ++counts->other;
        for (size_t at = 0; node->text && at < static_cast<size_t>(node->length);) {
            const char* p = node->text + at;
            if (ElemIsMarker(p)) {
                TagCode code = ElemCode(p);
                if (code == TAG_A) ++counts->links;
                else if (code == TAG_HR) ++counts->rules;
                // The parser's own notes (a paragraph cut at its limit) come from no text.
                else if (code != TAG_BR && code != TAG_END && code != TAG_ERROR) ++counts->other;
            }
            size_t step = ElemItemLen(p);
            at += step ? step : 1;
        }
        Count(node->children, counts);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string ini = Home() + "/pelicart.ini";
    FILE* file = std::fopen(ini.c_str(), "wb");
    Check(file != nullptr);
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    std::vector<HotlistEntry> first = HotlistReadSection("default");
    Check(HotlistWriteSection("default", first), __LINE__);
    std::vector<HotlistEntry> second = HotlistReadSection("default");
    Check(Same(first, second), __LINE__);

    HotlistReset();
    std::string page;
    StoreReader* reader = StoreOpen(HotlistPage(), nullptr);
    for (int c; (c = StoreGetc(reader)) >= 0;) page += static_cast<char>(c);
    StoreClose(reader);
    HotlistReset();
    Check(page.find_first_of("\r\n") == std::string::npos, __LINE__);

    Counts expected, found;
    for (const HotlistEntry& e : second) {
        if (e.flags & HOTLIST_SEPARATOR) ++expected.rules;
        else if (e.flags & HOTLIST_LABEL) ++expected.headings;
        else ++expected.links;
    }
    HtmlDoc* doc = HtmlParseBytes(page);
    Count(doc->tree, &found);
    HtmlDocFree(doc);
    Check(found.headings == expected.headings && found.rules == expected.rules && found.links == expected.links &&
          found.other == 0,
          __LINE__);
    return 0;
}
