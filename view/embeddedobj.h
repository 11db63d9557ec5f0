// Embedded objects: the inline images and form fields of a paragraph, boxes
// of known width, height and ascent that lines hold like large characters.
// A form field's object owns its kit control; an image's refers to the image
// cache; in a print view a field is a picture of the one on the screen.
//
// The objects of form fields live in the VPara of their enclosing FORM, those
// of images in the VPara of the paragraph holding the tag; the VPara owns them.
#pragma once
#include <cstdint>

#include "kit/types.h"
#include "view/pararun.h"

struct Elem;
struct ImageCacheEntry;

// Kinds of objects.
constexpr int16_t OBJ_TEXTAREA = 0;  // also a text INPUT whose SIZE holds two numbers
constexpr int16_t OBJ_SELECT = 1;
constexpr int16_t OBJ_RADIO = 2;
constexpr int16_t OBJ_CHECKBOX = 3;
constexpr int16_t OBJ_TEXT = 4;  // INPUT without TYPE or of any other TYPE
constexpr int16_t OBJ_PASSWORD = 5;
constexpr int16_t OBJ_SUBMIT = 6;
constexpr int16_t OBJ_RESET = 7;
constexpr int16_t OBJ_IMAGE_INPUT = 8;  // a clickable image that submits its form
constexpr int16_t OBJ_IMAGE = 9;        // IMG
constexpr int16_t OBJ_PICTURE = 10;     // a form field on paper
constexpr int16_t OBJ_HIDDEN = 11;
constexpr int16_t OBJ_ANY = 12;  // asked for by look-ups: any kind

// Flags of an object.
constexpr uint16_t OBJ_ISMAP = 0x1;
constexpr uint16_t OBJ_PLACEHOLDER = 0x2;  // its image is not loaded yet
constexpr uint16_t OBJ_FOUND = 0x4;        // found again in the current layout pass
constexpr uint16_t OBJ_ALIGN_LEFT = 0x8;
constexpr uint16_t OBJ_ALIGN_RIGHT = 0x10;

// Vertical alignments of an image.
constexpr int16_t OBJ_VALIGN_TOP = 0;
constexpr int16_t OBJ_VALIGN_MIDDLE = 1;
constexpr int16_t OBJ_VALIGN_BOTTOM = 2;

struct EmbeddedObj {
    WINDOW control;  // the field's kit control, or a TEXTAREA's child window; null for images and pictures
    int32_t id;      // the control's id in the drawing window; 0 without a control
    int32_t x;       // the box's left and top in document coordinates
    VParaY y;        // in the run of its paragraph
    int32_t width;   // of the box
    int32_t height;
    int32_t ascent;  // pixels of the box above the line's base line
    int32_t maxLength;         // MAXLENGTH of a text or password field; 0 for none
    int32_t passwordCapacity;  // of the password buffer
    char* password;            // owned: the real text of a password field, which shows '*'
    char* name;                // owned: the field's NAME; an image's resolved URL
    char* value;               // owned: VALUE of radio, check box, buttons and hidden fields
    ImageCacheEntry* image;    // of an IMG or image input; not owned
    int16_t kind;          // OBJ_* kinds above
    int16_t picturedKind;  // of a picture: the kind of the field it shows
    IMAGE picture;         // owned: a picture's image
    Elem* element;         // whose text holds the tag
    int32_t tagOffset;     // of the tag's marker in that text; -1 once no longer found
    uint16_t flags;        // OBJ_* flags above
    int16_t align;         // OBJ_VALIGN_*
    int32_t border;        // BORDER of an image (1 when not given)
    int32_t vspace;        // above and below the content
    int32_t hspace;        // left and right of it
};

// Frees the object's strings and clears its element; destroys its picture,
// and, unless the control is to be kept for a new layout, its control (a
// text area's text edit first).
void ViewFreeEmbeddedObj(EmbeddedObj* obj, bool keepControl);
