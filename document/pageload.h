// The page load: every load whose reply a page window shows.  So far the
// submission of a form, in its least form.
#pragma once

struct Crud;
struct NameValueList;
struct PageView;

// Starts the form submission or server request of the list (its value the
// URL, its flags the method) for the view, the title going with the request
// as its referring text; answers the request.  The list belongs to the
// request from here on.  For now the reply is only released with the list:
// no page shows it yet.
Crud* LoadSubmitRequest(NameValueList* form, PageView* view, const char* title);
