// The program as the kit starts it, for one test: a home of its own holding
// the preferences file given (none for an empty text), the help pages as an
// installed program's start-up puts them there, and a debug switch that
// sends the trace to the test, a working folder of its own, the
// program's resources, the steps before the kit (AppPreInit) and the task
// window with the program's handler and the command line given.  After it,
// every request has ended, every Doc and Sitebox is closed and the task
// tree is empty again, as at the start of a run.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "lib/crudtask.h"
#include "lib/tasks.h"
#include "plat/debug.h"
#include "res/resources.h"
#include "shell/services.h"
#include "shell/startup.h"
#include "shell/task.h"
#include "sitebox/services.h"
#include "tests/shell/prefshome.h"
#include "tests/support/nginx.h"

namespace shelltest {

// The trace lines written while a ProgramRun lives.
inline std::vector<std::string>& TraceLines() {
    static std::vector<std::string> lines;
    return lines;
}

// The Docs open, newest first.
inline std::vector<Doc*> OpenDocs() {
    std::vector<Doc*> docs;
    for (Doc* doc = DocFirst(); doc; doc = doc->next) docs.push_back(doc);
    return docs;
}

// Ends every request still queued: aborted, each ends at its next pass.
inline void EndRequests() {
    for (Crud* c = CrudRunQueue(); c->kind != CRUD_SENTINEL; c = c->next) CrudAbort(c);
    CrudRunAll();
}

class ProgramRun {
public:
    explicit ProgramRun(const std::vector<std::string>& args = {}, const std::string& prefs = "")
        : ProgramRun(prefs, WithArgs(args)) {}
    // With the kit's environment given (attributes, command line).
    ProgramRun(const std::string& prefs, const kittest::Options& options) {
        if (!prefs.empty()) home_.Write(prefs);
        home_.folder().Write("corvanel.ini", "[debug]\naux=1\n");
        testsupport::CopyHelpPages(home_.folder().path());
        TraceLines().clear();
        previousSink_ = PlatSetDebugSink([](const char* text) { TraceLines().push_back(text); });
        PlatDebugLogReset();
        StartupLoadChoice = 0;
        ResRegisterAll();
        AppPreInit(0, nullptr);
        app_ = std::make_unique<kittest::App>(AppTaskEventHandler, options);
    }
    ~ProgramRun() {
        app_.reset();
        EndRequests();
        DocReset();
        SiteboxFreeAll();
        WinFreeRegistry();
        TaskReset();
        PlatSetDebugSink(previousSink_);
        PlatDebugLogReset();
        TraceEnabled = 0;
        StartupLoadChoice = 0;
    }
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    kittest::App& app() { return *app_; }
    // Steps the virtual clock by the tick's 50 ms, with a short real wait
    // for the network between steps, until the condition holds: false once
    // the bound (20 virtual seconds) passed without it, so that a lost reply
    // fails the test instead of hanging it.
    bool TickUntil(const std::function<bool()>& done, int steps = 400) {
        for (int i = 0; i < steps; ++i) {
            if (done()) return true;
            if (app_->destroyed()) break;
            app_->advance(50);
            CrudWaitIdle(5);
        }
        return done();
    }
    // Ticks until the one page window shows its Doc loaded and read whole
    // (no longer locked by the load); answers the window, null when it
    // never does within TickUntil's bound.
    WINDOW TickUntilPageShown() {
        WINDOW win = NULL_WIN;
        bool shown = TickUntil([&] {
            int count = 0;
            WINDOW* wins = WinGetPageWins(&count);
            win = count == 1 ? wins[0] : NULL_WIN;
            PageView* view = win ? PageWinViewOf(win) : nullptr;
            return view && view->doc && (view->doc->flags & DOC_LOADED) && !(view->doc->flags & DOC_LOCKED);
        });
        return shown ? win : NULL_WIN;
    }
    const PrefsHome& home() const { return home_; }
    // The working folder the command line's relative paths are taken from.
    const std::string& cwd() const { return work_.path(); }

private:
    static kittest::Options WithArgs(const std::vector<std::string>& args) {
        kittest::Options options;
        options.args = args;
        return options;
    }

    PrefsHome home_;
    kittest::TempHome work_;
    PlatDebugSink previousSink_ = nullptr;
    std::unique_ptr<kittest::App> app_;
};

// The middle of the link area to the URL, in the drawing window's client
// coordinates; {-1, -1} when the page has none.
inline PNT LinkPoint(const PageView* view, const std::string& url) {
    for (int32_t i = 0; i < view->hotspotCount; ++i) {
        const Hotspot& h = view->hotspots[i];
        if (h.url && url == h.url)
            return PNT{short((h.top + h.bottom) / 2 - view->yOrigin), short((h.left + h.right) / 2 - view->xOrigin)};
    }
    return PNT{-1, -1};
}

// A click on the link to the URL, as the user makes it: false when the page
// shows no link to it.
inline bool ClickLink(const PageView* view, const std::string& url) {
    PNT at = LinkPoint(view, url);
    if (at.v < 0) return false;
    kittest::mouse(view->viewWindow, E_MOUSE_DOWN, at);
    kittest::mouse(view->viewWindow, E_MOUSE_UP, at);
    return true;
}

// The point at an offset of the VPara's text (the view's first paragraph
// when none is given), halfway down its line, in the drawing window's
// client coordinates.
inline PNT TextPoint(PageView* view, int32_t offset, VPara* vpara = nullptr) {
    TextPos at{};
    at.vpara = vpara ? vpara : view->root;
    at.offset = offset;
    at.flags = POS_PARA_VALID;
    ViewPositionToGeometry(view, &at);
    return PNT{short(at.y - view->yOrigin + at.lineAscent / 2), short(at.x - view->xOrigin)};
}
// A click there, as the user makes it, its events run.
inline void ClickAtOffset(kittest::App& app, PageView* view, int32_t offset, VPara* vpara = nullptr) {
    PNT click = TextPoint(view, offset, vpara);
    kittest::mouse(view->viewWindow, E_MOUSE_DOWN, click);
    kittest::mouse(view->viewWindow, E_MOUSE_UP, click);
    app.run_pending();
}

// A button of the page window's toolbar.
inline WINDOW ToolButton(WINDOW win, long id) {
    return toolbar_get_ctl_window(xvtcm_get_ctl_window(win, PAGE_CTL_TOOLBAR), id);
}

// nginx serving a file of the size at a limited rate (nginx's limit_rate:
// bytes a second, "k" and "m" allowed).
struct SlowServer {
    SlowServer(size_t bytes, const std::string& rate)
        : nginx("location /slow/ { limit_rate " + rate + "; }") {
        nginx.Put("slow/big.bin", std::string(bytes, 'b'));
    }
    std::string url() const { return nginx.Url("/slow/big.bin"); }
    testsupport::NginxServer nginx;
};

// A retrieve of the URL whose reply is read whole: its status and length
// once it has ended with one, or its release when it ended without.  Hooks
// run inside the done routine, inside the pass that ends the request.
struct Fetch {
    explicit Fetch(const std::string& url) : request(CrudNewGet(url.c_str(), nullptr)) {
        id = request->id;
        request->release = [](void* context) { static_cast<Fetch*>(context)->released = true; };
        CrudSubmit(request, Done, this);
    }
    static int Done(void* context, StoreId reply) {
        auto* f = static_cast<Fetch*>(context);
        StoredDocInfo info{};
        StoreReader* reader = StoreOpen(reply, &info);
        f->status = info.status;
        while (StoreGetc(reader) >= 0) ++f->length;
        StoreClose(reader);
        f->done = true;
        if (f->onDone) f->onDone();
        return 1;
    }
    bool queued() const { return CrudIsQueuedId(id); }

    Crud* request;  // valid while queued
    CrudId id;
    std::function<void()> onDone;
    int status = 0;
    long length = 0;
    bool done = false;
    bool released = false;
};

// A request whose done routine runs the hook inside the pass that answers
// it: a built-in page unless another name is given.
struct InsidePass {
    explicit InsidePass(std::function<void()> hook, const std::string& url = "kwx://hotlist")
        : hook(std::move(hook)) {
        CrudSubmit(CrudNewGet(url.c_str(), nullptr), Done, this);
    }
    static int Done(void* context, StoreId reply) {
        StoreClose(StoreOpen(reply, nullptr));
        static_cast<InsidePass*>(context)->hook();
        return 1;
    }
    std::function<void()> hook;
};

// A registered page window made by hand: a Doc of the URL shown through a
// new PageView whose window is a document window of the task window.  The
// window goes with the App if it goes first; the registration and the view
// go with this.
class PageWindow {
public:
    PageWindow(kittest::App& app, const char* url) {
        doc_ = DocCreate(url, nullptr, nullptr, nullptr);
        view_ = PageWinCreateView(doc_);
        RCT frame{10, 10, 210, 310};
        win_ = xvt_win_create(WIN_DOC, &frame, "page", 0, app.task(), 0, 0, kittest::ignore_events,
                              reinterpret_cast<long>(view_));
        view_->window = view_->viewWindow = view_->outputWindow = win_;
        WinRegisterPageWin(win_);
    }
    // The registry frees the views of a window it still finds, the whole
    // history of it (a load may have shown a later view there); those of one
    // the App took first are freed here.
    ~PageWindow() {
        bool registryFrees = xvt_vobj_is_valid(win_) && PageWinViewOf(win_);
        WinUnregisterPageWin(win_);
        if (xvt_vobj_is_valid(win_)) xvt_vobj_destroy(win_);
        if (!registryFrees) PageWinFreeView(view_, false);
    }
    PageWindow(const PageWindow&) = delete;
    PageWindow& operator=(const PageWindow&) = delete;

    Doc* doc() const { return doc_; }
    PageView* view() const { return view_; }
    WINDOW window() const { return win_; }

private:
    Doc* doc_ = nullptr;
    PageView* view_ = nullptr;
    WINDOW win_ = NULL_WIN;
};

// The user replaces the title field of the page window with the text and
// presses Enter.
inline void RetypeTitle(kittest::App& app, WINDOW win, const char* title) {
    WINDOW field = xvt_win_get_ctl(win, PAGE_CTL_TITLE);
    kittest::focus(field);
    kittest::press_key(field, Qt::Key_End);
    kittest::press_key(field, Qt::Key_Home, Qt::ShiftModifier);
    kittest::type_text(field, title);
    kittest::press_key(field, Qt::Key_Return);
    app.run_pending();
}

}  // namespace shelltest
