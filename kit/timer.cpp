#include "kit/timer.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "kit/object.h"
#include "plat/tick.h"

namespace {

struct KitTimer {
    long id;
    WINDOW owner;
    uint32_t interval;
    uint32_t due;
};

std::vector<KitTimer> g_timers;  // in creation order
long g_next_id = 1;
bool g_manual = false;
QPointer<QTimer> g_wake;

KitTimer* Find(long id) {
    for (KitTimer& t : g_timers)
        if (t.id == id) return &t;
    return nullptr;
}

// One Qt timer wakes the kit at the earliest deadline of the one clock.
void Arm() {
    if (g_manual || !QCoreApplication::instance()) return;
    if (!g_wake) {
        g_wake = new QTimer(QCoreApplication::instance());
        g_wake->setSingleShot(true);
        g_wake->setTimerType(Qt::PreciseTimer);
        QObject::connect(g_wake, &QTimer::timeout, [] {
            KitTimersRunDue();
            Arm();
        });
    }
    uint32_t deadline;
    if (!KitTimersNextDue(&deadline)) {
        g_wake->stop();
        return;
    }
    uint32_t now = GetTickCount();
    int wait = PlatTickReached(now, deadline) ? 0 : static_cast<int>(deadline - now);
    g_wake->start(wait);
}

}  // namespace

long xvt_timer_create(WINDOW win, long interval_ms) {
    if (!KitObjectFind(win)) return 0;
    uint32_t interval = static_cast<uint32_t>(std::max(1L, interval_ms));
    long id = g_next_id++;
    g_timers.push_back(KitTimer{id, win, interval, GetTickCount() + interval});
    Arm();
    return id;
}

void xvt_timer_destroy(long id) {
    g_timers.erase(std::remove_if(g_timers.begin(), g_timers.end(), [id](const KitTimer& t) { return t.id == id; }),
                   g_timers.end());
    Arm();
}

void KitTimersRunDue() {
    uint32_t now = GetTickCount();
    // The timers due now, earliest first; equal deadlines keep creation order.
    std::vector<KitTimer> due;
    for (const KitTimer& t : g_timers)
        if (PlatTickReached(now, t.due)) due.push_back(t);
    std::stable_sort(due.begin(), due.end(),
                     [](const KitTimer& a, const KitTimer& b) { return static_cast<int32_t>(a.due - b.due) < 0; });
    for (const KitTimer& d : due) {
        // A handler may have destroyed this timer or its window meanwhile.
        KitTimer* t = Find(d.id);
        if (!t || !PlatTickReached(now, t->due)) continue;
        // The next deadline is set before the handler runs, so a nested event
        // loop inside it does not fire the same tick again.  A timer that
        // fell behind skips what it missed.
        t->due += t->interval;
        if (PlatTickReached(now, t->due)) t->due = now + t->interval;
        EVENT ev{};
        ev.type = E_TIMER;
        ev.v.timer.id = d.id;
        KitSend(d.owner, ev);
    }
}

bool KitTimersNextDue(uint32_t* deadline) {
    if (g_timers.empty()) return false;
    uint32_t now = GetTickCount();
    uint32_t best = g_timers.front().due;
    for (const KitTimer& t : g_timers)
        if (static_cast<int32_t>(t.due - now) < static_cast<int32_t>(best - now)) best = t.due;
    if (deadline) *deadline = best;
    return true;
}

void KitTimersSetManual(bool on) {
    g_manual = on;
    if (on && g_wake) g_wake->stop();
    Arm();
}

void KitTimerForgetOwner(WINDOW win) {
    g_timers.erase(
        std::remove_if(g_timers.begin(), g_timers.end(), [win](const KitTimer& t) { return t.owner == win; }),
        g_timers.end());
}

void KitTimersReset() {
    g_timers.clear();
    if (g_wake) g_wake->stop();
}
