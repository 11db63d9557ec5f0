#include "kit/app.h"

#include <QApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "kit/accel.h"
#include "kit/attr.h"
#include "kit/menu.h"
#include "kit/object.h"
#include "kit/print.h"
#include "kit/task.h"
#include "kit/timer.h"
#include "kit/typeface.h"
#include "kit/update.h"
#include "kit/win.h"

namespace {

bool g_test_mode = false;
bool g_destroyed = false;
bool g_destroying = false;
bool g_quit_allowed = false;
WINDOW g_task = NULL_WIN;
std::vector<std::string> g_args;
std::vector<KIT_APP_ARG> g_arg_records;

// A session's end arrives as SIGTERM: the signal handler only writes a byte,
// and the event loop turns it into E_QUIT.
int g_signal_pipe[2] = {-1, -1};
struct sigaction g_old_term;
// Set by the handler itself: what a long loop can see before the event loop
// runs again.
volatile sig_atomic_t g_session_ending = 0;

void OnTerm(int) {
    g_session_ending = 1;
    if (g_signal_pipe[1] < 0) return;
    char byte = 1;
    if (write(g_signal_pipe[1], &byte, 1) < 0) {
        // Nothing to do: the pipe is full, a quit is already on its way.
    }
}

std::unique_ptr<QSocketNotifier> WatchTerm() {
    if (pipe2(g_signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;
    struct sigaction sa {};
    sa.sa_handler = OnTerm;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, &g_old_term);
    auto notifier = std::make_unique<QSocketNotifier>(g_signal_pipe[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [] {
        char buf[16];
        while (read(g_signal_pipe[0], buf, sizeof buf) > 0) {
        }
        KitAppQuit(FALSE);
    });
    return notifier;
}

void UnwatchTerm() {
    if (g_signal_pipe[0] < 0) return;
    sigaction(SIGTERM, &g_old_term, nullptr);
    close(g_signal_pipe[0]);
    close(g_signal_pipe[1]);
    g_signal_pipe[0] = g_signal_pipe[1] = -1;
}

void RecordArgs(int argc, char** argv) {
    g_args.clear();
    g_arg_records.clear();
    for (int i = 1; i < argc; ++i)
        if (argv && argv[i]) g_args.emplace_back(argv[i]);
    for (std::string& a : g_args) g_arg_records.push_back(KIT_APP_ARG{a.data()});
}

// The test driver's application lives for the whole test program: Qt wants
// one per process, and cannot delete it once its own globals are gone at exit.
QApplication* TestApplication() {
    static int argc = 1;
    static char name[] = "kittest";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

void Begin(EVENT_HANDLER task_handler, const KIT_CONFIG* config) {
    // Qt has set the locale from the environment; numbers in stored files
    // keep a decimal point whatever the user's locale says.
    std::setlocale(LC_NUMERIC, "C");
    g_destroyed = g_destroying = false;
    g_session_ending = 0;
    KitAttrApplyStyle();
    // The program decides when it ends, not the last window's closing.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    KitObject* screen = KitObjectNew(WIN_SCREEN, NULL_WIN);
    screen->place = KitPlace::Screen;
    screen->created = true;
    screen->visible = true;
    g_task = KitTaskCreate(screen->handle, config ? config->task_title : "", task_handler);
    KitObjectFind(g_task)->visible = true;
    if (config) KitMenuSetBar(g_task, config->menu_bar_id);
    KitAccelInstall();
    QMainWindow* main = KitTaskMainWindow();
    main->show();
    main->activateWindow();
    EVENT ev{};
    ev.type = E_CREATE;
    KitSend(g_task, ev);
}

}  // namespace

void xvt_app_create(int argc, char** argv, unsigned long, EVENT_HANDLER task_handler, const KIT_CONFIG* config) {
    if (g_test_mode) {
        TestApplication();
        RecordArgs(argc, argv);
        Begin(task_handler, config);
        return;
    }
    // QApplication takes its own options out of argc and argv.
    int qt_argc = argc;
    QApplication app(qt_argc, argv);
    RecordArgs(qt_argc, argv);
    // Watched before the task window shows: a session may end at once, and
    // the signal's own action would end the program uncleanly.
    std::unique_ptr<QSocketNotifier> term = WatchTerm();
    Begin(task_handler, config);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, [](QSessionManager& manager) {
        if (!KitAppQuit(TRUE)) manager.cancel();
    });
    if (!g_destroyed) app.exec();
    if (!g_destroyed) xvt_app_destroy();
    term.reset();
    UnwatchTerm();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    KitTypefaceForgetFaces();
}

void xvt_app_destroy() {
    if (g_destroying || g_destroyed) return;
    g_destroying = true;
    WINDOW screen = reinterpret_cast<WINDOW>(xvt_vobj_get_attr(NULL_WIN, ATTR_SCREEN_WINDOW));
    // The screen's other children (windows of their own, pixmaps) go before
    // the task window, which goes last with its MDI children before it.
    if (KitObject* s = KitObjectFind(screen)) {
        std::vector<WINDOW> children = s->children;
        for (WINDOW child : children)
            if (child != g_task) KitObjectDestroy(child);
    }
    KitObjectDestroy(g_task);
    KitObjectDestroy(screen);
    g_task = NULL_WIN;
    g_destroyed = true;
    g_destroying = false;
    KitTimersReset();
    KitUpdateReset();
    if (!g_test_mode && QCoreApplication::instance()) QCoreApplication::exit(0);
}

void xvt_app_allow_quit() { g_quit_allowed = true; }

bool KitAppSessionEnding() { return g_session_ending != 0 && !g_destroyed; }

KIT_APP_ARG* xvt_app_get_file(int index) {
    if (index < 0 || static_cast<size_t>(index) >= g_arg_records.size()) return nullptr;
    return &g_arg_records[static_cast<size_t>(index)];
}

void KitAppDeletePending() {
    if (QCoreApplication::instance()) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void xvt_app_process_pending_events() {
    if (!QCoreApplication::instance()) return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    KitTimersRunDue();
    KitUpdateFlush();
}

BOOLEAN xvt_app_escape(int code, PRINT_RCD* rec, long* out) {
    KitPrintInfo info;
    if (code != XVT_ESC_GET_PRINTER_INFO || !out || !KitPrintGetInfo(rec, &info)) return FALSE;
    out[0] = info.height;
    out[1] = info.width;
    out[2] = info.ppi_y;
    out[3] = info.ppi_x;
    return TRUE;
}

void KitAppSetTestMode(bool on) {
    g_test_mode = on;
    KitTimersSetManual(on);
}

bool KitAppTestMode() { return g_test_mode; }
bool KitAppDestroyed() { return g_destroyed; }

bool KitAppQuit(BOOLEAN query) {
    if (!KitObjectFind(g_task)) return true;
    g_quit_allowed = false;
    if (!query) g_session_ending = 1;
    EVENT ev{};
    ev.type = E_QUIT;
    ev.v.query = query;
    KitSend(g_task, ev);
    if (query) return g_quit_allowed;
    // A session that ends does not wait for the program.
    if (!g_destroyed) xvt_app_destroy();
    return true;
}

void KitAppSignalSessionEnd() { OnTerm(SIGTERM); }
