// Parse benchmark: parses every .html and .htm file under the folders given
// (read into memory first) and prints the throughput in megabytes per second
// of processor time and the peak memory of a parse; with libxml2's HTML parser installed, the
// same figures for htmlReadMemory over the same files, and the ratio; and the
// throughput of writing the parsed pages back to memory.
//
//   bench_parse [--passes N] [--alone] [FOLDER...]
//
// --alone leaves libxml2 and the writing out, for a profile of the parser alone.
// Without a folder it measures each corpus of Debian's documentation that
// "scripts/packages.sh bench" installs on its own, in one run: the Rust book
// and reference, the Rust standard library's pages, and the Python
// documentation; a summary line for each ends the run.
//
// For example the HTML books of the Rust documentation:
//   bench_parse /usr/share/doc/rust-doc/html/{book,reference}
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "bench/pages.h"
#include "kit/dm.h"
#include "kit/mem.h"
#include "lib/lhtml/parser.h"
#include "lib/lhtml/source.h"
#include "lib/lhtml/tags.h"
#include "lib/lhtml/writer.h"
#include "lib/memory.h"

#ifdef PELICARTE_HAVE_LIBXML2
#include <libxml/HTMLparser.h>
#endif

namespace {

struct Page {
    std::string path;
    std::string bytes;
};

// The program's allocations, counted through the kit's memory functions:
// every block carries its size in front of it.
size_t g_live = 0;
size_t g_peak = 0;
constexpr size_t HEADER = 16;

void* Counted(void* raw, size_t size) {
    if (!raw) return nullptr;
    *static_cast<size_t*>(raw) = size;
    g_live += size;
    g_peak = std::max(g_peak, g_live);
    return static_cast<char*>(raw) + HEADER;
}
size_t SizeOf(void* p) { return *reinterpret_cast<size_t*>(static_cast<char*>(p) - HEADER); }
void* CountAlloc(size_t size) { return Counted(std::malloc(size + HEADER), size); }
void* CountZalloc(size_t size) { return Counted(std::calloc(1, size + HEADER), size); }
void CountFree(void* p) {
    if (!p) return;
    g_live -= SizeOf(p);
    std::free(static_cast<char*>(p) - HEADER);
}
void* CountRealloc(void* p, size_t size) {
    if (!p) return CountAlloc(size);
    size_t old = SizeOf(p);
    void* raw = std::realloc(static_cast<char*>(p) - HEADER, size + HEADER);
    if (!raw) return nullptr;
    g_live -= old;
    return Counted(raw, size);
}
const KitMemFuncs CountingFuncs = {CountAlloc, CountFree, CountRealloc, CountZalloc};

std::map<std::string, int> g_boxes;
void CountBox(KitBoxKind, const char* text) { ++g_boxes[text]; }

std::vector<Page> ReadPages(const std::vector<std::string>& folders) {
    std::vector<Page> pages;
    for (const std::string& path : BenchPagePaths(folders)) pages.push_back({path, BenchReadPage(path)});
    return pages;
}

// Processor time of this thread: other work on the machine does not count.
double CpuNow() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

HtmlDoc* ParsePage(const Page& page) {
    HtmlMemory memory{page.bytes.data(), page.bytes.data() + page.bytes.size()};
    return HtmlParse(nullptr, HtmlGetcMemory, &memory);
}

}  // namespace

namespace {

struct Corpus {
    std::string name;
    std::vector<std::string> folders;
};

// What one corpus measured, for the summary.
struct Figures {
    double parse = 0, xml = 0;  // MB/s; 0 when not measured
};

Figures MeasureCorpus(const std::vector<Page>& pages, int passes, bool alone);

}  // namespace

int main(int argc, char** argv) {
    int passes = 5;
    bool alone = false;
    std::vector<std::string> folders;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--passes") == 0 && i + 1 < argc)
            passes = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--alone") == 0)
            alone = true;
        else
            folders.push_back(argv[i]);
    }
    KitSetBoxPresenter(CountBox);
    HtmlInitTables();
    const std::string rust = "/usr/share/doc/rust-doc/html";
    std::vector<Corpus> corpora;
    if (folders.empty())
        corpora = {{"rust-doc: the book and the reference", {rust + "/book", rust + "/reference"}},
                   {"rust-doc: the standard library", {rust + "/std"}},
                   {"python3-doc", {"/usr/share/doc/python3/html"}}};
    else
        corpora = {{"the folders given", folders}};
    std::vector<std::pair<std::string, Figures>> summary;
    for (const Corpus& corpus : corpora) {
        std::printf("== %s\n", corpus.name.c_str());
        std::vector<Page> pages = ReadPages(corpus.folders);
        if (pages.empty()) {
            std::printf("skipped: no .html or .htm files found\n");
            continue;
        }
        summary.push_back({corpus.name, MeasureCorpus(pages, passes, alone)});
    }
    if (summary.size() > 1) {
        std::printf("== summary\n");
        for (const auto& [name, f] : summary) {
            std::printf("%-40s %8.1f MB/s", name.c_str(), f.parse);
            if (f.xml > 0) std::printf("  libxml2 %6.1f MB/s  ratio %5.1f", f.xml, f.parse / f.xml);
            std::printf("\n");
        }
    }
    for (const auto& [text, count] : g_boxes) std::printf("box shown %d times: %s\n", count, text.c_str());
    return 0;
}

namespace {

Figures MeasureCorpus(const std::vector<Page>& pages, int passes, bool alone) {
    Figures figures;
    size_t total = 0, largest = 0;
    for (const Page& p : pages) {
        total += p.bytes.size();
        largest = std::max(largest, p.bytes.size());
    }
    double mb = static_cast<double>(total) / 1e6;
    std::printf("%zu pages, %.1f MB, largest %zu bytes, best of %d passes\n", pages.size(), mb, largest, passes);

    // The parsers take turns, a whole pass each, so that a change in the
    // machine's load falls on both alike; each figure is the best of its passes.
    double parse_time = 1e30, xml_time = 1e30;
    for (int pass = 0; pass < passes; ++pass) {
        double start = CpuNow();
        for (const Page& p : pages) HtmlDocFree(ParsePage(p));
        parse_time = std::min(parse_time, CpuNow() - start);
#ifdef PELICARTE_HAVE_LIBXML2
        if (alone) continue;
        start = CpuNow();
        for (const Page& p : pages) {
            htmlDocPtr doc = htmlReadMemory(p.bytes.data(), static_cast<int>(p.bytes.size()), nullptr, nullptr,
                                            HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
            xmlFreeDoc(doc);
        }
        xml_time = std::min(xml_time, CpuNow() - start);
#endif
    }
    std::printf("Pelicarte HtmlParse:      %8.1f MB/s\n", mb / parse_time);
    figures.parse = mb / parse_time;
#ifdef PELICARTE_HAVE_LIBXML2
    if (!alone) {
    std::printf("libxml2 htmlReadMemory:   %8.1f MB/s\n", mb / xml_time);
    figures.xml = mb / xml_time;
    std::printf("ratio:                    %8.1f x libxml2\n", xml_time / parse_time);
    }
#else
    std::printf("libxml2 comparison skipped: libxml2 (Debian libxml2-dev) was not found at build time\n");
#endif

    // Writing: every page parsed once, then written to memory in each pass.
    if (!alone) {
        std::vector<HtmlDoc*> docs;
        for (const Page& p : pages) docs.push_back(ParsePage(p));
        double write_time = 1e30;
        size_t written = 0;
        for (int pass = 0; pass < passes; ++pass) {
            written = 0;
            double start = CpuNow();
            for (HtmlDoc* doc : docs) {
                char* text = HtmlWriteMemory(doc, false);
                written += text ? std::strlen(text) : 0;
                MemFree(text);
            }
            write_time = std::min(write_time, CpuNow() - start);
        }
        for (HtmlDoc* doc : docs) HtmlDocFree(doc);
        std::printf("Pelicarte HtmlWriteMemory: %7.1f MB/s (%.1f MB written)\n",
                    static_cast<double>(written) / 1e6 / write_time, static_cast<double>(written) / 1e6);
    }

    // Memory, one page at a time: the peak of the parse above what was live
    // before it, and the tree that remains, against four times the page.
    KitMemSetFuncs(&CountingFuncs);
    size_t worst_peak = 0, worst_tree = 0, worst_size = 0, largest_peak = 0, largest_tree = 0;
    double worst_ratio = 0;
    for (const Page& p : pages) {
        size_t before = g_live;
        g_peak = g_live;
        HtmlDoc* doc = ParsePage(p);
        size_t tree = g_live - before;
        size_t peak = g_peak - before;
        HtmlDocFree(doc);
        if (p.bytes.size() == largest) {
            largest_peak = peak;
            largest_tree = tree;
        }
        double ratio = static_cast<double>(peak) / static_cast<double>(4 * p.bytes.size() + tree);
        if (ratio > worst_ratio) {
            worst_ratio = ratio;
            worst_peak = peak;
            worst_tree = tree;
            worst_size = p.bytes.size();
        }
    }
    KitMemSetFuncs(nullptr);
    std::printf("peak memory of a parse: at most %.2f of (4 x page + tree); worst page %zu bytes: peak %zu, tree %zu\n",
                worst_ratio, worst_size, worst_peak, worst_tree);
    std::printf("largest page %zu bytes: peak %zu, tree %zu\n", largest, largest_peak, largest_tree);
    return figures;
}

}  // namespace
