/*
 * Sends a form list as a request, keeping the list and a copy of the title in a heap context.
 * SubmitDone frees that context through SubmitRelease, which is also the request's release
 * routine.
 */
#include "document/pageload.h"

#include <string>

#include "lib/crud.h"
#include "lib/form.h"
#include "lib/store.h"

namespace {

// What a submission keeps until its request ends.
struct SubmitContext {
    NameValueList* form;
    std::string referrer;
};

void SubmitRelease(void* context) {
    auto* submit = static_cast<SubmitContext*>(context);
    FormFree(submit->form);
    delete submit;
}

int SubmitDone(void* context, StoreId reply) {
    StoredDocInfo info;
    StoreClose(StoreOpen(reply, &info));
    SubmitRelease(context);
    return 0;
}

}  // namespace

Crud* LoadSubmitRequest(NameValueList* form, PageView*, const char* title) {
    if (!form) return nullptr;
    auto* submit = new SubmitContext{form, title ? title : ""};
    Crud* request = CrudNewGet(nullptr, form);
    // Points into the string held by submit, which must therefore stay alive while the request
    // uses it.
    request->referrer = submit->referrer.c_str();
    request->release = SubmitRelease;
    return CrudSubmit(request, SubmitDone, submit);
}
