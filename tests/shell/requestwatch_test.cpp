/*
 * Checks how outstanding requests are found, waited for, aborted and described for a page view or
 * a Sitebox window. Ownership is read from the completion routine and the context a request
 * carries, so the helpers queue plain requests by hand with the routine and context of each kind.
 * The tests then put their questions while those requests are still in the queue. Contexts refer
 * to views and Siteboxes, so the requests have to end before these are freed; EndRequests does
 * that between cases and in the destructor of Windows.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "lib/crud.h"
#include "lib/crudtask.h"
#include "lib/strings.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "tests/shell/programrun.h"
#include "tests/support/daemon.h"
#include "tests/support/questions.h"
#include "tests/support/tempfolder.h"

namespace {

using shelltest::EndRequests;
using shelltest::InsidePass;
using shelltest::PageWindow;

// A URL on a loopback port nothing listens on: the requests below that the
// tests end are refused at once, never sent anywhere.
std::string Web(const std::string& path) {
    // The port is chosen once and kept, so two calls with the same path give equal strings. The
    // tests rely on that when they look up a URL they submitted earlier.
    static const std::string base = "http://127.0.0.1:" + std::to_string(testsupport::FreeLoopbackPort()) + "/";
    return base + path;
}

// Requests made by hand as the loads, stores, copies, reloads and deletes
// of the windows make them: each carries the context its completion routine
// says, and is released by its own routine when it ends without a reply.
Crud* Submit(Crud* request, CrudDoneFn done, void* context, CrudReleaseFn release) {
    // Set before the request is queued, so the routine is in place however early the request ends.
    request->release = release;
    return CrudSubmit(request, done, context);
}

// The context belongs to the request and is released with it. The optional out parameter only
// lends its address, which a test needs to name the load to be spared.
Crud* PageLoad(void* view, const std::string& url, uint16_t flags = 0, const char* destination = nullptr,
               LoadContext** context = nullptr) {
    LoadContext* load = LoadContextNew(view, url.c_str());
    load->flags = flags;
    load->destination = StrDup(destination);
    if (context) *context = load;
    return Submit(CrudNewGet(url.c_str(), nullptr), LoadPageDone, load, LoadContextRelease);
}

// A plain GET stands in for the store: the completion routine and context are what make it count
// as a save. That is why its URL is later reported as a busy destination and not as loading.
Crud* PageSave(void* view, const std::string& url) {
    return Submit(CrudNewGet(url.c_str(), nullptr), SavePageDone, SaveContextNew(nullptr, url.c_str(), view),
                  SaveContextRelease);
}

Crud* ManifestSave(Sitebox* sitebox, const std::string& url) {
    return Submit(CrudNewGet(url.c_str(), nullptr), SaveManifestDone, ManifestContextNew(sitebox, url.c_str()),
                  ManifestContextRelease);
}

Crud* BundleSave(Sitebox* sitebox, const std::string& url) {
    return Submit(CrudNewGet(url.c_str(), nullptr), SaveBundleDone, BundleContextNew(sitebox, url.c_str(), 0),
                  BundleContextRelease);
}

Crud* CopyStore(void* view, const std::string& destination) {
    return Submit(CrudNewGet(destination.c_str(), nullptr), LoadCopyStoreDone,
                  CopyContextNew(destination.c_str(), nullptr, view), CopyContextRelease);
}

// No release routine is given here, unlike in the other helpers.
Crud* Reload(Doc* doc) {
    return Submit(CrudNewGet(doc->url, nullptr), LoadReloadDocDone, LoadReloadDocContext(doc), nullptr);
}

// The context is a copy of the name, since callers pass temporary strings that are gone before the
// request ends.
Crud* Delete(const std::string& name) {
    return Submit(CrudNewDelete(name.c_str()), LoadDeleteDone, StrDup(name.c_str()), LoadDeleteRelease);
}

// Two page windows and a Sitebox with its window record, whose one page is
// the first window's Doc.
struct Windows {
    // Members are built in the order of their declaration, not of this list: base needs folder,
    // and both windows need the names made from them. Reordering the declarations would use
    // strings not yet built.
    explicit Windows(kittest::App& app)
        : base(folder / "box"),
          first(app, (base + "/index.html").c_str()),
          second(app, (folder / "other.html").c_str()) {
        sitebox = SiteboxNew(base.c_str());
        SiteboxAddPage(sitebox, "index.html", nullptr, first.doc());
        first.doc()->sitebox = sitebox;
        // AppFindWindowRequest takes views and this record through the same untyped pointer, so
        // the record gets its tag as well as its Sitebox; the rest stays zero.
        record.tag = SITEBOX_WIN_TAG;
        record.sitebox = sitebox;
        sitebox->window = &record;
    }
    // The order matters. Requests end first, while the views and the Sitebox named by their
    // contexts still exist. The Doc outlives the Sitebox, because the windows are destroyed after
    // this body, so its pointer is cleared before SiteboxFreeAll.
    ~Windows() {
        EndRequests();
        first.doc()->sitebox = nullptr;
        sitebox->window = nullptr;  // not the Sitebox's to free
        SiteboxFreeAll();
    }
    // A copy would share the Sitebox, whose window pointer leads to the record inside the
    // original.
    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;

    // Nothing is written in it: the names only have to be the test's own.
    testsupport::TempFolder folder;
    std::string base;  // of the Sitebox
    PageWindow first;
    PageWindow second;
    Sitebox* sitebox;
    SiteboxWin record{};
};

}  // namespace

TEST(RequestWaits, FromADoneRoutineEachRefusesWithTheInternalError) {
    kittest::App app;
    Windows windows(app);
    testsupport::TempFolder folder;
    const std::string path = folder.Write("page.html", "<P>page");
    const std::function<void()> waits[] = {
        [] { RunTasks(); },
        [&] { RunTasksForWindow(windows.second.view()); },
        [&] { RunTasksForSitebox(windows.sitebox); },
        [] { RunTasksForSitebox(nullptr); },
    };
    for (const auto& wait : waits) {
        // One recorder for each round, so each kind of wait must raise exactly one box itself.
        kittest::BoxRecorder boxes;
        CrudId pending = PageLoad(windows.second.view(), path)->id;
        // Arranges for the wait to be called from the completion of a request for path, which
        // CrudRunAll then reaches. The load queued just before must end in the same run, although
        // the wait was refused.
        InsidePass inside(wait, path);
        CrudRunAll();
        EXPECT_EQ(boxes.texts(KIT_BOX_ERROR), std::vector<std::string>{"Internal Error: Recursive call to RunTasks"});
        EXPECT_FALSE(CrudIsQueuedId(pending)) << "the pass went on after the refusal";
    }
}

TEST(RequestWaits, EachWaitsForItsOwnRequestsOnlyAndAWindowlessSiteboxForAll) {
    shelltest::SlowServer server(100 * 1024, "100k");
    kittest::App app;
    Windows windows(app);
    testsupport::TempFolder folder;
    const std::string path = folder.Write("page.html", "<P>page");
    // A second view on the first window. Its load has to be waited for through the first view,
    // which shows that requests are matched by window and not by view.
    PageView* sameWindow = PageWinCreateView(windows.first.doc());
    sameWindow->window = windows.first.window();
    // This load belongs to the second window and is slow enough to be still queued after each of
    // the four waits, so a wait that ran the whole queue would be noticed.
    CrudId slow = PageLoad(windows.second.view(), server.url())->id;
    struct Case {
        const char* name;
        // A function rather than a finished request, so that each one is queued just before its
        // own wait and an earlier wait cannot finish it.
        std::function<Crud*()> request;
        std::function<void()> wait;
    };
    const Case cases[] = {
        {"a window's own load", [&] { return PageLoad(windows.first.view(), path); },
         [&] { RunTasksForWindow(windows.first.view()); }},
        {"the load of another view in the same window", [&] { return PageLoad(sameWindow, path); },
         [&] { RunTasksForWindow(windows.first.view()); }},
        {"a Sitebox's manifest store", [&] { return ManifestSave(windows.sitebox, path); },
         [&] { RunTasksForSitebox(windows.sitebox); }},
        {"the load of a view of a Sitebox's page", [&] { return PageLoad(windows.first.view(), path); },
         [&] { RunTasksForSitebox(windows.sitebox); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CrudId own = c.request()->id;
        c.wait();
        EXPECT_FALSE(CrudIsQueuedId(own));
        EXPECT_TRUE(CrudIsQueuedId(slow)) << "another window's load goes on";
    }
    // A Sitebox without a window waits for every request of the program.
    // The slow file is no page the program shows: it is offered for saving.
    testsupport::AnswerNextQuestion(app, "No");
    // The slow load has nothing to do with this Sitebox, yet it must have ended when the wait
    // returns.
    windows.sitebox->window = nullptr;
    RunTasksForSitebox(windows.sitebox);
    EXPECT_FALSE(CrudIsQueuedId(slow));
    EXPECT_EQ(CrudRunQueue()->kind, CRUD_SENTINEL);
    windows.sitebox->window = &windows.record;
    // Freed only now that the queue is empty, since a load's context pointed at this view.
    PageWinFreeView(sameWindow, false);
}

TEST(AppFindWindowRequest, FindsTheRequestsOfTheWindowByTheirCompletion) {
    kittest::App app;
    Windows windows(app);
    PageView* sameWindow = PageWinCreateView(windows.second.doc());
    sameWindow->window = windows.second.window();
    void* page = windows.first.view();
    void* other = windows.second.view();
    void* box = &windows.record;
    struct Case {
        const char* name;
        std::function<Crud*()> request;
        void* belongsTo;  // the one record of the three that finds it; null for none
    };
    // A completion alone does not settle the owner. The reload of the first window's Doc belongs
    // to the Sitebox window and not to the page window showing it, while a delete belongs to the
    // Sitebox only if its name is the base or one of its pages.
    const Case cases[] = {
        {"page load", [&] { return PageLoad(page, Web("a.html")); }, page},
        {"page load of another view of the window", [&] { return PageLoad(sameWindow, Web("b.html")); }, other},
        {"page load for no view", [&] { return PageLoad(nullptr, Web("c.html")); }, nullptr},
        {"page save", [&] { return PageSave(other, Web("d.html")); }, other},
        {"manifest store", [&] { return ManifestSave(windows.sitebox, windows.base + "/document.qdx"); }, box},
        {"bundle", [&] { return BundleSave(windows.sitebox, Web("box.mgb")); }, box},
        {"copy asked by a page", [&] { return CopyStore(page, windows.base + "/copied.html"); }, page},
        {"reload of a Sitebox's page", [&] { return Reload(windows.first.doc()); }, box},
        {"reload of a page of no Sitebox", [&] { return Reload(windows.second.doc()); }, nullptr},
        {"delete of the Sitebox's base", [&] { return Delete(windows.base); }, box},
        {"delete of one of its pages", [&] { return Delete(windows.base + "/index.html"); }, box},
        {"delete of another name", [&] { return Delete(windows.folder / "elsewhere.html"); }, nullptr},
        {"an aborted load still belongs", [&] {
             Crud* c = PageLoad(page, Web("e.html"));
             CrudAbort(c);
             return c;
         }, page},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Crud* request = c.request();
        // Each request is looked for through all three records: the expected one must find it and
        // the other two must get null. For a case that belongs to nobody, all three get null.
        for (void* record : {page, other, box})
            EXPECT_EQ(AppFindWindowRequest(record), record == c.belongsTo ? request : nullptr);
        // Empties the queue, so the next case cannot find this request instead of its own.
        EndRequests();
    }
    EXPECT_EQ(AppFindWindowRequest(nullptr), nullptr);
    // The first of two, in queue order.
    Crud* first = PageSave(page, Web("f.html"));
    // A save followed by a load: the save is found because it was queued first, whatever the kind
    // of the two.
    PageLoad(page, Web("g.html"));
    EXPECT_EQ(AppFindWindowRequest(page), first);
    EndRequests();
    PageWinFreeView(sameWindow, false);
}

TEST(AppAbortViewLoads, EachModeSparesWhatItsCallersKeep) {
    kittest::App app;
    Windows windows(app);
    PageView* view = windows.first.view();
    // These number both the requests and the columns of aborted, so the order here, in the
    // submissions and in the rows of the table must stay the same.
    enum { PLAIN, TO_FILE, NEW_WINDOW, SPARED, LINK_SUGGESTIONS, OTHER_SAVE, OTHER_WINDOW, COUNT };
    struct Case {
        int mode;
        int answer;
        std::vector<bool> aborted;  // by the requests above
    };
    // Only the test mode answers 1, telling that there is something to abort while marking
    // nothing. Reading the row for close, Back and Forward: the plain load, the new window's load
    // and the link suggestions are aborted, while the load to a file, the spared load, the other
    // save and the other window's load go on.
    const Case cases[] = {
        {ABORT_TEST, 1, {false, false, false, false, false, false, false}},
        {ABORT_ALL, 0, {true, true, true, false, true, false, false}},  // Stop
        {ABORT_SPARE_FILE_COPIES, 0, {true, false, true, false, true, false, false}},  // close, Back, Forward
        {ABORT_SPARE_COPIES_AND_NEW_WINDOWS, 0, {true, false, false, false, true, false, false}},  // a link followed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        LoadContext* spared = nullptr;
        std::vector<Crud*> requests(COUNT);
        requests[PLAIN] = PageLoad(view, Web("plain.html"));
        // The temporary path lives until the end of this statement, and PageLoad copies it before
        // that.
        requests[TO_FILE] = PageLoad(view, Web("file.html"), 0, (windows.folder / "file.html").c_str());
        requests[NEW_WINDOW] = PageLoad(view, Web("new.html"), LOAD_NEW_WINDOW);
        requests[SPARED] = PageLoad(view, Web("own.html"), 0, nullptr, &spared);
        // This and the next request are both saves of the same view and differ only in their
        // address, which decides that one is aborted and the other left.
        requests[LINK_SUGGESTIONS] = PageSave(view, Web("MG/PeliLink?page=1"));
        requests[OTHER_SAVE] = PageSave(view, Web("saved.html"));
        requests[OTHER_WINDOW] = PageLoad(windows.second.view(), Web("other.html"));
        // Cleared so that any text found after the call was put there in this round; in the test
        // mode it must stay empty.
        view->statusText[0] = '\0';
        EXPECT_EQ(AppAbortViewLoads(view, c.mode, spared), c.answer);
        std::string lastAborted;
        // The requests can still be read through their pointers: aborting only marks them, and
        // they leave the queue in EndRequests below.
        for (int i = 0; i < COUNT; ++i) {
            EXPECT_EQ((requests[i]->flags & CRUD_ABORTED) != 0, c.aborted[i]) << i;
            if (c.aborted[i]) lastAborted = requests[i]->status;
        }
        // The view shows the status of the last request aborted, in the order they were queued.
        EXPECT_EQ(std::string(view->statusText), lastAborted);
        // In the three aborting modes the link suggestions, at index 4, are the last request hit.
        if (c.mode != 0) {
            EXPECT_EQ(lastAborted, "aborted " + Web("MG/PeliLink?page=1"));
        }
        EndRequests();
    }
    // The test mode finds nothing once only the spared load is left.
    LoadContext* own = nullptr;
    PageLoad(view, Web("own.html"), 0, nullptr, &own);
    // The same load gives 0 when named as spared and 1 when not, so the answer depends on the
    // spared context and not merely on an empty queue.
    EXPECT_EQ(AppAbortViewLoads(view, ABORT_TEST, own), 0);
    EXPECT_EQ(AppAbortViewLoads(view, ABORT_TEST, nullptr), 1);
}

TEST(AppViewRequestStatus, OneRequestShowsItsTextAndNameAndMoreTheirCount) {
    kittest::App app;
    Windows windows(app);
    PageView* view = windows.first.view();
    EXPECT_EQ(AppViewRequestStatus(view), nullptr);
    // Both parts are made longer than the 80 characters shown of each: 100 letters of status and
    // an address of over 120. The expected text is 80 characters, a space and 80 more, 161 in all.
    const std::string longUrl = Web(std::string(120, 'u'));
    Crud* load = PageLoad(view, longUrl);
    CrudSetStatus(load, "%s", std::string(100, 's').c_str());
    ASSERT_NE(AppViewRequestStatus(view), nullptr);
    EXPECT_EQ(std::string(AppViewRequestStatus(view)), std::string(80, 's') + " " + longUrl.substr(0, 80));
    // Publishing and deletes are not shown; another window's load neither.
    BundleSave(windows.sitebox, Web("box.mgb"));
    Delete(windows.base + "/index.html");
    PageLoad(windows.second.view(), Web("other.html"));
    // Unchanged although three more requests are queued; had one of them counted, the text would
    // have turned into a number.
    EXPECT_EQ(std::string(AppViewRequestStatus(view)), std::string(80, 's') + " " + longUrl.substr(0, 80));
    PageSave(view, Web("saved.html"));
    CopyStore(view, windows.base + "/copy.html");
    // The three are the long load, the save and the copy.
    EXPECT_EQ(std::string(AppViewRequestStatus(view)), "3 requests outstanding");
    // The Sitebox's window: its manifest store and the reload of its page.
    Crud* manifest = ManifestSave(windows.sitebox, windows.base + "/document.qdx");
    CrudSetStatus(manifest, "storing");
    // For a manifest store the name shown is the Sitebox's base, not the address of the
    // document.qdx being stored.
    EXPECT_EQ(std::string(AppViewRequestStatus(&windows.record)), "storing " + windows.base);
    Reload(windows.first.doc());
    // Only the manifest store and the reload count here. The bundle and the delete of this Sitebox
    // are still queued but left out, as are the three requests of the page view.
    EXPECT_EQ(std::string(AppViewRequestStatus(&windows.record)), "2 requests outstanding");
    EXPECT_EQ(AppViewRequestStatus(nullptr), nullptr);
}

TEST(RequestWatchers, TellWhatIsLoadedAndWhereOutstandingTransfersWrite) {
    kittest::App app;
    Windows windows(app);
    PageView* view = windows.first.view();
    PageLoad(view, Web("page.html"));
    PageLoad(view, Web("pic.gif"), 0, (windows.folder / "pic.gif").c_str());
    CopyStore(view, windows.base + "/copy.html");
    PageSave(view, Web("saved.html"));
    // The flag is added after submission but before any pass has run the request.
    Crud* head = PageLoad(view, Web("head.html"));
    head->flags |= CRUD_HEAD_ONLY;
    // A delete that carries the completion of a page load. Its URL must not be reported as
    // loading, so the routine alone is not enough: the request also has to be a retrieve.
    Submit(CrudNewDelete(Web("deleted.html").c_str()), LoadPageDone, LoadContextNew(view, Web("deleted.html").c_str()),
           LoadContextRelease);
    struct Case {
        std::string name;
        bool loading;
        bool busy;
    };
    // One request can answer for two names: the load of pic.gif makes its URL loading and its file
    // busy, but neither name is both.
    const Case cases[] = {
        {Web("page.html"), true, false},
        {Web("PAGE.html"), false, false},  // URLs compare with case
        {Web("pic.gif"), true, false},
        {windows.folder / "pic.gif", false, true},  // the load's file
        {windows.base + "/copy.html", false, true},  // the copy's
        {Web("saved.html"), false, true},  // the stored page
        {Web("head.html"), true, false},  // a retrieve too
        {Web("deleted.html"), false, false},
        {windows.folder / "PIC.gif", false, false},  // local names compare with case
        {Web("other.html"), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AppIsUrlLoading(c.name.c_str()) != 0, c.loading) << c.name;
        EXPECT_EQ(AppIsDestinationBusy(c.name.c_str()), c.busy) << c.name;
    }
    EXPECT_EQ(AppIsUrlLoading(nullptr), 0);
    EXPECT_FALSE(AppIsDestinationBusy(nullptr));
}
