// Inside the kit: pixels set one by one on a backing image, for the figures
// whose exclusive-or drawing must touch every pixel exactly once (rectangles,
// outlines, lines, polylines).  QPainter's own strokers may touch a pixel twice
// at a joint or a corner, which would leave a trace after the second drawing.
#pragma once
#include <QImage>
#include <QRegion>
#include <vector>

#include "kit/dwin.h"

enum class KitRop {
    Copy,
    Xnor,  // ~(figure ^ pixel): black inverts, twice restores
};

// Fills the rectangle within the clip.
void KitRasterFill(QImage& image, const QRegion& clip, const QRect& rect, QRgb rgb, KitRop rop);
// Sets each distinct point once, within the clip.  Reorders the points.
void KitRasterPlot(QImage& image, const QRegion& clip, std::vector<QPoint>& points, QRgb rgb, KitRop rop);
// Appends the pixels of the line from a to b, both ends, in drawing order.
void KitRasterLine(QPoint a, QPoint b, std::vector<QPoint>& out);
// Appends the pixels of the rectangle's outline (inside it), clockwise from
// its top left corner, each once.
void KitRasterOutline(const QRect& rect, std::vector<QPoint>& out);
// Keeps the points that the pen style draws, counting along the path.
void KitRasterDash(std::vector<QPoint>& points, PEN_STYLE style);
