/*
 * Holds the pixels and drawing state of a target and the helpers that reach them. A drawing call
 * finds its surface by handle, paints into the image within the effective clip, then reports the
 * changed rectangle so the view, if there is one, repaints it. The rectangle and colour
 * conversions bridge the kit's types and Qt's. An optional observer gets a snapshot of each
 * recorded call.
 */
#include "kit/surface.h"

#include <QPainter>

#include "kit/object.h"

namespace {

KitDrawObserver g_draw_observer = nullptr;

}  // namespace

KitSurface::KitSurface(WINDOW owner_handle, QSize size) : owner(owner_handle), tools(KitDefaultTools()) {
    // At least one pixel each way, because a QImage of zero width or height is null and cannot be
    // painted on.
    image = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.setDevicePixelRatio(1);
    image.fill(KitQtRgb(tools.back_color));
}

QRegion KitSurface::EffectiveClip() const {
    // Starts from the whole image, so each further clip can only narrow the result. Only the
    // innermost update region counts.
    QRegion clip_region(image.rect());
    if (has_clip) clip_region &= clip;
    if (!update_clips.empty()) clip_region &= update_clips.back();
    return clip_region;
}

void KitSurface::Resize(QSize size, QRgb fill) {
    size = size.expandedTo(QSize(1, 1));
    if (size == image.size()) return;
    QImage grown(size, QImage::Format_RGB32);
    grown.setDevicePixelRatio(1);
    grown.fill(fill);
    QPainter p(&grown);
    // Source mode replaces the fill instead of blending over it. When the size shrinks, pixels
    // beyond the new edges are dropped.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, image);
    p.end();
    image = std::move(grown);
}

void KitSurface::Touched(const QRect& rect) {
    if (view && !rect.isEmpty()) view->update(rect);
}

void KitSurfaceBlit(KitSurface& s, const QRect& dest, const QImage& pixels, const QRect& source) {
    if (dest.isEmpty() || source.isEmpty()) return;
    QRegion clip = s.EffectiveClip();
    QPainter p(&s.image);
    p.setClipRegion(clip);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(dest, pixels, source);
    p.end();
    // The clip's bounding box may cover more than was painted, which costs only some extra
    // repainting.
    s.Touched(dest.intersected(clip.boundingRect()));
}

KitSurface* KitSurfaceOf(WINDOW win) {
    KitObject* obj = KitObjectFind(win);
    return obj ? obj->surface.get() : nullptr;
}

DRAW_CTOOLS KitDefaultTools() {
    DRAW_CTOOLS t{};
    t.pen = CPEN{1, PAT_SOLID, P_SOLID, COLOR_BLACK};
    t.brush = CBRUSH{PAT_HOLLOW, COLOR_WHITE};
    t.mode = M_COPY;
    t.fore_color = COLOR_BLACK;
    t.back_color = COLOR_WHITE;
    t.opaque_text = FALSE;
    return t;
}

// RCT's right and bottom lie one past the last pixel, while QRect's corners are inclusive: left 10
// and right 20 become columns 10 to 19, a width of 10.
QRect KitRectToQt(const RCT& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

RCT KitRectFromQt(const QRect& r) {
    // RCT holds shorts, so an edge at 40000 is held at 32767 rather than wrapping to a negative
    // number.
    auto clamp = [](int v) { return static_cast<short>(std::max(-32768, std::min(32767, v))); };
    if (r.isEmpty()) return RCT{0, 0, 0, 0};
    return RCT{clamp(r.top()), clamp(r.left()), clamp(r.bottom() + 1), clamp(r.right() + 1)};
}

QRgb KitQtRgb(COLOR c) { return 0xFF000000u | KitColorRgb(c); }

KitDrawObserver KitSetDrawObserver(KitDrawObserver observer) {
    KitDrawObserver old = g_draw_observer;
    g_draw_observer = observer;
    return old;
}

void KitDrawRecord(const KitSurface& s, const char* call, std::initializer_list<long> args, const std::string& text) {
    // Leaves before anything is copied, so drawing without an observer costs only this test.
    if (!g_draw_observer) return;
    KitDrawCall c;
    c.call = call;
    c.args = args;
    c.text = text;
    c.tools = s.tools;
    c.clipped = s.has_clip || !s.update_clips.empty();
    c.clip = KitRectFromQt(s.EffectiveClip().boundingRect());
    g_draw_observer(s.owner, c);
}
