// Inside the kit: a font description made real, at a resolution.  With fixed metrics
// (KitAttrFixedMetrics) the faces come from a formula and a fake family list,
// so that layout tests know every width:
//   pixel size s = points * ppi / 72 (truncated, at least 1);
//   ascent = s - s/4, descent = s/4, leading = s/8;
//   every byte is max(1, s/2) wide, bold and italic included.
#pragma once
#include <QFont>
#include <QPainter>
#include <string>
#include <vector>

#include "kit/font.h"

struct KitFontMetrics {
    int leading;
    int ascent;
    int descent;
};

KitFontMetrics KitTypefaceMetrics(const KitFontSpec& spec, int ppi);
int KitTypefaceTextWidth(const KitFontSpec& spec, int ppi, const char* text, size_t len);
// The family really drawn for the description's family name.
std::string KitTypefaceMappedFamily(const KitFontSpec& spec);
std::vector<std::string> KitTypefaceFamilies();
// Draws the text with its baseline at y in the painter's pen colour.
void KitTypefaceDraw(QPainter& painter, const KitFontSpec& spec, int ppi, int x, int y, const char* text,
                     size_t len);

// The Qt font that draws the description (with fixed metrics, the real face drawn in
// the formula's cells), for widgets that lay text out themselves.
QFont KitTypefaceQtFont(const KitFontSpec& spec, int ppi);

// Drops the faces made so far (before the application goes).
void KitTypefaceForgetFaces();

// The fake font database of fixed metrics (the test driver sets it up).
// The mapping rule answers the family drawn for a requested one.
using KitFontMapRule = std::string (*)(const std::string& requested, const std::vector<std::string>& installed);
void KitTypefaceSetFamilies(const std::vector<std::string>& families);
void KitTypefaceSetMapRule(KitFontMapRule rule);
void KitTypefaceReset();
// The default rule: an installed family of the same name (case ignored), else "System".
std::string KitTypefaceDefaultRule(const std::string& requested, const std::vector<std::string>& installed);
