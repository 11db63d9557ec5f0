#include "kit/test_driver.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

#include "kit/app.h"
#include "kit/attr.h"
#include "kit/errmsg.h"
#include "kit/image.h"
#include "kit/mem.h"
#include "kit/object.h"
#include "kit/palette.h"
#include "kit/screen.h"
#include "kit/surface.h"
#include "kit/task.h"
#include "kit/timer.h"
#include "kit/update.h"
#include "kit/vobj.h"
#include "kit/widget.h"
#include "plat/tick.h"

namespace kittest {

namespace {

std::vector<Box>& Log() {
    static std::vector<Box> log;
    return log;
}

void RecordingPresenter(KitBoxKind kind, const char* text) {
    Log().push_back(Box{kind, text ? text : ""});
    if (kind == KIT_BOX_FATAL) throw FatalExit(text ? text : "");
}

uint32_t g_now = 0;
uint32_t VirtualNow() { return g_now; }

std::vector<Event> g_events;
std::vector<DrawCall> g_draws;
bool g_record_all = false;
WINDOW g_record_win = NULL_WIN;
bool g_app_alive = false;

void ObserveEvent(WINDOW win, const EVENT& ev) { g_events.push_back(Event{win, ev}); }

void ObserveDraw(WINDOW win, const KitDrawCall& c) {
    if (!g_record_all && win != g_record_win) return;
    g_draws.push_back(DrawCall{win, c.call, c.args, c.text, c.tools, c.clipped, c.clip});
}

long IgnoreEvents(WINDOW, EVENT*) { return 0; }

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

App::App(EVENT_HANDLER task_handler, Options options) {
    if (g_app_alive) throw std::logic_error("one kittest::App at a time");
    g_app_alive = true;
    g_now = options.clock_start;
    old_clock_ = PlatSetClock(VirtualNow);
    g_events.clear();
    g_draws.clear();
    g_record_all = false;
    g_record_win = NULL_WIN;
    KitSetEventObserver(ObserveEvent);
    KitSetDrawObserver(ObserveDraw);
    KitAppSetTestMode(true);
    KitAttrSetFixedMetrics(options.fixed_metrics);
    for (auto [attr, value] : options.attrs) KitAttrOverride(attr, value);
    if (!options.font_families.empty()) KitTypefaceSetFamilies(options.font_families);
    KitTypefaceSetMapRule(options.font_rule);
    KitScrResetCounters();
    KitCursorResetCounters();

    std::vector<std::string> argv_text = {"pelicart"};
    argv_text.insert(argv_text.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    KIT_CONFIG config{1000, 103, "Pelicart", "Pelicarte", options.task_title.c_str()};
    xvt_app_create(static_cast<int>(argv_text.size()), argv.data(), 0, task_handler ? task_handler : IgnoreEvents,
                   &config);
    run_pending();
}

App::~App() {
    if (!KitAppDestroyed()) xvt_app_destroy();
    run_pending();
    KitSetEventObserver(nullptr);
    KitSetDrawObserver(nullptr);
    KitAttrClearOverrides();
    KitAttrSetFixedMetrics(false);
    KitTypefaceReset();
    KitTimersReset();
    KitUpdateReset();
    KitCursorResetCounters();
    KitScrResetCounters();
    PlatSetClock(old_clock_);
    g_events.clear();
    g_draws.clear();
    g_app_alive = false;
}

WINDOW App::task() const { return AttrWindow(ATTR_TASK_WINDOW); }
WINDOW App::screen() const { return AttrWindow(ATTR_SCREEN_WINDOW); }

void App::run_pending() {
    // Events beget events (an update posts a repaint, a destroy a deletion):
    // go round until a round finds nothing left to do.
    for (int round = 0; round < 100; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bool delivered = KitUpdateFlush();
        KitTimersRunDue();
        if (!delivered && !KitUpdatePending()) break;
    }
}

void App::advance(uint32_t ms) {
    uint32_t target = g_now + ms;
    uint32_t due;
    while (KitTimersNextDue(&due) && PlatTickReached(target, due)) {
        if (!PlatTickReached(g_now, due)) g_now = due;
        KitTimersRunDue();
        run_pending();
    }
    g_now = target;
    run_pending();
}

uint32_t App::now() const { return g_now; }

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

void App::record_draws(WINDOW win) {
    g_record_all = win == NULL_WIN;
    g_record_win = win;
}

const std::vector<DrawCall>& App::draws() const { return g_draws; }
void App::clear_draws() { g_draws.clear(); }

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
        info.z = static_cast<int>(obj->sequence);
        if (auto* sub = qobject_cast<QMdiSubWindow*>(obj->frame.data())) info.z = static_cast<int>(stack.indexOf(sub));
        out.push_back(info);
    }
    return out;
}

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
    size_t n = 0;
    for (KitObject* obj : KitObjectList())
        if (obj->place != KitPlace::Screen && obj->place != KitPlace::Task) ++n;
    return n;
}

long live_images() { return KitImageLiveCount(); }
long live_palettes() { return KitPaletteLiveCount(); }

QImage grab(WINDOW win) {
    KitSurface* s = KitSurfaceOf(win);
    return s ? s->image.copy() : QImage();
}

QImage shown(WINDOW win) {
    KitSurface* s = KitSurfaceOf(win);
    return s ? KitSurfaceShown(*s, s->image.rect()) : QImage();
}

QImage grab_frame(WINDOW win) {
    KitObject* obj = KitObjectFind(win);
    if (!obj || !obj->frame) return QImage();
    return obj->frame->grab().toImage();
}

QPoint client_origin(WINDOW win) {
    KitObject* obj = KitObjectFind(win);
    if (!obj || !obj->frame || !obj->client) return QPoint();
    return obj->client->mapTo(obj->frame, QPoint(0, 0));
}

uint32_t pixel(WINDOW win, int x, int y) {
    KitSurface* s = KitSurfaceOf(win);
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
    QWidget* target = win ? CanvasOf(win) : QApplication::focusWidget();
    if (!target) return;
    QKeyEvent press(QEvent::KeyPress, qt_key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, qt_key, modifiers, text);
    if (!win || KitObjectFind(win)) QApplication::sendEvent(target, &release);
}

void commit_text(WINDOW win, const QString& text) {
    QWidget* target = CanvasOf(win);
    if (!target) return;
    QInputMethodEvent ev;
    ev.setCommitString(text);
    QApplication::sendEvent(target, &ev);
}

void mouse(WINDOW win, EVENT_TYPE kind, PNT where, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
           Qt::MouseButtons held) {
    KitCanvas* target = CanvasOf(win);
    if (!target) return;
    QEvent::Type type = QEvent::MouseMove;
    Qt::MouseButtons buttons = held;
    switch (kind) {
    case E_MOUSE_DOWN: type = QEvent::MouseButtonPress, buttons |= button; break;
    case E_MOUSE_UP: type = QEvent::MouseButtonRelease; break;
    case E_MOUSE_DBL: type = QEvent::MouseButtonDblClick, buttons |= button; break;
    default: button = Qt::NoButton; break;
    }
    QPointF local(where.h, where.v);
    QPointF global = target->mapToGlobal(local);
    QMouseEvent ev(type, local, local, global, button, buttons, modifiers);
    QApplication::sendEvent(target, &ev);
}

void scroll_action(WINDOW win, SCROLL_TYPE type, QAbstractSlider::SliderAction action) {
    if (QScrollBar* bar = BarOf(win, type)) bar->triggerAction(action);
}

void scroll_drag(WINDOW win, SCROLL_TYPE type, int pos) {
    QScrollBar* bar = BarOf(win, type);
    if (!bar) return;
    if (!bar->isSliderDown()) bar->setSliderDown(true);
    bar->setSliderPosition(pos);
}

void scroll_release(WINDOW win, SCROLL_TYPE type) {
    if (QScrollBar* bar = BarOf(win, type)) bar->setSliderDown(false);
}

int scroll_thumb(WINDOW win, SCROLL_TYPE type) {
    QScrollBar* bar = BarOf(win, type);
    return bar ? bar->sliderPosition() : -1;
}

void close_box(WINDOW win) {
    KitObject* obj = KitObjectFind(win);
    if (!obj || !obj->frame) return;
    QCloseEvent ev;
    QApplication::sendEvent(obj->frame, &ev);
}

long send(WINDOW win, EVENT ev) { return KitSend(win, ev); }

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

FailingHeap::FailingHeap(long after_calls, size_t above_size) { KitHeapFailAfter(after_calls, above_size); }
FailingHeap::~FailingHeap() { KitHeapFailNever(); }

bool raise_error(uint32_t id, const char* text) { return KitErrMsgPost(id, text); }

}  // namespace kittest
