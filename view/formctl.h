// The form fields and images of a page as layout makes and finds them: the
// object of each INPUT, SELECT, TEXTAREA and IMG tag (its box, its kit
// control or its image), the IMG attributes, and the look-ups by element,
// name and URL that layout, painting and the page editor use.
//
// The objects of form fields go into the VPara of their enclosing FORM, those
// of images into the VPara of the paragraph that holds the tag.  A field
// stands at x = y = -16000 until layout places it; a box is its content and
// the room around it (a control: 3 pixels a side; an image: its hspace and
// vspace).  In a print view a field is a picture: a grey box of the field's
// size on the screen.
#pragma once
#include <cstddef>
#include <cstdint>

#include "kit/types.h"
#include "lib/lhtml/elemtext.h"
#include "view/embeddedobj.h"
#include "view/formcontrol.h"

struct PageView;
struct VPara;

// The object kind of the INPUT tag's TYPE, compared without case: "radio"
// OBJ_RADIO, "checkbox" OBJ_CHECKBOX, "submit" OBJ_SUBMIT, "reset" OBJ_RESET,
// "password" OBJ_PASSWORD, "image" OBJ_IMAGE_INPUT, "hidden" OBJ_HIDDEN;
// OBJ_TEXT for any other TYPE and for none.
int FormCtlInputType(const char* tag, size_t limit = ELEM_NO_LIMIT);

// The FORM VPara enclosing the VPara (itself when it is one), or null.
VPara* FormCtlFormOf(VPara* vpara);

// The object of a new field of the kind (OBJ_TEXTAREA for a TEXTAREA,
// OBJ_SELECT for a SELECT, an INPUT's by FormCtlInputType) with its NAME and
// VALUE, made for the tag in the VPara, in the FORM VPara enclosing it; in a
// print view the picture of the field.  Null without an enclosing FORM, for
// a kind outside the table, or when the kit cannot make the control.
EmbeddedObj* FormCtlCreate(PageView* view, VPara* vpara, const char* tag, int kind, const char* name,
                           const char* value);
// A new image object of the resolved URL (also its name) for the IMG tag in
// the VPara.
EmbeddedObj* FormCtlAddImg(PageView* view, VPara* vpara, const char* tag, const char* url);
// Appends an object to the VPara's array (grown by 10 records when full):
// the box is the content's size and 6 pixels, the ascent the given one and
// 3 (a hidden field has no box); the value is kept for radio buttons, check
// boxes, buttons and hidden fields.  The tag lies in tagPara's text.
EmbeddedObj* FormCtlAddObj(VPara* vpara, WINDOW control, int32_t id, int32_t x, int32_t y, int32_t width,
                           int32_t height, int32_t ascent, int32_t maxLength, const char* name, const char* value,
                           int kind, ImageCacheEntry* image, VPara* tagPara, const char* tag);
// An image object (an IMG or an image input) of the URL, its entry asked
// for; WIDTH and HEIGHT of the tag stand for the size until the picture
// comes; then FormCtlMeasureImage.
EmbeddedObj* FormCtlAddImageObj(PageView* view, VPara* vpara, const char* tag, const char* url,
                                const char* name, int kind, VPara* tagPara);
// The image input of the tag: its SRC resolved against the page, in the
// FORM VPara.
EmbeddedObj* FormCtlAddImageInput(PageView* view, VPara* form, const char* tag, const char* name, int kind,
                                  VPara* tagPara);
// Works out an image object's box from its picture (the real one or a
// placeholder, at least the size recorded for it) and the tag's HSPACE,
// VSPACE, BORDER, ALIGN and ISMAP; in a print view scaled to the printer.
void FormCtlMeasureImage(EmbeddedObj* obj, const char* tag, PageView* view);
// The picture of a field in a print view: a grey box of the size of the
// same field in the screen view it prints, scaled to the printer.  Null
// when that field is not found.
EmbeddedObj* FormCtlSnapshot(PageView* view, VPara* form, const char* tag, int kind, const char* name,
                             const char* value, VPara* tagPara);
// The field of the kind (OBJ_ANY: any) in the FORM enclosing the VPara (the
// VPara's own objects for OBJ_IMAGE) whose NAME equals name and, for radio
// buttons and check boxes, whose VALUE equals value; buttons are told by
// their VALUE and their paragraph.  A text area counts as a text field, a
// picture as the kind it pictures.  Null when none.
EmbeddedObj* FormCtlFindObject(VPara* vpara, int kind, const char* name, const char* value);
// The image object of the URL in the VPara: with offset -1 the first not
// yet found in this layout pass, else the one of that tag offset.
EmbeddedObj* FormCtlFindImg(VPara* vpara, const char* url, int32_t offset);
// The offset of the object's tag in the element's text, matched by code,
// TYPE, SRC, VALUE and NAME without regard to case; also kept as the
// object's tag offset.  -1 when it is gone.
int32_t FormCtlFindTag(const Elem* elem, EmbeddedObj* obj);

// The object of the kit control (or text area window) in the view, with
// the FORM VPara holding it into form; null when none holds it.
EmbeddedObj* FormCtlObjectOfControl(PageView* view, WINDOW control, VPara** form);

// A decimal attribute of the marker: blanks, a sign and digits as "%d"
// reads them; the default when it is missing, does not read or overflows.
int32_t FormCtlNumberAttr(const char* tag, size_t limit, const char* name, int32_t fallback);
