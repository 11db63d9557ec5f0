// Inside the kit: a font description made real at a resolution, with the
// advance of every host byte in a table, so that measuring a text is a sum.
// Qt neither kerns nor shapes these faces, and hints them fully, so the text
// it draws advances exactly by those sums: layout, drawing, carets and hit
// tests all agree on where each byte lies.
//
// With fixed metrics (KitAttrFixedMetrics) the faces come from a formula and a
// fake family list, so that layout tests know every width:
//   pixel size s = points * ppi / 72 (truncated, at least 1);
//   ascent = s - s/4, descent = s/4, leading = s/8;
//   every byte is max(1, s/2) wide, bold and italic included.
#pragma once
#include <QFont>
#include <QPainter>
#include <QRawFont>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/font.h"

struct KitFontMetrics {
    int leading;
    int ascent;
    int descent;
};

// A realised face: family, pixel size, bold and italic at a resolution.
struct KitTypeface {
    QFont font;  // what draws it (with fixed metrics, a real face drawn in the formula's cells)
    KitFontMetrics metrics{};
    bool cells = false;  // fixed metrics: each byte drawn in a cell of its own
    // In 1/64 pixel, as Qt advances glyphs; -1 until first measured, since
    // Qt loads each glyph to measure it, and a page uses few of the 256 in
    // most of its faces.  A byte Qt draws nothing for (the controls, the
    // undefined bytes, the soft hyphen) advances by nothing; a tab is drawn
    // and measured as a blank, since the width of a tab stop depends on where
    // the text starts, which no width per byte can say.
    mutable int32_t advance[256];
    // The same face drawn smooth (as the desktop's font settings say), made
    // on first use; its glyphs are placed by the advances above, so that
    // smooth text lies exactly where the aliased measure says.
    QFont smooth;
    mutable QRawFont raw;
    mutable bool rawMade = false;
};

// The face of a description at a resolution, made on first use.  The answer
// stays valid until KitTypefaceGeneration changes.
const KitTypeface& KitTypefaceRealise(const KitFontSpec& spec, int ppi);
// Changes whenever faces made so far are dropped.
uint32_t KitTypefaceGeneration();

// Pixels across; 0 for len 0.
int KitTypefaceTextWidth(const KitTypeface& face, const char* text, size_t len);
// Draws the text with its baseline at y in the painter's pen colour;
// smooth draws a face of real fonts antialiased (never the fixed metrics').
void KitTypefaceDraw(QPainter& painter, const KitTypeface& face, int x, int y, const char* text, size_t len,
                     bool smooth = false);

// The family really drawn for the description's family name.
std::string KitTypefaceMappedFamily(const KitFontSpec& spec);
std::vector<std::string> KitTypefaceFamilies();
// The Qt font that draws the description, for widgets that lay text out themselves.
QFont KitTypefaceQtFont(const KitFontSpec& spec, int ppi);

// Drops the faces made so far (before the application goes, and when the
// fixed metrics are turned on or off).
void KitTypefaceForgetFaces();

// The fake font database of fixed metrics (the test driver sets it up).
// The mapping rule answers the family drawn for a requested one.
using KitFontMapRule = std::string (*)(const std::string& requested, const std::vector<std::string>& installed);
void KitTypefaceSetFamilies(const std::vector<std::string>& families);
void KitTypefaceSetMapRule(KitFontMapRule rule);
void KitTypefaceReset();
// The default rule: an installed family of the same name (case ignored), else "System".
std::string KitTypefaceDefaultRule(const std::string& requested, const std::vector<std::string>& installed);
