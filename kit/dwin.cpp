/*
 * Paints figures and text at once into the backing image of the surface that a window handle
 * resolves to. A drawing call finds the surface, notes itself through KitDrawRecord, paints within
 * EffectiveClip and reports the changed area through Finish. Rectangles, clears and thin lines use
 * the KitRaster functions; ovals, wide lines, arrow heads and glyphs use a QPainter set up by
 * Prepare. Tools, clip and pen position are state of the surface, so setters affect later calls
 * only, and a line starts where earlier calls left the pen.
 */
#include "kit/dwin.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstring>
#include <vector>

#include "kit/raster.h"
#include "kit/surface.h"
#include "kit/typeface.h"

namespace {

// Modes other than M_XOR copy. Per bit, Xnor keeps the pixel under a 1 and flips it under a 0:
// figure 0 over pixel 1 gives 0, and once more over that 0 gives 1, the first value.
KitRop Rop(const KitSurface& s) { return s.tools.mode == M_XOR ? KitRop::Xnor : KitRop::Copy; }

bool PenDraws(const KitSurface& s) { return s.tools.pen.pat != PAT_HOLLOW && s.tools.pen.width > 0; }
bool BrushFills(const KitSurface& s) { return s.tools.brush.pat != PAT_HOLLOW; }

// A painter on the surface for the figures QPainter draws itself (ovals, wide
// lines, arrow heads, text): aliased, clipped, in the surface's mode.
void Prepare(QPainter& p, const KitSurface& s, const QRegion& clip) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setClipRegion(clip);
    // Must stay the same operation as the Xnor of Rop, since one figure can mix both ways of
    // painting, such as a thin line with arrow heads.
    if (s.tools.mode == M_XOR) p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
}

QPen Pen(const KitSurface& s) {
    QPen pen(QColor::fromRgb(KitQtRgb(s.tools.pen.color)));
    pen.setWidth(s.tools.pen.width <= 1 ? 0 : s.tools.pen.width);
    if (s.tools.pen.style == P_DOT) pen.setStyle(Qt::DotLine);
    if (s.tools.pen.style == P_DASH) pen.setStyle(Qt::DashLine);
    return pen;
}

// The clip's bounding box trims the bounds, so callers may pass them a little too large, but
// bounds that are too small leave painted pixels unreported.
void Finish(KitSurface& s, const QRegion& clip, const QRect& bounds) {
    s.Touched(clip.boundingRect().intersected(bounds));
}

// The pen's pixels along the points, each segment joined to the next without
// repeating the joint, dashed along the whole path.
void StrokePath(KitSurface& s, const std::vector<QPoint>& path) {
    if (!PenDraws(s) || path.empty()) return;
    QRegion clip = s.EffectiveClip();
    QRect bounds;
    for (const QPoint& p : path) bounds |= QRect(p, QSize(1, 1));
    if (s.tools.pen.width > 1) {
        QPainter p(&s.image);
        Prepare(p, s, clip);
        p.setPen(Pen(s));
        if (path.size() == 1) p.drawPoint(path[0]);
        else p.drawPolyline(path.data(), static_cast<int>(path.size()));
        bounds.adjust(-s.tools.pen.width, -s.tools.pen.width, s.tools.pen.width, s.tools.pen.width);
    } else {
        std::vector<QPoint> pixels;
        for (size_t i = 0; i < path.size(); ++i) {
            if (i == 0) {
                if (path.size() == 1) pixels.push_back(path[0]);
                continue;
            }
            // Marks where this segment starts in the list. Its first pixel is the joint that the
            // segment before already put there, so it is dropped: (0,0), (3,0), (3,2) give 4
            // pixels, then 3 less the joint, 6 in all. A repeated joint would also shift the
            // dashes.
            size_t before = pixels.size();
            KitRasterLine(path[i - 1], path[i], pixels);
            if (before > 0) pixels.erase(pixels.begin() + static_cast<long>(before));
        }
        KitRasterDash(pixels, s.tools.pen.style);
        KitRasterPlot(s.image, clip, pixels, KitQtRgb(s.tools.pen.color), Rop(s));
    }
    Finish(s, clip, bounds);
}

QPoint Pt(PNT p) { return QPoint(p.h, p.v); }

// A negative length means up to the NUL; any other is taken as it is, so the text must hold that
// many bytes.
size_t TextLength(const char* text, int len) {
    if (!text) return 0;
    return len < 0 ? std::strlen(text) : static_cast<size_t>(len);
}

// A filled arrow head at tip, pointing away from tail.
void ArrowHead(KitSurface& s, QPoint tail, QPoint tip) {
    double dx = tip.x() - tail.x(), dy = tip.y() - tail.y();
    double len = std::hypot(dx, dy);
    if (len < 1) return;
    dx /= len, dy /= len;
    const double length = 8, half = 3;
    QPointF base(tip.x() - dx * length, tip.y() - dy * length);
    // The base lies 8 pixels behind the tip, with a corner 3 pixels to each side: tail (0,0) and
    // tip (20,0) give the base (12,0) and the corners (12,3) and (12,-3).
    QPointF left(base.x() - dy * half, base.y() + dx * half), right(base.x() + dy * half, base.y() - dx * half);
    QRegion clip = s.EffectiveClip();
    QPainter p(&s.image);
    Prepare(p, s, clip);
    QColor c = QColor::fromRgb(KitQtRgb(s.tools.pen.color));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    QPolygonF tri;
    tri << QPointF(tip) << left << right;
    p.drawPolygon(tri);
    Finish(s, clip, tri.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1));
}

}  // namespace

void xvt_dwin_clear(WINDOW win, COLOR color) {
    KitSurface* s = KitSurfaceOf(win);
    if (!s) return;
    KitDrawRecord(*s, "clear", {static_cast<long>(color)});
    QRegion clip = s->EffectiveClip();
    KitRasterFill(s->image, clip, s->image.rect(), KitQtRgb(color), KitRop::Copy);
    Finish(*s, clip, s->image.rect());
}

void xvt_dwin_set_clip(WINDOW win, const RCT* rct) {
    KitSurface* s = KitSurfaceOf(win);
    if (!s) return;
    // An empty rectangle is still a clip, so a flag of its own tells it from having none.
    s->has_clip = rct != nullptr;
    s->clip = rct ? KitRectToQt(*rct) : QRect();
}

BOOLEAN xvt_dwin_get_clip(WINDOW win, RCT* rct) {
    KitSurface* s = KitSurfaceOf(win);
    if (!s) {
        if (rct) *rct = RCT{0, 0, 0, 0};
        return FALSE;
    }
    if (rct) *rct = KitRectFromQt(s->has_clip ? s->clip : s->image.rect());
    // To put a clip back later, a caller needs this answer as well: after FALSE it should pass
    // null, as setting the returned rectangle would leave a real clip in place.
    return s->has_clip ? TRUE : FALSE;
}

DRAW_CTOOLS* xvt_dwin_get_draw_ctools(WINDOW win, DRAW_CTOOLS* tools) {
    if (!tools) return tools;
    KitSurface* s = KitSurfaceOf(win);
    *tools = s ? s->tools : KitDefaultTools();
    return tools;
}

void xvt_dwin_set_draw_ctools(WINDOW win, const DRAW_CTOOLS* tools) {
    if (KitSurface* s = KitSurfaceOf(win); s && tools) s->tools = *tools;
}

void xvt_dwin_set_cpen(WINDOW win, const CPEN* pen) {
    if (KitSurface* s = KitSurfaceOf(win); s && pen) s->tools.pen = *pen;
}

void xvt_dwin_set_cbrush(WINDOW win, const CBRUSH* brush) {
    if (KitSurface* s = KitSurfaceOf(win); s && brush) s->tools.brush = *brush;
}

void xvt_dwin_set_draw_mode(WINDOW win, DRAW_MODE mode) {
    if (KitSurface* s = KitSurfaceOf(win)) s->tools.mode = mode;
}

void xvt_dwin_set_fore_color(WINDOW win, COLOR color) {
    if (KitSurface* s = KitSurfaceOf(win)) s->tools.fore_color = color;
}

void xvt_dwin_set_back_color(WINDOW win, COLOR color) {
    if (KitSurface* s = KitSurfaceOf(win)) s->tools.back_color = color;
}

void xvt_dwin_draw_rect(WINDOW win, const RCT* rct) {
    KitSurface* s = KitSurfaceOf(win);
    if (!s || !rct) return;
    KitDrawRecord(*s, "draw_rect", {rct->top, rct->left, rct->bottom, rct->right});
    QRect r = KitRectToQt(*rct);
    if (r.isEmpty()) return;
    QRegion clip = s->EffectiveClip();
    int width = PenDraws(*s) ? std::max<int>(1, s->tools.pen.width) : 0;
    if (BrushFills(*s)) {
        // In exclusive-or the fill leaves the outline's pixels to the outline,
        // so that no pixel is touched twice.
        QRect fill = (width > 0 && s->tools.mode == M_XOR) ? r.adjusted(width, width, -width, -width) : r;
        KitRasterFill(s->image, clip, fill, KitQtRgb(s->tools.brush.color), Rop(*s));
    }
    // The four bands overlap at the corners, which only copy mode bears: exclusive-or would treat
    // those pixels twice. That mode and dashed pens take the pixel list below.
    if (width > 0 && Rop(*s) == KitRop::Copy && s->tools.pen.style != P_DOT && s->tools.pen.style != P_DASH) {
        // A solid outline copied over the pixels is the rectangle less its
        // inside: four bands filled by rows, with no pixel list to sort.
        const QRgb pen = KitQtRgb(s->tools.pen.color);
        // Half the side, rounded up, is enough for opposite bands to meet: 5 by 3 pixels with a
        // pen of 4 give min(4, 3, 2) = 2, and two rows from the top and two from the bottom cover
        // all three.
        const int band = std::min({width, (r.width() + 1) / 2, (r.height() + 1) / 2});
        KitRasterFill(s->image, clip, QRect(r.left(), r.top(), r.width(), band), pen, KitRop::Copy);
        KitRasterFill(s->image, clip, QRect(r.left(), r.bottom() - band + 1, r.width(), band), pen, KitRop::Copy);
        KitRasterFill(s->image, clip, QRect(r.left(), r.top(), band, r.height()), pen, KitRop::Copy);
        KitRasterFill(s->image, clip, QRect(r.right() - band + 1, r.top(), band, r.height()), pen, KitRop::Copy);
    } else if (width > 0) {
        std::vector<QPoint> pixels;
        for (int i = 0; i < width; ++i) {
            // Each ring lies one pixel inside the last and is dashed afresh. A 6 by 6 rectangle
            // with width 4 gets rings of 6, 4 and 2 pixels a side; the fourth is empty and ends
            // the loop.
            QRect ring = r.adjusted(i, i, -i, -i);
            if (ring.isEmpty()) break;
            std::vector<QPoint> one;
            KitRasterOutline(ring, one);
            KitRasterDash(one, s->tools.pen.style);
            pixels.insert(pixels.end(), one.begin(), one.end());
        }
        KitRasterPlot(s->image, clip, pixels, KitQtRgb(s->tools.pen.color), Rop(*s));
    }
    Finish(*s, clip, r);
}

void xvt_dwin_draw_oval(WINDOW win, const RCT* rct) {
    KitSurface* s = KitSurfaceOf(win);
    if (!s || !rct) return;
    KitDrawRecord(*s, "draw_oval", {rct->top, rct->left, rct->bottom, rct->right});
    QRect r = KitRectToQt(*rct);
    if (r.isEmpty()) return;
    QRegion clip = s->EffectiveClip();
    QPainter p(&s->image);
    Prepare(p, *s, clip);
    if (BrushFills(*s)) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgb(KitQtRgb(s->tools.brush.color)));
        // Without a pen QPainter fills the ellipse of the whole rectangle.
        p.drawEllipse(r);
    }
    if (PenDraws(*s)) {
        p.setPen(Pen(*s));
        p.setBrush(Qt::NoBrush);
        // An aliased cosmetic outline covers width + 1 pixels: one less keeps it inside.
        p.drawEllipse(QRect(r.left(), r.top(), r.width() - 1, r.height() - 1));
    }
    p.end();
    Finish(*s, clip, r);
}

void xvt_dwin_draw_polyline(WINDOW win, const PNT* points, int count) {
    KitSurface* s = KitSurfaceOf(win);
    if (!s || !points || count <= 0) return;
    std::vector<QPoint> path;
    path.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) path.push_back(Pt(points[i]));
    KitDrawRecord(*s, "draw_polyline", {count, points[0].v, points[0].h, points[count - 1].v, points[count - 1].h});
    StrokePath(*s, path);
    // The pen moves to the last point even when a hollow pen drew nothing, so a following
    // xvt_dwin_draw_line goes on from there.
    s->pen_pos = path.back();
}

void xvt_dwin_draw_set_pos(WINDOW win, PNT pos) {
    if (KitSurface* s = KitSurfaceOf(win)) s->pen_pos = Pt(pos);
}

void xvt_dwin_draw_line(WINDOW win, PNT pos) { xvt_dwin_draw_aline(win, pos, FALSE, FALSE); }

void xvt_dwin_draw_aline(WINDOW win, PNT pos, BOOLEAN arrow_start, BOOLEAN arrow_end) {
    KitSurface* s = KitSurfaceOf(win);
    if (!s) return;
    QPoint from = s->pen_pos, to = Pt(pos);
    KitDrawRecord(*s, arrow_start || arrow_end ? "draw_aline" : "draw_line",
                  {from.y(), from.x(), pos.v, pos.h, arrow_start, arrow_end});
    StrokePath(*s, {from, to});
    if (PenDraws(*s)) {
        // ArrowHead takes the tail first and does not test the pen itself. The start head
        // therefore swaps the ends, to point away from the line.
        if (arrow_start) ArrowHead(*s, to, from);
        if (arrow_end) ArrowHead(*s, from, to);
    }
    s->pen_pos = to;
}

void xvt_dwin_draw_text(WINDOW win, int x, int y, const char* text, int len) {
    KitSurface* s = KitSurfaceOf(win);
    size_t n = TextLength(text, len);
    if (!s || n == 0) return;
    KitDrawRecord(*s, "draw_text", {x, y}, std::string(text, n));
    const KitTypeface& face = s->Face();
    const KitFontMetrics& m = face.metrics;
    int width = KitTypefaceTextWidth(face, text, n);
    // y is the baseline: with ascent 12, descent 3 and y 100 the cells cover rows 88 to 102. The
    // leading is left out.
    QRect cells(x, y - m.ascent, width, m.ascent + m.descent);
    QRegion clip = s->EffectiveClip();
    // Fill and glyphs are both reversible in exclusive-or, so a second identical call also takes
    // away the background.
    if (s->tools.opaque_text) KitRasterFill(s->image, clip, cells, KitQtRgb(s->tools.back_color), Rop(*s));
    QPainter p(&s->image);
    Prepare(p, *s, clip);
    p.setPen(QColor::fromRgb(KitQtRgb(s->tools.fore_color)));
    // Copy-mode text is smooth, as today's desktops show it; exclusive-or
    // text stays aliased, so that drawing it again restores every pixel.
    KitTypefaceDraw(p, face, x, y, text, n, s->tools.mode == M_COPY);
    p.end();
    // Glyphs may reach a little past their cells (italics, accents).
    Finish(*s, clip, cells.adjusted(-m.ascent, -m.ascent, m.ascent, m.ascent));
}

int xvt_dwin_get_text_width(WINDOW win, const char* text, int len) {
    KitSurface* s = KitSurfaceOf(win);
    size_t n = TextLength(text, len);
    if (!s || n == 0) return 0;
    // Uses the same face and measure as xvt_dwin_draw_text, so the answer is the width of the
    // cells that call fills.
    return KitTypefaceTextWidth(s->Face(), text, n);
}
