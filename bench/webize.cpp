// The whole-Sitebox link check of a local folder: Webize run on it (on the
// driver's offscreen application, with the program's resources), the task
// tree stepped until the run ends.  Prints the wall time of the run, the
// process's peak resident memory, the pages it holds and fetched, and the
// broken links (the referring page and the name the folder lacks), sorted.
// Usage: bench_webize FOLDER
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "document/services.h"
#include "kit/test_driver.h"
#include "lib/crud.h"
#include "lib/crudtask.h"
#include "lib/tasks.h"
#include "res/resources.h"
#include "shell/services.h"
#include "sitebox/services.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_webize FOLDER\n");
        return 2;
    }
    kittest::App app;
    ResRegisterAll();
    StyleInit(nullptr);
    CrudStartPump();
    std::string folder = argv[1];
    auto start = std::chrono::steady_clock::now();
    if (!WebizeDirChosen(nullptr, folder.c_str(), nullptr)) {
        std::fprintf(stderr, "bench_webize: %s was not listed\n", folder.c_str());
        return 1;
    }
    // A local folder's requests are answered within the pass that asks.
    while (CrudRunQueue()->kind != CRUD_SENTINEL) TaskRunRound();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);

    Sitebox* box = SiteboxFind(folder.c_str());
    if (!box) {
        std::fprintf(stderr, "bench_webize: no Sitebox for %s\n", folder.c_str());
        return 1;
    }
    int pages = 0, html = 0;
    std::vector<std::pair<std::string, std::string>> broken;
    for (const SiteboxPage* page = box->firstPage; page; page = page->next) {
        if (page->flags & SITEBOX_PAGE_MEMBER) {
            ++pages;
            if (SiteboxPageIsHtml(page)) ++html;
        } else if (!(page->flags & SITEBOX_PAGE_EXTERNAL)) {
            for (const SiteboxLink* link = page->linksIn; link; link = link->next)
                broken.emplace_back(link->page->name, page->name);
        }
    }
    std::sort(broken.begin(), broken.end());
    std::printf("webize %s: %d pages, %d HTML pages scanned, %zu broken links\n", folder.c_str(), pages, html,
                broken.size());
    std::printf("wall %.3f s, peak RSS %ld KB\n", seconds, usage.ru_maxrss);
    for (const auto& [from, name] : broken) std::printf("broken %s %s\n", from.c_str(), name.c_str());
    return 0;
}
