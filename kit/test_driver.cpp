/*
 * Drives the kit from tests as a user would and records what the program does in return. An App
 * installs observers, a virtual clock and presenters that stand in for modal dialogs, then starts
 * the program; tests send input through real Qt events and read events, drawing, windows and
 * dialogs back. Recordings, scripted answers and the clock are shared by the whole process, so
 * only one App may live at a time. Input may destroy its own target, so handles are looked up
 * again or widgets held in QPointers between steps. Queued work is delivered by run_pending, and
 * time moves only through advance.
 */
#include "kit/test_driver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QEventLoop>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>

#include "kit/app.h"
#include "kit/attr.h"
#include "kit/clipboard.h"
#include "kit/control.h"
#include "kit/ctl.h"
#include "kit/dlg.h"
#include "kit/errmsg.h"
#include "kit/font.h"
#include "kit/fsys.h"
#include "kit/help.h"
#include "kit/image.h"
#include "kit/list.h"
#include "kit/mem.h"
#include "kit/menu.h"
#include "kit/object.h"
#include "kit/palette.h"
#include "kit/print.h"
#include "kit/screen.h"
#include "kit/surface.h"
#include "kit/task.h"
#include "kit/text.h"
#include "kit/textedit.h"
#include "kit/timer.h"
#include "kit/update.h"
#include "kit/vobj.h"
#include "kit/widget.h"
#include "plat/tick.h"

namespace kittest {

namespace {

// One log for all recorders: creating, clearing or destroying any of them empties it.
std::vector<Box>& Log() {
    static std::vector<Box> log;
    return log;
}

void RecordingPresenter(KitBoxKind kind, const char* text) {
    Log().push_back(Box{kind, text ? text : ""});
    // Throws once the box is logged, so the code that raised a fatal error does not carry on, and
    // the test can both catch the exception and read the text.
    if (kind == KIT_BOX_FATAL) throw FatalExit(text ? text : "");
}

// The kit's clock while an App lives. It starts at the option's value and stands still until
// advance moves it, so timers never depend on how fast a test runs.
uint32_t g_now = 0;
uint32_t VirtualNow() { return g_now; }

std::vector<Event> g_events;
std::vector<DrawCall> g_draws;
bool g_record_all = false;
WINDOW g_record_win = NULL_WIN;
bool g_app_alive = false;

void ObserveEvent(WINDOW win, const EVENT& ev) { g_events.push_back(Event{win, ev}); }

std::vector<HelpCall> g_help_calls;
void ObserveHelp(const KitHelpCall& call) { g_help_calls.push_back(call); }

void ObserveDraw(WINDOW win, const KitDrawCall& c) {
    // A fresh App has g_record_all false and g_record_win null, so drawing in real windows is
    // dropped until record_draws picks a window.
    if (!g_record_all && win != g_record_win) return;
    g_draws.push_back(DrawCall{win, c.call, c.args, c.text, c.tools, c.clipped, c.clip});
}

// The attribute comes back as a long that holds the handle.
WINDOW AttrWindow(long attr) { return reinterpret_cast<WINDOW>(xvt_vobj_get_attr(NULL_WIN, attr)); }

KitCanvas* CanvasOf(WINDOW win) {
    KitObject* obj = KitObjectFind(win);
    return obj ? obj->canvas.data() : nullptr;
}

QScrollBar* BarOf(WINDOW win, SCROLL_TYPE type) {
    KitObject* obj = KitObjectFind(win);
    return obj ? obj->bars[type].widget.data() : nullptr;
}

}  // namespace

// One struct serves every kind of dialog, each using its own fields. Untouched defaults mean a
// refusal: FL_CANCEL for the file dialogs, ok false for font and page setup.
struct Script::Answer {
    ModalKind kind = MODAL_DIALOG;
    // 0 accepts whichever modal dialog comes up; another value must equal the dialog's resource
    // id.
    long res_id = 0;
    std::function<void(WINDOW)> dialog;
    FL_STATUS status = FL_CANCEL;
    std::string path;
    bool ok = false;
    std::string family;
    long size = 0;
    unsigned long style = 0;
};

namespace {

std::deque<Script::Answer> g_answers;
// Entries are added before an answer is looked for, so a dialog nobody scripted is still listed.
std::vector<Shown> g_shown;

const char* KindName(ModalKind kind) {
    switch (kind) {
    case MODAL_DIALOG: return "modal dialog";
    case MODAL_FILE_OPEN: return "file-open dialog";
    case MODAL_FILE_SAVE: return "file-save dialog";
    case MODAL_FONT: return "font dialog";
    case MODAL_PAGE_SETUP: return "page setup dialog";
    }
    return "dialog";
}

// The next answer when it is for this kind of dialog; else the test fails.
bool NextAnswer(ModalKind kind, const std::string& what, Script::Answer* out) {
    // Answers are used strictly in the order scripted.
    if (g_answers.empty()) {
        ADD_FAILURE() << KindName(kind) << " " << what << " was shown with no answer scripted";
        return false;
    }
    // On a mismatch the answer stays at the front of the queue, where it can still serve a later
    // dialog of its own kind.
    if (g_answers.front().kind != kind) {
        ADD_FAILURE() << KindName(kind) << " " << what << " was shown where the script expected a "
                      << KindName(g_answers.front().kind);
        return false;
    }
    *out = std::move(g_answers.front());
    g_answers.pop_front();
    return true;
}

// Plays the user of a modal dialog: lets it show, runs the scripted callback, delivers what that
// set going and expects the dialog to be gone. Each of these steps may destroy the dialog, so the
// handle is looked up again after each, and obj is not used once events have run.
void AnswerDialog(WINDOW dlg) {
    KitObject* obj = KitObjectFind(dlg);
    if (!obj) return;
    // Built now because the messages further down may be needed after the object is gone.
    std::string what = "\"" + obj->title + "\" (" + std::to_string(obj->res_id) + ")";
    g_shown.push_back(Shown{MODAL_DIALOG, obj->res_id, obj->title, "", ""});
    Script::Answer answer;
    bool ok = NextAnswer(MODAL_DIALOG, what, &answer);
    // Here the answer has already been taken from the queue, unlike with a wrong kind: its
    // callback is skipped and it does not come back for the next dialog.
    if (ok && answer.res_id != 0 && answer.res_id != obj->res_id) {
        ADD_FAILURE() << "modal dialog " << what << " was shown where the script expected dialog " << answer.res_id;
        ok = false;
    }
    // The dialog shows and takes the activation before the user answers.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (ok && answer.dialog && KitObjectFind(dlg)) answer.dialog(dlg);
    if (!KitObjectFind(dlg)) return;
    // What the answer set going may close it yet.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (!KitObjectFind(dlg)) return;
    // Reported only when the callback had its chance. After a missing or wrong answer the test has
    // failed already, and the dialog is just cleaned up.
    if (ok) ADD_FAILURE() << "modal dialog " << what << " is still open after its scripted answer";
    // Destroyed in either case, so a dialog the test forgot to close does not stay behind.
    xvt_vobj_destroy(dlg);
}

FL_STATUS AnswerFile(KitFileKind kind, const FILE_SPEC* spec, const char* prompt, std::string* path) {
    ModalKind modal = kind == KIT_FILE_OPEN ? MODAL_FILE_OPEN : MODAL_FILE_SAVE;
    // The lengths are bounded by the arrays, so a name that fills its array without a terminator
    // is still read correctly. A folder "/tmp" and a name "a.txt" are noted as "/tmp/a.txt".
    std::string start = std::string(spec->dir.path, strnlen(spec->dir.path, sizeof spec->dir.path)) + "/" +
                        std::string(spec->name, strnlen(spec->name, sizeof spec->name));
    g_shown.push_back(Shown{modal, 0, prompt ? prompt : "", "", start});
    Script::Answer answer;
    if (!NextAnswer(modal, "\"" + g_shown.back().text + "\"", &answer)) {
        g_shown.back().answer = "cancel";
        return FL_CANCEL;
    }
    *path = answer.path;
    // Notes the chosen path or, when the script gave none, the status as a number.
    g_shown.back().answer = answer.path.empty() ? std::to_string(answer.status) : answer.path;
    return answer.status;
}

// Notes "cancel" first and overwrites it only once an accepted answer has been applied, so the
// early return needs no bookkeeping.
BOOLEAN AnswerFont(FONT_OBJ font) {
    char family[256];
    xvt_font_get_family(font, family, sizeof family);
    g_shown.push_back(Shown{MODAL_FONT, 0, family, "cancel", ""});
    Script::Answer answer;
    if (!NextAnswer(MODAL_FONT, std::string("for \"") + family + "\"", &answer) || !answer.ok) return FALSE;
    xvt_font_set_family(font, answer.family.c_str());
    xvt_font_set_size(font, answer.size);
    unsigned long bits = FS_BOLD | FS_ITALIC;
    // Only bold and italic follow the script. Other style bits the font already had are kept, and
    // other bits in the scripted style are ignored.
    xvt_font_set_style(font, (xvt_font_get_style(font) & ~bits) | (answer.style & bits));
    g_shown.back().answer = answer.family + " " + std::to_string(answer.size) + " " + std::to_string(answer.style);
    return TRUE;
}

// The print record is left alone: a test can accept or refuse the dialog but not change the
// settings.
BOOLEAN AnswerPageSetup(PRINT_RCD*) {
    g_shown.push_back(Shown{MODAL_PAGE_SETUP, 0, "", "cancel", ""});
    Script::Answer answer;
    if (!NextAnswer(MODAL_PAGE_SETUP, "", &answer) || !answer.ok) return FALSE;
    g_shown.back().answer = "ok";
    return TRUE;
}

// The queue belongs to the file, not to a Script object, so answers pushed through any Script join
// the same line.
void Push(Script::Answer answer) { g_answers.push_back(std::move(answer)); }

Script::Answer Make(ModalKind kind) {
    Script::Answer a;
    a.kind = kind;
    return a;
}

}  // namespace

// Like the other scripting calls it returns the script, so answers can be chained in the order the
// dialogs will appear.
Script& Script::dialog(std::function<void(WINDOW)> answer, long res_id) {
    Answer a = Make(MODAL_DIALOG);
    a.dialog = std::move(answer);
    a.res_id = res_id;
    Push(std::move(a));
    return *this;
}

Script& Script::file_open(FL_STATUS status, const std::string& path) {
    Answer a = Make(MODAL_FILE_OPEN);
    a.status = status;
    a.path = path;
    Push(std::move(a));
    return *this;
}

Script& Script::file_save(FL_STATUS status, const std::string& path) {
    Answer a = Make(MODAL_FILE_SAVE);
    a.status = status;
    a.path = path;
    Push(std::move(a));
    return *this;
}

Script& Script::font(const std::string& family, long size, unsigned long style) {
    Answer a = Make(MODAL_FONT);
    a.ok = true;
    a.family = family;
    a.size = size;
    a.style = style;
    Push(std::move(a));
    return *this;
}

Script& Script::font_cancel() {
    // A font answer as Make leaves it has ok false, which AnswerFont treats as a cancel.
    Push(Make(MODAL_FONT));
    return *this;
}

Script& Script::page_setup(bool ok) {
    Answer a = Make(MODAL_PAGE_SETUP);
    a.ok = ok;
    Push(std::move(a));
    return *this;
}

const std::vector<Shown>& Script::shown() const { return g_shown; }
// Answers no dialog has taken yet. The App's destructor fails the test when any remain.
size_t Script::unused() const { return g_answers.size(); }

void Script::clear() {
    g_answers.clear();
    g_shown.clear();
}

// Keeps the presenter it replaces, so recorders can nest if they are destroyed in reverse order.
// They still share one log, so an inner one wipes what the outer one had gathered.
BoxRecorder::BoxRecorder() : previous_(KitSetBoxPresenter(RecordingPresenter)) { Log().clear(); }

BoxRecorder::~BoxRecorder() {
    KitSetBoxPresenter(previous_);
    Log().clear();
}

const std::vector<Box>& BoxRecorder::boxes() const { return Log(); }

std::vector<std::string> BoxRecorder::texts(KitBoxKind kind) const {
    std::vector<std::string> out;
    for (const Box& b : Log())
        if (b.kind == kind) out.push_back(b.text);
    return out;
}

void BoxRecorder::clear() { Log().clear(); }

// Resets the recordings, installs every hook and applies the options before the program starts, so
// events, drawing and dialogs from its start-up are already caught. Returns when the start-up's
// queued work has been delivered.
App::App(EVENT_HANDLER task_handler, Options options) {
    // The clock, observers and presenters exist once per process; a second App would take them
    // from the first, and its destructor would then remove them.
    if (g_app_alive) throw std::logic_error("one kittest::App at a time");
    g_app_alive = true;
    // Set before the clock is swapped in, so the kit never reads the previous test's time.
    g_now = options.clock_start;
    old_clock_ = PlatSetClock(VirtualNow);
    g_events.clear();
    g_draws.clear();
    g_record_all = false;
    g_record_win = NULL_WIN;
    KitSetEventObserver(ObserveEvent);
    KitSetDrawObserver(ObserveDraw);
    g_help_calls.clear();
    KitSetHelpObserver(ObserveHelp);
    KitPrintClearJobs();
    KitAppSetTestMode(true);
    KitAttrSetFixedMetrics(options.fixed_metrics);
    // Overrides go in before creation, so the task window is already laid out with them.
    for (auto [attr, value] : options.attrs) KitAttrOverride(attr, value);
    if (!options.font_families.empty()) KitTypefaceSetFamilies(options.font_families);
    KitTypefaceSetMapRule(options.font_rule);
    KitScrResetCounters();
    KitCursorResetCounters();
    script_.clear();
    KitSetModalHook(AnswerDialog);
    KitSetFilePresenter(AnswerFile);
    KitSetFontPresenter(AnswerFont);
    KitSetPageSetupPresenter(AnswerPageSetup);

    std::vector<std::string> argv_text = {"pelicart"};
    argv_text.insert(argv_text.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv;
    // These point into the strings of argv_text, which must therefore not grow or change from here
    // on.
    for (std::string& a : argv_text) argv.push_back(a.data());
    // The array ends with a null, as main's argv does, but the count passed below leaves it out.
    argv.push_back(nullptr);
    KIT_CONFIG config{1000, 103, "Pelicart", "Pelicarte", options.task_title.c_str()};
    xvt_app_create(static_cast<int>(argv_text.size()), argv.data(), 0, task_handler ? task_handler : ignore_events,
                   &config);
    run_pending();
}

// Shuts the program down first and delivers what that queued while presenters and observers are
// still in place, so a dialog raised on the way out can still use its answer. Only then are unused
// answers reported and the process-wide state put back for the next test.
App::~App() {
    // The program may have destroyed itself during the test, and the shutdown must not run twice.
    if (!KitAppDestroyed()) xvt_app_destroy();
    run_pending();
    if (script_.unused() > 0) ADD_FAILURE() << script_.unused() << " scripted answers were never used";
    script_.clear();
    KitSetModalHook(nullptr);
    KitSetFilePresenter(nullptr);
    KitSetFontPresenter(nullptr);
    KitSetPageSetupPresenter(nullptr);
    KitPrintForceInvalid(false);
    KitPrintToPdf(std::string(), 0);
    KitPrintClearJobs();
    KitClipboardReset();
    if (QClipboard* cb = QGuiApplication::clipboard()) cb->clear();
    KitSetHelpObserver(nullptr);
    g_help_calls.clear();
    KitSetEventObserver(nullptr);
    KitSetDrawObserver(nullptr);
    KitAttrClearOverrides();
    KitAttrSetFixedMetrics(false);
    KitTypefaceReset();
    KitTimersReset();
    KitUpdateReset();
    KitCursorResetCounters();
    KitScrResetCounters();
    // Put back after the timers are reset, so no timer set on virtual time is ever compared with
    // the other clock.
    PlatSetClock(old_clock_);
    g_events.clear();
    g_draws.clear();
    // Cleared last: from here on another App may be built.
    g_app_alive = false;
}

WINDOW App::task() const { return AttrWindow(ATTR_TASK_WINDOW); }
WINDOW App::screen() const { return AttrWindow(ATTR_SCREEN_WINDOW); }

// Delivers everything due at the present virtual time without moving the clock. Each round sends
// posted events, lets Qt process its queue, carries out deferred deletions, flushes updates and
// runs due timers.
void App::run_pending() {
    // Events beget events (an update posts a repaint, a destroy a deletion):
    // go round until a round finds nothing left to do.
    for (int round = 0; round < 100; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Qt holds deleteLater back for the event loop it was called under, so processEvents alone
        // may leave such objects alive; they are sent their deletion explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bool delivered = KitUpdateFlush();
        KitTimersRunDue();
        // The pending check comes after the timers, so an update asked for by a timer gets another
        // round. A round that delivered something is also followed by one more, as its handlers
        // may have queued work.
        if (!delivered && !KitUpdatePending()) break;
    }
}

// Steps from one due timer to the next instead of jumping to the end, so each handler sees the
// time it was due. From 100, advance(50) with timers due at 110 and 130 stops at 110, then at 130,
// and ends at 150. A timer that a handler sets within the span is run as well.
void App::advance(uint32_t ms) {
    uint32_t target = g_now + ms;
    uint32_t due;
    while (KitTimersNextDue(&due) && PlatTickReached(target, due)) {
        // An overdue timer runs at the present time; the clock is never turned back to meet it.
        if (!PlatTickReached(g_now, due)) g_now = due;
        KitTimersRunDue();
        run_pending();
    }
    g_now = target;
    run_pending();
}

uint32_t App::now() const { return g_now; }

// Runs body from inside a running event loop, for code that behaves differently there. The zero
// timer fires once exec has started, and capturing by reference works because exec does not return
// before the body is done.
void App::run_in_loop(const std::function<void()>& body) {
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        body();
        loop.quit();
    });
    loop.exec();
}

bool App::destroyed() const { return KitAppDestroyed(); }
bool App::quit(BOOLEAN query) { return KitAppQuit(query); }

const std::vector<Event>& App::events() const { return g_events; }

// The types come in the order the events were sent, with events of other windows left out.
std::vector<EVENT_TYPE> App::event_types(WINDOW win) const {
    std::vector<EVENT_TYPE> out;
    for (const Event& e : g_events)
        if (e.win == win) out.push_back(e.ev.type);
    return out;
}

std::vector<RCT> App::updates(WINDOW win) const {
    std::vector<RCT> out;
    for (const Event& e : g_events)
        if (e.win == win && e.ev.type == E_UPDATE) out.push_back(e.ev.v.update.rct);
    return out;
}

void App::clear_events() { g_events.clear(); }

// NULL_WIN means every window. Calls recorded so far are kept, so use clear_draws for a fresh
// start.
void App::record_draws(WINDOW win) {
    g_record_all = win == NULL_WIN;
    g_record_win = win;
}

const std::vector<DrawCall>& App::draws() const { return g_draws; }
void App::clear_draws() { g_draws.clear(); }

// Takes a snapshot of the kit's live objects, in the kit's own order. The entries are copies and
// do not follow later changes.
std::vector<ObjectInfo> objects() {
    std::vector<ObjectInfo> out;
    QList<QMdiSubWindow*> stack;
    if (QMdiArea* area = KitTaskMdiArea()) stack = area->subWindowList(QMdiArea::StackingOrder);
    for (KitObject* obj : KitObjectList()) {
        ObjectInfo info{};
        info.handle = obj->handle;
        info.type = obj->type;
        info.res_id = obj->res_id;
        info.ctl_id = obj->ctl_id;
        info.title = obj->title;
        info.parent = obj->parent;
        info.visible = xvt_vobj_is_visible(obj->handle);
        info.enabled = obj->enabled;
        xvt_vobj_get_outer_rect(obj->handle, &info.rect);
        info.data = obj->data;
        // For objects outside the MDI area z is their sequence number. MDI children get their
        // place in the stacking order instead, 0 at the bottom, so z values of the two sorts
        // cannot be compared.
        info.z = static_cast<int>(obj->sequence);
        if (auto* sub = qobject_cast<QMdiSubWindow*>(obj->frame.data())) info.z = static_cast<int>(stack.indexOf(sub));
        out.push_back(info);
    }
    return out;
}

// Answers the first match in the kit's object order, or null; when several windows share the id,
// the later ones are not reachable this way. The two searches below work alike.
WINDOW find_by_res(long res_id) {
    for (const ObjectInfo& o : objects())
        if (o.res_id == res_id) return o.handle;
    return NULL_WIN;
}

WINDOW find_by_title(const std::string& title) {
    for (const ObjectInfo& o : objects())
        if (o.title == title) return o.handle;
    return NULL_WIN;
}

WINDOW find_by_type(WIN_TYPE type) {
    for (const ObjectInfo& o : objects())
        if (o.type == type) return o.handle;
    return NULL_WIN;
}

WINDOW active() { return KitTaskActiveChild(); }
WINDOW focused() { return xvt_scr_get_focus_vobj(); }
bool valid(WINDOW win) { return xvt_vobj_is_valid(win); }

size_t live_objects() {
    // The screen and task windows are left out, so the count falls to 0 once the program has
    // destroyed all it made itself.
    size_t n = 0;
    for (KitObject* obj : KitObjectList())
        if (obj->place != KitPlace::Screen && obj->place != KitPlace::Task) ++n;
    return n;
}

long live_images() { return KitImageLiveCount(); }
long live_palettes() { return KitPaletteLiveCount(); }

QImage grab(WINDOW win) {
    KitSurface* s = KitSurfaceOf(win);
    // A deep copy, so a picture taken before an action can be compared with one taken after it. A
    // window without a surface gives a null image.
    return s ? s->image.copy() : QImage();
}

QImage shown(WINDOW win) {
    KitSurface* s = KitSurfaceOf(win);
    // Differs from grab in going through KitSurfaceShown, so a limited palette shows in the
    // result.
    return s ? KitSurfaceShown(*s, s->image.rect()) : QImage();
}

QImage grab_frame(WINDOW win) {
    KitObject* obj = KitObjectFind(win);
    if (!obj || !obj->frame) return QImage();
    // Renders the frame widget with its children, so decorations and controls appear that the
    // backing image does not hold.
    return obj->frame->grab().toImage();
}

// Gives the place of the client area's top left corner within grab_frame's picture; without a
// frame or client it is (0, 0).
QPoint client_origin(WINDOW win) {
    KitObject* obj = KitObjectFind(win);
    if (!obj || !obj->frame || !obj->client) return QPoint();
    return obj->client->mapTo(obj->frame, QPoint(0, 0));
}

uint32_t pixel(WINDOW win, int x, int y) {
    KitSurface* s = KitSurfaceOf(win);
    // A real colour is masked to 24 bits, white being 0x00FFFFFF, so 0xFFFFFFFF cannot be mistaken
    // for a pixel.
    if (!s || !s->image.rect().contains(x, y)) return 0xFFFFFFFFu;
    return s->image.pixel(x, y) & 0xFFFFFF;
}

QRegion pending(WINDOW win) {
    KitObject* obj = KitObjectFind(win);
    return obj ? obj->invalid : QRegion();
}

long beeps() { return KitScrBeepCount(); }
long busy_cursors() { return KitBusyCursorCount(); }
long hidden_pointers() { return KitHideCursorCount(); }
bool busy_shown() { return KitBusyCursorShown(); }
bool pointer_hidden() { return KitPointerHidden(); }
CURSOR cursor(WINDOW win) { return KitCursorOf(win); }
WINDOW trap_owner() { return KitPointerTrapOwner(); }

void press_key(WINDOW win, int qt_key, Qt::KeyboardModifiers modifiers, const QString& text) {
    QWidget* target = QApplication::focusWidget();
    // A live window gets the key on its canvas, or on its frame when it has none. A null win means
    // whatever widget has the focus, and a handle no longer valid sends nothing at all.
    if (KitObject* obj = KitObjectFind(win)) target = obj->canvas ? obj->canvas.data() : obj->frame.data();
    else if (win) target = nullptr;
    if (!target) return;
    QKeyEvent press(QEvent::KeyPress, qt_key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, qt_key, modifiers, text);
    if (!win || KitObjectFind(win)) QApplication::sendEvent(target, &release);
}

// Delivers text as an input method commits it, in one piece and without key events, which is how
// composed characters arrive.
void commit_text(WINDOW win, const QString& text) {
    QWidget* target = CanvasOf(win);
    if (!target) return;
    QInputMethodEvent ev;
    ev.setCommitString(text);
    QApplication::sendEvent(target, &ev);
}

namespace {

// A mouse event of the kind at a point of the widget.
void SendMouseEvent(QWidget* target, EVENT_TYPE kind, QPointF local, Qt::MouseButton button,
                    Qt::KeyboardModifiers modifiers, Qt::MouseButtons held) {
    QEvent::Type type = QEvent::MouseMove;
    // Qt lists the buttons that are down after the event: a press or double click includes its own
    // button, a release does not. Other buttons down at the time come in through held.
    Qt::MouseButtons buttons = held;
    switch (kind) {
    case E_MOUSE_DOWN: type = QEvent::MouseButtonPress, buttons |= button; break;
    case E_MOUSE_UP: type = QEvent::MouseButtonRelease; break;
    case E_MOUSE_DBL: type = QEvent::MouseButtonDblClick, buttons |= button; break;
    // A move is caused by no button, so the one given is dropped; a drag is expressed through
    // held.
    default: button = Qt::NoButton; break;
    }
    QMouseEvent ev(type, local, local, target->mapToGlobal(local), button, buttons, modifiers);
    QApplication::sendEvent(target, &ev);
}

}  // namespace

// The point is in client coordinates, and PNT's h and v become Qt's x and y. A window without a
// canvas gets nothing.
void mouse(WINDOW win, EVENT_TYPE kind, PNT where, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
           Qt::MouseButtons held) {
    if (KitCanvas* target = CanvasOf(win))
        SendMouseEvent(target, kind, QPointF(where.h, where.v), button, modifiers, held);
}

namespace {

// One wheel event at a point of the widget; true when the widget took it.
bool SendWheel(QWidget* target, QPointF local, QPoint angle, Qt::KeyboardModifiers modifiers) {
    QWheelEvent ev(local, target->mapToGlobal(local), QPoint(), angle, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                   false);
    bool taken = QApplication::sendEvent(target, &ev);
    // Delivery alone is not enough: a widget that has no use for the wheel ignores the event, and
    // the caller then tries its parent.
    return taken && ev.isAccepted();
}

QPoint WheelAngle(int delta, Qt::Orientation orientation) {
    return orientation == Qt::Vertical ? QPoint(0, delta) : QPoint(delta, 0);
}

}  // namespace

// Turns the wheel over a point of the client area. The innermost child there gets it first, then
// its parents up to the canvas, until one accepts it. A window without a canvas gets nothing.
void wheel(WINDOW win, PNT where, int delta, Qt::KeyboardModifiers modifiers, Qt::Orientation orientation) {
    KitCanvas* canvas = CanvasOf(win);
    if (!canvas) return;
    QPoint at(where.h, where.v);
    // Qt passes only the wheel of the user's own hand up to the parents: a
    // sent event stops at its first widget, so the walk up is done here.
    QPointer<QWidget> w = canvas->childAt(at);
    if (!w) w = canvas;
    while (w) {
        // The point is mapped anew for each widget, as each expects it in its own coordinates.
        if (SendWheel(w, QPointF(w->mapFrom(canvas, at)), WheelAngle(delta, orientation), modifiers)) return;
        // The handler may have deleted the widget, which empties w, and the walk goes no higher
        // than the canvas.
        if (!w || w == canvas) return;
        w = w->parentWidget();
    }
}

void scroll_action(WINDOW win, SCROLL_TYPE type, QAbstractSlider::SliderAction action) {
    // Goes through the slider's own action, so the bar emits the signals it would for a click on
    // an arrow or the trough.
    if (QScrollBar* bar = BarOf(win, type)) bar->triggerAction(action);
}

void scroll_drag(WINDOW win, SCROLL_TYPE type, int pos) {
    QScrollBar* bar = BarOf(win, type);
    if (!bar) return;
    // Only the first call of a drag presses the thumb; later calls move it on within the same drag
    // until scroll_release. With the slider down, Qt reports the new position as a thumb movement.
    if (!bar->isSliderDown()) bar->setSliderDown(true);
    bar->setSliderPosition(pos);
}

void scroll_release(WINDOW win, SCROLL_TYPE type) {
    if (QScrollBar* bar = BarOf(win, type)) bar->setSliderDown(false);
}

void scroll_wheel(WINDOW win, SCROLL_TYPE type, int delta) {
    QScrollBar* bar = BarOf(win, type);
    // A user cannot turn the wheel over a bar that is not showing.
    if (!bar || !bar->isVisible()) return;
    SendWheel(bar, QPointF(bar->rect().center()), WheelAngle(delta, Qt::Vertical), Qt::NoModifier);
}

int scroll_thumb(WINDOW win, SCROLL_TYPE type) {
    QScrollBar* bar = BarOf(win, type);
    // The thumb's place, which during a drag can differ from the bar's value. -1 means the window
    // has no such bar.
    return bar ? bar->sliderPosition() : -1;
}

void close_box(WINDOW win) {
    KitObject* obj = KitObjectFind(win);
    if (!obj || !obj->frame) return;
    QCloseEvent ev;
    // Sent straight to the frame, so its close handling runs, but without the hiding that
    // QWidget::close does itself once the event is accepted.
    QApplication::sendEvent(obj->frame, &ev);
}

// Stands in when a test passes App no task handler.
long ignore_events(WINDOW, EVENT*) { return 0; }

long send(WINDOW win, EVENT ev) { return KitSend(win, ev); }

// This builder and those after it only fill in an event; nothing is delivered until it is given to
// send. Note that v comes before h, as in PNT.
EVENT mouse_event(EVENT_TYPE kind, short v, short h, short button, bool shift, bool control) {
    EVENT ev{};
    ev.type = kind;
    ev.v.mouse.where = PNT{v, h};
    ev.v.mouse.button = button;
    ev.v.mouse.shift = shift;
    ev.v.mouse.control = control;
    return ev;
}

EVENT char_event(int ch, bool shift, bool control) {
    EVENT ev{};
    ev.type = E_CHAR;
    ev.v.chr.ch = ch;
    ev.v.chr.shift = shift;
    ev.v.chr.control = control;
    return ev;
}

EVENT scroll_event(SCROLL_TYPE type, SCROLL_CONTROL what, short pos) {
    EVENT ev{};
    ev.type = type == VSCROLL ? E_VSCROLL : E_HSCROLL;
    ev.v.scroll.what = what;
    ev.v.scroll.pos = pos;
    return ev;
}

EVENT control_event(long id, WIN_TYPE type, WINDOW ctl) {
    EVENT ev{};
    ev.type = E_CONTROL;
    ev.v.ctl.id = id;
    ev.v.ctl.ci.type = type;
    ev.v.ctl.ci.win = ctl;
    return ev;
}

EVENT focus_event(bool active) {
    EVENT ev{};
    ev.type = E_FOCUS;
    ev.v.active.active = active;
    return ev;
}

EVENT size_event(short width, short height) {
    EVENT ev{};
    ev.type = E_SIZE;
    ev.v.size.width = width;
    ev.v.size.height = height;
    return ev;
}

EVENT close_event() {
    EVENT ev{};
    ev.type = E_CLOSE;
    return ev;
}

EVENT user_event(long id, long value) {
    EVENT ev{};
    ev.type = E_USER;
    ev.v.user.id = id;
    ev.v.user.l = value;
    return ev;
}

EVENT help_event(WINDOW obj, long tag) {
    EVENT ev{};
    ev.type = E_HELP;
    ev.v.help.obj = obj;
    ev.v.help.tag = tag;
    return ev;
}

EVENT command_event(long tag, bool shift, bool control) {
    EVENT ev{};
    ev.type = E_COMMAND;
    ev.v.cmd.tag = tag;
    ev.v.cmd.shift = shift;
    ev.v.cmd.control = control;
    return ev;
}

namespace {

// A left-button event of the kind at a point of the widget, no key held.
void SendLeft(QWidget* target, EVENT_TYPE kind, QPoint at) {
    SendMouseEvent(target, kind, QPointF(at), Qt::LeftButton, Qt::NoModifier, Qt::NoButton);
}

// A press and, while the widget lives, a release.
void ClickAt(QWidget* target, QPoint at) {
    // The press may destroy the widget, for example a button that closes its own dialog, and the
    // release must then be left out.
    QPointer<QWidget> alive = target;
    SendLeft(target, E_MOUSE_DOWN, at);
    if (alive) SendLeft(target, E_MOUSE_UP, at);
}

// The widget the user acts on, when it is there to act on.
QWidget* ControlWidget(WINDOW ctl) {
    KitObject* obj = KitObjectFind(ctl);
    // Hidden controls, or those inside a hidden window, count as out of reach. Disabled ones are
    // still returned, because Qt itself ignores mouse and key input to them.
    if (!obj || !obj->frame || !obj->frame->isVisible()) return nullptr;
    return obj->frame;
}

int KeyOf(QChar c) {
    // Qt numbers the keys of printable ASCII after their upper-case character.
    if (c.unicode() >= 0x20 && c.unicode() < 0x7F) return c.toUpper().unicode();
    // Other characters have no key number here; they still arrive through the text the key event
    // carries.
    return Qt::Key_unknown;
}

}  // namespace

std::string text(WINDOW obj) {
    KitObject* o = KitObjectFind(obj);
    if (!o) return std::string();
    // A password field shows its mask, not the text the program reads.
    if (QLineEdit* e = KitControlEdit(obj); e && e->echoMode() != QLineEdit::Normal) return KitTextFromQt(e->displayText());
    // A control's current text is asked of the control; other objects answer with their title.
    return KitControlIs(*o) ? KitControlText(*o) : o->title;
}

bool checked(WINDOW ctl) { return xvt_ctl_is_checked(ctl); }

std::vector<std::string> rows(WINDOW list) {
    std::vector<std::string> out;
    for (int i = 0; i < xvt_list_count_all(list); ++i) {
        // List boxes and combo boxes keep their rows in different Qt classes, but both store a
        // value per row that KitControlRowText turns into text.
        if (QListWidget* l = KitControlList(list)) out.push_back(KitControlRowText(l->item(i)->data(Qt::UserRole)));
        else out.push_back(KitControlRowText(KitControlCombo(list)->itemData(i)));
    }
    return out;
}

std::vector<int> selected_rows(WINDOW list) {
    std::vector<int> out;
    for (int i = 0; i < xvt_list_count_all(list); ++i)
        if (xvt_list_is_sel(list, i)) out.push_back(i);
    return out;
}

bool row_shown(WINDOW list, int row) {
    QListWidget* l = KitControlList(list);
    if (!l || row < 0 || row >= l->count()) return false;
    // A row only partly in view counts as shown. Both rectangles are in viewport coordinates.
    return l->viewport()->rect().intersects(l->visualItemRect(l->item(row)));
}

void click(WINDOW ctl) {
    KitObject* obj = KitObjectFind(ctl);
    if (obj && obj->canvas) {
        // A kit window (a picture button): through its client area.
        RCT c;
        xvt_vobj_get_client_rect(ctl, &c);
        // A client area 40 wide and 20 high is clicked at v 10, h 20. Halving right and bottom
        // gives the middle because the client area begins at (0, 0).
        PNT middle{static_cast<short>(c.bottom / 2), static_cast<short>(c.right / 2)};
        mouse(ctl, E_MOUSE_DOWN, middle);
        // The press may have destroyed the window, so its handle is looked up before the release.
        if (KitObjectFind(ctl)) mouse(ctl, E_MOUSE_UP, middle);
        return;
    }
    QWidget* w = ControlWidget(ctl);
    // Ends here for an unknown handle too, since ControlWidget looks it up itself; obj can
    // therefore be read below without a test.
    if (!w) return;
    QPoint middle = w->rect().center();
    // A check box or radio button takes clicks on its box and label, which
    // begin at its left.
    if (obj->type == CTL_CHECKBOX || obj->type == CTL_RADIO) middle.setX(std::min(middle.x(), 6));
    ClickAt(w, middle);
}

// Types into the control one key press and release at a time, as a keyboard would, so the program
// sees every intermediate text. The keys go to the control's own widget, and typing stops as soon
// as a handler destroys it.
void type_text(WINDOW edit, const QString& typed) {
    QWidget* w = ControlWidget(edit);
    if (!w) return;
    focus(edit);
    QPointer<QWidget> alive = w;
    for (QChar c : typed) {
        if (!alive) return;
        // "A" is sent as the A key with Shift and "a" as the same key without it. Shifted symbols
        // such as "!" carry no modifier.
        Qt::KeyboardModifiers mods = c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
        QKeyEvent press(QEvent::KeyPress, KeyOf(c), mods, QString(c));
        QApplication::sendEvent(w, &press);
        if (!alive) return;
        QKeyEvent release(QEvent::KeyRelease, KeyOf(c), mods, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

namespace {

// The middle of a list box's row, in its viewport, brought into view first.
QWidget* RowPlace(WINDOW list, int row, QPoint* at) {
    QListWidget* l = KitControlList(list);
    if (!l || !ControlWidget(list) || row < 0 || row >= l->count()) return nullptr;
    // Scrolled first: a row out of view has its rectangle outside the viewport, and a click there
    // would miss it.
    l->scrollToItem(l->item(row));
    *at = l->visualItemRect(l->item(row)).center();
    // Item views take their mouse input on the viewport, so this is the widget to click.
    return l->viewport();
}

}  // namespace

void pick_row(WINDOW list, int row) {
    if (KitControlCombo(list)) {
        // A combo's row is chosen without opening its drop-down, so the conditions a real click
        // needs, visible and enabled, are checked here.
        if (ControlWidget(list) && KitControlCombo(list)->isEnabled()) KitControlComboPick(list, row);
        return;
    }
    QPoint at;
    QWidget* view = RowPlace(list, row, &at);
    if (view) ClickAt(view, at);
}

void double_click_row(WINDOW list, int row) {
    QPoint at;
    QWidget* view = RowPlace(list, row, &at);
    if (!view) return;
    QPointer<QWidget> alive = view;
    // Qt sends the second press of a double click as a double-click event in place of a press, so
    // the order is press, release, double click, release.
    for (EVENT_TYPE kind : {E_MOUSE_DOWN, E_MOUSE_UP, E_MOUSE_DBL, E_MOUSE_UP}) {
        if (!alive) return;
        SendLeft(view, kind, at);
    }
}

// Activates the object's top-level window if need be, then gives the object the focus. Events run
// in between so that the activation has taken effect before the focus moves.
void focus(WINDOW obj) {
    KitObject* o = KitObjectFind(obj);
    if (!o) return;
    if (o->frame && !o->frame->window()->isActiveWindow()) {
        o->frame->window()->activateWindow();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    // Activation handlers may have destroyed the object meanwhile.
    if (KitObjectFind(obj)) xvt_scr_set_focus_vobj(obj);
}

long menu_bar(WINDOW win) { return KitMenuBarId(win); }

MenuItem menu_item(WINDOW win, long tag) {
    MenuItem out;
    KitMenuState state;
    // An unknown tag gives the default item, on which exists has not been set.
    if (!KitMenuItem(win, tag, &state)) return out;
    out.exists = true;
    out.text = state.text;
    out.enabled = !(state.flags & MI_DISABLED);
    out.checked = state.flags & MI_CHECKED;
    return out;
}

WINDOW shown_menu_owner() { return KitMenuShownOwner(); }

std::string shown_menu_text(long tag) {
    std::string out;
    KitMenuShownText(tag, &out);
    return out;
}

bool choose(long tag) { return KitMenuChoose(tag); }

// Presses F1 on an item of the menu now shown. True means that the key was sent, not that any help
// came of it.
bool help_key_on_item(long tag) {
    QAction* action = KitMenuShownAction(tag);
    QMenu* menu = nullptr;
    if (action)
        for (QObject* o : action->associatedObjects())
            if ((menu = qobject_cast<QMenu*>(o))) break;
    // An action that sits only in a toolbar, or in nothing, has no menu to take the key.
    if (!menu) return false;
    QPointer<QMenu> alive = menu;
    // popup returns at once, where exec would wait for the user; the item is then made current so
    // that the key applies to it.
    menu->popup(QPoint(0, 0));
    menu->setActiveAction(action);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(menu, &press);
    // The help handler may have destroyed the menu along with its window.
    if (alive) menu->hide();
    return true;
}

void force_print_invalid(bool invalid) { KitPrintForceInvalid(invalid); }

void print_to_pdf(const std::string& path, int ppi) { KitPrintToPdf(path, ppi); }

std::vector<PrintJob> print_jobs() {
    std::vector<PrintJob> out;
    for (const KitPrintJob& j : KitPrintJobs()) out.push_back(PrintJob{j.title, j.bands, j.finished});
    return out;
}

std::vector<std::string> clipboard_types() {
    std::vector<std::string> out;
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData())
        for (const QString& f : data->formats()) out.push_back(f.toStdString());
    return out;
}

std::string clipboard_data(const std::string& type) {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // A missing format and an empty one both give an empty string; clipboard_types tells them
    // apart.
    if (!data || !data->hasFormat(QString::fromStdString(type))) return std::string();
    return data->data(QString::fromStdString(type)).toStdString();
}

// Replaces the whole clipboard with the given formats, as another program would when copying.
void clipboard_set(const std::vector<std::pair<std::string, std::string>>& formats) {
    auto* data = new QMimeData;
    for (const auto& [type, bytes] : formats)
        data->setData(QString::fromStdString(type), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    // The clipboard takes ownership of data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

void clipboard_clear() { QGuiApplication::clipboard()->clear(); }

void force_clipboard_failure(bool fail) { KitClipboardForceFailure(fail); }

const std::vector<HelpCall>& help_calls() { return g_help_calls; }

KitHelpView help_viewer() {
    KitHelpView view{false, "", "", 0, ""};
    KitHelpViewerState(&view);
    return view;
}

PNT text_edit_point(TXEDIT tx, long par, long col) {
    // Stays at (-1, -1) when KitTxPoint sets no point.
    PNT where{-1, -1};
    KitTxPoint(tx, par, col, &where);
    return where;
}

// Sends a left-button event at a character position, given as paragraph and column, to whichever
// widget shows that place. Without such a widget nothing is sent.
void text_edit_mouse(TXEDIT tx, EVENT_TYPE kind, long par, long col, Qt::KeyboardModifiers modifiers,
                     Qt::MouseButtons held) {
    int x = 0, y = 0;
    QWidget* target = KitTxMouseTarget(tx, text_edit_point(tx, par, col), &x, &y);
    if (!target) return;
    // A click into a window that is not active activates it first.
    if (kind == E_MOUSE_DOWN && !target->window()->isActiveWindow()) {
        target->window()->activateWindow();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Activation runs handlers that may scroll, move or destroy the text, so both the widget
        // and the point are worked out afresh.
        if (!(target = KitTxMouseTarget(tx, text_edit_point(tx, par, col), &x, &y))) return;
    }
    SendMouseEvent(target, kind, QPointF(x, y), Qt::LeftButton, modifiers, held);
}

bool text_edit_caret_shown(TXEDIT tx) { return KitTxCaretShown(tx); }

// Makes a new folder and turns it into both the process's current directory and the kit's default
// one, so files a test writes by relative names land there.
TempHome::TempHome() {
    namespace fs = std::filesystem;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pelicarte-home-XXXXXX";
    // mkdtemp replaces the six X's in place, so pattern holds the real name afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    // Resolves symbolic links in the path, so it equals what the system reports as the current
    // directory.
    path_ = fs::canonical(pattern).string();
    previous_ = fs::current_path().string();
    fs::current_path(path_);
    KitFsysSetDefaultDir(path_.c_str());
}

TempHome::~TempHome() {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Leaves the folder before deleting it. Errors go into ec, because a destructor must not
    // throw.
    fs::current_path(previous_, ec);
    KitFsysSetDefaultDir(nullptr);
    fs::remove_all(path_, ec);
}

// Heap calls fail only while this object lives; its destructor ends the failures even when the
// test leaves its scope early.
FailingHeap::FailingHeap(long after_calls, size_t above_size) { KitHeapFailAfter(after_calls, above_size); }
FailingHeap::~FailingHeap() { KitHeapFailNever(); }

bool raise_error(uint32_t id, const char* text) { return KitErrMsgPost(id, text); }

}  // namespace kittest
