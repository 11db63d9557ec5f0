// Tree check of real pages: every .html and .htm file under the folders given
// is parsed, and the whole document (head fields, lists, error lists, every
// node with its index, code, flags, sizes, attribute text and text bytes, the
// input consumed and the boxes shown) is dumped.  Each page is parsed twice,
// from memory and through a source that hands over one byte at a time, and
// the two dumps must agree.  One line per page is printed: a checksum of the
// dump and the path.  Run by hand to show that a change of the parser changes
// no result: save the lines of a build without the change, then compare.
//
//   bench_treedump [FOLDER...] > before.txt         (one build)
//   bench_treedump --against before.txt [FOLDER...] (another build)
//   bench_treedump --show PAGE                      (the whole dump of one page)
//
// Without a folder it reads the default corpus (bench/pages.h).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/pages.h"
#include "kit/dm.h"
#include "lib/lhtml/elem.h"
#include "lib/lhtml/parser.h"
#include "lib/lhtml/source.h"
#include "lib/lhtml/tags.h"
#include "tests/support/htmldump.h"

namespace {

std::string g_boxes;  // the boxes of the parse in progress
void RecordBox(KitBoxKind kind, const char* text) {
    g_boxes += std::to_string(static_cast<int>(kind));
    g_boxes += ':';
    g_boxes += text;
    g_boxes += '\n';
}

std::string ParseAndDump(const std::string& page, const std::string& path, HtmlSource source) {
    std::string url = "file://" + path;
    g_boxes.clear();
    size_t consumed = 0;
    HtmlDoc* doc = HtmlParseBytes(page.data(), page.size(), url.c_str(), source, &consumed);
    std::string dump = HtmlDumpDocument(doc) + "consumed " + std::to_string(consumed) + "\nboxes\n" + g_boxes;
    HtmlDocFree(doc);
    return dump;
}

// FNV-1a over 64 bits, with the length: enough to tell two dumps apart.
std::string Checksum(const std::string& text) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%016llx-%zu", static_cast<unsigned long long>(h), text.size());
    return buf;
}

}  // namespace

int main(int argc, char** argv) {
    std::string against, show;
    std::vector<std::string> folders;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--against") == 0 && i + 1 < argc)
            against = argv[++i];
        else if (std::strcmp(argv[i], "--show") == 0 && i + 1 < argc)
            show = argv[++i];
        else
            folders.push_back(argv[i]);
    }
    KitSetBoxPresenter(RecordBox);
    HtmlInitTables();
    if (!show.empty()) {
        std::fputs(ParseAndDump(BenchReadPage(show), show, HtmlGetcMemory).c_str(), stdout);
        return 0;
    }
    std::map<std::string, std::string> expected;
    if (!against.empty()) {
        std::ifstream in(against);
        std::string sum, path;
        while (in >> sum && std::getline(in >> std::ws, path)) expected[path] = sum;
        if (expected.empty()) {
            std::printf("no checksums in %s\n", against.c_str());
            return 2;
        }
    }
    size_t pages = 0, same = 0, changed = 0, missing = 0, sources_differ = 0;
    for (const std::string& path : BenchPagePaths(BenchFolders(folders))) {
        std::string page = BenchReadPage(path);
        std::string dump = ParseAndDump(page, path, HtmlGetcMemory);
        std::string bytewise = ParseAndDump(page, path, HtmlGetcByteAtATime);
        ++pages;
        if (dump != bytewise) {
            ++sources_differ;
            std::fprintf(stderr, "SOURCES DIFFER %s\n", path.c_str());
        }
        std::string sum = Checksum(dump);
        if (against.empty()) {
            std::printf("%s %s\n", sum.c_str(), path.c_str());
            continue;
        }
        auto it = expected.find(path);
        if (it == expected.end()) {
            ++missing;
            std::printf("NOT IN %s: %s\n", against.c_str(), path.c_str());
        } else if (it->second != sum) {
            ++changed;
            std::printf("CHANGED %s\n", path.c_str());
        } else {
            ++same;
        }
    }
    if (!against.empty())
        std::printf("%zu of %zu pages parse to the same documents (%zu changed, %zu not checked before)\n", same,
                    pages, changed, missing);
    if (sources_differ) std::fprintf(stderr, "%zu pages parse differently from memory and byte by byte\n", sources_differ);
    return changed || missing || sources_differ ? 1 : 0;
}
