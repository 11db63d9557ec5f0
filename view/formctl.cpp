/*
 * Turns the form and image tags of a page into embedded objects, and later matches objects and
 * tags with each other again. FormCtlCreate finds the enclosing FORM, makes a control for the kind
 * and records it through FormCtlAddObj in the FORM's object array, while plain images go into the
 * array of their own paragraph. In a print view FormCtlSnapshot records a picture sized after the
 * field of the screen view instead of a live control. An object remembers its tag's element and
 * the offset in that element's text. The objects lie in a growable array, so a pointer to one may
 * go stale when another is added to the same paragraph.
 */
#include "view/formctl.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "kit/image.h"
#include "kit/vobj.h"
#include "lib/lhtml/writer.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "lib/url.h"
#include "view/arraygrow.h"
#include "view/formcontrol.h"
#include "view/imagecache.h"
#include "view/inlinetag.h"
#include "view/pageview.h"
#include "view/textarea.h"
#include "view/viewhost.h"
#include "view/vpara.h"

namespace {

struct InputType {
    const char* type;
    int kind;
};

// Compared without regard to case by FormCtlInputType. Text has no row: that type, an unknown one
// and a missing one end up as OBJ_TEXT.
constexpr InputType INPUT_TYPES[] = {
    {"radio", OBJ_RADIO},       {"checkbox", OBJ_CHECKBOX}, {"submit", OBJ_SUBMIT},
    {"reset", OBJ_RESET},       {"password", OBJ_PASSWORD}, {"image", OBJ_IMAGE_INPUT},
    {"hidden", OBJ_HIDDEN},
};

// The TYPE that FormCtlFindTag asks of an INPUT of each kind; null: none or "Text".
const char* TypeWord(int kind) {
    switch (kind) {
        case OBJ_RADIO: return "Radio";
        case OBJ_CHECKBOX: return "Checkbox";
        case OBJ_PASSWORD: return "Password";
        case OBJ_HIDDEN: return "Hidden";
        case OBJ_SUBMIT: return "Submit";
        case OBJ_RESET: return "Reset";
        case OBJ_IMAGE_INPUT: return "Image";
        default: return nullptr;
    }
}

constexpr int32_t OBJECT_STEP = 10;
// A control's box is its rectangle and this much room on each side.
constexpr int32_t CONTROL_ROOM = 3;
// The HSPACE and VSPACE an image gets when its tag gives none.
constexpr int32_t IMAGE_ROOM = 4;
// The largest content that keeps a box of the least room under the limit.
constexpr int32_t CONTENT_LIMIT = FORM_CONTROL_LIMIT;

// The kinds for which FormCtlAddObj copies the value into the object. Radio buttons and check
// boxes need it for lookups, as several of them may share one name.
bool KeepsValue(int kind) {
    return kind == OBJ_RADIO || kind == OBJ_CHECKBOX || kind == OBJ_SUBMIT || kind == OBJ_RESET ||
           kind == OBJ_HIDDEN;
}

// Bytes from the tag to the end of its paragraph's text, used as the bound for reading attributes.
// A paragraph without text, or a tag before the text's start, gives ELEM_NO_LIMIT; a tag past the
// end gives 0.
size_t TagLimit(const VPara* vpara, const char* tag) {
    const Elem* elem = vpara && vpara->elem ? vpara->elem : nullptr;
    if (!elem || !elem->text || tag < elem->text) return ELEM_NO_LIMIT;
    const char* end = elem->text + ElemTextLimit(elem);
    return tag <= end ? size_t(end - tag) : 0;
}

bool HasAttr(const char* tag, size_t limit, const char* name) {
    std::string ignored;
    return ViewMarkerAttr(tag, limit, name, ignored);
}

// Null and empty count as equal here and in SameNoCase, so an object that stores no value matches
// a lookup with an empty one.
bool Same(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : "") == 0; }
bool SameNoCase(const char* a, const char* b) { return StrICmp(a ? a : "", b ? b : "") == 0; }

// One decimal number as "%d" reads it, at p; false when none reads or it
// overflows.  p moves past it.
bool ReadDecimal(const char*& p, int32_t* out) {
    // Works on a copy, so that p and out stay untouched when the reading fails and callers keep
    // their defaults.
    const char* q = p;
    while (*q == ' ' || (*q >= '\t' && *q <= '\r')) ++q;
    bool negative = *q == '-';
    if (*q == '-' || *q == '+') ++q;
    if (*q < '0' || *q > '9') return false;
    int64_t n = 0;
    for (; *q >= '0' && *q <= '9'; ++q) {
        n = n * 10 + (*q - '0');
        // Lets 2147483648 through so that -2147483648 can still be formed; the range test after
        // the sign turns the positive one down. Leaving here also keeps n from overflowing on a
        // long run of digits.
        if (n > int64_t(INT32_MAX) + 1) return false;
    }
    if (negative) n = -n;
    if (n > INT32_MAX || n < INT32_MIN) return false;
    *out = int32_t(n);
    p = q;
    return true;
}

// A SIZE of two numbers "%d,%d": columns and rows.
bool ReadSizePair(const char* text, int32_t* columns, int32_t* rows) {
    const char* p = text;
    // The comma must follow the first number directly, while blanks before the second are skipped:
    // "40,5" and "40, 5" read as 40 and 5, but "40 ,5" fails. columns may have been written even
    // when the answer is false.
    if (!ReadDecimal(p, columns) || *p != ',') return false;
    ++p;
    return ReadDecimal(p, rows);
}

// The first VPara of the view's tree, in document order, for which found
// answers true; null when none does.  Without recursion: trees may be deep.
template <typename Found>
VPara* FindVPara(PageView* view, Found found) {
    // Holds the first children of paragraphs already passed, whose chains are still to be walked;
    // siblings are reached through next. A paragraph is tested before its own children, and the
    // walk ends at the first match.
    std::vector<VPara*> pending;
    if (view->root) pending.push_back(view->root);
    while (!pending.empty()) {
        VPara* v = pending.back();
        pending.pop_back();
        for (; v; v = v->next) {
            if (found(v)) return v;
            if (v->firstChild) pending.push_back(v->firstChild);
        }
    }
    return nullptr;
}

// Whether the marker (of the object's tag code) is the object's tag.
bool IsTagOf(const char* p, size_t left, int kind, const EmbeddedObj* obj) {
    std::string attr;
    // The TYPE has to fit before names are compared, since a hidden field and a text field may
    // share a name. For OBJ_TEXT an INPUT without TYPE fits as well.
    if (ElemCode(p) == TAG_INPUT) {
        bool typed = ViewMarkerAttr(p, left, "TYPE", attr);
        bool typeFits = kind == OBJ_TEXT ? !typed || SameNoCase(attr.c_str(), "Text")
                                         : typed && SameNoCase(attr.c_str(), TypeWord(kind));
        if (!typeFits) return false;
    }
    // The name of an image object is its URL, so SRC identifies it.
    if (kind == OBJ_IMAGE) return ViewMarkerAttr(p, left, "SRC", attr) && SameNoCase(attr.c_str(), obj->name);
    // Buttons are recognised by VALUE alone; their NAME is not looked at.
    if (kind == OBJ_SUBMIT || kind == OBJ_RESET) {
        ViewMarkerAttr(p, left, "VALUE", attr);
        return SameNoCase(attr.c_str(), obj->value);
    }
    ViewMarkerAttr(p, left, "NAME", attr);
    if (!SameNoCase(attr.c_str(), obj->name)) return false;
    if (kind != OBJ_RADIO) return true;
    // A radio button without VALUE was made with "on".
    if (!ViewMarkerAttr(p, left, "VALUE", attr)) attr = "on";
    return SameNoCase(attr.c_str(), obj->value);
}

// Ids start at VIEW_FIRST_CONTROL_ID and rise by one. At INT32_MAX the counter stays put rather
// than overflow.
int32_t TakeId(PageView* view) {
    if (view->nextControlId < VIEW_FIRST_CONTROL_ID) view->nextControlId = VIEW_FIRST_CONTROL_ID;
    int32_t id = view->nextControlId;
    if (view->nextControlId < INT32_MAX) ++view->nextControlId;
    return id;
}

}  // namespace

int FormCtlInputType(const char* tag, size_t limit) {
    std::string type;
    // Read whole: no TYPE of the table is long, so a long value matches none
    // of them, as it would once cut.
    if (!ViewMarkerAttr(tag, limit, "TYPE", type)) return OBJ_TEXT;
    for (const InputType& row : INPUT_TYPES)
        if (StrICmp(type.c_str(), row.type) == 0) return row.kind;
    return OBJ_TEXT;
}

// Characters after the number are ignored, so "50%" gives 50. A missing attribute, a text that
// does not start with a number and a number outside 32 bits give the fallback.
int32_t FormCtlNumberAttr(const char* tag, size_t limit, const char* name, int32_t fallback) {
    std::string text;
    if (!ViewMarkerAttr(tag, limit, name, text)) return fallback;
    const char* p = text.c_str();
    int32_t n = 0;
    return ReadDecimal(p, &n) ? n : fallback;
}

// The walk starts at vpara itself, so a FORM paragraph is its own form, and the innermost FORM
// wins.
VPara* FormCtlFormOf(VPara* vpara) {
    for (VPara* v = vpara; v; v = v->parent)
        if (v->elem && v->elem->code == TAG_FORM) return v;
    return nullptr;
}

// Appends one object to the array of vpara, the holder: the FORM for fields, the paragraph itself
// for plain images. tagPara is the paragraph whose text contains the tag, so tagOffset counts from
// the start of that element's text, and is -1 without an element or tag. name and value are
// duplicated, so the caller keeps its own strings. The returned pointer should not be held across
// another call for the same vpara, because growing the array may move it.
EmbeddedObj* FormCtlAddObj(VPara* vpara, WINDOW control, int32_t id, int32_t x, int32_t y, int32_t width,
                           int32_t height, int32_t ascent, int32_t maxLength, const char* name, const char* value,
                           int kind, ImageCacheEntry* image, VPara* tagPara, const char* tag) {
    if (vpara->objectCount >= vpara->objectCapacity) {
        int32_t grown = ViewGrownCapacity(vpara->objectCapacity, OBJECT_STEP);
        ViewGrowArray(&vpara->objects, vpara->objectCapacity, grown);
        vpara->objectCapacity = grown;
    }
    EmbeddedObj* obj = &vpara->objects[vpara->objectCount++];
    *obj = EmbeddedObj{};
    obj->control = control;
    obj->id = id;
    obj->x = x;
    obj->y.SetRun(vpara->y.Run());
    obj->y = y;
    // The stored box includes the room around the control: a field 100 pixels wide is recorded as
    // 106. Hidden fields are recorded as 0 by 0, so they take no space on the line.
    bool hidden = kind == OBJ_HIDDEN;
    obj->width = hidden ? 0 : width + 2 * CONTROL_ROOM;
    obj->height = hidden ? 0 : height + 2 * CONTROL_ROOM;
    obj->ascent = ascent + CONTROL_ROOM;
    obj->maxLength = maxLength;
    obj->name = StrDup(name ? name : "");
    if (KeepsValue(kind)) obj->value = StrDup(value ? value : "");
    obj->kind = int16_t(kind);
    obj->image = image;
    obj->element = tagPara ? tagPara->elem : nullptr;
    obj->tagOffset = obj->element && tag ? int32_t(tag - obj->element->text) : -1;
    obj->vspace = CONTROL_ROOM;
    obj->hspace = CONTROL_ROOM;
    return obj;
}

// Makes the control at the parked position, reads its outer rectangle back from the kit and
// records that size for layout. Null is returned, and no object added, when there is no enclosing
// FORM, the kind is unknown or the kit cannot make the control. FormCtlInitMetrics comes first
// because the makers size controls from the metrics.
EmbeddedObj* FormCtlCreate(PageView* view, VPara* vpara, const char* tag, int kind, const char* name,
                           const char* value) {
    if (!view || !vpara || !vpara->elem || !tag) return nullptr;
    FormCtlInitMetrics(view);
    VPara* form = FormCtlFormOf(vpara);
    // An image input has no control that a picture would have to replace, so it takes the normal
    // path in a print view too.
    if (PageWinIsPrintView(view) && kind != OBJ_IMAGE_INPUT)
        return form ? FormCtlSnapshot(view, form, tag, kind, name, value, vpara) : nullptr;
    if (!form) return nullptr;
    const FormCtlMetrics& m = FormCtlGetMetrics();
    size_t limit = TagLimit(vpara, tag);
    // Taken before the kind is looked at, so a hidden field or an image input uses up an id too,
    // although its object is stored with id 0.
    int32_t id = TakeId(view);
    int32_t ascent = 8 + m.fixedAscent;
    int32_t maxLength = 0;
    std::string text;  // a text or password field's first text
    WINDOW parent = view->viewWindow;
    WINDOW ctl = NULL_WIN;
    switch (kind) {
        case OBJ_TEXTAREA: {
            int32_t columns = FormCtlNumberAttr(tag, limit, "COLS", 18);
            int32_t rows = FormCtlNumberAttr(tag, limit, "ROWS", 1);
            std::string area = FormCtlTextAreaText(tag, limit);
            ctl = FormCtlCreateTextArea(parent, id, form, FORM_PARKED, FORM_PARKED, rows, columns, area.c_str(),
                                        int32_t(area.size()), view->doc);
            break;
        }
        case OBJ_SELECT:
            ctl = FormCtlCreateList(parent, id, form, FORM_PARKED, FORM_PARKED, FormCtlNumberAttr(tag, limit, "SIZE", 1),
                                    HasAttr(tag, limit, "MULTIPLE"), tag, limit);
            break;
        case OBJ_RADIO:
        case OBJ_CHECKBOX: {
            bool checked = HasAttr(tag, limit, "CHECKED");
            ctl = kind == OBJ_RADIO ? FormCtlCreateRadio(parent, id, form, FORM_PARKED, FORM_PARKED, checked)
                                    : FormCtlCreateCheckbox(parent, id, form, FORM_PARKED, FORM_PARKED, checked);
            if (ctl) ViewHostGet().platPageControlCreated(ctl);
            ascent = m.fixedAscent;
            break;
        }
        case OBJ_TEXT:
        case OBJ_PASSWORD: {
            ViewMarkerAttr(tag, limit, "VALUE", text);
            int32_t size = 20, columns = 0, rows = 0;
            std::string sizeText;
            ViewMarkerAttr(tag, limit, "SIZE", sizeText);
            // An INPUT with SIZE "40,5" becomes a text area of 40 columns and 5 rows. Changing
            // kind records the object as OBJ_TEXTAREA and also keeps the text step after the
            // switch from running, as the area was made with its text. FormCtlFindObject allows
            // for the change when asked for OBJ_TEXT.
            if (kind == OBJ_TEXT && ReadSizePair(sizeText.c_str(), &columns, &rows)) {
                kind = OBJ_TEXTAREA;
                ctl = FormCtlCreateTextArea(parent, id, form, FORM_PARKED, FORM_PARKED, rows, columns, text.c_str(),
                                            int32_t(text.size()), view->doc);
                break;
            }
            const char* p = sizeText.c_str();
            // A missing or unreadable SIZE gives 20 characters; 0 or a negative one gives 1.
            if (!ReadDecimal(p, &size)) size = 20;
            if (size <= 0) size = 1;
            maxLength = std::max(0, FormCtlNumberAttr(tag, limit, "MAXLENGTH", 0));
            ctl = FormCtlCreateTextField(parent, id, form, FORM_PARKED, FORM_PARKED, size, kind == OBJ_PASSWORD);
            break;
        }
        case OBJ_SUBMIT:
        case OBJ_RESET: {
            // An empty VALUE gets the default label, like a missing one, while the object still
            // records the value as it was passed in.
            const char* label = value && *value ? value : kind == OBJ_SUBMIT ? "Submit" : "Reset";
            ctl = FormCtlCreateButton(parent, id, form, FORM_PARKED, FORM_PARKED, label);
            if (ctl) ViewHostGet().platPageControlCreated(ctl);
            break;
        }
        case OBJ_IMAGE_INPUT: return FormCtlAddImageInput(view, form, tag, name, kind, vpara);
        // No window is made: the object alone carries the field's name and value.
        case OBJ_HIDDEN:
            return FormCtlAddObj(form, NULL_WIN, 0, -1, -1, 0, 0, 0, 0, name, value, kind, nullptr, vpara, tag);
        default: return nullptr;
    }
    if (!ctl) return nullptr;
    RCT outer;
    xvt_vobj_get_outer_rect(ctl, &outer);
    int32_t height = outer.bottom - outer.top;
    // A drop-down's rectangle holds its open list; on the line it is one
    // edit field high.
    if (xvt_vobj_get_type(ctl) == CTL_DROPDOWN) height = m.editHeight;
    EmbeddedObj* obj = FormCtlAddObj(form, ctl, id, outer.left, outer.top, outer.right - outer.left, height, ascent,
                                     maxLength, name, value, kind, nullptr, vpara, tag);
    if ((kind == OBJ_TEXT || kind == OBJ_PASSWORD) && !text.empty()) {
        HtmlLatin1ToHost(text.data());
        // The kit shows a password field's text as '*'s; the real text stays
        // in the object for the request, restore and reset.
        if (kind == OBJ_PASSWORD) {
            obj->passwordCapacity = int32_t(text.size()) + 10;
            obj->password = static_cast<char*>(myalloc(size_t(obj->passwordCapacity)));
            std::memcpy(obj->password, text.data(), text.size());
        }
        ViewHostGet().platSetText(ctl, text.c_str());
    }
    return obj;
}

// The URL doubles as the object's name, which FormCtlFindImg and FormCtlFindTag compare later. The
// object belongs to the paragraph, so an image needs no FORM around it.
EmbeddedObj* FormCtlAddImg(PageView* view, VPara* vpara, const char* tag, const char* url) {
    return FormCtlAddImageObj(view, vpara, tag, url, url, OBJ_IMAGE, vpara);
}

EmbeddedObj* FormCtlAddImageInput(PageView* view, VPara* form, const char* tag, const char* name, int kind,
                                  VPara* tagPara) {
    std::string src, url;
    ViewMarkerAttr(tag, TagLimit(tagPara, tag), "SRC", src);
    const Doc* doc = view->doc;
    // SRC is resolved against the document's URL and base; when that fails it is used as written,
    // so the object is made all the same. Unlike a plain image, the object is named by the name
    // passed in, not by its URL.
    if (!UrlResolveString(src.c_str(), doc ? ViewDocRead(doc).url : nullptr, doc ? ViewDocRead(doc).baseHref : nullptr, url)) url = src;
    return FormCtlAddImageObj(view, form, tag, url.c_str(), name, kind, tagPara);
}

// An image already in the cache is requested for this view, another starts to load. Either way the
// object is made at once, even when no cache entry results; its box then consists of the spaces
// alone.
EmbeddedObj* FormCtlAddImageObj(PageView* view, VPara* vpara, const char* tag, const char* url,
                                const char* name, int kind, VPara* tagPara) {
    ImageCacheEntry* entry = ImageFind(url, nullptr, nullptr);
    if (entry)
        ImageRequest(entry, view, false);
    else
        entry = ImageLoad(url, nullptr, nullptr, view);
    size_t limit = TagLimit(tagPara, tag);
    // A width of 0 means that the size is not known yet, so the tag's WIDTH and HEIGHT reserve the
    // room. They are written into the cache entry, so other objects that use the same entry see
    // them too.
    if (entry && entry->width == 0) {
        int32_t width = FormCtlNumberAttr(tag, limit, "WIDTH", 0);
        int32_t height = FormCtlNumberAttr(tag, limit, "HEIGHT", 0);
        if (width > 0) entry->width = std::min(width, CONTENT_LIMIT);
        if (height > 0) entry->height = std::min(height, CONTENT_LIMIT);
    }
    int32_t width = entry ? entry->width : 0, height = entry ? entry->height : 0;
    // This size is provisional: FormCtlMeasureImage replaces the box, the ascent and the spaces
    // right after.
    EmbeddedObj* obj = FormCtlAddObj(vpara, NULL_WIN, 0, -1, -1, width + 2 * IMAGE_ROOM, height + 2 * IMAGE_ROOM, 0, 0,
                                     name, nullptr, kind, entry, tagPara, tag);
    FormCtlMeasureImage(obj, tag, view);
    return obj;
}

// Works out the box, alignment and flags from the tag and what is known of the picture now. It can
// be run again on the same object when the image changes, because the flags it sets are also
// cleared when their condition no longer holds.
void FormCtlMeasureImage(EmbeddedObj* obj, const char* tag, PageView* view) {
    if (!obj) return;
    const Elem* elem = obj->element;
    size_t limit = ELEM_NO_LIMIT;
    if (elem && elem->text && tag >= elem->text && tag <= elem->text + ElemTextLimit(elem))
        limit = size_t(elem->text + ElemTextLimit(elem) - tag);
    int32_t width = 0, height = 0;
    if (obj->image) {
        if (obj->image->image) {
            short w = 0, h = 0;
            xvt_image_get_dimensions(obj->image->image, &w, &h);
            width = w;
            height = h;
        }
        // Each side takes the larger of the picture and the cache entry: an entry 200 wide with a
        // picture 150 wide gives 200.
        width = std::max(width, obj->image->width);
        height = std::max(height, obj->image->height);
    }
    width = std::clamp(width, int32_t(0), CONTENT_LIMIT);
    height = std::clamp(height, int32_t(0), CONTENT_LIMIT);
    obj->flags &= uint16_t(~(OBJ_ALIGN_LEFT | OBJ_ALIGN_RIGHT));
    // Spaces that keep the box under the limit beside the content.
    int32_t hspace = FormCtlNumberAttr(tag, limit, "HSPACE", IMAGE_ROOM);
    int32_t vspace = FormCtlNumberAttr(tag, limit, "VSPACE", IMAGE_ROOM);
    // The space shrinks as the content grows: a width of 100 allows up to 7949 pixels on each
    // side, the greatest width of 15993 leaves (15999 - 15993) / 2 = 3, for a box of 15999.
    obj->hspace = std::clamp(hspace, int32_t(0), (FORM_BOX_LIMIT - 1 - width) / 2);
    obj->vspace = std::clamp(vspace, int32_t(0), (FORM_BOX_LIMIT - 1 - height) / 2);
    obj->border = std::clamp(FormCtlNumberAttr(tag, limit, "BORDER", 1), int32_t(0), FORM_BOX_LIMIT / 2);
    obj->align = OBJ_VALIGN_BOTTOM;
    std::string align;
    if (ViewMarkerAttr(tag, limit, "ALIGN", align)) {
        const char* a = align.c_str();
        if (SameNoCase(a, "TOP") || SameNoCase(a, "TEXTTOP"))
            obj->align = OBJ_VALIGN_TOP;
        else if (SameNoCase(a, "MIDDLE") || SameNoCase(a, "ABSMIDDLE"))
            obj->align = OBJ_VALIGN_MIDDLE;
        else if (SameNoCase(a, "RIGHT"))
            obj->flags |= OBJ_ALIGN_RIGHT;
        else if (SameNoCase(a, "LEFT"))
            obj->flags |= OBJ_ALIGN_LEFT;
    }
    // Without a view, or with a scale of 0 or below, 1 is used, so that the box does not shrink to
    // nothing.
    int32_t scaleX = view && view->scaleX > 0 ? view->scaleX : 1;
    int32_t scaleY = view && view->scaleY > 0 ? view->scaleY : 1;
    obj->width = (2 * obj->hspace + width) * scaleX;
    obj->height = (2 * obj->vspace + height) * scaleY;
    // The part of the picture above the baseline. With a height of 40 and a vspace of 4 the ascent
    // is 4 for top, 24 for middle and 44 for bottom, which LEFT and RIGHT keep as well.
    int32_t above = obj->align == OBJ_VALIGN_TOP ? 0 : obj->align == OBJ_VALIGN_MIDDLE ? height / 2 : height;
    obj->ascent = obj->vspace + above;
    if (HasAttr(tag, limit, "ISMAP"))
        obj->flags |= OBJ_ISMAP;
    else
        obj->flags &= uint16_t(~OBJ_ISMAP);
    // Marks an image whose cache entry has not finished loading. An object without an entry is not
    // marked.
    if (obj->image && !(obj->image->flags & IMAGE_LOADED))
        obj->flags |= OBJ_PLACEHOLDER;
    else
        obj->flags &= uint16_t(~OBJ_PLACEHOLDER);
}

// Needs the screen view in nextView and the same field already made there; without either no
// object is added and null is returned. The paragraphs of the two views are matched by the element
// they share.
EmbeddedObj* FormCtlSnapshot(PageView* view, VPara* form, const char* tag, int kind, const char* name,
                             const char* value, VPara* tagPara) {
    PageView* screen = view->nextView;
    if (!screen || !form || !tagPara) return nullptr;
    // Looked for from the tag's own paragraph: buttons are told apart by it.
    VPara* shown = FindVPara(screen, [tagPara](VPara* v) { return v->elem == tagPara->elem; });
    EmbeddedObj* field = shown ? FormCtlFindObject(shown, kind, name, value) : nullptr;
    if (!field) return nullptr;
    // The picture is a grey box of the field's size, not a grab of the
    // screen: a grab would need the field scrolled into sight first.
    int32_t width = field->width - 2 * field->hspace, height = field->height - 2 * field->vspace;
    IMAGE picture = ViewHostGet().platCreateWindowImage(screen->viewWindow, width, height);
    int32_t scaleX = view->scaleX > 0 ? view->scaleX : 1, scaleY = view->scaleY > 0 ? view->scaleY : 1;
    EmbeddedObj* obj = FormCtlAddObj(form, NULL_WIN, 0, FORM_PARKED, FORM_PARKED, field->width * scaleX,
                                     field->height * scaleY, field->ascent * scaleY, field->maxLength, name, nullptr,
                                     OBJ_PICTURE, nullptr, tagPara, tag);
    obj->picture = picture;
    // The object's own kind is OBJ_PICTURE, so the field's kind is kept here for FormCtlFindObject
    // and FormCtlFindTag. The value is copied separately because FormCtlAddObj stores none for a
    // picture.
    obj->picturedKind = int16_t(kind);
    if (KeepsValue(kind)) obj->value = StrDup(value ? value : "");
    // A hidden field takes no room on paper either.
    if (kind == OBJ_HIDDEN) obj->width = obj->height = 0;
    return obj;
}

// Fields are looked up in the enclosing FORM's array, plain images in the paragraph's own. The
// first match wins, and names and values are compared with regard to case.
EmbeddedObj* FormCtlFindObject(VPara* vpara, int kind, const char* name, const char* value) {
    VPara* holder = kind == OBJ_IMAGE ? vpara : FormCtlFormOf(vpara);
    if (!holder) return nullptr;
    for (int32_t i = 0; i < holder->objectCount; ++i) {
        EmbeddedObj* obj = &holder->objects[i];
        bool candidate = obj->kind == kind || kind == OBJ_ANY ||
                         (obj->kind == OBJ_PICTURE && obj->picturedKind == kind) ||
                         (kind == OBJ_TEXT && obj->kind == OBJ_TEXTAREA);
        if (!candidate) continue;
        // With OBJ_ANY the object's own kind decides which of the rules below applies.
        int compared = kind == OBJ_ANY ? obj->kind : kind;
        if (compared == OBJ_SUBMIT || compared == OBJ_RESET) {
            // A button must come from vpara's own element and carry the same value; its name does
            // not count. For buttons, pass the paragraph that contains the tag rather than the
            // FORM.
            if (obj->element == vpara->elem && Same(obj->value, value)) return obj;
            continue;
        }
        if (!Same(obj->name, name)) continue;
        // Buttons of one group share a name, so among "size" with "S" and "size" with "L" the
        // value decides.
        if ((compared == OBJ_RADIO || compared == OBJ_CHECKBOX) && !Same(obj->value, value)) continue;
        return obj;
    }
    return nullptr;
}

// Tells repeats of one picture apart. With an offset, the image whose tag starts exactly there is
// returned; with -1, the first one of that URL not yet marked OBJ_FOUND, so a caller that marks
// each result gets the repeats in order.
EmbeddedObj* FormCtlFindImg(VPara* vpara, const char* url, int32_t offset) {
    if (!vpara || !url) return nullptr;
    for (int32_t i = 0; i < vpara->objectCount; ++i) {
        EmbeddedObj* obj = &vpara->objects[i];
        if (obj->kind != OBJ_IMAGE || !obj->name || std::strcmp(obj->name, url) != 0) continue;
        if (offset == -1 ? !(obj->flags & OBJ_FOUND) : obj->tagOffset == offset) return obj;
    }
    return nullptr;
}

int32_t FormCtlFindTag(const Elem* elem, EmbeddedObj* obj) {
    if (!obj) return -1;
    // Cleared before the search, so that a failed one leaves -1 and not an offset from before.
    obj->tagOffset = -1;
    if (!elem || !elem->text) return -1;
    int kind = obj->kind == OBJ_PICTURE ? obj->picturedKind : obj->kind;
    TagCode code = kind == OBJ_IMAGE      ? TAG_IMG
                   : kind == OBJ_TEXTAREA ? TAG_TEXTAREA
                   : kind == OBJ_SELECT   ? TAG_SELECT
                                          : TAG_INPUT;
    const char* text = elem->text;
    const char* end = text + ElemTextLimit(elem);
    for (const char* p = text; p < end;) {
        size_t left = size_t(end - p);
        size_t len = ElemItemLen(p, left);
        // An item without length would leave p where it is and the loop without an end.
        if (len == 0) break;
        if (ElemIsMarker(p) && len >= ELEM_MARKER_HEAD && ElemCode(p) == code && IsTagOf(p, left, kind, obj)) {
            obj->tagOffset = int32_t(p - text);
            return obj->tagOffset;
        }
        // A TEXTAREA's or SELECT's insides hold no tag of an object.
        p += ElemItemSpan(p, left);
    }
    return -1;
}

// form is cleared first, so it is null whenever nothing is found. The search notes the object
// while FindVPara returns the paragraph holding it, which gives both in one walk.
EmbeddedObj* FormCtlObjectOfControl(PageView* view, WINDOW control, VPara** form) {
    if (form) *form = nullptr;
    if (!view || !control) return nullptr;
    EmbeddedObj* obj = nullptr;
    VPara* holder = FindVPara(view, [&](VPara* v) {
        for (int32_t i = 0; i < v->objectCount && !obj; ++i)
            if (v->objects[i].control == control) obj = &v->objects[i];
        return obj != nullptr;
    });
    if (form) *form = holder;
    return obj;
}
