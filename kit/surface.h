// Inside the kit: a drawing target.  Each drawing window and pixmap owns one:
// the backing image every drawing call paints into at once, with the tools,
// clip, font and pen position of the target.
#pragma once
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <initializer_list>
#include <string>
#include <vector>

#include "kit/dwin.h"
#include "kit/font.h"
#include "kit/typeface.h"
#include "kit/types.h"

class QPainter;

struct KitSurface {
    WINDOW owner = NULL_WIN;
    QImage image;  // RGB32, device pixel ratio 1; never shared with a copy
    DRAW_CTOOLS tools{};
    bool has_clip = false;
    QRect clip;
    // The invalid regions of the E_UPDATEs being handled, innermost last.
    std::vector<QRegion> update_clips;
    QPoint pen_pos;
    int ppi_x = 96;
    int ppi_y = 96;
    std::vector<COLOR> palette;  // kept for tests; see palette.h
    int palette_tolerance = 0;
    QPointer<QWidget> view;  // shows the image, null for a pixmap

    KitSurface(WINDOW owner, QSize size);
    // Where drawing lands now: the image, within the clip and the update region.
    QRegion EffectiveClip() const;
    // A new size that keeps the old pixels; new parts take the fill colour.
    void Resize(QSize size, QRgb fill);
    // Pixels changed inside rect: the view repaints them.
    void Touched(const QRect& rect);

    // The target's font, and the face that measures and draws it.  Fonts
    // scale with the vertical resolution (every target has square pixels).
    const KitFontSpec& Font() const { return font_; }
    void SetFont(const KitFontSpec& font) {
        font_ = font;
        face_ = nullptr;
    }
    // Text is measured word by word: the face is found once per change of
    // font or resolution, not on every call.
    const KitTypeface& Face() {
        if (!face_ || face_generation_ != KitTypefaceGeneration() || face_ppi_ != ppi_y) {
            face_ = &KitTypefaceRealise(font_, ppi_y);
            face_generation_ = KitTypefaceGeneration();
            face_ppi_ = ppi_y;
        }
        return *face_;
    }

private:
    KitFontSpec font_;
    const KitTypeface* face_ = nullptr;
    uint32_t face_generation_ = 0;
    int face_ppi_ = 0;
};

// Copies the source rectangle of pixels, scaled to dest, in copy mode within
// the effective clip (images and pixmaps are drawn so).
void KitSurfaceBlit(KitSurface& s, const QRect& dest, const QImage& pixels, const QRect& source);

// The drawing target of a window or pixmap, or null when it has none.
KitSurface* KitSurfaceOf(WINDOW win);
DRAW_CTOOLS KitDefaultTools();
QRect KitRectToQt(const RCT& r);
RCT KitRectFromQt(const QRect& r);
QRgb KitQtRgb(COLOR c);

// One drawing call as the test driver's recorder sees it.
struct KitDrawCall {
    std::string call;  // "draw_rect", "draw_text", ...
    std::vector<long> args;
    std::string text;
    DRAW_CTOOLS tools;
    bool clipped;  // a clip or an update region was in force
    RCT clip;      // the bounding rectangle of the effective clip
};
using KitDrawObserver = void (*)(WINDOW win, const KitDrawCall& call);
KitDrawObserver KitSetDrawObserver(KitDrawObserver observer);
void KitDrawRecord(const KitSurface& s, const char* call, std::initializer_list<long> args,
                   const std::string& text = std::string());

// What the screen shows of the image inside rect: the image itself, or on
// display types 1 to 4 the image quantised to the window's palette (palette.cpp).
QImage KitSurfaceShown(const KitSurface& s, const QRect& rect);
// Paints what the screen shows of the image inside rect at the same place.
void KitSurfacePaint(QPainter& painter, const KitSurface& s, const QRect& rect);
