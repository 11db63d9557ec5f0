#include "kit/typeface.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <algorithm>
#include <map>
#include <tuple>
#include <strings.h>

#include "kit/attr.h"
#include "kit/text.h"

namespace {

const std::vector<std::string> kDefaultFamilies = {"System", "Fixed", "Courier", "Times", "Helvetica"};
std::vector<std::string> g_families = kDefaultFamilies;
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

QFont MakeFont(const KitFontSpec& spec, int ppi) {
    QFont f(QtFamily(spec.family));
    f.setPixelSize(PixelSize(spec, ppi));
    f.setBold(spec.style & FS_BOLD);
    f.setItalic(spec.style & FS_ITALIC);
    // Aliased glyphs: exclusive-or text must restore, and pixels compare exactly.
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

struct Realised {
    QFont font;
    QFontMetrics metrics;
};

// Layout measures every run of text: faces are made once per family, pixel
// size and the two styles that count.  They must go before the application.
std::map<std::tuple<std::string, int, unsigned long>, Realised> g_faces;

const Realised& Realise(const KitFontSpec& spec, int ppi) {
    auto key = std::make_tuple(spec.family, PixelSize(spec, ppi), spec.style & (FS_BOLD | FS_ITALIC));
    auto it = g_faces.find(key);
    if (it == g_faces.end()) {
        if (g_faces.size() > 512) g_faces.clear();
        QFont f = MakeFont(spec, ppi);
        it = g_faces.emplace(key, Realised{f, QFontMetrics(f)}).first;
    }
    return it->second;
}

QFont RealFont(const KitFontSpec& spec, int ppi) { return Realise(spec, ppi).font; }

// The glyphs drawn in fixed metrics: a real monospaced face in each fixed cell.
QFont CellFont(const KitFontSpec& spec, int ppi) {
    KitFontSpec mono = spec;
    mono.family = "fixed";
    return RealFont(mono, ppi);
}

}  // namespace

KitFontMetrics KitTypefaceMetrics(const KitFontSpec& spec, int ppi) {
    if (Fixed()) {
        int s = PixelSize(spec, ppi);
        return KitFontMetrics{s / 8, s - s / 4, s / 4};
    }
    const QFontMetrics& fm = Realise(spec, ppi).metrics;
    return KitFontMetrics{fm.leading(), fm.ascent(), fm.descent()};
}

int KitTypefaceTextWidth(const KitFontSpec& spec, int ppi, const char* text, size_t len) {
    if (!text || len == 0) return 0;
    if (Fixed()) return static_cast<int>(len) * std::max(1, PixelSize(spec, ppi) / 2);
    return Realise(spec, ppi).metrics.horizontalAdvance(KitTextToQt(text, len));
}

std::string KitTypefaceMappedFamily(const KitFontSpec& spec) {
    if (Fixed()) return g_rule(spec.family, g_families);
    return KitTextFromQt(QFontInfo(RealFont(spec, 96)).family());
}

std::vector<std::string> KitTypefaceFamilies() {
    if (Fixed()) return g_families;
    std::vector<std::string> out;
    for (const QString& f : QFontDatabase::families()) out.push_back(KitTextFromQt(f));
    return out;
}

void KitTypefaceDraw(QPainter& painter, const KitFontSpec& spec, int ppi, int x, int y, const char* text,
                     size_t len) {
    if (!text || len == 0) return;
    if (!Fixed()) {
        painter.setFont(RealFont(spec, ppi));
        painter.drawText(QPoint(x, y), KitTextToQt(text, len));
        return;
    }
    painter.setFont(CellFont(spec, ppi));
    int w = std::max(1, PixelSize(spec, ppi) / 2);
    for (size_t i = 0; i < len; ++i)
        painter.drawText(QPoint(x + static_cast<int>(i) * w, y), KitTextToQt(text + i, 1));
}

QFont KitTypefaceQtFont(const KitFontSpec& spec, int ppi) {
    return Fixed() ? CellFont(spec, ppi) : RealFont(spec, ppi);
}

void KitTypefaceSetFamilies(const std::vector<std::string>& families) { g_families = families; }
void KitTypefaceSetMapRule(KitFontMapRule rule) { g_rule = rule ? rule : KitTypefaceDefaultRule; }

void KitTypefaceForgetFaces() { g_faces.clear(); }

void KitTypefaceReset() {
    KitTypefaceForgetFaces();
    g_families = kDefaultFamilies;
    g_rule = KitTypefaceDefaultRule;
}

std::string KitTypefaceDefaultRule(const std::string& requested, const std::vector<std::string>& installed) {
    for (const std::string& f : installed)
        if (SameName(f, requested.c_str())) return f;
    return "System";
}
