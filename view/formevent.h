// Form fields in use: each control kept at its box as the page scrolls, the
// events of the controls (buttons, radio groups, check boxes, password
// fields, the MAXLENGTH limit, Tab between text fields, Enter in a one-field
// form), and the clicks on image inputs and ISMAP images that submit a form.
#pragma once
#include <cstdint>

#include "kit/event.h"
#include "kit/types.h"

struct EmbeddedObj;
struct PageView;
struct VPara;

// Moves the object's control to its box for the view's origins.  A box more
// than 16000 pixels from an origin parks its control at -16000 on that side.
void FormCtlMove(PageView* view, EmbeddedObj* obj, int32_t yOrigin, int32_t xOrigin);
// A text field with a MAXLENGTH loses what its text holds past it, with a beep.
void FormCtlLimitLength(EmbeddedObj* field);
// After a change of a password field's text: the text is cut to its
// MAXLENGTH (with a beep) and kept as the field's real text.
void FormCtlMaskPassword(EmbeddedObj* field);
// An event of a form control of the page's drawing window: a key while a
// control has the focus (control is the focused one, or null to ask the
// kit) or a control's notification (control the event names).
void FormCtlOnEvent(WINDOW win, EVENT* ev, WINDOW control);
// A click at a window point: true when it hit an image input, or an ISMAP
// image inside a form, and submitted the form with the click's offsets.
bool FormCtlClickImage(PageView* view, int32_t h, int32_t v);
// The same from the first VPara of a chain at a document point, with the
// form the chain lies in (or null).
bool FormCtlHitImage(PageView* view, VPara* first, int32_t x, int32_t y, VPara* form);
