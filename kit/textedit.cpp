/*
 * Implements the kit's text edits on top of QPlainTextEdit, with one record per text edit in a map
 * keyed by its handle. Qt input to a text edit in a dialog is turned into kit events for the
 * owner; the owner's handler hands events back through xvt_tx_process_event, which changes the
 * text cursor and then reports scrolling. Functions look the handle up afresh with Find, because
 * handlers and callbacks may destroy a text edit while one of its calls is still running. While a
 * text edit is suspended, inserted paragraphs gather in one open edit block, which must be closed
 * before the text is cleared or the widget goes.
 */
#include "kit/textedit.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kit/font.h"
#include "kit/input.h"
#include "kit/object.h"
#include "kit/surface.h"
#include "kit/text.h"
#include "kit/typeface.h"

namespace {

class TxWidget;

// The record outlives its widget when Qt deletes the widget with its parent; the QPointer then
// turns null and Find stops answering the record.
struct TextEdit {
    TXEDIT handle = BAD_TXEDIT;
    WINDOW owner = NULL_WIN;
    long id = 0;
    unsigned long attrs = 0;
    KitFontSpec font;
    short margin = 0;
    long data = 0;
    TX_SCROLL_CALLBACK callback = nullptr;
    QPointer<TxWidget> widget;
    // In a dialog the text edit takes the focus and the mouse itself; in a
    // window the window's client area under it does.
    bool own_input = false;
    // A document always holds a block: the one of an empty text edit is no paragraph.
    bool empty = true;
    bool active = false;   // the window's text edit that takes the keys
    bool focused = false;  // the caret shows
    bool dragging = false;
    // Depth of nested suspends: drawing and reports resume when it is back at 0.
    int suspended = 0;
    // Paragraphs added while suspended go in as one change of the document,
    // laid out once when it ends: one at a time, each would make Qt measure
    // every paragraph again to find the widest.
    QTextCursor batch;
    // True while batch holds an open edit block on the document; BeginBatch and EndBatch keep the
    // two in step.
    bool batching = false;
    // Set while Report runs, so that a callback that scrolls does not start a second report inside
    // the first.
    bool reporting = false;
    long shown_first = 0, shown_count = 0, shown_h = 0;  // as the scroll callback last heard
    std::string line;  // xvt_tx_get_line's text
};

// Apart from window handles (0x10000 in steps of 16): a text edit is never
// taken for a window.
uintptr_t g_next_handle = 0x10008;
// Handles grow with each creation, so walking the map visits text edits in the order they were
// made; xvt_win_get_tx counts on that.
std::map<uintptr_t, std::unique_ptr<TextEdit>> g_edits;

// Null for an unknown handle and also for a record whose widget Qt has already deleted, so callers
// may use widget without a further check.
TextEdit* Find(TXEDIT tx) {
    auto it = g_edits.find(reinterpret_cast<uintptr_t>(tx));
    return it == g_edits.end() || !it->second->widget ? nullptr : it->second.get();
}

void SendFocus(TXEDIT tx, bool gained);
void SendMouse(TXEDIT tx, EVENT_TYPE type, QWidget* from, QMouseEvent* e);

// Holds the handle and not the record: after xvt_tx_destroy the widget lives on until its deferred
// deletion, and events arriving then find no record and do nothing.
class TxWidget : public QPlainTextEdit {
public:
    TxWidget(TXEDIT tx, QWidget* parent) : QPlainTextEdit(parent), tx_(tx) {}
    // Written by ShowCaret and read when painting.
    bool caret = false;

protected:
    // Qt's own caret blinks only with the focus: the kit draws its own.
    void paintEvent(QPaintEvent* e) override {
        // The text is painted first, so that the caret line lies on top of it.
        QPlainTextEdit::paintEvent(e);
        if (!caret) return;
        QPainter p(viewport());
        QRect r = cursorRect();
        p.fillRect(QRect(r.left(), r.top(), 1, r.height()), palette().color(QPalette::Text));
    }
    // Everything below reaches a text edit of a dialog only, and goes on to
    // the dialog as kit events.
    void keyPressEvent(QKeyEvent* e) override {
        if ((e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) && !(e->modifiers() & Qt::ControlModifier)) {
            // Called on QWidget directly to pass over QPlainTextEdit's own version, which refuses
            // to move the focus while Tab counts as input to an editable text. Tab with Control
            // goes on to the dialog as a key.
            QWidget::focusNextPrevChild(e->key() == Qt::Key_Tab);
            return;
        }
        // The text is not touched here: the key changes it only if the dialog's handler gives the
        // resulting event back to xvt_tx_process_event.
        if (TextEdit* t = Find(tx_)) KitInputKey(t->owner, *e);
    }
    void keyReleaseEvent(QKeyEvent*) override {}
    void inputMethodEvent(QInputMethodEvent* e) override {
        // Text still being composed is ignored; what the input method commits goes on as typed
        // text.
        if (TextEdit* t = Find(tx_); t && !e->commitString().isEmpty()) KitInputText(t->owner, e->commitString());
        e->accept();
    }
    void mousePressEvent(QMouseEvent* e) override {
        // The focus first, as a click gives it, then the click.
        QPointer<TxWidget> alive = this;
        if (!hasFocus()) setFocus(Qt::MouseFocusReason);
        // Setting the focus runs the dialog's handler through SendFocus, so this widget may be
        // gone before the click is sent.
        if (alive) SendMouse(tx_, E_MOUSE_DOWN, viewport(), e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override { SendMouse(tx_, E_MOUSE_UP, viewport(), e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { SendMouse(tx_, E_MOUSE_DBL, viewport(), e); }
    void mouseMoveEvent(QMouseEvent* e) override { SendMouse(tx_, E_MOUSE_MOVE, viewport(), e); }
    void focusInEvent(QFocusEvent* e) override {
        QPlainTextEdit::focusInEvent(e);
        // A popup such as a menu borrows the focus for a moment; neither its opening nor its
        // closing is told to the dialog, so the caret and the active text edit stay as they are.
        if (e->reason() != Qt::PopupFocusReason) SendFocus(tx_, true);
    }
    void focusOutEvent(QFocusEvent* e) override {
        QPlainTextEdit::focusOutEvent(e);
        if (e->reason() != Qt::PopupFocusReason) SendFocus(tx_, false);
    }
    void contextMenuEvent(QContextMenuEvent*) override {}
    // The window's scroll bars scroll it, never the wheel by itself.
    void wheelEvent(QWheelEvent* e) override { e->ignore(); }

private:
    TXEDIT tx_;
};

// The record's own focused and active flags are left alone here; they change when the handler
// passes this event to xvt_tx_process_event. The record is not used after KitSend, since the
// handler may destroy it.
void SendFocus(TXEDIT tx, bool gained) {
    TextEdit* t = Find(tx);
    if (!t) return;
    EVENT ev{};
    ev.type = E_CONTROL;
    ev.v.ctl.id = t->id;
    ev.v.ctl.ci.type = CTL_TEXTEDIT;
    ev.v.ctl.ci.win = t->owner;
    ev.v.ctl.ci.v.tx.focus_change = TRUE;
    ev.v.ctl.ci.v.tx.active = gained ? TRUE : FALSE;
    ev.v.ctl.ci.v.tx.tx = tx;
    KitSend(t->owner, ev);
}

void SendMouse(TXEDIT tx, EVENT_TYPE type, QWidget* from, QMouseEvent* e) {
    TextEdit* t = Find(tx);
    KitObject* owner = t ? KitObjectFind(t->owner) : nullptr;
    if (!owner || !owner->client) return;
    // Kit mouse events carry client coordinates of the owner. For a text edit at 20, 30 in the
    // client area, a press at 5, 4 in its viewport is sent as 25, 34; Mouse maps it back.
    QPointF at = from->mapTo(owner->client, e->position().toPoint());
    QMouseEvent moved(e->type(), at, e->scenePosition(), e->globalPosition(), e->button(), e->buttons(),
                      e->modifiers());
    KitInputMouse(t->owner, type, moved);
}

long ParCount(const TextEdit& t) { return t.empty ? 0 : t.widget->document()->blockCount(); }

// An invalid block stands for "no such paragraph", which includes any number in an empty text edit
// and negative ones.
QTextBlock Block(const TextEdit& t, long par) {
    if (t.empty || par < 0 || par >= ParCount(t)) return QTextBlock();
    return t.widget->document()->findBlockByNumber(static_cast<int>(par));
}

// The document position of a column of a paragraph, both cut to the text.
int Position(const TextEdit& t, long par, long col) {
    long count = ParCount(t);
    if (count == 0) return 0;
    QTextBlock b = t.widget->document()->findBlockByNumber(static_cast<int>(std::clamp(par, 0L, count - 1)));
    // A block's length counts its separator, so "abc" has length 4 and columns 0 to 3, where 3 is
    // the place after the last character. A column of 32767 is cut to 3.
    return b.position() + static_cast<int>(std::clamp(col, 0L, static_cast<long>(b.length() - 1)));
}

// The inverse of Position. With paragraphs "ab" and "cde" the second starts at position 3, so
// position 4 gives paragraph 1, column 1.
void PositionOf(const TextEdit& t, int pos, long* par, long* col) {
    QTextBlock b = t.widget->document()->findBlock(pos);
    *par = t.empty ? 0 : b.blockNumber();
    *col = t.empty ? 0 : pos - b.position();
}

// One paragraph's text: a line break in it would make two.
QString ParText(const char* text) {
    QString q = KitTextToQt(text ? text : "");
    q.replace('\r', ' ');
    q.replace('\n', ' ');
    return q;
}

void ShowCaret(TextEdit& t) {
    // The caret needs all three: the focus, being the owner's active text edit, and a writable
    // text. Whoever changes focused or active must call this afterwards.
    bool on = t.focused && t.active && !(t.attrs & TX_READONLY);
    t.widget->caret = on;
    t.widget->viewport()->update();
}

// Making one text edit active takes the state from the others of the same owner, and their carets
// with it, so at most one per owner acts on keys.
void Activate(TextEdit& t) {
    for (auto& [value, other] : g_edits)
        if (other->owner == t.owner && other->widget) {
            other->active = other.get() == &t;
            ShowCaret(*other);
        }
}

// Tells the scroll callback what moved since it last heard.  The callback
// may scroll again, or destroy the text edit.
void Report(TXEDIT tx) {
    TextEdit* t = Find(tx);
    if (!t || t->suspended > 0 || t->reporting) return;
    t->reporting = true;
    // A callback that scrolls again changes the values without a nested report, and the next round
    // picks the change up. The limit of four rounds ends the exchange with a callback that scrolls
    // on each call; the lookup in the condition ends it when the callback destroyed the text edit.
    for (int round = 0; round < 4 && (t = Find(tx)); ++round) {
        // QPlainTextEdit scrolls vertically in lines, not pixels, and without wrapping a line is a
        // paragraph, so the bar's value is the number of the first visible paragraph.
        long first = t->widget->verticalScrollBar()->value();
        long count = ParCount(*t);
        long h = t->widget->horizontalScrollBar()->value();
        if (first == t->shown_first && count == t->shown_count && h == t->shown_h) break;
        long a = first != t->shown_first ? first : -1;
        long b = count != t->shown_count ? count : -1;
        long c = h != t->shown_h ? h : -1;
        // Stored before the call, so that the next round compares with what the callback was just
        // told.
        t->shown_first = first, t->shown_count = count, t->shown_h = h;
        if (t->callback) t->callback(tx, a, b, c);
    }
    // Looked up once more, because the callback may have destroyed the record.
    if ((t = Find(tx))) t->reporting = false;
}

// Cursors from textCursor are copies, so an edit or move of the selection shows in the widget only
// once the cursor is set back here. Bringing the caret into view may scroll; the caller reports
// that.
void Settle(TextEdit& t, const QTextCursor& c) {
    t.widget->setTextCursor(c);
    t.widget->ensureCursorVisible();
    t.widget->viewport()->update();
}

// Whole lines that fit the viewport: 100 pixels at a spacing of 16 give 6. Both lower bounds of 1
// matter: one avoids a division by zero, the other lets a page key still move in a very low text
// edit.
int PageLines(const TextEdit& t) {
    int line = std::max(1, t.widget->fontMetrics().lineSpacing());
    return std::max(1, t.widget->viewport()->height() / line);
}

bool Char(TextEdit& t, const EVENT& ev) {
    if (!t.active) return false;
    int ch = ev.v.chr.ch;
    bool shift = ev.v.chr.shift, control = ev.v.chr.control;
    bool writable = !(t.attrs & TX_READONLY);
    QTextCursor c = t.widget->textCursor();
    QTextCursor::MoveMode mode = shift ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
    auto move = [&](QTextCursor::MoveOperation op, int n = 1) { c.movePosition(op, mode, n); };
    // K_DEL is 127 and so lies inside the printable range; it is excluded here to reach the switch
    // as a command.
    if (ch >= 0x20 && ch <= 0xFF && ch != K_DEL && !control) {
        if (!writable) return false;
        char byte = static_cast<char>(ch);
        // The length is given because the single byte has no NUL behind it. Inserting replaces a
        // selection.
        c.insertText(KitTextToQt(&byte, 1));
        // The block that was there all along now counts as paragraph 0.
        t.empty = false;
        Settle(t, c);
        return true;
    }
    switch (ch) {
    case K_ENTER:
        if (!writable) return false;
        // In an empty text edit the break splits the block that was no paragraph into two that
        // are, so the count goes from 0 to 2.
        c.insertBlock();
        t.empty = false;
        break;
    case K_BS:
    case K_DEL:
        if (!writable) return false;
        // Deleting all the text by keys leaves one empty paragraph, as the empty flag is set again
        // only by xvt_tx_clear.
        if (c.hasSelection()) c.removeSelectedText();
        else if (ch == K_BS) c.deletePreviousChar();
        else c.deleteChar();
        break;
    case K_LEFT:
    case K_RIGHT:
        // Without Shift an arrow first gives up the selection, at its side.
        if (!shift && c.hasSelection()) c.setPosition(ch == K_LEFT ? c.selectionStart() : c.selectionEnd());
        else if (ch == K_LEFT) move(control ? QTextCursor::WordLeft : QTextCursor::Left);
        else move(control ? QTextCursor::WordRight : QTextCursor::Right);
        break;
    case K_UP: move(QTextCursor::Up); break;
    case K_DOWN: move(QTextCursor::Down); break;
    case K_PGUP: move(QTextCursor::Up, PageLines(t)); break;
    case K_PGDN: move(QTextCursor::Down, PageLines(t)); break;
    case K_LINE_HOME: move(QTextCursor::StartOfBlock); break;
    case K_LINE_END: move(QTextCursor::EndOfBlock); break;
    case K_HOME: move(control ? QTextCursor::Start : QTextCursor::StartOfBlock); break;
    case K_END: move(control ? QTextCursor::End : QTextCursor::EndOfBlock); break;
    case K_WORD_LEFT: move(QTextCursor::WordLeft); break;
    case K_WORD_RIGHT: move(QTextCursor::WordRight); break;
    // An unused key leaves before Settle, so it does not scroll the caret back into view.
    default: return false;
    }
    Settle(t, c);
    return true;
}

bool Mouse(TextEdit& t, const EVENT& ev) {
    KitObject* owner = KitObjectFind(t.owner);
    if (!owner || !owner->client) return false;
    QPoint at(ev.v.mouse.where.h, ev.v.mouse.where.v);
    // The widget is a child of the client area, so its geometry and the event's point share
    // coordinates. The left button is part of the test, so other buttons neither place the caret
    // nor start a drag.
    bool inside = t.widget->geometry().contains(at) && ev.v.mouse.button == MOUSE_LEFT;
    // Gives the nearest text position even for a point outside, which lets a drag go on beyond the
    // rectangle.
    int hit = t.widget->cursorForPosition(t.widget->viewport()->mapFrom(owner->client, at)).position();
    QTextCursor c = t.widget->textCursor();
    switch (ev.type) {
    case E_MOUSE_DOWN:
        if (!inside) return false;
        Activate(t);
        c.setPosition(hit, ev.v.mouse.shift ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
        t.dragging = true;
        break;
    case E_MOUSE_DBL:
        if (!inside) return false;
        Activate(t);
        c.setPosition(hit);
        c.select(QTextCursor::WordUnderCursor);
        // Without this, moves before the button comes up could replace the selected word with a
        // drag selection.
        t.dragging = false;
        break;
    case E_MOUSE_MOVE:
    case E_MOUSE_UP:
        // Moves and releases count only after a press that began here, wherever the pointer is
        // now; others are answered as unused.
        if (!t.dragging) return false;
        c.setPosition(hit, QTextCursor::KeepAnchor);
        if (ev.type == E_MOUSE_UP) t.dragging = false;
        break;
    default: return false;
    }
    Settle(t, c);
    return true;
}

void SetColors(TextEdit& t, COLOR text, COLOR back) {
    QPalette pal = t.widget->palette();
    QColor fg = QColor::fromRgb(KitQtRgb(text)), bg = QColor::fromRgb(KitQtRgb(back));
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(g, QPalette::Text, fg);
        pal.setColor(g, QPalette::Base, bg);
        // The selection shows inverted, with the focus or without it.
        pal.setColor(g, QPalette::Highlight, fg);
        pal.setColor(g, QPalette::HighlightedText, bg);
    }
    t.widget->setPalette(pal);
}

// Opens the edit block at the first change made while suspended and leaves it open across calls.
// Does nothing when not suspended, where a change is laid out at once.
void BeginBatch(TextEdit& t) {
    if (t.suspended == 0 || t.batching) return;
    t.batch = QTextCursor(t.widget->document());
    t.batch.beginEditBlock();
    t.batching = true;
}

void EndBatch(TextEdit& t) {
    if (!t.batching) return;
    t.batching = false;
    t.batch.endEditBlock();
    t.batch = QTextCursor();
    // Each paragraph laid out once, so that the text's width (the widest
    // paragraph) is known for scrolling sideways.
    QTextDocument* doc = t.widget->document();
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    // The rectangles are thrown away: asking for one is what makes the layout measure the block.
    for (QTextBlock b = doc->firstBlock(); b.isValid(); b = b.next()) layout->blockBoundingRect(b);
}

// Inserts the paragraph before par, or at the end.
void AddPar(TextEdit& t, long par, const QString& text) {
    BeginBatch(t);
    QTextCursor c(t.widget->document());
    if (t.empty) {
        // The first paragraph fills the block the document already has; a break here would leave
        // an empty paragraph beside it.
        c.insertText(text);
        t.empty = false;
        return;
    }
    if (QTextBlock b = Block(t, par); b.isValid()) {
        // The text goes in at the start of par and the break after it: "X" before "B" first makes
        // "XB", then "X" and "B".
        c.setPosition(b.position());
        c.insertText(text);
        c.insertBlock();
    } else {
        // Reached for any number without a paragraph, so -1 appends just as a number past the last
        // does. Here the break comes before the text.
        c.movePosition(QTextCursor::End);
        c.insertBlock();
        c.insertText(text);
    }
}

TXEDIT Create(WINDOW win, const RCT& rct, unsigned long attrs, const KitFontSpec& font, short margin, long id,
              long data, const char* text) {
    KitObject* owner = KitObjectFind(win);
    // Refused for owners that are going away or have no client area to hold a child widget, and
    // for the places that are not windows or dialogs on the screen.
    if (!owner || owner->dying || !owner->client || owner->place == KitPlace::Pixmap ||
        owner->place == KitPlace::Task || owner->place == KitPlace::Screen)
        return BAD_TXEDIT;
    auto t = std::make_unique<TextEdit>();
    TXEDIT handle = reinterpret_cast<TXEDIT>(g_next_handle);
    // Steps of 16 from 0x10008 keep the last hex digit at 8 (0x10018, 0x10028), so no handle
    // equals a multiple of 16. Handles are not reused.
    g_next_handle += 16;
    t->handle = handle;
    t->owner = win;
    t->id = id;
    t->attrs = attrs;
    t->font = font;
    t->margin = margin;
    t->data = data;
    t->own_input = owner->place == KitPlace::Dialog;
    // A window's first text edit takes its keys from the start; one of a
    // dialog only while it has the focus, as the dialog's other controls do.
    t->active = !t->own_input &&
                std::none_of(g_edits.begin(), g_edits.end(), [&](const auto& e) { return e.second->owner == win; });

    auto* w = new TxWidget(handle, owner->client);
    t->widget = w;
    // Focus and hit tests find the window.
    KitObjectTagWidget(w, win);
    w->setLineWrapMode(QPlainTextEdit::NoWrap);
    w->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    w->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    w->setFrameStyle(QFrame::NoFrame);
    w->setUndoRedoEnabled(false);
    // Hides Qt's own caret; paintEvent draws the kit's.
    w->setCursorWidth(0);
    w->setAcceptDrops(false);
    w->document()->setDocumentMargin(2);
    w->setFont(KitTypefaceQtFont(font, 96));
    if (t->own_input) {
        w->setFocusPolicy(Qt::StrongFocus);
    } else {
        w->setFocusPolicy(Qt::NoFocus);
        // Mouse events fall through to the client area below, which sends them to the window's
        // handler.
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    w->setGeometry(KitRectToQt(rct));
    // Taken before the move below, which leaves t null.
    TextEdit* raw = t.get();
    g_edits[reinterpret_cast<uintptr_t>(handle)] = std::move(t);
    SetColors(*raw, COLOR_BLACK, COLOR_WHITE);
    // The first paragraphs: a break at the very end makes no empty one.
    QString all = KitTextToQt(text ? text : "");
    // CR LF must go first; otherwise its CR would become a second break and add an empty
    // paragraph.
    all.replace("\r\n", "\n");
    all.replace('\r', '\n');
    // Thus "a\n" makes one paragraph and "a\n\n" makes two, the second empty.
    if (all.endsWith('\n')) all.chop(1);
    // Null or empty text adds nothing and leaves the count at 0, while a lone line break makes one
    // empty paragraph.
    if (text && *text)
        for (const QString& par : all.split('\n')) AddPar(*raw, ParCount(*raw), par);
    // The initial paragraphs count as already reported; the scroll callback hears of later
    // changes.
    raw->shown_count = ParCount(*raw);
    w->show();
    return handle;
}

}  // namespace

TXEDIT xvt_tx_create_def(const WIN_DEF* def, WINDOW win, long app_data) {
    if (!def || def->kind != CTL_TEXTEDIT) return BAD_TXEDIT;
    return Create(win, def->rct, static_cast<unsigned long>(def->flags), KitFontSpecOf(def->font), def->margin,
                  def->id, app_data, def->text);
}

TXEDIT xvt_tx_create(WINDOW win, const RCT* rct, unsigned long attrs, FONT_OBJ font, short margin) {
    if (!rct) return BAD_TXEDIT;
    return Create(win, *rct, attrs, KitFontSpecOf(font), margin, 0, 0, nullptr);
}

void xvt_tx_destroy(TXEDIT tx) {
    // Searched directly and not with Find, so that a record whose widget is already gone is erased
    // too.
    auto it = g_edits.find(reinterpret_cast<uintptr_t>(tx));
    if (it == g_edits.end()) return;
    // The widget may be inside one of its own events.
    if (TxWidget* w = it->second->widget) {
        EndBatch(*it->second);
        // The deletion waits for the event loop, so the widget is hidden to leave the screen now.
        w->hide();
        w->deleteLater();
    }
    g_edits.erase(it);
}

TXEDIT xvt_win_get_tx(WINDOW win, long index) {
    long n = 0;
    for (auto& [value, t] : g_edits)
        if (t->owner == win && t->widget && ++n == index) return t->handle;
    return BAD_TXEDIT;
}

BOOLEAN xvt_tx_process_event(TXEDIT tx, EVENT* ev) {
    TextEdit* t = Find(tx);
    if (!t || !ev) return FALSE;
    bool used = false;
    switch (ev->type) {
    case E_MOUSE_DOWN:
    case E_MOUSE_UP:
    case E_MOUSE_MOVE:
    case E_MOUSE_DBL: used = Mouse(*t, *ev); break;
    case E_CHAR: used = Char(*t, *ev); break;
    case E_FOCUS:
        // The caret alone follows the window's focus; which text edit is active stays, so that it
        // gets the keys again when the window does.
        t->focused = ev->v.active.active;
        ShowCaret(*t);
        used = true;
        break;
    case E_CONTROL:
        // A dialog may pass its control events to several text edits; those about another one are
        // left unused.
        if (ev->v.ctl.ci.type != CTL_TEXTEDIT || ev->v.ctl.ci.v.tx.tx != tx) break;
        t->focused = ev->v.ctl.ci.v.tx.active;
        if (t->focused) Activate(*t);
        else t->active = false;
        ShowCaret(*t);
        used = true;
        break;
    case E_UPDATE:
        t->widget->viewport()->update();
        used = true;
        break;
    case E_SIZE: used = true; break;
    default: break;
    }
    // Runs for unused events as well and is given the handle, since its callback may destroy the
    // record; t must not be used after it.
    Report(tx);
    return used ? TRUE : FALSE;
}

void xvt_tx_suspend(TXEDIT tx) {
    TextEdit* t = Find(tx);
    if (!t) return;
    if (t->suspended++ == 0) t->widget->setUpdatesEnabled(false);
}

void xvt_tx_resume(TXEDIT tx) {
    TextEdit* t = Find(tx);
    // A resume without a suspend is ignored, so the depth cannot fall below 0.
    if (!t || t->suspended == 0) return;
    if (--t->suspended > 0) return;
    // The batch is closed and measured before drawing returns, and the report comes last, with the
    // depth at 0, as it would do nothing earlier.
    EndBatch(*t);
    t->widget->setUpdatesEnabled(true);
    t->widget->viewport()->update();
    Report(tx);
}

void xvt_tx_clear(TXEDIT tx) {
    TextEdit* t = Find(tx);
    if (!t) return;
    // An open batch is closed before its document is emptied; if still suspended, the next added
    // paragraph opens a new one.
    EndBatch(*t);
    t->widget->clear();
    // Qt keeps one block in a cleared document; the flag makes the count 0.
    t->empty = true;
    t->dragging = false;
    t->widget->horizontalScrollBar()->setValue(0);
    Report(tx);
}

BOOLEAN xvt_tx_add_par(TXEDIT tx, long par, const char* text) {
    TextEdit* t = Find(tx);
    if (!t) return FALSE;
    AddPar(*t, par, ParText(text));
    Report(tx);
    return TRUE;
}

BOOLEAN xvt_tx_append(TXEDIT tx, long par, const char* text) {
    TextEdit* t = Find(tx);
    if (!t) return FALSE;
    QTextBlock b = Block(*t, par);
    if (!b.isValid()) return FALSE;
    // Opened before the insertion, so that text appended while suspended joins the same edit block
    // as added paragraphs.
    BeginBatch(*t);
    QTextCursor c(b);
    c.movePosition(QTextCursor::EndOfBlock);
    c.insertText(ParText(text));
    Report(tx);
    return TRUE;
}

long xvt_tx_get_num_pars(TXEDIT tx) {
    TextEdit* t = Find(tx);
    return t ? ParCount(*t) : 0;
}

long xvt_tx_get_num_par_lines(TXEDIT tx, long par) {
    TextEdit* t = Find(tx);
    return t && Block(*t, par).isValid() ? 1 : 0;
}

long xvt_tx_get_num_lines(TXEDIT tx) { return xvt_tx_get_num_pars(tx); }

long xvt_tx_get_num_chars(TXEDIT tx, long par, long line) {
    TextEdit* t = Find(tx);
    QTextBlock b = t && line == 0 ? Block(*t, par) : QTextBlock();
    // Leaves out the block's separator: "abc" answers 3.
    return b.isValid() ? b.length() - 1 : 0;
}

char* xvt_tx_get_line(TXEDIT tx, long par, long line, TX_LINE_MODE mode, long* len) {
    // Set first, so that each null answer leaves a length of 0.
    if (len) *len = 0;
    TextEdit* t = Find(tx);
    if (!t || mode != TX_LINE_GET || line != 0) return nullptr;
    QTextBlock b = Block(*t, par);
    if (!b.isValid()) return nullptr;
    t->line = KitTextFromQt(b.text());
    if (len) *len = static_cast<long>(t->line.size());
    return t->line.data();
}

void xvt_tx_get_sel(TXEDIT tx, long* par1, long* line1, long* col1, long* par2, long* line2, long* col2) {
    long p1 = 0, c1 = 0, p2 = 0, c2 = 0;
    if (TextEdit* t = Find(tx)) {
        QTextCursor c = t->widget->textCursor();
        // The cursor orders start and end by position, so a selection dragged backwards comes out
        // in text order. Null out pointers are skipped below.
        PositionOf(*t, c.selectionStart(), &p1, &c1);
        PositionOf(*t, c.selectionEnd(), &p2, &c2);
    }
    long* outs[] = {par1, line1, col1, par2, line2, col2};
    const long values[] = {p1, 0, c1, p2, 0, c2};
    for (int i = 0; i < 6; ++i)
        if (outs[i]) *outs[i] = values[i];
}

void xvt_tx_set_sel(TXEDIT tx, long par1, long, long col1, long par2, long, long col2) {
    TextEdit* t = Find(tx);
    if (!t) return;
    QTextCursor c = t->widget->textCursor();
    // The first call sets the anchor, the second moves the caret away from it; the second position
    // may lie before the first.
    c.setPosition(Position(*t, par1, col1));
    c.setPosition(Position(*t, par2, col2), QTextCursor::KeepAnchor);
    Settle(*t, c);
    Report(tx);
}

void xvt_tx_get_origin(TXEDIT tx, long* first_line, long* h_origin) {
    TextEdit* t = Find(tx);
    if (first_line) *first_line = t ? t->widget->verticalScrollBar()->value() : 0;
    if (h_origin) *h_origin = t ? t->widget->horizontalScrollBar()->value() : 0;
}

namespace {

// Moves the view back by n along the bar, within the text.
void ScrollBy(TXEDIT tx, QScrollBar* (QAbstractScrollArea::*bar_of)() const, long n) {
    TextEdit* t = Find(tx);
    if (!t) return;
    QScrollBar* bar = (t->widget->*bar_of)();
    bar->setValue(static_cast<int>(std::clamp(bar->value() - n, 0L, static_cast<long>(bar->maximum()))));
    Report(tx);
}

}  // namespace

void xvt_tx_scroll_vert(TXEDIT tx, long lines) { ScrollBy(tx, &QAbstractScrollArea::verticalScrollBar, lines); }

void xvt_tx_scroll_hor(TXEDIT tx, long pixels) { ScrollBy(tx, &QAbstractScrollArea::horizontalScrollBar, pixels); }

void xvt_tx_set_scroll_callback(TXEDIT tx, TX_SCROLL_CALLBACK callback) {
    // Report records the values even without a callback, so one set later hears of changes from
    // then on, not of the present state.
    if (TextEdit* t = Find(tx)) t->callback = callback;
}

void xvt_tx_set_colors(TXEDIT tx, COLOR text, COLOR, COLOR back) {
    if (TextEdit* t = Find(tx)) SetColors(*t, text, back);
}

FONT_OBJ xvt_tx_get_font(TXEDIT tx) {
    TextEdit* t = Find(tx);
    // An unknown handle still gets a font, made from a default KitFontSpec.
    return KitFontMake(t ? t->font : KitFontSpec(), 96);
}

RCT* xvt_tx_get_rect(TXEDIT tx, RCT* rct) {
    if (!rct) return rct;
    TextEdit* t = Find(tx);
    *rct = t ? KitRectFromQt(t->widget->geometry()) : RCT{0, 0, 0, 0};
    return rct;
}

void xvt_tx_move(TXEDIT tx, const RCT* rct) {
    TextEdit* t = Find(tx);
    if (!t || !rct) return;
    t->widget->setGeometry(KitRectToQt(*rct));
    // A new size can change how far the text scrolls, and so the origin.
    Report(tx);
}

void xvt_tx_set_margin(TXEDIT tx, short right) {
    if (TextEdit* t = Find(tx)) t->margin = right;
}

void xvt_tx_set_data(TXEDIT tx, long data) {
    if (TextEdit* t = Find(tx)) t->data = data;
}

long xvt_tx_get_data(TXEDIT tx) {
    TextEdit* t = Find(tx);
    return t ? t->data : 0;
}

void KitTxForgetOwner(WINDOW win) {
    // The handles are gathered first, because destroying erases from the map that the loop walks.
    std::vector<TXEDIT> going;
    for (auto& [value, t] : g_edits)
        if (t->owner == win) going.push_back(t->handle);
    for (TXEDIT tx : going) xvt_tx_destroy(tx);
}

WINDOW KitTxOwner(TXEDIT tx) {
    TextEdit* t = Find(tx);
    return t ? t->owner : NULL_WIN;
}

WINDOW xvt_tx_get_win(TXEDIT tx) { return KitTxOwner(tx); }

bool KitTxPoint(TXEDIT tx, long par, long col, PNT* where) {
    TextEdit* t = Find(tx);
    KitObject* owner = t ? KitObjectFind(t->owner) : nullptr;
    if (!owner || !owner->client || !where) return false;
    QTextCursor c(t->widget->document());
    // Position cuts both numbers to the text, so a column past the end gives the place after the
    // last character. The point can lie outside the rectangle when that place is scrolled out of
    // view.
    c.setPosition(Position(*t, par, col));
    QRect r = t->widget->cursorRect(c);
    QPoint at = t->widget->viewport()->mapTo(owner->client, QPoint(r.left(), r.center().y()));
    *where = PNT{static_cast<short>(at.y()), static_cast<short>(at.x())};
    return true;
}

QWidget* KitTxMouseTarget(TXEDIT tx, PNT where, int* x, int* y) {
    TextEdit* t = Find(tx);
    KitObject* owner = t ? KitObjectFind(t->owner) : nullptr;
    if (!owner || !owner->client) return nullptr;
    QPoint at(where.h, where.v);
    QWidget* target = owner->client;
    // A text edit of a window lets the mouse through, so its target is the client area with the
    // point unchanged; in a dialog the point is mapped into the viewport. x and y must not be
    // null, and stay unwritten when the answer is null.
    if (t->own_input) {
        target = t->widget->viewport();
        at = target->mapFrom(owner->client, at);
    }
    *x = at.x();
    *y = at.y();
    return target;
}

bool KitTxCaretShown(TXEDIT tx) {
    TextEdit* t = Find(tx);
    return t && t->widget->caret;
}
