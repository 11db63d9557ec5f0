/*
 * Gathers the parts of windows that need redrawing and delivers them as E_UPDATE events.
 * KitUpdateInvalidate adds to the object's region, queues its handle and posts one flush to Qt's
 * event loop; KitUpdateFlush then delivers to the queued windows that are showing. xvt_dwin_update
 * delivers to a single window at once, and scrolling moves pixels and invalidates what it
 * uncovers.
 */
#include "kit/update.h"

#include <QCoreApplication>
#include <QImage>
#include <algorithm>
#include <cstring>
#include <vector>

#include "kit/dwin.h"
#include "kit/surface.h"
#include "kit/win.h"

namespace {

std::vector<WINDOW> g_queue;  // in the order the windows became invalid
bool g_posted = false;

void Post() {
    if (g_posted || !QCoreApplication::instance()) return;
    g_posted = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            // Cleared before the flush, so that an invalidation made by a handler can post the
            // next one.
            g_posted = false;
            KitUpdateFlush();
        },
        Qt::QueuedConnection);
}

QRect ClientRect(const KitObject& obj) { return obj.surface ? obj.surface->image.rect() : QRect(); }

}  // namespace

void KitUpdateInvalidate(KitObject& obj, const QRegion& region) {
    if (!obj.surface || obj.type == WIN_PIXMAP) return;
    QRegion r = region & ClientRect(obj);
    if (r.isEmpty()) return;
    obj.invalid += r;
    if (std::find(g_queue.begin(), g_queue.end(), obj.handle) == g_queue.end()) g_queue.push_back(obj.handle);
    Post();
}

void KitUpdateDeliver(WINDOW win) {
    KitObject* obj = KitObjectFind(win);
    if (!obj || !obj->surface || obj->invalid.isEmpty() || !KitWinShowing(win)) return;
    QRegion region = obj->invalid;
    // Taken off the object before the handler runs: what the handler invalidates is then kept as
    // new work, and a nested delivery does not repeat this one.
    obj->invalid = QRegion();
    g_queue.erase(std::remove(g_queue.begin(), g_queue.end(), win), g_queue.end());
    EVENT ev{};
    ev.type = E_UPDATE;
    // The event carries only the bounding box, while the clip pushed below keeps the exact region.
    // Two 10-pixel squares at (0,0) and (90,90) are reported as one 100 by 100 rectangle.
    ev.v.update.rct = KitRectFromQt(region.boundingRect());
    obj->surface->update_clips.push_back(region);
    KitSend(win, ev);
    // The handler may have destroyed the window.
    if (KitObject* still = KitObjectFind(win); still && still->surface) {
        auto& clips = still->surface->update_clips;
        if (!clips.empty()) clips.pop_back();
        still->surface->Touched(region.boundingRect());
    }
}

bool KitUpdateFlush() {
    bool any = false;
    std::vector<WINDOW> queue;
    // Handlers add to the emptied g_queue while this loop walks its own list.
    queue.swap(g_queue);
    for (WINDOW win : queue) {
        KitObject* obj = KitObjectFind(win);
        if (!obj || obj->invalid.isEmpty()) continue;
        if (!KitWinShowing(win)) {
            // Kept until the window shows.
            g_queue.push_back(win);
            continue;
        }
        KitUpdateDeliver(win);
        any = true;
    }
    return any;
}

// Hidden windows do not count, though their regions stay queued.
bool KitUpdatePending() {
    for (WINDOW win : g_queue) {
        KitObject* obj = KitObjectFind(win);
        if (obj && !obj->invalid.isEmpty() && KitWinShowing(win)) return true;
    }
    return false;
}

// Regions stay on their objects, and a flush already posted finds an empty queue.
void KitUpdateReset() { g_queue.clear(); }

void xvt_dwin_invalidate_rect(WINDOW win, const RCT* rct) {
    KitObject* obj = KitObjectFind(win);
    if (!obj || !obj->surface) return;
    KitUpdateInvalidate(*obj, rct ? QRegion(KitRectToQt(*rct)) : QRegion(ClientRect(*obj)));
}

void xvt_dwin_update(WINDOW win) { KitUpdateDeliver(win); }

void xvt_dwin_scroll_rect(WINDOW win, const RCT* rct, int dx, int dy) {
    KitObject* obj = KitObjectFind(win);
    if (!obj || !obj->surface || !rct) return;
    KitSurface& s = *obj->surface;
    QRect r = KitRectToQt(*rct).intersected(s.image.rect());
    if (r.isEmpty() || (dx == 0 && dy == 0)) return;
    KitDrawRecord(s, "scroll_rect", {rct->top, rct->left, rct->bottom, rct->right, dx, dy});
    // The pixels move inside the image, row by row in the order that reads
    // each row before it is written over: no copy of the part is made.
    QRect to = r.translated(dx, dy).intersected(r);
    if (!to.isEmpty()) {
        const size_t bytes = size_t(to.width()) * sizeof(QRgb);
        for (int i = 0; i < to.height(); ++i) {
            // Moving down by 10 in rows 0 to 99 starts with row 99, read from row 89; starting at
            // the top would overwrite rows still to be read.
            int y = dy > 0 ? to.bottom() - i : to.top() + i;
            auto* dst = reinterpret_cast<QRgb*>(s.image.scanLine(y)) + to.left();
            const auto* src = reinterpret_cast<const QRgb*>(s.image.constScanLine(y - dy)) + (to.left() - dx);
            // With dy 0, source and target share a row and may overlap, which memcpy does not
            // allow.
            std::memmove(dst, src, bytes);
        }
    }
    s.Touched(r);
    QRegion inside = obj->invalid & r;
    // Pixels that were stale before the scroll are still stale where they land, so their region
    // moves along, cut to r.
    obj->invalid = (obj->invalid - r) + (inside.translated(dx, dy) & r);
    QRegion uncovered = QRegion(r) - QRegion(r.translated(dx, dy));
    KitUpdateInvalidate(*obj, uncovered);
}
