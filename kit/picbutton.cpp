/*
 * Runs push buttons that show a picture and report clicks to their parent. KitPicButtonCreate
 * builds a window with ButtonHandler as its handler and hangs a KitPicButton on the object, which
 * the other functions reach through PartOf. Mouse events change the state through Show, which asks
 * for an update; the E_UPDATE comes back to the same handler, and Paint draws face, edges and
 * picture into the window's surface. The face colours are shared by all buttons.
 */
#include "kit/picbutton.h"

#include <QImage>
#include <QPainter>
#include <string>

#include "kit/cursor.h"
#include "kit/dwin.h"
#include "kit/object.h"
#include "kit/res.h"
#include "kit/surface.h"
#include "kit/text.h"
#include "kit/typeface.h"
#include "kit/vobj.h"
#include "kit/widget.h"
#include "kit/win.h"

namespace {

// Indexed directly by the PB_* state; slot 3 belongs to no named state.
COLOR g_faces[6] = {COLOR_LTGRAY, COLOR_LTGRAY, COLOR_LTGRAY, COLOR_LTGRAY, COLOR_LTGRAY, COLOR_LTGRAY};

struct KitPicButton : KitPart {
    long picture = 0;
    int state = PB_UP;
    long data = 0;
    bool pressed = false;  // the press came to this handler
    int held_state = PB_UP;  // the state to go back to after the press
    std::string tip;
    int font_size = 12;
    QImage image;
    // Set at the first attempt even when it fails, so a missing picture is not looked up again at
    // every paint.
    bool loaded = false;
};

// Null for an unknown handle, an object of another type, or a button whose part is not attached
// yet; ButtonHandler ignores events in that last case.
KitPicButton* PartOf(WINDOW button) {
    KitObject* obj = KitObjectFind(button);
    return obj && obj->type == CTL_PICBUTTON ? dynamic_cast<KitPicButton*>(obj->control.get()) : nullptr;
}

bool Disabled(int state) { return state == PB_DISABLED || state == PB_DISABLED_LATCHED; }
bool Sunk(int state) { return state == PB_DOWN || state == PB_LATCHED || state == PB_DISABLED_LATCHED; }

const QImage& Picture(KitPicButton& part) {
    if (!part.loaded) {
        part.loaded = true;
        const KitPictureRes* res = KitResPicture(part.picture);
        if (res && res->data) part.image.loadFromData(res->data, static_cast<int>(res->size));
        // Greyed reads rows as 32-bit pixels, so every picture is brought to that layout. An image
        // that failed to load stays null, and Paint then falls back to the tip.
        part.image = part.image.convertToFormat(QImage::Format_ARGB32);
    }
    return part.image;
}

// A disabled picture: its pixels paled towards the face.
QImage Greyed(const QImage& in) {
    QImage out = in.copy();
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            // One part the pixel's grey, two parts 192: black becomes 128 and white 213. Alpha is
            // kept, so transparent parts still show the face.
            int g = (qGray(row[x]) + 2 * 192) / 3;
            row[x] = qRgba(g, g, g, qAlpha(row[x]));
        }
    }
    return out;
}

void Paint(WINDOW button) {
    KitPicButton* part = PartOf(button);
    KitSurface* s = KitSurfaceOf(button);
    if (!part || !s) return;
    QRect r = s->image.rect();
    int state = part->state;
    {
        QPainter p(&s->image);
        p.setClipRegion(s->EffectiveClip());
        // The program may set any number as the state, so it is clamped before it picks a face.
        p.fillRect(r, QColor(KitQtRgb(g_faces[std::clamp(state, 0, 5)])));
        QColor light(255, 255, 255), dark(128, 128, 128);
        bool sunk = Sunk(state);
        // Light seems to fall from the top left: a raised button has light top and left edges, a
        // sunk one has the colours swapped. The second pair of lines also covers the two corners
        // it shares with the first.
        p.setPen(sunk ? dark : light);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(sunk ? light : dark);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        QPoint shift = sunk ? QPoint(1, 1) : QPoint(0, 0);
        const QImage& picture = Picture(*part);
        if (!picture.isNull()) {
            // Centred, and moved by one pixel when sunk: a 24-pixel picture in a 35-pixel client
            // area starts at 5, or at 6 when pressed. A larger picture starts at a negative offset
            // and is cut on both sides.
            QPoint at = QPoint((r.width() - picture.width()) / 2, (r.height() - picture.height()) / 2) + shift;
            p.drawImage(at, Disabled(state) ? Greyed(picture) : picture);
        } else if (!part->tip.empty()) {
            // No picture: the entry's title stands in.
            KitFontSpec font;
            font.size = part->font_size;
            const KitTypeface& face = KitTypefaceRealise(font, s->ppi_y);
            int width = KitTypefaceTextWidth(face, part->tip.c_str(), part->tip.size());
            const KitFontMetrics& m = face.metrics;
            p.setPen(Disabled(state) ? dark : QColor(0, 0, 0));
            // The y value is the baseline that centres ascent and descent together: height 35,
            // ascent 11 and descent 3 give 21, so the text spans 10 to 24.
            QPoint at = QPoint((r.width() - width) / 2, (r.height() + m.ascent - m.descent) / 2) + shift;
            KitTypefaceDraw(p, face, at.x(), at.y(), part->tip.c_str(), part->tip.size());
        }
    }
    s->Touched(r);
}

// An unchanged state returns early, so pointer moves during a press repaint only when the pointer
// crosses the button's edge.
void Show(WINDOW button, int state) {
    KitPicButton* part = PartOf(button);
    if (!part || part->state == state) return;
    part->state = state;
    xvt_dwin_invalidate_rect(button, nullptr);
    xvt_dwin_update(button);
}

// While the pointer is trapped, positions may lie outside the window on any side, hence the tests
// against 0. Right and bottom are exclusive: with a width of 35, 34 is inside and 35 is not.
bool Inside(WINDOW button, PNT where) {
    RCT c;
    xvt_vobj_get_client_rect(button, &c);
    return where.h >= 0 && where.v >= 0 && where.h < c.right && where.v < c.bottom;
}

long ButtonHandler(WINDOW win, EVENT* ev) {
    KitPicButton* part = PartOf(win);
    if (!part) return 0;
    switch (ev->type) {
    case E_UPDATE: Paint(win); break;
    case E_MOUSE_DOWN:
    case E_MOUSE_DBL:
        // A second press during the first must not get through: held_state would become PB_DOWN
        // and the button would stay down after the release. A double click counts as a press like
        // any other.
        if (Disabled(part->state) || part->pressed) break;
        part->pressed = true;
        part->held_state = part->state;
        Show(win, PB_DOWN);
        xvt_win_trap_pointer(win);
        break;
    case E_MOUSE_MOVE:
        if (part->pressed) Show(win, Inside(win, ev->v.mouse.where) ? PB_DOWN : part->held_state);
        break;
    case E_MOUSE_UP: {
        bool inside = Inside(win, ev->v.mouse.where);
        if (part->pressed) {
            part->pressed = false;
            // The trap may have passed to another window since the press; only the button's own is
            // released.
            if (KitPointerTrapOwner() == win) xvt_win_release_pointer();
            // A latched button goes back to latched. The handler does not toggle it; that is left
            // to whoever receives the E_USER.
            Show(win, part->held_state);
        }
        KitObject* obj = KitObjectFind(win);
        if (!obj || !inside || Disabled(part->state)) break;
        EVENT user{};
        user.type = E_USER;
        user.v.user.id = obj->ctl_id;
        user.v.user.l = obj->ctl_id;
        // Sent last, because the parent's handler may destroy this button; part and obj are not
        // used afterwards.
        KitSend(obj->parent, user);
        break;
    }
    default: break;
    }
    return 0;
}

// The place after the parent's last picture button in its row.
RCT NextInRow(WINDOW parent) {
    int left = KIT_PICBUTTON_ROW_LEFT;
    if (KitObject* p = KitObjectFind(parent))
        for (WINDOW child : p->children)
            if (KitObject* c = KitObjectFind(child); c && c->type == CTL_PICBUTTON) {
                RCT r;
                xvt_vobj_get_outer_rect(child, &r);
                // The rightmost edge counts, not the last child, since buttons may have been
                // placed in any order. With one standard button at 6, the next starts at 43.
                left = std::max(left, static_cast<int>(r.right));
            }
    return RCT{KIT_PICBUTTON_ROW_TOP, static_cast<short>(left), KIT_PICBUTTON_ROW_TOP + KIT_PICBUTTON_SIZE,
               static_cast<short>(left + KIT_PICBUTTON_SIZE)};
}

}  // namespace

WINDOW KitPicButtonCreate(WINDOW parent, long id, long picture, const RCT& rct, const char* tip, int font_size) {
    std::string title = "#" + std::to_string(picture);
    WINDOW h = KitWinBuild(CTL_PICBUTTON, &rct, title.c_str(), 0, parent, 0, ButtonHandler, 0, 0);
    KitObject* obj = KitObjectFind(h);
    if (!obj) return NULL_WIN;
    obj->ctl_id = id;
    obj->border = 1;
    auto part = std::make_unique<KitPicButton>();
    part->picture = picture;
    part->tip = tip ? tip : "";
    part->font_size = font_size > 0 ? font_size : 12;
    // The part must be attached before the layout and finish calls below, so that events sent from
    // there find it.
    obj->control = std::move(part);
    obj->canvas->setFocusPolicy(Qt::NoFocus);
    if (tip && *tip) obj->canvas->setToolTip(KitTextToQt(tip));
    KitWinLayout(h);
    return KitWinFinish(h);
}

WINDOW xvtcm_create_picbutton(WINDOW parent, long id, long picture, const RCT* rct) {
    RCT place = rct ? *rct : NextInRow(parent);
    return KitPicButtonCreate(parent, id, picture, place, nullptr, 12);
}

int xvtcm_picbutton_get_state(WINDOW button) {
    KitPicButton* part = PartOf(button);
    return part ? part->state : PB_UP;
}

// Goes through Show, so setting the present state again paints nothing; xvtcm_picbutton_redraw
// paints in any case.
void xvtcm_picbutton_set_state(WINDOW button, int state) { Show(button, state); }

long xvtcm_picbutton_get_data(WINDOW button) {
    KitPicButton* part = PartOf(button);
    return part ? part->data : 0;
}

void xvtcm_picbutton_set_data(WINDOW button, long data) {
    if (KitPicButton* part = PartOf(button)) part->data = data;
}

void xvtcm_picbutton_redraw(WINDOW button) {
    if (!PartOf(button)) return;
    xvt_dwin_invalidate_rect(button, nullptr);
    xvt_dwin_update(button);
}

// Copies the six colours. No button is repainted here; each takes its new face at its next paint.
void xvtcm_set_button_colors(const COLOR colors[6]) {
    if (!colors) return;
    for (int i = 0; i < 6; ++i) g_faces[i] = colors[i];
}
