// A real site as a graph: the Rust book (Debian's rust-doc) Webized, its
// graph shown radial and as a tree, saved as pictures in the build folder for
// a person to look at.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "document/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "lib/crud.h"
#include "lib/crudtask.h"
#include "lib/tasks.h"
#include "res/resources.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "tests/support/netprefs.h"
#include "tests/support/passes.h"
#include "tests/support/tempfolder.h"

namespace {

const char kBook[] = "/usr/share/doc/rust-doc/html/book";

bool Idle() { return CrudRunQueue()->kind == CRUD_SENTINEL; }

}  // namespace

TEST(GraphDemonstration, TheRustBookWebizedShowsAsRingsAndAsATree) {
    if (access((std::string(kBook) + "/index.html").c_str(), R_OK) != 0)
        GTEST_SKIP() << "rust-doc is not installed (scripts/packages.sh test): no book to show";
    testsupport::TempFolder folder;
    const std::string place = folder / "book";
    std::filesystem::create_directories(place);
    // Its pages only: the pictures and fonts would be pages too, but the
    // largest page (print.html, the whole book) only slows the scan.
    for (const auto& entry : std::filesystem::directory_iterator(kBook))
        if (entry.path().extension() == ".html" && entry.path().filename() != "print.html")
            std::filesystem::copy_file(entry.path(), place + "/" + entry.path().filename().string());
    testsupport::NetworkPrefs prefs;
    kittest::App app;
    ResRegisterAll();
    CrudStartPump();
    ASSERT_EQ(WebizeDirChosen(nullptr, place.c_str(), nullptr), 1);
    ASSERT_TRUE(testsupport::PassUntil(Idle, 120));
    Sitebox* box = SiteboxFind(place.c_str());
    ASSERT_NE(box, nullptr);
    if (!box->window) SiteboxOpenWindow(box, NULL_WIN);
    app.run_pending();
    ASSERT_NE(box->window, nullptr);
    SiteboxWin* win = box->window;
    int pages = 0;
    for (SiteboxPage* p = box->firstPage; p; p = p->next) ++pages;
    EXPECT_GT(pages, 50);
    for (int16_t kind : {SITEBOX_GRAPH_RADIAL, SITEBOX_GRAPH_TREE}) {
        GraphCleanUpCommand(win, kind);
        GraphScrollToPage(win, box->firstPage);
        app.run_pending();
        for (SiteboxPage* p = box->firstPage; p; p = p->next) {
            EXPECT_EQ(p->node.right - p->node.left, 32) << p->name;
            EXPECT_LE(p->node.right, win->contentWidth) << p->name;
            EXPECT_LE(p->node.bottom, win->contentHeight) << p->name;
        }
        QImage shot = kittest::grab(win->graph);
        EXPECT_TRUE(shot.save(kind == SITEBOX_GRAPH_RADIAL ? "graph_rust_book_radial.png" : "graph_rust_book_tree.png"));
    }
    for (Crud* c = CrudRunQueue(); c->kind != CRUD_SENTINEL; c = c->next) CrudAbort(c);
    CrudRunAll();
    DocReset();
    SiteboxFreeAll();
}
