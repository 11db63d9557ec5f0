/*
 * Checks that RunTasks drives queued requests to their end and refuses when called from within a
 * pass, then how a busy destination is recognised and how a view is repainted. Requests are
 * submitted with KeepReplyId and the address of a StoreId, which receives the reply's id and so
 * must stay in place until the request has ended. ReadReply then gives the body to compare. The
 * requests work on files in a temporary folder, so no server is needed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "lib/crud.h"
#include "lib/crudtask.h"
#include "lib/store.h"
#include "lib/tasks.h"
#include "shell/services.h"
#include "tests/support/replies.h"
#include "tests/support/tempfolder.h"
#include "view/services.h"

namespace {

// A task whose one step runs RunTasks: a wait tried inside a pass.
struct WaitingTask : Task {
    // The refused RunTasks returns to its caller, so the step goes on to finish the task and a
    // single round is enough.
    int Step() override {
        RunTasks();
        return TaskFinish(this, 0);
    }
};

// Asks by id, not by pointer, so the question can still be put after the request has ended and its
// Crud is gone.
bool Queued(CrudId id) { return CrudFindById(id) != nullptr; }

}  // namespace

TEST(RunTasks, RunsEveryRequestToItsEnd) {
    testsupport::TempFolder folder;
    // Sized before the loop because each request is given the address of an element; a vector that
    // grew afterwards would move them.
    std::vector<StoreId> replies(3);
    std::vector<CrudId> ids;
    for (size_t i = 0; i < replies.size(); ++i) {
        std::string path = folder.Write("page" + std::to_string(i) + ".html", "<P>" + std::to_string(i));
        ids.push_back(CrudSubmit(CrudNewGet(path.c_str(), nullptr), testsupport::KeepReplyId, &replies[i])->id);
    }
    RunTasks();
    for (size_t i = 0; i < replies.size(); ++i) {
        EXPECT_FALSE(Queued(ids[i]));
        EXPECT_EQ(testsupport::ReadReply(replies[i]).body, "<P>" + std::to_string(i));
    }
    EXPECT_EQ(CrudRunQueue()->kind, CRUD_SENTINEL);
}

TEST(RunTasks, InsideAPassItRefusesAndReturns) {
    kittest::BoxRecorder boxes;
    testsupport::TempFolder folder;
    std::string path = folder.Write("later.html", "<P>later");
    StoreId reply = 0;
    CrudId id = CrudSubmit(CrudNewGet(path.c_str(), nullptr), testsupport::KeepReplyId, &reply)->id;
    // The pointer is not kept: TaskRunRound finds the new task by itself, and the task finishes
    // within its only step.
    new WaitingTask;
    TaskRunRound();
    EXPECT_EQ(boxes.texts(KIT_BOX_ERROR), std::vector<std::string>{"Internal Error: Recursive call to RunTasks"});
    // The same call succeeds once the pass is over, and the request submitted before the refusal
    // still gets its reply.
    RunTasks();
    EXPECT_FALSE(Queued(id));
    EXPECT_EQ(testsupport::ReadReply(reply).body, "<P>later");
}

TEST(AppIsDestinationBusy, WhileAStoreToTheNameIsOutstanding) {
    testsupport::TempFolder folder;
    std::string target = folder / "target.html";
    std::string other = folder.Write("other.html", "<P>other");
    StoreId body = testsupport::StoredDocument("<P>new", "text/html");
    StoreId stored = 0, read = 0;
    CrudSubmit(CrudNewUpdate(target.c_str(), nullptr, body), testsupport::KeepReplyId, &stored);
    CrudSubmit(CrudNewGet(other.c_str(), nullptr), testsupport::KeepReplyId, &read);
    struct Case {
        std::string name;
        bool busy;
    };
    // The match is on the whole name: target.htm is only the beginning of target.html and so is
    // not busy.
    const Case cases[] = {
        {target, true},
        {other, false},  // only read
        {folder / "target.htm", false},
        {folder / "TARGET.html", false},  // local names compare with case
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(AppIsDestinationBusy(c.name.c_str()), c.busy) << c.name;
    EXPECT_FALSE(AppIsDestinationBusy(nullptr));
    RunTasks();
    EXPECT_FALSE(AppIsDestinationBusy(target.c_str())) << "the store has ended";
    EXPECT_EQ(folder.Read("target.html"), "<P>new");
    testsupport::ReadReply(stored);
    testsupport::ReadReply(read);
    StoreClose(StoreOpen(body, nullptr));
}

TEST(PageWinInvalidateAll, PaintsTheViewsDrawingWindowAgainWhole) {
    kittest::App app;
    // An RCT is filled in the order top, left, bottom, right, so this frame is 120 high and 200
    // wide, and the drawing window below is 100 by 160.
    RCT frame{0, 0, 120, 200};
    WINDOW win = xvt_win_create(WIN_DOC, &frame, "page", 0, app.task(), 0, 0, kittest::ignore_events, 0);
    RCT client{0, 0, 100, 160};
    WINDOW drawing = xvt_win_create(WIN_PLAIN, &client, "", 0, win, 0, 0, kittest::ignore_events, 0);
    // Creating the windows causes paints of its own. They are run and forgotten here, so the
    // single update expected later can only come from PageWinInvalidateAll.
    app.run_pending();
    app.clear_events();
    PageView* view = PageWinCreateView(nullptr);
    view->window = win;
    // The frame and the drawing window differ in size, so an update of 100 by 160 shows which of
    // the two was invalidated.
    view->viewWindow = view->outputWindow = drawing;
    PageWinInvalidateAll(view);
    app.run_pending();
    ASSERT_EQ(app.updates(drawing).size(), 1u);
    RCT got = app.updates(drawing)[0];
    EXPECT_EQ((std::vector<int>{got.top, got.left, got.bottom, got.right}), (std::vector<int>{0, 0, 100, 160}));
    PageWinInvalidateAll(nullptr);
    PageWinFreeView(view, false);
}
