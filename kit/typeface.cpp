#include "kit/typeface.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <tuple>
#include <strings.h>

#include "kit/attr.h"
#include "kit/text.h"

namespace {

const std::vector<std::string> DEFAULT_FAMILIES = {"System", "Fixed", "Courier", "Times", "Helvetica"};
std::vector<std::string> g_families = DEFAULT_FAMILIES;
KitFontMapRule g_rule = KitTypefaceDefaultRule;

bool Fixed() { return KitAttrFixedMetrics(); }

int PixelSize(const KitFontSpec& spec, int ppi) {
    long s = spec.size * ppi / 72;
    return static_cast<int>(std::clamp(s, 1L, 4000L));
}

bool SameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// The Qt family for a kit family name: the kit's portable names stand for
// the system's own faces; others go to fontconfig as they are.
QString QtFamily(const std::string& family) {
    if (family.empty() || SameName(family, "system"))
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    if (SameName(family, "fixed")) return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    return KitTextToQt(family.c_str());
}

QFont MakeFont(const std::string& family, int pixels, unsigned long style) {
    QFont f(QtFamily(family));
    f.setPixelSize(pixels);
    f.setBold(style & FS_BOLD);
    f.setItalic(style & FS_ITALIC);
    // Aliased glyphs: exclusive-or text must restore, and pixels compare
    // exactly.  Without kerning and shaping every glyph advances by its own
    // width whatever its neighbours; full hinting makes that width whole
    // pixels and keeps the hinted outline within what the font says it covers.
    f.setStyleStrategy(static_cast<QFont::StyleStrategy>(QFont::NoAntialias | QFont::PreferNoShaping));
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

// A blank stands for a tab (see KitTypeface::advance).
QChar DrawnChar(unsigned char byte) { return byte == '\t' ? QChar(u' ') : QChar(KitTextUnicode(byte)); }

KitTypeface MakeFace(const KitFontSpec& spec, int pixels) {
    KitTypeface face;
    unsigned long style = spec.style & (FS_BOLD | FS_ITALIC);
    if (Fixed()) {
        face.font = MakeFont("fixed", pixels, style);
        face.metrics = KitFontMetrics{pixels / 8, pixels - pixels / 4, pixels / 4};
        face.cells = true;
        std::fill(std::begin(face.advance), std::end(face.advance), std::max(1, pixels / 2) * 64);
        return face;
    }
    face.font = MakeFont(spec.family, pixels, style);
    face.smooth = face.font;
    face.smooth.setStyleStrategy(QFont::PreferNoShaping);
    QFontMetrics metrics(face.font);
    face.metrics = KitFontMetrics{metrics.leading(), metrics.ascent(), metrics.descent()};
    std::fill(std::begin(face.advance), std::end(face.advance), -1);
    return face;
}

// A character Qt prints advances as Qt measures it alone.  The others
// (controls, the undefined bytes, the soft hyphen) are measured as texts:
// inside a text Qt draws them as nothing, whatever it answers for them alone.
int32_t MeasureByte(const KitTypeface& face, unsigned char byte) {
    QFontMetricsF exact(face.font);
    QChar c = DrawnChar(byte);
    double advance = c.isPrint() ? exact.horizontalAdvance(c) : exact.horizontalAdvance(QString(c));
    face.advance[byte] = static_cast<int32_t>(std::lround(advance * 64));
    return face.advance[byte];
}

// Layout measures every run of text: faces are made once per family, pixel
// size and the two styles that count.  They must go before the application.
std::map<std::tuple<std::string, int, unsigned long>, KitTypeface> g_faces;
uint32_t g_generation = 1;

// The glyphs of the smooth face, each at the place the advances give it.
bool DrawSmooth(QPainter& painter, const KitTypeface& face, int x, int y, const char* text, size_t len) {
    if (!face.rawMade) {
        face.raw = QRawFont::fromFont(face.smooth);
        face.rawMade = true;
    }
    if (!face.raw.isValid()) return false;
    QString drawn = KitTextToQt(text, len);
    if (size_t(drawn.size()) != len) return false;
    drawn.replace(QChar(u'\t'), QChar(u' '));
    QList<quint32> indexes = face.raw.glyphIndexesForString(drawn);
    if (size_t(indexes.size()) != len) return false;
    QList<quint32> glyphs;
    QList<QPointF> places;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    int64_t at = 0;
    for (size_t i = 0; i < len; ++i) {
        // What Qt draws as nothing in a text (controls, undefined bytes)
        // stays nothing here.
        if (drawn[qsizetype(i)].isPrint() && indexes[qsizetype(i)] != 0) {
            glyphs.push_back(indexes[qsizetype(i)]);
            places.push_back(QPointF(x + double(at) / 64.0, y));
        }
        int32_t advance = face.advance[bytes[i]];
        at += advance >= 0 ? advance : MeasureByte(face, bytes[i]);
    }
    QGlyphRun run;
    run.setRawFont(face.raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(places);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.drawGlyphRun(QPointF(0, 0), run);
    return true;
}

}  // namespace

const KitTypeface& KitTypefaceRealise(const KitFontSpec& spec, int ppi) {
    int pixels = PixelSize(spec, ppi);
    auto key = std::make_tuple(spec.family, pixels, spec.style & (FS_BOLD | FS_ITALIC));
    auto it = g_faces.find(key);
    if (it == g_faces.end()) {
        if (g_faces.size() >= 512) KitTypefaceForgetFaces();
        it = g_faces.emplace(key, MakeFace(spec, pixels)).first;
    }
    return it->second;
}

uint32_t KitTypefaceGeneration() { return g_generation; }

int KitTypefaceTextWidth(const KitTypeface& face, const char* text, size_t len) {
    if (!text) return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    int64_t sum = 0;
    for (size_t i = 0; i < len; ++i) {
        int32_t advance = face.advance[bytes[i]];
        sum += advance >= 0 ? advance : MeasureByte(face, bytes[i]);
    }
    return static_cast<int>(std::min<int64_t>((sum + 32) >> 6, INT_MAX));
}

void KitTypefaceDraw(QPainter& painter, const KitTypeface& face, int x, int y, const char* text, size_t len,
                     bool smooth) {
    if (!text || len == 0) return;
    if (smooth && !face.cells && DrawSmooth(painter, face, x, y, text, len)) return;
    painter.setFont(face.font);
    if (!face.cells) {
        QString drawn = KitTextToQt(text, len);
        drawn.replace(QChar(u'\t'), QChar(u' '));
        painter.drawText(QPoint(x, y), drawn);
        return;
    }
    int64_t at = 0;
    for (size_t i = 0; i < len; ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        painter.drawText(QPoint(x + static_cast<int>(at >> 6), y), QString(DrawnChar(byte)));
        at += face.advance[byte];  // every cell's width is known from the start
    }
}

std::string KitTypefaceMappedFamily(const KitFontSpec& spec) {
    if (Fixed()) return g_rule(spec.family, g_families);
    return KitTextFromQt(QFontInfo(KitTypefaceRealise(spec, 96).font).family());
}

std::vector<std::string> KitTypefaceFamilies() {
    if (Fixed()) return g_families;
    std::vector<std::string> out;
    for (const QString& f : QFontDatabase::families()) out.push_back(KitTextFromQt(f));
    return out;
}

QFont KitTypefaceQtFont(const KitFontSpec& spec, int ppi) { return KitTypefaceRealise(spec, ppi).font; }

void KitTypefaceSetFamilies(const std::vector<std::string>& families) { g_families = families; }
void KitTypefaceSetMapRule(KitFontMapRule rule) { g_rule = rule ? rule : KitTypefaceDefaultRule; }

void KitTypefaceForgetFaces() {
    g_faces.clear();
    ++g_generation;
}

void KitTypefaceReset() {
    KitTypefaceForgetFaces();
    g_families = DEFAULT_FAMILIES;
    g_rule = KitTypefaceDefaultRule;
}

std::string KitTypefaceDefaultRule(const std::string& requested, const std::vector<std::string>& installed) {
    for (const std::string& f : installed)
        if (SameName(f, requested.c_str())) return f;
    return "System";
}
