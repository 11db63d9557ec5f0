// The kit's test driver: what tests use to drive the program as a user would
// and to observe what it shows.  Only tests link it.  Everything runs on Qt's
// offscreen platform with a virtual clock.
#pragma once
#include <QAbstractSlider>
#include <QImage>
#include <QRegion>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "kit/cursor.h"
#include "kit/dm.h"
#include "kit/dwin.h"
#include "kit/event.h"
#include "kit/help.h"
#include "kit/scroll.h"
#include "kit/typeface.h"
#include "kit/types.h"

namespace kittest {

// A kit box the program showed, with its text as the user would read it.
struct Box {
    KitBoxKind kind;
    std::string text;
};

// What a fatal box does in a test instead of ending the process.
struct FatalExit : std::runtime_error {
    explicit FatalExit(const std::string& text) : std::runtime_error(text) {}
};

// Records every kit box while it lives (each is answered at once with OK,
// its only answer); a fatal box is recorded and then thrown as FatalExit.
class BoxRecorder {
public:
    BoxRecorder();
    ~BoxRecorder();
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    const std::vector<Box>& boxes() const;
    // The texts of the boxes of one kind, in order.
    std::vector<std::string> texts(KitBoxKind kind) const;
    void clear();

private:
    KitBoxPresenter previous_;
};

// The environment of one application, fixed before it starts.
struct Options {
    // 96 pixels per inch, a 640 x 480 screen, fixed control and frame sizes
    // and the formula font (kit/typeface.h).
    bool fixed_metrics = true;
    // Attributes answered with these values (screen size, display type,
    // control sizes, colour 100 ...).
    std::map<long, long> attrs;
    // The fake font database of fixed metrics: empty keeps "System",
    // "Fixed", "Courier", "Times", "Helvetica"; a null rule keeps the default.
    std::vector<std::string> font_families;
    KitFontMapRule font_rule = nullptr;
    // The command line after the program's name.
    std::vector<std::string> args;
    std::string task_title = "Pelicarte";
    uint32_t clock_start = 100000;
};

// The modal dialogs of the kit other than its boxes.
enum ModalKind { MODAL_DIALOG, MODAL_FILE_OPEN, MODAL_FILE_SAVE, MODAL_FONT, MODAL_PAGE_SETUP };

// A modal dialog the program showed: what it asked and what it was answered.
struct Shown {
    ModalKind kind;
    long res_id;         // dialogs: the definition's id
    std::string text;    // dialogs: the title; file dialogs: the prompt; font: the family asked
    std::string answer;  // file dialogs: the path or the status; font: "family size style" or "cancel"
    std::string start;   // file dialogs: the folder they open in, a '/' and the name given ("" for none)
};

// The answers to the modal dialogs the program will show, in the order it
// shows them, and the log of those it showed.  A modal dialog that comes
// with no answer left, or another kind than the next answer, fails the
// test and is cancelled (a program-built dialog is destroyed); so is one
// still open once its answer has run.  Answers never used fail the test when
// the App ends.
class Script {
public:
    // The next modal dialog (of definition res_id; 0 for any): answer runs
    // inside its loop once it shows, and must end it (click its OK button,
    // say).  It may advance the clock, read and fill the controls.
    Script& dialog(std::function<void(WINDOW dlg)> answer, long res_id = 0);
    // The next file dialog answers status; path is the choice for FL_OK,
    // FL_NOT_READABLE and FL_IS_DIR (the kit tests the file behind an FL_OK).
    Script& file_open(FL_STATUS status, const std::string& path = std::string());
    Script& file_save(FL_STATUS status, const std::string& path = std::string());
    // The next font dialog answers OK with the font, or is cancelled.
    Script& font(const std::string& family, long size, unsigned long style);
    Script& font_cancel();
    Script& page_setup(bool ok);

    const std::vector<Shown>& shown() const;
    size_t unused() const;

    struct Answer;

private:
    friend class App;
    Script() = default;
    void clear();
};

// One event as a handler received it.
struct Event {
    WINDOW win;
    EVENT ev;
};

// One drawing call.
struct DrawCall {
    WINDOW win;
    std::string call;
    std::vector<long> args;
    std::string text;
    DRAW_CTOOLS tools;
    bool clipped;
    RCT clip;
};

// A kit application in test mode: made by the constructor (which returns
// after the task window's E_CREATE), destroyed by the destructor.  Declare
// what the handlers use before the App, so that it outlives their E_DESTROYs.
// Kit boxes are recorded while it lives.  One at a time.
class App {
public:
    explicit App(EVENT_HANDLER task_handler = nullptr, Options options = Options());
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    WINDOW task() const;
    WINDOW screen() const;

    // Processes events until nothing is pending; no time passes.
    void run_pending();
    // Moves the virtual clock on by ms, firing every timer that falls due on
    // the way at its own tick, in deadline order, with pending events
    // processed after each.
    void advance(uint32_t ms);
    uint32_t now() const;
    // Runs body inside the event loop, which ends when body returns.
    void run_in_loop(const std::function<void()>& body);
    // xvt_app_destroy ran (it ends no test).
    bool destroyed() const;
    // Sends E_QUIT as the session would; answers whether the program allowed it.
    bool quit(BOOLEAN query);

    // Every event handlers received, in order.
    const std::vector<Event>& events() const;
    std::vector<EVENT_TYPE> event_types(WINDOW win) const;
    // The rectangles of the E_UPDATEs the window received.
    std::vector<RCT> updates(WINDOW win) const;
    void clear_events();

    // The drawing calls of one window (null: all windows) from now on.
    void record_draws(WINDOW win);
    const std::vector<DrawCall>& draws() const;
    void clear_draws();

    const BoxRecorder& boxes() const { return boxes_; }
    Script& script() { return script_; }

private:
    BoxRecorder boxes_;
    Script script_;
    uint32_t (*old_clock_)() = nullptr;
};

// The kit objects alive now.
struct ObjectInfo {
    WINDOW handle;
    WIN_TYPE type;
    long res_id;
    long ctl_id;
    std::string title;
    WINDOW parent;
    bool visible;
    bool enabled;
    RCT rect;  // outer rectangle
    long data;
    int z;  // higher lies on top among windows of the same parent
};
std::vector<ObjectInfo> objects();
// The first live object found so; null when none.
WINDOW find_by_res(long res_id);
WINDOW find_by_title(const std::string& title);
WINDOW find_by_type(WIN_TYPE type);
// The active MDI child, and the object with the keyboard focus.
WINDOW active();
WINDOW focused();
bool valid(WINDOW win);
// Live kit objects (windows, controls, pixmaps; the screen and task windows
// not counted), images and palettes: for leak checks.
size_t live_objects();
long live_images();
long live_palettes();

// Observation.
// A copy of the window's backing image.
QImage grab(WINDOW win);
// What the screen shows of it (quantised on display types 1 to 4).
QImage shown(WINDOW win);
// The window as the screen shows it, frame included (for the task window:
// the main window with its MDI area and children).
QImage grab_frame(WINDOW win);
// Where the client area's origin lies in grab_frame's picture.
QPoint client_origin(WINDOW win);
// One pixel of the backing image as 0x00RRGGBB.
uint32_t pixel(WINDOW win, int x, int y);
// The window's invalid region, waiting for its E_UPDATE.
QRegion pending(WINDOW win);
long beeps();
long busy_cursors();
long hidden_pointers();
// The wait cursor shows now; the pointer is hidden now.
bool busy_shown();
bool pointer_hidden();
CURSOR cursor(WINDOW win);
WINDOW trap_owner();

// Events through Qt, as the user makes them, onto the window's client area.
// Key: a press and a release (text as the keyboard would give it), onto the
// window's client area, a control or the task window (null: the widget
// with the keyboard focus).
void press_key(WINDOW win, int qt_key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               const QString& text = QString());
// Committed input-method text.
void commit_text(WINDOW win, const QString& text);
// Mouse: kind E_MOUSE_DOWN, E_MOUSE_UP, E_MOUSE_DBL or E_MOUSE_MOVE at a
// client point (held: the buttons down during a move).
void mouse(WINDOW win, EVENT_TYPE kind, PNT where, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::MouseButtons held = Qt::NoButton);
// The mouse wheel turned over a client point by delta in Qt's units (120
// is one notch away from the user, which scrolls up; -120 one towards the
// user), or sideways for a tilting wheel (positive: to the left).  It goes
// to the widget under the point (a control, a text edit, the client area)
// and on to its parents while they leave it, as Qt passes the user's wheel.
void wheel(WINDOW win, PNT where, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           Qt::Orientation orientation = Qt::Vertical);
// Scroll bars of a window: an arrow or page action, a drag of the thumb to
// pos, its release, the wheel turned over the bar.
void scroll_action(WINDOW win, SCROLL_TYPE type, QAbstractSlider::SliderAction action);
void scroll_drag(WINDOW win, SCROLL_TYPE type, int pos);
void scroll_release(WINDOW win, SCROLL_TYPE type);
void scroll_wheel(WINDOW win, SCROLL_TYPE type, int delta);
// Where the bar shows its thumb.
int scroll_thumb(WINDOW win, SCROLL_TYPE type);
// Closing the window's frame as the close box does.
void close_box(WINDOW win);

// A handler that takes every event and does nothing with it (the task
// window's when the App is given none).
long ignore_events(WINDOW win, EVENT* ev);

// Kit events sent straight to a handler.
long send(WINDOW win, EVENT ev);
EVENT mouse_event(EVENT_TYPE kind, short v, short h, short button = MOUSE_LEFT, bool shift = false,
                  bool control = false);
EVENT char_event(int ch, bool shift = false, bool control = false);
EVENT scroll_event(SCROLL_TYPE type, SCROLL_CONTROL what, short pos = 0);
EVENT control_event(long id, WIN_TYPE type, WINDOW ctl);
EVENT focus_event(bool active);
EVENT size_event(short width, short height);
EVENT close_event();
EVENT user_event(long id, long value);
EVENT help_event(WINDOW obj, long tag);
EVENT command_event(long tag, bool shift = false, bool control = false);

// Controls.
// What the control shows (an edit's text, a password field's stars, a label ...)
// or the window's title, whole.
std::string text(WINDOW obj);
bool checked(WINDOW ctl);
// The rows of a list box, drop-down or list-edit, and the selected ones.
std::vector<std::string> rows(WINDOW list);
std::vector<int> selected_rows(WINDOW list);
// Whether a list box shows the row (scrolled into its view).
bool row_shown(WINDOW list, int row);
// What the user does, through Qt; each gives exactly the events the user's
// action gives.  A hidden control cannot be acted on; a disabled one ignores it.
// A press and a release in the middle of a control (a picture button too).
void click(WINDOW ctl);
// Gives the edit (or list-edit) the focus, then types one key a character.
void type_text(WINDOW edit, const QString& text);
// A click on a list box's row; the choice of a row from a drop-down's or
// list-edit's list.
void pick_row(WINDOW list, int row);
void double_click_row(WINDOW list, int row);
// The user moves the keyboard focus to the object (a control or window).
void focus(WINDOW obj);

// Menus.
struct MenuItem {
    bool exists = false;
    std::string text;
    bool enabled = false;
    bool checked = false;
};
// The resource id of the window's menu bar (0: none, or set from a tree).
long menu_bar(WINDOW win);
MenuItem menu_item(WINDOW win, long tag);
// The window whose menu bar the task window shows, and the text it shows for an item.
WINDOW shown_menu_owner();
std::string shown_menu_text(long tag);
// Chooses the item from the menu bar shown, as the user does: false when it
// is not there or cannot be chosen (greyed, or in a greyed submenu).
bool choose(long tag);
// The help key pressed on the item of the shown bar while its menu is open;
// false when the bar shown has no such item.
bool help_key_on_item(long tag);

// Printing: xvt_print_is_valid answers FALSE while set (until the App ends).
void force_print_invalid(bool invalid);
// Jobs print into a PDF file of the record's page at ppi pixels per inch
// instead of on a printer, until the App ends.
void print_to_pdf(const std::string& path, int ppi = 300);
// What each job of the App printed: its title, the bands handed out on each
// page opened, and whether its print window was destroyed.
struct PrintJob {
    std::string title;
    std::vector<int> bands;
    bool finished;
};
std::vector<PrintJob> print_jobs();

// Clipboard, as other programs see the system clipboard.
std::vector<std::string> clipboard_types();
// The bytes under the MIME type, "" when it has none (text/plain in UTF-8).
std::string clipboard_data(const std::string& type);
// What another program puts: the clipboard then holds just these (type, bytes).
void clipboard_set(const std::vector<std::pair<std::string, std::string>>& formats);
void clipboard_clear();
// xvt_cb_open answers FALSE while set (until the App ends).
void force_clipboard_failure(bool fail);

// Help: the kit's help calls since the App began, and its viewer (shown
// false when there is none).
using HelpCall = KitHelpCall;
const std::vector<HelpCall>& help_calls();
KitHelpView help_viewer();

// Text edits.  Where the character at col of paragraph par lies, in its
// window's client coordinates (the middle of its line).
PNT text_edit_point(TXEDIT tx, long par, long col);
// A mouse event there through Qt, as the user makes it (kinds as mouse()).
void text_edit_mouse(TXEDIT tx, EVENT_TYPE kind, long par, long col,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::MouseButtons held = Qt::NoButton);
bool text_edit_caret_shown(TXEDIT tx);

// A fresh temporary folder that is the kit's default directory and the
// working directory while it lives; both are put back, and the folder goes
// with its contents, after.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;
    const std::string& path() const { return path_; }
    // The path of a name inside it.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
    std::string previous_;
};

// Memory and errors.
// The heap under xvt_mem_* fails after the first after_calls calls (negative:
// never), or for requests above above_size bytes (0: never), while it lives.
class FailingHeap {
public:
    FailingHeap(long after_calls, size_t above_size);
    ~FailingHeap();
    FailingHeap(const FailingHeap&) = delete;
    FailingHeap& operator=(const FailingHeap&) = delete;
};
// Reports a kit error as the kit does (the program's hook first); answers
// whether the hook took it.
bool raise_error(uint32_t id, const char* text);

}  // namespace kittest
