#include "kit/attr.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPalette>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <map>

#include "kit/mem.h"
#include "kit/object.h"
#include "kit/surface.h"
#include "kit/task.h"
#include "kit/typeface.h"

namespace {

bool g_fixed = false;
std::map<long, long> g_overrides;
std::map<long, long> g_set;  // the attributes the program set
std::map<long, long> g_native;  // what the platform said, asked once per style

// Fixed metrics (our choice of values): control sizes, scroll bars, frames
// and the menu bar, at 96 pixels per inch on a 640 x 480 screen.
const std::map<long, long> FIXED_ATTRS = {
    {ATTR_BACK_COLOR, 0x00FFFFFF},
    {ATTR_BUTTON_HEIGHT, 24},
    {ATTR_CHECKBOX_SIZE, 13},
    {ATTR_EDIT_HEIGHT, 24},
    {ATTR_HSCROLL_HEIGHT, 17},
    {ATTR_VSCROLL_WIDTH, 17},
    {ATTR_RADIO_SIZE, 13},
    {ATTR_ROW_HEIGHT, 16},
    {ATTR_SCREEN_HEIGHT, 480},
    {ATTR_SCREEN_WIDTH, 640},
    {ATTR_PPI_X, 96},
    {ATTR_PPI_Y, 96},
    {ATTR_CASCADE_X, 24},
    {ATTR_CASCADE_Y, 24},
    {ATTR_FRAME_WIDTH, 4},
    {ATTR_FRAME_HEIGHT, 4},
    {ATTR_TITLE_HEIGHT, 20},
    {ATTR_MENU_HEIGHT, 20},
};

bool HaveApp() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

int Metric(QStyle::PixelMetric m) { return QApplication::style()->pixelMetric(m); }

// What the platform says, for the attributes that depend on it.
long Native(long attr) {
    if (!HaveApp()) return FIXED_ATTRS.count(attr) ? FIXED_ATTRS.at(attr) : 0;
    switch (attr) {
    case ATTR_BACK_COLOR: return static_cast<long>(QApplication::palette().color(QPalette::Base).rgb() & 0xFFFFFF);
    case ATTR_BUTTON_HEIGHT:
    case ATTR_EDIT_HEIGHT: return std::max(QPushButton().sizeHint().height(), QLineEdit().sizeHint().height());
    case ATTR_CHECKBOX_SIZE: return Metric(QStyle::PM_IndicatorWidth);
    case ATTR_RADIO_SIZE: return Metric(QStyle::PM_ExclusiveIndicatorWidth);
    case ATTR_HSCROLL_HEIGHT:
    case ATTR_VSCROLL_WIDTH: return Metric(QStyle::PM_ScrollBarExtent);
    case ATTR_ROW_HEIGHT: return QFontMetrics(QApplication::font()).height();
    case ATTR_SCREEN_HEIGHT:
    case ATTR_SCREEN_WIDTH: {
        QScreen* screen = QGuiApplication::primaryScreen();
        QSize size = screen ? screen->geometry().size() : QSize(640, 480);
        return attr == ATTR_SCREEN_WIDTH ? size.width() : size.height();
    }
    case ATTR_FRAME_WIDTH: return KitTaskChildMargins().left();
    case ATTR_FRAME_HEIGHT: return KitTaskChildMargins().bottom();
    case ATTR_TITLE_HEIGHT: return KitTaskChildMargins().top() - KitTaskChildMargins().bottom();
    case ATTR_CASCADE_X:
    case ATTR_CASCADE_Y: return KitTaskChildMargins().top();
    case ATTR_MENU_HEIGHT: return QMenuBar().sizeHint().height();
    default: return FIXED_ATTRS.count(attr) ? FIXED_ATTRS.at(attr) : 0;
    }
}

// Qt's own widgets take the fixed sizes: scroll bars 17 pixels, an MDI
// child's frame 4 pixels with a 20-pixel title bar above it (Qt counts the
// top frame into the title bar), check and radio boxes 13.
class FixedStyle : public QProxyStyle {
public:
    FixedStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        switch (metric) {
        case PM_ScrollBarExtent: return 17;
        case PM_MdiSubWindowFrameWidth: return 4;
        case PM_TitleBarHeight: return 24;
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight: return 13;
        default: return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }
};

QString g_native_style;

long Stored(long attr, long fallback) {
    auto it = g_set.find(attr);
    return it == g_set.end() ? fallback : it->second;
}

}  // namespace

long xvt_vobj_get_attr(WINDOW obj, long attr) {
    if (auto it = g_overrides.find(attr); it != g_overrides.end()) return it->second;
    switch (attr) {
    case ATTR_DISPLAY_TYPE: return DISPLAY_DIRECT;
    case ATTR_SCREEN_WINDOW:
    case ATTR_TASK_WINDOW:
        for (KitObject* o : KitObjectList())
            if (o->place == (attr == ATTR_TASK_WINDOW ? KitPlace::Task : KitPlace::Screen))
                return reinterpret_cast<long>(o->handle);
        return 0;
    case ATTR_PPI_X:
    case ATTR_PPI_Y: return 96;  // the screen's pixels are the kit's, at any platform scale
    case ATTR_NATIVE_WINDOW: {
        KitObject* o = KitObjectFind(obj);
        return o && o->frame ? reinterpret_cast<long>(static_cast<QWidget*>(o->frame)) : 0;
    }
    case ATTR_INSTANCE: return 1;
    case ATTR_PMAP_DESTROYING:
    case ATTR_ERRMSG_HOOK:
    case ATTR_MEM_FUNCS:
    case ATTR_HELP_HOOK:
    case ATTR_APP_PREPARED:
    case ATTR_TOOL_WINDOW: return Stored(attr, 0);
    default: break;
    }
    if (g_fixed && FIXED_ATTRS.count(attr)) return FIXED_ATTRS.at(attr);
    // Measuring makes widgets: each answer is kept until the style changes.
    if (auto it = g_native.find(attr); it != g_native.end()) return it->second;
    long value = Native(attr);
    if (HaveApp()) g_native[attr] = value;
    return value;
}

void xvt_vobj_set_attr(WINDOW, long attr, long value) {
    switch (attr) {
    case ATTR_MEM_FUNCS: KitMemSetFuncs(reinterpret_cast<const KitMemFuncs*>(value)); break;
    case ATTR_PMAP_DESTROYING:
    case ATTR_ERRMSG_HOOK:
    case ATTR_HELP_HOOK:
    case ATTR_APP_PREPARED:
    case ATTR_TOOL_WINDOW: break;
    default: return;  // the others are the platform's to say
    }
    g_set[attr] = value;
}

void KitAttrSetFixedMetrics(bool on) {
    // Faces made in the other mode measure by other rules.
    if (on != g_fixed) KitTypefaceForgetFaces();
    g_fixed = on;
}

void KitAttrApplyStyle() {
    g_native.clear();
    if (!HaveApp()) return;
    bool fixed_now = dynamic_cast<FixedStyle*>(QApplication::style()) != nullptr;
    if (g_native_style.isEmpty() && !fixed_now) g_native_style = QApplication::style()->name();
    if (g_fixed && !fixed_now) QApplication::setStyle(new FixedStyle);
    if (!g_fixed && fixed_now) QApplication::setStyle(QStyleFactory::create(g_native_style));
}
bool KitAttrFixedMetrics() { return g_fixed; }
void KitAttrOverride(long attr, long value) { g_overrides[attr] = value; }

void KitAttrClearOverrides() {
    g_overrides.clear();
    g_set.clear();
}

long KitAttrHelpHook() { return Stored(ATTR_HELP_HOOK, 0); }
