/*
 * Checks what a tick does by moving the test clock on by TICK_MILLIS at a time. Requests are
 * queued with CrudSubmit and make no progress until a tick runs a pass over them. A built-in kwx
 * page is finished in one pass, so its callback runs inside the tick, while a load from the slow
 * server stays open over several.
 */
#include <gtest/gtest.h>

#include <string>

#include "document/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "shell/services.h"
#include "shell/tick.h"
#include "tests/shell/programrun.h"

namespace {

using shelltest::PageWindow;
using shelltest::ProgramRun;

const char PREFS[] = "1 1 0\nStartup type: 0\n\nCopyURLs 0\n\n";

// A page load for the view: its status text shows in the view's window.
Crud* LoadFor(PageView* view, const std::string& url) {
    Crud* request = CrudNewGet(url.c_str(), nullptr);
    request->release = LoadContextRelease;
    return CrudSubmit(request, LoadPageDone, LoadContextNew(view, url.c_str()));
}

}  // namespace

TEST(Tick, RunsItsStepsOutsideAPassAndOnlyTheBlinkAndPassInsideOne) {
    // The body of 204,800 bytes comes slowly enough that the load is still under way when the
    // second tick looks for its status text.
    shelltest::SlowServer server(200 * 1024, "50k");
    ProgramRun run({"-page"}, PREFS);
    PageWindow page(run.app(), "http://test/page.html");
    const std::string url = server.url();
    LoadFor(page.view(), url);
    // A start value other than the empty string shows whether the callback ran at all.
    std::string shownInside = "unset";
    shelltest::Fetch inside("kwx://hotlist");
    inside.onDone = [&] {
        // Blanked first, so that text found after the nested TickDispatch could only have been put
        // there by it.
        page.view()->statusText[0] = '\0';
        TickDispatch();
        shownInside = page.view()->statusText;
    };
    // The first tick starts both; the built-in page ends inside the pass.
    run.app().advance(TICK_MILLIS);
    EXPECT_TRUE(inside.done);
    EXPECT_EQ(shownInside, "");
    // The next one, outside any pass, shows the load's state in its window.
    run.app().advance(TICK_MILLIS);
    std::string shown = page.view()->statusText;
    EXPECT_NE(shown.find(" " + url), std::string::npos) << shown;
    EXPECT_FALSE(run.app().destroyed());
}

TEST(Tick, TheBuiltInHotListPageIsAnEmptyListForNow) {
    ProgramRun run({"-page"}, PREFS);
    Crud* request = CrudNewGet("kwx://hotlist", nullptr);
    std::string page;
    int status = 0;
    // A lambda with captures does not convert to a plain function pointer, so the results travel
    // through the context pointer. The struct and the locals it points to must live until the tick
    // has run the callback.
    struct Reply {
        std::string* page;
        int* status;
    } reply{&page, &status};
    CrudSubmit(request, [](void* context, StoreId id) {
        auto* r = static_cast<Reply*>(context);
        StoredDocInfo info{};
        StoreReader* reader = StoreOpen(id, &info);
        *r->status = info.status;
        *r->page += info.type ? info.type : "";
        *r->page += "|";
        // An int holds the character because a negative value marks the end.
        for (int c; (c = StoreGetc(reader)) >= 0;) *r->page += static_cast<char>(c);
        StoreClose(reader);
        return 1;
    }, &reply);
    run.app().advance(TICK_MILLIS);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(page, "text/html|<HTML><HEAD><TITLE>Pelicarte Hotlist</TITLE></HEAD><BODY></BODY></HTML>");
}
