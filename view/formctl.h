// The form fields and images of a page as layout makes and finds them: the
// kind of an INPUT tag, and the making, finding, measuring and moving of the
// objects of a VPara.
//
// Of these the kind of an INPUT stands; the others have their least bodies,
// each saying what it does now.
#pragma once
#include <cstddef>
#include <cstdint>

#include "lib/lhtml/elemtext.h"
#include "view/embeddedobj.h"

struct PageView;
struct VPara;

// The object kind of the INPUT tag's TYPE, compared without case: "radio"
// OBJ_RADIO, "checkbox" OBJ_CHECKBOX, "submit" OBJ_SUBMIT, "reset" OBJ_RESET,
// "password" OBJ_PASSWORD, "image" OBJ_IMAGE_INPUT, "hidden" OBJ_HIDDEN;
// OBJ_TEXT for any other TYPE and for none.
int FormCtlInputType(const char* tag, size_t limit = ELEM_NO_LIMIT);

// The object of a new field (of its kind, NAME and VALUE) in the FORM VPara
// enclosing the tag's VPara.  For now none: fields are not made yet.
inline EmbeddedObj* FormCtlCreate(PageView*, VPara*, const char* /*tag*/, int /*kind*/, const char* /*name*/,
                                  const char* /*value*/) {
    return nullptr;
}
// The field of that kind, NAME and VALUE in the FORM enclosing the VPara.
// For now none: no field is made yet.
inline EmbeddedObj* FormCtlFindObject(VPara*, int /*kind*/, const char* /*name*/, const char* /*value*/) {
    return nullptr;
}
// A new image object of the resolved URL in the VPara.  For now none: image
// objects are not made yet.
inline EmbeddedObj* FormCtlAddImg(PageView*, VPara*, const char* /*tag*/, const char* /*url*/) { return nullptr; }
// The image object of the URL (offset -1: the first not yet found in this
// pass; else the one of that tag offset).  For now none.
inline EmbeddedObj* FormCtlFindImg(VPara*, const char* /*url*/, int32_t /*offset*/) { return nullptr; }
// Works out an image object's box from its picture and the tag.  For now
// nothing: there are no image objects.
inline void FormCtlMeasureImage(EmbeddedObj*, const char* /*tag*/, PageView*) {}
// Moves the object's control to its box for the view's origins.  For now
// nothing: there are no controls.
inline void FormCtlMove(PageView*, EmbeddedObj*, int32_t /*yOrigin*/, int32_t /*xOrigin*/) {}
