#include "kit/scroll.h"

#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>

#include "kit/object.h"

namespace {

// A scroll-bar control keeps its one bar in the slot of its direction.
KitScrollBar* BarOf(WINDOW win, SCROLL_TYPE type) {
    KitObject* obj = KitObjectFind(win);
    if (!obj) return nullptr;
    if (obj->type == CTL_HSCROLL) return &obj->bars[HSCROLL];
    if (obj->type == CTL_VSCROLL) return &obj->bars[VSCROLL];
    if (type != HSCROLL && type != VSCROLL) return nullptr;
    return &obj->bars[type];
}

// Qt's bar shows the program's values: the thumb runs over min .. max - proportion.
void Show(const KitScrollBar& b) {
    QScrollBar* bar = b.widget;
    if (!bar) return;
    QSignalBlocker block(bar);
    long top = std::max(b.min, b.max - b.prop);
    bar->setRange(static_cast<int>(b.min), static_cast<int>(top));
    bar->setPageStep(static_cast<int>(std::max(1L, b.prop)));
    bar->setSingleStep(1);
    bar->setValue(static_cast<int>(std::clamp(b.pos, b.min, top)));
}

void Send(WINDOW win, SCROLL_TYPE type, SCROLL_CONTROL what, int pos) {
    KitObject* obj = KitObjectFind(win);
    if (!obj) return;
    EVENT ev{};
    if (obj->type == CTL_HSCROLL || obj->type == CTL_VSCROLL) {
        ev.type = E_CONTROL;
        ev.v.ctl.id = obj->ctl_id;
        ev.v.ctl.ci.type = obj->type;
        ev.v.ctl.ci.win = win;
        ev.v.ctl.ci.v.scroll.what = what;
        ev.v.ctl.ci.v.scroll.pos = static_cast<short>(pos);
        KitSend(obj->parent, ev);
        return;
    }
    ev.type = type == VSCROLL ? E_VSCROLL : E_HSCROLL;
    ev.v.scroll.what = what;
    ev.v.scroll.pos = static_cast<short>(pos);
    KitSend(win, ev);
}

// Qt's angle units a line step takes: a notch of 120 gives three.
constexpr int WHEEL_STEP = 40;
// One event's turn is held to a hundred notches: the sum cannot overflow, and
// a faulty device cannot queue steps without end.
constexpr int WHEEL_MOST = 100 * 120;

// A wheel over a bar steps it, as the wheel over its window does: Qt's own
// handling would drag the thumb and never release it.
class BarWheel : public QObject {
public:
    BarWheel(WINDOW win, SCROLL_TYPE type, QScrollBar* bar) : QObject(bar), win_(win), type_(type) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::Wheel) return QObject::eventFilter(watched, e);
        auto* wheel = static_cast<QWheelEvent*>(e);
        QPoint d = wheel->angleDelta();
        wheel->accept();
        KitScrollWheel(win_, type_, d.y() ? d.y() : d.x(), rest_);
        return true;
    }

private:
    WINDOW win_;
    SCROLL_TYPE type_;
    int rest_ = 0;
};

SCROLL_CONTROL ActionCode(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return SC_LINE_UP;
    case QAbstractSlider::SliderSingleStepAdd: return SC_LINE_DOWN;
    case QAbstractSlider::SliderPageStepSub: return SC_PAGE_UP;
    case QAbstractSlider::SliderPageStepAdd: return SC_PAGE_DOWN;
    case QAbstractSlider::SliderMove: return SC_THUMBTRACK;
    default: return SC_NONE;
    }
}

}  // namespace

void KitScrollAttach(KitObject& obj, SCROLL_TYPE type, QScrollBar* bar) {
    KitScrollBar& slot = obj.bars[type];
    slot.widget = bar;
    bar->setFocusPolicy(Qt::NoFocus);
    Show(slot);
    WINDOW win = obj.handle;
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [win, type, bar](int action) {
        SCROLL_CONTROL what = ActionCode(action);
        KitScrollBar* b = BarOf(win, type);
        if (what == SC_NONE || !b) return;
        if (what == SC_THUMBTRACK) {
            // The thumb follows the drag; it goes back on release.
            Send(win, type, what, bar->sliderPosition());
            return;
        }
        // Qt has stepped the thumb already: put it back before the program
        // decides, so that it moves only when the program sets a position.
        bar->setSliderPosition(static_cast<int>(b->pos));
        Send(win, type, what, static_cast<int>(b->pos));
    });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [win, type, bar] {
        Send(win, type, SC_THUMB, bar->sliderPosition());
        if (KitScrollBar* b = BarOf(win, type)) Show(*b);
    });
    bar->installEventFilter(new BarWheel(win, type, bar));
}

void KitScrollWheel(WINDOW win, SCROLL_TYPE type, int delta, int& rest) {
    delta = std::clamp(delta, -WHEEL_MOST, WHEEL_MOST);
    if ((rest > 0 && delta < 0) || (rest < 0 && delta > 0)) rest = 0;  // turned back: the part step is void
    rest += delta;
    int steps = rest / WHEEL_STEP;
    rest -= steps * WHEEL_STEP;
    SCROLL_CONTROL what = steps > 0 ? SC_LINE_UP : SC_LINE_DOWN;
    for (int i = 0; i < std::abs(steps); ++i) {
        // The handler of one step may close the window.
        KitScrollBar* b = BarOf(win, type);
        if (!b) return;
        Send(win, type, what, static_cast<int>(b->pos));
    }
}

void xvt_sbar_set_range(WINDOW win, SCROLL_TYPE type, long min, long max) {
    if (KitScrollBar* b = BarOf(win, type)) {
        b->min = min;
        b->max = max;
        Show(*b);
    }
}

void xvt_sbar_get_range(WINDOW win, SCROLL_TYPE type, long* min, long* max) {
    KitScrollBar* b = BarOf(win, type);
    if (min) *min = b ? b->min : 0;
    if (max) *max = b ? b->max : 0;
}

void xvt_sbar_set_proportion(WINDOW win, SCROLL_TYPE type, long proportion) {
    if (KitScrollBar* b = BarOf(win, type)) {
        b->prop = proportion;
        Show(*b);
    }
}

long xvt_sbar_get_proportion(WINDOW win, SCROLL_TYPE type) {
    KitScrollBar* b = BarOf(win, type);
    return b ? b->prop : 0;
}

void xvt_sbar_set_pos(WINDOW win, SCROLL_TYPE type, long pos) {
    if (KitScrollBar* b = BarOf(win, type)) {
        b->pos = pos;
        Show(*b);
    }
}

long xvt_sbar_get_pos(WINDOW win, SCROLL_TYPE type) {
    KitScrollBar* b = BarOf(win, type);
    return b ? b->pos : 0;
}
