// Any bytes pasted into a Sitebox window as its Paste reads the clipboard,
// or named as an import: as a "LINK" block as it stands, as an "XLNK" block
// as it stands, as the URL of an "XLNK" block (a path below the fuzz folder,
// after a page was cut there into the clipboard transfer file), or as the
// path below the fuzz folder that Import is given.  The first byte picks the
// kind, the second the Sitebox's name type and the page cut.
// - Nothing is read past the block (the sanitizers).
// - No file appears or changes outside the Sitebox's folder (the clipboard
//   transfer file aside), nor in a folder inside it.
// - A file that appears in the Sitebox's folder has a name valid for the
//   name type, and is a member page of that name.
// - A member's file is not replaced: the question before it goes unanswered.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "kit/dm.h"
#include "kit/test_driver.h"
#include "lib/crudtask.h"
#include "lib/memory.h"
#include "lib/xlocal/namerules.h"
#include "res/resources.h"
#include "shell/msgbox.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "tests/fuzz/fuzzpage.h"
#include "tests/support/tempfolder.h"
#include "tests/support/viewharness.h"

namespace {

using fuzzpage::Check;

// The pages a cut may take, below the fuzz folder.
const char* const CUT_PAGES[] = {"src/page.htm", "src/Long Name.html", "src/sub/deep.htm", "src/UPPER.HTM"};

testsupport::TempFolder* g_folder = nullptr;
Sitebox* g_box = nullptr;
std::string g_base;
// Every file below the fuzz folder as it was, by path.
std::map<std::string, std::string> g_files;

void Walk(const std::string& dir, std::map<std::string, std::string>& out) {
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string path = dir + "/" + name;
        struct stat st{};
        if (lstat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            Walk(path, out);
        } else {
            FILE* f = std::fopen(path.c_str(), "rb");
            std::string bytes;
            char chunk[4096];
            for (size_t n; f && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.append(chunk, n);
            if (f) std::fclose(f);
            out[path] = bytes;
        }
    }
    closedir(d);
}

void Settle() {
    for (int round = 0; round < 3; ++round) {
        RunTasks();
        for (int i = 0; i < 400 && CrudActiveCount() != 0; ++i)
            if (!CrudRunPass()) CrudWaitIdle(1);
    }
    RunTasks();
}

std::string Block(const std::string& url) { return "t" + std::string(1, '\0') + url + std::string(1, '\0'); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzpage::harness = new testsupport::ViewHarness();
    KitSetBoxPresenter(fuzzpage::QuietBoxes);
    // Questions answered as no one is there to: the first button not taken.
    MsgUnattended = true;
    ResRegisterAll();
    g_folder = new testsupport::TempFolder();
    g_folder->Write("outside/kept.htm", "<P>kept");
    g_folder->Write("src/page.htm", "<P>page");
    g_folder->Write("src/Long Name.html", "<P>long");
    g_folder->Write("src/sub/deep.htm", "<P>deep");
    g_folder->Write("src/UPPER.HTM", "<P>upper");
    g_folder->Write("box/index.htm", "<P>home");
    g_base = *g_folder / "box";
    g_box = SiteboxNew(g_base.c_str());
    SiteboxAddPage(g_box, "index.htm", "text/html", nullptr)->flags |= SITEBOX_PAGE_MEMBER;
    SiteboxOpenWindow(g_box, NULL_WIN);
    fuzzpage::harness->app().run_pending();
    Walk(g_folder->path(), g_files);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    g_box->nameType = data[1] & 1 ? SITEBOX_NAMES_LONG : SITEBOX_NAMES_SHORT;
    const std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::string below = g_folder->path() + "/" + std::string(bytes.c_str());
    WINDOW win = g_box->window->window;
    switch (data[0] % 4) {
        case 0: kittest::clipboard_set({{"application/x-pelikit-LINK", bytes}}); break;
        case 1: kittest::clipboard_set({{"application/x-pelikit-XLNK", bytes}}); break;
        case 2: {
            const char* cut = CUT_PAGES[(data[1] >> 1) % (sizeof CUT_PAGES / sizeof *CUT_PAGES)];
            LoadCopyToClipFile((*g_folder / cut).c_str(), nullptr, [](bool) {});
            Settle();
            kittest::clipboard_set({{"application/x-pelikit-XLNK", Block(below)}});
            break;
        }
        default: kittest::clipboard_clear(); break;
    }
    if (data[0] % 4 == 3)
        SiteboxImport(g_box, below.c_str(), -1, -1);
    else
        SiteboxWinPaste(win);
    Settle();

    std::map<std::string, std::string> now;
    Walk(g_folder->path(), now);
    char* clip = LoadClipFilePath();
    const std::string clipPath = clip ? clip : "";
    MemFree(clip);
    for (const auto& [path, content] : now) {
        if (path == clipPath) continue;
        auto was = g_files.find(path);
        if (was != g_files.end()) {
            Check(was->second == content, "no file changes (a member is not replaced unasked)");
            continue;
        }
        Check(path.compare(0, g_base.size() + 1, g_base + "/") == 0, "no file appears outside the Sitebox's folder");
        std::string name = path.substr(g_base.size() + 1);
        Check(name.find('/') == std::string::npos, "nor in a folder inside it");
        std::string checked = name;
        Check(!NameIsInvalid(checked.data(), g_box->nameType, false), "a new file's name is valid for the name type");
        SiteboxPage* page = SiteboxFindPage(g_box, name.c_str());
        Check(page && (page->flags & SITEBOX_PAGE_MEMBER), "a new file is a member page");
        unlink(path.c_str());
    }
    // Back to the one page the Sitebox started with.
    for (int bound = 0; bound < 64; ++bound) {
        SiteboxPage* added = g_box->firstPage;
        while (added && std::string(added->name) == "index.htm") added = added->next;
        if (!added) break;
        std::string name = added->name;
        SiteboxRemovePageByName(g_box, name.c_str());
        if (SiteboxFindPage(g_box, name.c_str()) == added) SiteboxRemovePage(g_box, added, 1);
    }
    g_box->window->selected = nullptr;
    return 0;
}
