/*
 * Builds request records, keeps them on three circular lists and chooses the back-end that answers
 * each. A constructor links a record into the created list, from which CrudNewPrefetch moves it on
 * to the prefetch list and CrudSubmit to the run queue; CrudDispatch then picks the back-end by
 * the form of the target URL, and CrudFree takes the record off its list and releases it. The
 * lists, the id counter and the two hooks are shared by all these functions without a lock, so
 * calls must not overlap between threads.
 */
#include "lib/crud.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "lib/mail.h"
#include "lib/respages.h"
#include "lib/strings.h"
#include "lib/url.h"
#include "lib/webcrud.h"
#include "lib/xlocal/localcrud.h"

namespace {

// An empty list is a sentinel linked to itself, so linking and unlinking never meet a null
// neighbour.
struct Lists {
    Lists() {
        for (Crud* s : {&created, &run, &prefetch}) {
            s->kind = CRUD_SENTINEL;
            s->next = s->prev = s;
        }
    }
    Crud created, run, prefetch;
    // While it points at the sentinel, new prefetches go to the tail.
    Crud* cursor = &prefetch;  // the next prefetch goes before it
};

Lists& TheLists() {
    static Lists lists;
    return lists;
}

// Raised before it is used: the first request gets 1, and 0 stays the id of the sentinels.
CrudId g_lastId = 0;
uint16_t g_testForms = 0;
CrudHotlistFn g_hotlist = nullptr;
CrudBackEndFn g_network = webcrud;

// Null links mark a record that is on no list, so unlinking it again does nothing.
void Unlink(Crud* c) {
    if (!c->next) return;
    c->prev->next = c->next;
    c->next->prev = c->prev;
    c->next = c->prev = nullptr;
}

// The record must be off every list, since its links are overwritten. The node's old prev is read
// before it is replaced: with A before S, linking c before S gives A, c, S.
void LinkBefore(Crud* c, Crud* node) {
    c->next = node;
    c->prev = node->prev;
    node->prev->next = c;
    node->prev = c;
}

// Copies the URL and takes a hold of its own on the credential, so the caller's hold is untouched;
// the form pointer and body id are stored as given.
Crud* CrudNew(int kind, Credential* credential, const char* url, NameValueList* form, StoreId body) {
    auto* c = new Crud;
    c->kind = kind;
    c->credential = CrudHoldCredential(credential);
    c->url = StrDup(url);
    c->form = form;
    c->body = body;
    c->id = ++g_lastId;
    LinkBefore(c, TheLists().created.next);
    return c;
}

const char* FormTarget(const NameValueList* form) { return form ? form->value : nullptr; }

// A "mailto:" text to a message: the address is split at its first '@' into
// user and host, a bare user being local.
StoreId MailTo(const char* text, const char* subject, const char* body, Crud* request) {
    const char* address = StrIPrefix("mailto:", text);
    if (!address) return StoreErrorPage("usage: mailto:user@host");
    const char* at = std::strchr(address, '@');
    std::string user = at ? std::string(address, at) : std::string(address);
    return SmtpStart(user.c_str(), at ? at + 1 : "localhost", subject, body, request);
}

// The form's action is the same "mailto:" URL, so a submission that arrives as a retrieve with a
// null URL reaches the sending branch of CrudMailto.
StoreId ComposePage(const char* address) {
    StoreWriter w;
    StoreWriterBegin(&w, 200, "text/html");
    StoreWriterPuts(&w, "<H1>mailto: service</H1><FORM ACTION=\"mailto:");
    StorePutEscaped(&w, address);
    StoreWriterPuts(&w, "\">Press <INPUT TYPE=\"submit\" VALUE=\"send\"> when "
                        "you have finished composing your message.<HR><B>To:</B> <CODE>");
    StorePutEscaped(&w, address);
    StoreWriterPuts(&w, "</CODE><BR><B>Subject:</B> <INPUT NAME=\"subject\" SIZE=40><HR>"
                        "<INPUT NAME=\"body\" SIZE=60,20></FORM>");
    return StoreWriterFinish(&w);
}

}  // namespace

Crud* CrudNewGet(const char* url, NameValueList* form) {
    return CrudNew(CRUD_RETRIEVE, CrudFindCredential(url ? url : FormTarget(form)), url, form, 0);
}

Crud* CrudNewUpdate(const char* url, const CrudUpdateOptions* options, StoreId body) {
    NameValueList* form = options ? options->form : nullptr;
    Credential* credential = options && options->credential ? options->credential
                                                            : CrudFindCredential(url ? url : FormTarget(form));
    return CrudNew(CRUD_UPDATE, credential, url, form, body);
}

Crud* CrudNewDelete(const char* url) { return CrudNew(CRUD_DELETE, CrudFindCredential(url), url, nullptr, 0); }

Crud* CrudNewBrowse(const char* url) { return CrudNew(CRUD_BROWSE, CrudFindCredential(url), url, nullptr, 0); }

Crud* CrudNewMkdir(const char* url) { return CrudNew(CRUD_MKDIR, CrudFindCredential(url), url, nullptr, 0); }

Crud* CrudNewPrefetch(const char* url) {
    Lists& lists = TheLists();
    if (!url) {
        // With X, Y waiting, this puts the cursor at X; prefetching A and then B gives A, B, X, Y.
        lists.cursor = lists.prefetch.next;
        return nullptr;
    }
    Crud* c = CrudNew(CRUD_RETRIEVE, CrudFindCredential(url), url, nullptr, 0);
    // CrudNew has linked the record into the created list, and LinkBefore would overwrite those
    // links and leave its neighbours pointing at it.
    Unlink(c);
    LinkBefore(c, lists.cursor);
    return c;
}

Crud* CrudSubmit(Crud* request, CrudDoneFn done, void* context) {
    if (!request) return nullptr;
    request->done = done;
    request->context = context;
    CrudMoveBefore(request, &TheLists().run);
    return request;
}

// Only the text and the flag change: the record stays linked and allocated until its request task
// ends it.
int CrudAbort(Crud* request) {
    if (!request) return 0;
    const char* target = CrudTarget(request);
    CrudSetStatus(request, "aborted %s", target ? target : "");
    request->flags |= CRUD_ABORTED;
    return 1;
}

void CrudSetStatus(Crud* request, const char* format, ...) {
    if (!request) return;
    va_list args;
    va_start(args, format);
    // At most 255 characters and the terminator are kept. No argument may point into the status
    // text itself, which is being written while the arguments are read.
    std::vsnprintf(request->status, sizeof request->status, format, args);
    va_end(args);
}

const char* CrudTarget(const Crud* request) {
    if (!request) return nullptr;
    return request->url ? request->url : FormTarget(request->form);
}

Crud* CrudRunQueue() { return TheLists().run.next; }

Crud* CrudPrefetchQueue() { return TheLists().prefetch.next; }

// Created requests not yet submitted are found too. Sentinels are never compared, so id 0 gives
// null.
Crud* CrudFindById(CrudId id) {
    Lists& lists = TheLists();
    for (Crud* sentinel : {&lists.run, &lists.prefetch, &lists.created})
        for (Crud* c = sentinel->next; c != sentinel; c = c->next)
            if (c->id == id) return c;
    return nullptr;
}

void CrudMoveBefore(Crud* request, Crud* node) {
    // Moving a record before itself must stop here: once unlinked, it would have no prev to link
    // to.
    if (!request || !node || request == node) return;
    Lists& lists = TheLists();
    // The cursor must stay on the prefetch list, whatever list its node goes to.
    if (lists.cursor == request) lists.cursor = &lists.prefetch;
    Unlink(request);
    LinkBefore(request, node);
}

// A protocol task still attached is not deleted here; CrudTaskFinish does that before it calls
// this.
void CrudFree(Crud* request) {
    if (!request || request->kind == CRUD_SENTINEL) return;
    Lists& lists = TheLists();
    // Otherwise the next prefetch would be linked before a freed record.
    if (lists.cursor == request) lists.cursor = &lists.prefetch;
    Unlink(request);
    MemFree(request->url);
    CrudFreeCredential(request->credential);
    delete request;
}

// "mailto:user" counts as local too, which is why CrudDispatch tests the special prefixes before
// it asks this.
bool UrlIsLocal(const char* name) { return name && !std::strstr(name, "://"); }

StoreId CrudDispatch(Crud* request) {
    const char* url = CrudTarget(request);
    if (!url) return StoreErrorPage("null URL");
    if (StrIPrefix("kwx:", url)) {
        // The hook answers requests of every kind; without one, a retrieve of this URL gets the
        // test form.
        if (std::strcmp(url, "kwx://hotlist") == 0 && g_hotlist) return g_hotlist();
        if (request->kind == CRUD_RETRIEVE) return CrudTestForm(request);
        return StoreErrorPage("illegal internal operation");
    }
    if (StrIPrefix("mailto:", url)) return CrudMailto(request);
    if (StrIPrefix("pop:", url)) return PopStart(request);
    // A file: URL of this host was made its path before it came here.
    if (StrIPrefix("file:", url)) {
        char text[400];
        // The longer text has 36 characters before the URL, so with 300 of the URL it fits the 400
        // bytes.
        std::snprintf(text, sizeof text, UrlFileIsOtherHost(url) ? "Cannot open a file of another host: %.300s"
                                                                 : "Cannot open %.300s", url);
        return StoreErrorPage(text);
    }
    if (UrlIsLocal(url)) return localcrud(request);
    return g_network(request);
}

// CrudPeerOf asks this to decide whether a request needs a connection slot, so a changed branch in
// CrudDispatch or CrudMailto must be matched here.
bool CrudOpensConnection(const Crud* request) {
    // The rules of CrudDispatch, and of CrudMailto for the two kinds that send mail.
    const char* url = CrudTarget(request);
    if (!url || StrIPrefix("kwx:", url)) return false;
    if (StrIPrefix("mailto:", url)) {
        if (request->kind == CRUD_UPDATE) return true;
        return request->kind == CRUD_RETRIEVE && !(request->flags & CRUD_HEAD_ONLY) && !request->url;
    }
    if (StrIPrefix("pop:", url)) return true;
    return !UrlIsLocal(url);
}

StoreId CrudTestForm(Crud* request) {
    StoreWriter w;
    StoreWriterBegin(&w, 200, "text/html");
    // The number changes the action URL from form to form, going from 65535 back to 0; the "kwx:"
    // prefix brings the submission back here.
    StoreWriterPrintf(&w, "<FORM ACTION=\"kwx:/foobar/%d\">", g_testForms++);
    if (const char* typed = FormGet(request->form, "foobar")) {
        StoreWriterPuts(&w, "you had typed: ");
        StorePutEscaped(&w, typed);
        StoreWriterPuts(&w, "<BR>");
    }
    StoreWriterPuts(&w, "<INPUT NAME=\"foobar\"><INPUT TYPE=\"submit\" VALUE=\"tryme\"></FORM>");
    return StoreWriterFinish(&w);
}

StoreId CrudMailto(Crud* request) {
    switch (request->kind) {
        case CRUD_RETRIEVE:
            if (request->flags & CRUD_HEAD_ONLY) return StoreErrorPage("error in mailto");
            // A URL of its own means a link was followed, so the compose page is shown; a null URL
            // means the form list carries the address and the fields to send.
            if (request->url) return ComposePage(StrIPrefix("mailto:", request->url));
            return MailTo(FormTarget(request->form), FormGet(request->form, "subject"),
                          FormGet(request->form, "body"), request);
        case CRUD_UPDATE: return MailTo(request->url, nullptr, nullptr, request);
        default: return StoreErrorPage("error in mailto");
    }
}

CrudHotlistFn CrudSetHotlistHook(CrudHotlistFn hook) {
    CrudHotlistFn previous = g_hotlist;
    g_hotlist = hook;
    return previous;
}

CrudBackEndFn CrudSetNetworkBackEnd(CrudBackEndFn backEnd) {
    CrudBackEndFn previous = g_network;
    // Never left null, because CrudDispatch calls it unchecked.
    g_network = backEnd ? backEnd : webcrud;
    return previous;
}
