/*
 * Draws figures on a QImage pixel by pixel. The path functions append points to the caller's
 * vector; dashing has to come before plotting, because it counts along the path and plotting sorts
 * the points by row. Solid rectangles skip the vector and write rows directly. Both ways of
 * writing keep to the clip and the image and leave the pixels they touch opaque.
 */
#include "kit/raster.h"

#include <algorithm>
#include <cstdlib>

namespace {

inline QRgb Apply(QRgb dst, QRgb rgb, KitRop rop) {
    if (rop == KitRop::Copy) return 0xFF000000u | rgb;
    return 0xFF000000u | (~(rgb ^ dst) & 0x00FFFFFFu);
}

}  // namespace

void KitRasterFill(QImage& image, const QRegion& clip, const QRect& rect, QRgb rgb, KitRop rop) {
    // The raster op is chosen once a fill, not once a pixel: a copy fills
    // whole rows, the other op turns each pixel over by the same mask.
    const QRgb fill = 0xFF000000u | rgb;
    // ~(rgb ^ pixel) equals pixel ^ ~rgb, so one mask serves the whole fill: black gives 0xFFFFFF
    // and inverts, white gives 0 and changes nothing.
    const QRgb flip = ~rgb & 0x00FFFFFFu;
    for (const QRect& c : clip) {
        QRect r = rect.intersected(c).intersected(image.rect());
        if (r.isEmpty()) continue;
        const int left = r.left(), width = r.width();
        for (int y = r.top(); y <= r.bottom(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y)) + left;
            if (rop == KitRop::Copy) {
                std::fill_n(line, width, fill);
            } else {
                for (int x = 0; x < width; ++x) line[x] = 0xFF000000u | (line[x] ^ flip);
            }
        }
    }
}

void KitRasterPlot(QImage& image, const QRegion& clip, std::vector<QPoint>& points, QRgb rgb, KitRop rop) {
    auto less = [](const QPoint& a, const QPoint& b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); };
    std::sort(points.begin(), points.end(), less);
    // std::unique drops only neighbouring repeats, hence the sort first; a point left in twice
    // would undo itself under Xnor.
    points.erase(std::unique(points.begin(), points.end()), points.end());
    QRect bounds = image.rect();
    for (const QPoint& p : points) {
        if (!bounds.contains(p) || !clip.contains(p)) continue;
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(p.y()));
        line[p.x()] = Apply(line[p.x()], rgb, rop);
    }
}

void KitRasterLine(QPoint a, QPoint b, std::vector<QPoint>& out) {
    // Bresenham over the major axis.
    int x = a.x(), y = a.y();
    // dy is kept negative so one error term serves both axes. From (0,0) to (3,1), err starts at 3
    // - 1 = 2 and the points are (0,0), (1,0), (2,1), (3,1).
    int dx = std::abs(b.x() - x), dy = -std::abs(b.y() - y);
    int sx = x < b.x() ? 1 : -1, sy = y < b.y() ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        out.emplace_back(x, y);
        if (x == b.x() && y == b.y()) break;
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void KitRasterOutline(const QRect& rect, std::vector<QPoint>& out) {
    if (rect.isEmpty()) return;
    int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    for (int x = l; x <= r; ++x) out.emplace_back(x, t);
    for (int y = t + 1; y <= b; ++y) out.emplace_back(r, y);
    // A single row has no separate bottom side, and a single column no separate left side; without
    // these tests their pixels would be appended twice.
    if (b > t)
        for (int x = r - 1; x >= l; --x) out.emplace_back(x, b);
    if (r > l)
        for (int y = b - 1; y > t; --y) out.emplace_back(l, y);
}

void KitRasterDash(std::vector<QPoint>& points, PEN_STYLE style) {
    int on = 0, period = 0;
    switch (style) {
    case P_DOT: on = 1, period = 2; break;
    case P_DASH: on = 4, period = 8; break;
    default: return;
    }
    std::vector<QPoint> kept;
    kept.reserve(points.size());
    // P_DASH on ten points keeps indices 0 to 3, 8 and 9.
    for (size_t i = 0; i < points.size(); ++i)
        if (static_cast<int>(i % static_cast<size_t>(period)) < on) kept.push_back(points[i]);
    points.swap(kept);
}
