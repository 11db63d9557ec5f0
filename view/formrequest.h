// The state of a form as a request: its fields' current values turned into
// a NameValueList and sent, captured when the page is left and put back when
// it is shown again, and the form reset to the values its tags give.
//
// A request built here is the view's pending request (the view owns it): its
// name is the clicked image input's (the empty name for an ISMAP image,
// null otherwise), its value the URL the form goes to, its flags 1 for
// METHOD POST; its entries are the fields in the order of their tags, as
// the controls show them (host character set).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/lhtml/elemtext.h"

struct Crud;
struct EmbeddedObj;
struct NameValueList;
struct PageView;
struct VPara;

// Builds the form's request (with a clicked image's name and click point,
// or a null name) into the view's pending request, in place of the one
// before; the view's page loads are aborted, its pending form index set (-1
// for a form without ACTION, which goes to the page's own URL) and its last
// used form cleared.
void FormCtlBuildRequest(VPara* form, const char* name, int32_t x, int32_t y, PageView* view);
// Builds the request and submits a copy; answers the request started.  A
// form holding a password field marks its request, so that no trace shows
// the password.
Crud* FormCtlSubmit(VPara* form, const char* name, int32_t x, int32_t y, PageView* view);
// Captures the values of the form used last as the pending request, sending
// nothing (before the page is left).
void FormCtlSaveValues(PageView* view);
// Puts a saved request's values back into the form's fields; a selection
// list left without a selection selects its first item.
void FormCtlRestoreValues(PageView* view, const NameValueList* request, VPara* form);
// Every field of the form takes the value its tag gives.
void FormCtlReset(VPara* form);
// FormCtlResetTag at every marker of the sibling chain from first, children
// before their parent's own text.
void FormCtlResetTree(VPara* form, VPara* first);
// Resets the field of the marker at tag; answers the position after the
// tag's data (after the whole TEXTAREA or SELECT).
const char* FormCtlResetTag(VPara* form, const char* tag, size_t limit = ELEM_NO_LIMIT);
// Checks the radio button and unchecks every other of its form with the same
// NAME.
void FormCtlCheckRadio(VPara* form, EmbeddedObj* radio);
// True when the form's one field (submit and reset buttons and hidden fields
// aside) is a text field.
bool FormCtlSingleText(VPara* form);
// The VALUE of option n (from 0) of the list's SELECT into value, when the
// option has one; value stays as it is otherwise.  A list whose tag is no
// longer a SELECT reports "Select confusion".
void FormCtlOptionValue(const EmbeddedObj* list, int32_t n, std::string& value);
// FormAdd of one entry (name may be null).
void FormCtlAddField(NameValueList* request, const char* name, const char* value);
// True when the form holds a password field.
bool FormCtlHasPassword(const VPara* form);
