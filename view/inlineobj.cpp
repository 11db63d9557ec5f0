/*
 * Turns the marker of a form field or image in a paragraph's text into its EmbeddedObj, and makes,
 * finds, moves or draws that object. ViewInlineObject checks the marker, picks FieldObject or
 * ImageObject by its tag code, and then does what both kinds share: recording the marker's offset,
 * moving the box and raising the line's ascent and descent. Only the two creating modes add
 * objects; the others rely on an earlier call having made them and answer 0 when the lookup finds
 * nothing.
 */
#include "view/inlineobj.h"

#include <algorithm>
#include <string>

#include "kit/dwin.h"
#include "kit/font.h"
#include "kit/image.h"
#include "lib/url.h"
#include "view/embeddedobj.h"
#include "view/formctl.h"
#include "view/formevent.h"
#include "view/imagecache.h"
#include "view/inlinetag.h"
#include "view/pageview.h"
#include "view/stylesheet.h"
#include "view/viewhost.h"
#include "view/vpara.h"

namespace {

// Clamped before the narrowing to short: 70000, far down a long page, becomes 16000, where a plain
// cast would wrap to 4464 and put the box in the wrong place.
short KitCoord(int32_t v) { return short(std::clamp(v, int32_t(-16000), int32_t(16000))); }

bool IsImageKind(int kind) { return kind == OBJ_IMAGE || kind == OBJ_IMAGE_INPUT; }

// The ascent of an image's box on a line in the window's font, by its
// alignment.
int32_t ImageAscent(const PageView* view, const EmbeddedObj* obj) {
    int leading = 0, ascent = 0, descent = 0;
    xvt_dwin_get_font_metrics(view->viewWindow, &leading, &ascent, &descent);
    switch (obj->align) {
        case OBJ_VALIGN_TOP: return ascent;
        // Sets the middle of the box level with the middle of the text. With height 40, ascent 12
        // and descent 4 the result is 20 + 6 - 2 = 24, so the box's middle and the text's are both
        // 4 above the baseline.
        case OBJ_VALIGN_MIDDLE: return obj->height / 2 + ascent / 2 - descent / 2;
        // Leaves vspace of the box below the baseline: height 50 and vspace 5 give an ascent of
        // 45.
        default: return obj->height - obj->vspace;
    }
}

EmbeddedObj* FieldObject(PageView* view, VPara* vpara, const char* marker, size_t limit, ViewObjectMode mode) {
    int code = ElemCode(marker);
    int kind = code == TAG_TEXTAREA ? OBJ_TEXTAREA : code == TAG_SELECT ? OBJ_SELECT : FormCtlInputType(marker, limit);
    std::string name, value;
    ViewMarkerAttr(marker, limit, "NAME", name);
    bool valued = ViewMarkerAttr(marker, limit, "VALUE", value);
    // Kind, name and value together are what the lookup below goes by, so this default has to be
    // the same in every mode: a checkbox created with "on" would be looked for under "" otherwise.
    // A VALUE that is there but empty stays empty.
    if (!valued && (kind == OBJ_RADIO || kind == OBJ_CHECKBOX || kind == OBJ_HIDDEN)) value = "on";
    if (mode == VIEW_OBJ_CREATE) return FormCtlCreate(view, vpara, marker, kind, name.c_str(), value.c_str());
    EmbeddedObj* obj = FormCtlFindObject(vpara, kind, name.c_str(), value.c_str());
    if (!obj && mode == VIEW_OBJ_FIND_OR_CREATE)
        obj = FormCtlCreate(view, vpara, marker, kind, name.c_str(), value.c_str());
    return obj;
}

// Images are looked up by resolved address, or by SRC as written when resolving fails, so the
// address is worked out the same way in every mode.
EmbeddedObj* ImageObject(PageView* view, VPara* vpara, const char* marker, size_t limit, ViewObjectMode mode) {
    std::string src, url;
    ViewMarkerAttr(marker, limit, "SRC", src);
    const Doc* doc = view->doc;
    // Sized from the inputs: a long image address is no other image's.
    if (!UrlResolveString(src.c_str(), doc ? ViewDocRead(doc).url : nullptr, doc ? ViewDocRead(doc).baseHref : nullptr, url)) url = src;
    EmbeddedObj* obj = nullptr;
    if (mode == VIEW_OBJ_CREATE) {
        // Adds an object even when the same address is already in the paragraph. The flag has
        // ViewInlineObject measure the box during layout.
        obj = FormCtlAddImg(view, vpara, marker, url.c_str());
        if (obj) obj->flags |= OBJ_PLACEHOLDER;
    } else if (mode == VIEW_OBJ_FIND_OR_CREATE) {
        // Passes -1 where the lookup for the remaining modes passes the marker's offset, the same
        // value ViewInlineObject stores in tagOffset.
        obj = FormCtlFindImg(vpara, url.c_str(), -1);
        if (!obj) obj = FormCtlAddImg(view, vpara, marker, url.c_str());
        if (obj) obj->flags |= OBJ_FOUND;
    } else {
        obj = FormCtlFindImg(vpara, url.c_str(), int32_t(marker - vpara->elem->text));
    }
    // Asks again only for a picture that was given up and is neither loaded nor being fetched.
    // Drawing is left out, so that a repaint starts no fetch.
    if (obj && obj->image && ViewHostGet().prefLoadRemoteImages() && mode != VIEW_OBJ_DRAW) {
        uint16_t flags = obj->image->flags;
        if (!(flags & (IMAGE_LOADED | IMAGE_FETCHING)) && (flags & IMAGE_GIVEN_UP)) ImageRequest(obj->image, view, false);
    }
    return obj;
}

void DrawObject(PageView* view, const EmbeddedObj* obj) {
    IMAGE picture = obj->kind == OBJ_PICTURE ? obj->picture : obj->image ? obj->image->image : nullptr;
    if (!picture) return;
    WINDOW win = view->outputWindow;
    short width = 0, height = 0;
    xvt_image_get_dimensions(picture, &width, &height);
    int32_t left = obj->x + obj->hspace - view->xOrigin;
    int32_t top = obj->y + obj->vspace - view->yOrigin;
    // The drawn size comes from the picture's own pixels and the view's scale, not from the
    // object's box: 100 pixels at a scaleX of 2 cover 200.
    int32_t right = left + width * view->scaleX;
    int32_t bottom = top + height * view->scaleY;
    RCT dest{KitCoord(top), KitCoord(left), KitCoord(bottom), KitCoord(right)};
    RCT source{0, 0, height, width};
    xvt_dwin_draw_image(win, picture, &dest, &source);
    // The top of the emphasis stack, so the caller must have applied the tags up to this marker
    // before drawing. Depth 0 has no entry to read.
    uint32_t bits = view->emphDepth ? view->emphBits[view->emphDepth - 1] : 0;
    // Inside a link: a frame 2 pixels outside the picture.
    if (!(bits & (STYLE_EMPH_UNDERLINE | STYLE_EMPH_DASHED))) return;
    if (right + 2 <= 0 || left - 2 >= view->clientWidth) return;
    DRAW_CTOOLS saved;
    xvt_dwin_get_draw_ctools(win, &saved);
    DRAW_CTOOLS tools = saved;
    // The hollow brush keeps the frame from painting over the picture just drawn. The window's
    // former tools are put back afterwards for whatever is drawn next.
    tools.brush.pat = PAT_HOLLOW;
    tools.pen.pat = PAT_SOLID;
    tools.pen.style = (bits & STYLE_EMPH_DASHED) ? P_DASH : P_SOLID;
    xvt_dwin_set_draw_ctools(win, &tools);
    RCT frame{KitCoord(top - 2), KitCoord(left - 2), KitCoord(bottom + 2), KitCoord(right + 2)};
    xvt_dwin_draw_rect(win, &frame);
    xvt_dwin_set_draw_ctools(win, &saved);
}

}  // namespace

int32_t ViewInlineObject(PageView* view, VPara* vpara, const char* marker, ViewObjectMode mode, int32_t x, int32_t baseline,
                         int32_t* lineAscent, int32_t* lineDescent) {
    if (!marker || !ElemIsMarker(marker) || !vpara || !vpara->elem || !vpara->elem->text) return 0;
    const Elem* elem = vpara->elem;
    // Bytes from the marker to the end of the text; the attribute reads below take it so that none
    // runs past the text.
    size_t limit = size_t(elem->text + ElemTextLimit(elem) - marker);
    if (ElemItemLen(marker, limit) < ELEM_MARKER_HEAD) return 0;
    int code = ElemCode(marker);
    EmbeddedObj* obj = nullptr;
    if (code == TAG_INPUT || code == TAG_SELECT || code == TAG_TEXTAREA)
        obj = FieldObject(view, vpara, marker, limit, mode);
    else if (code == TAG_IMG)
        obj = ImageObject(view, vpara, marker, limit, mode);
    if (!obj) return 0;
    bool image = IsImageKind(obj->kind);
    if (image && (obj->flags & OBJ_PLACEHOLDER) && lineAscent) {
        FormCtlMeasureImage(obj, marker, view);
        // Must follow the measuring, since the ascent is worked out from the object's height.
        obj->ascent = ImageAscent(view, obj);
    }
    obj->tagOffset = int32_t(marker - elem->text);
    if (mode == VIEW_OBJ_PLACE) {
        if (image) obj->ascent = ImageAscent(view, obj);
        // The box's top is the baseline less the ascent: baseline 100 and ascent 24 give y 76.
        // FormCtlMove is called only when the position really changes.
        if (obj->x != x || obj->y != baseline - obj->ascent) {
            obj->x = x;
            obj->y = baseline - obj->ascent;
            FormCtlMove(view, obj, view->yOrigin, view->xOrigin);
        }
    }
    if (lineAscent && obj->ascent > *lineAscent) *lineAscent = obj->ascent;
    if (lineDescent && obj->height - obj->ascent > *lineDescent) *lineDescent = obj->height - obj->ascent;
    if (mode == VIEW_OBJ_DRAW && (image || obj->kind == OBJ_PICTURE)) DrawObject(view, obj);
    return obj->width;
}
