// Round trip of real pages: every .html and .htm file under the folders given
// is parsed, written, parsed again and written again.  A page passes when the
// two written texts are the same bytes and the two documents are the same but
// for what the writer changes on the first save.  Prints how many pass, and
// for each page that does not, where the texts or documents first differ.
//
//   bench_roundtrip [--quiet] [FOLDER...]
//
// Without a folder it reads the default corpus (bench/pages.h).
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/pages.h"
#include "kit/dm.h"
#include "lib/lhtml/tags.h"
#include "tests/support/htmlroundtrip.h"

namespace {

std::map<std::string, int> g_boxes;
void CountBox(KitBoxKind, const char* text) { ++g_boxes[text]; }

}  // namespace

int main(int argc, char** argv) {
    bool quiet = false;
    std::vector<std::string> folders;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quiet") == 0)
            quiet = true;
        else
            folders.push_back(argv[i]);
    }
    KitSetBoxPresenter(CountBox);
    HtmlInitTables();
    std::vector<std::string> paths = BenchPagePaths(BenchFolders(folders));
    int passed = 0, text_failures = 0, doc_failures = 0;
    for (const std::string& path : paths) {
        std::string url = "file://" + path;
        HtmlRoundTrip r = HtmlRunRoundTrip(BenchReadPage(path), url.c_str());
        if (r.TextsEqual() && r.DocsEqual()) {
            ++passed;
            continue;
        }
        if (!r.TextsEqual()) ++text_failures;
        if (!r.DocsEqual()) ++doc_failures;
        if (quiet) continue;
        std::printf("FAIL %s\n", path.c_str());
        if (!r.TextsEqual()) std::printf(" texts differ %s\n", HtmlFirstDifference(r.first, r.second).c_str());
        if (!r.DocsEqual()) std::printf(" documents differ %s\n", HtmlFirstDifference(r.before, r.after).c_str());
    }
    std::printf("%d of %zu pages pass the round trip (%d with written texts that differ, %d with documents that differ)\n",
                passed, paths.size(), text_failures, doc_failures);
    for (const auto& [text, count] : g_boxes) std::printf("box shown %d times: %s\n", count, text.c_str());
    return 0;
}
