// New pages: a page the user asked to create where a load found none.
#include <cstring>

#include "document/doc.h"
#include "document/doclife.h"
#include "document/load.h"
#include "document/loaddoc.h"
#include "document/services.h"
#include "lib/form.h"
#include "lib/memory.h"
#include "lib/strings.h"

void LoadNewPage(LoadContext* context, const StoredDocInfo* info) {
    const char* url = context->url ? context->url : (context->form ? context->form->value : nullptr);
    Doc* doc = DocFindByRequest(url, "", nullptr, context->form);
    if (!doc && context->firstUrl) doc = DocFindURL(context->firstUrl, "", nullptr);
    if (doc)
        DocFreeContent(doc);
    else
        doc = DocCreate(url, "", nullptr, nullptr);
    MemFree(doc->askedUrl);
    doc->askedUrl = StrDup(context->firstUrl);
    if (doc->formFields != context->form) {
        FormFree(doc->formFields);
        doc->formFields = context->form;
    }
    context->form = nullptr;
    if (!doc->root) {
        auto* root = static_cast<Elem*>(myalloc(sizeof(Elem)));
        root->code = TAG_P;
        root->text = static_cast<char*>(myalloc(10));
        root->capacity = 10;
        doc->root = root;
    }
    MemFree(doc->siteboxUrl);
    doc->siteboxUrl = LoadSiteboxUrlOf(doc->url, info ? info->name : nullptr);
    doc->flags |= DOC_EDITABLE | DOC_JUST_CREATED | DOC_IS_NEW;
    doc->flags = uint16_t((doc->flags | DOC_LOADED) & ~(DOC_LOADING | DOC_FAILED));
    DocSetModified(doc, doc->sitebox != nullptr);
    void* view = LoadContextView(context);
    // Not in a new window when the one it was asked for has closed.
    if (!(context->flags & LOAD_BACKGROUND) && !(context->viewWindow && !view))
        LoadShowDoc(view, doc, context->fragment, int16_t((context->flags & LOAD_NEW_WINDOW) != 0),
                    context);
    LoadContextRelease(context);
}
