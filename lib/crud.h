// Requests: every transfer of a document (a load, a store, a delete, a folder
// listing, a new folder) is a Crud record that names the operation, the URL or
// local path, the credential to send, an optional form list and an optional
// body document.  A caller builds one with a constructor, hands it over with
// CrudSubmit together with its done routine and context, and later receives
// the id of a stored reply document (lib/store.h).  The request layer owns the
// record, its three lists and the dispatch of a request to its back-end by the
// form of its URL; the request task that runs it is lib/crudtask.h.
#pragma once
#include <cstdint>

#include "lib/credential.h"
#include "lib/form.h"
#include "lib/memory.h"
#include "lib/store.h"

struct Task;

// Kinds of request.
enum : int {
    CRUD_RETRIEVE = 1,  // GET; HEAD with CRUD_HEAD_ONLY; a form submission with a form list
    CRUD_UPDATE = 2,    // store the body document at the URL
    CRUD_DELETE = 3,
    CRUD_SENTINEL = 4,  // the head of a list, never a request
    CRUD_BROWSE = 5,    // list a folder as application/x-pelibrowse
    CRUD_MKDIR = 6,
};

// Flags of a request.
constexpr unsigned CRUD_ABORTED = 0x1;
constexpr unsigned CRUD_HEAD_ONLY = 0x2;   // set by the caller after construction
constexpr unsigned CRUD_REVALIDATE = 0x4;  // set by the caller after construction
// The form's fields hold a password (set by the caller after construction):
// the connection's traces mask the query and the body it sends.
constexpr unsigned CRUD_SECRET_FORM = 0x8;

constexpr int CRUD_STATUS_SIZE = 256;

// Called once with (context, reply id) when a request ends with a reply.  The
// routine opens the reply (StoreOpen) and closes it, which releases it, and
// owns the context from then on (it releases it, or issues the request again
// with it).  Its answer is not used.
using CrudDoneFn = int (*)(void* context, StoreId reply);
// Called with (context, id of the part received so far) each time the
// protocol task has made progress.  Its answer is not used.
using CrudDataFn = int (*)(void* context, StoreId partial);
// Called with the context when a request ends without calling its done
// routine (aborted, a revalidation answered "not modified"), so that a context
// is released on every end.
using CrudReleaseFn = void (*)(void* context);

// Requests are told apart by an id that is never reused: a record found again
// after a wait is found by it, never by a pointer that may name a newer one.
using CrudId = uint64_t;

struct Crud : MemObject {
    Crud() = default;
    Crud(const Crud&) = delete;
    Crud& operator=(const Crud&) = delete;

    Crud* next = nullptr;  // the list the record is on: circular, through a sentinel
    Crud* prev = nullptr;
    int kind = 0;
    Credential* credential = nullptr;  // held while the request lives
    char* url = nullptr;               // owned; null when the form list gives it
    NameValueList* form = nullptr;     // not owned; its value is the action URL
    StoreId body = 0;                  // the document to store (kind 2), 0 none
    CrudDoneFn done = nullptr;
    CrudDataFn data = nullptr;          // set by the caller after construction
    CrudReleaseFn release = nullptr;    // set by the caller after construction
    void* context = nullptr;
    Task* task = nullptr;  // the protocol task a back-end attached; owned, deleted at the end
    char status[CRUD_STATUS_SIZE] = {};  // progress and error texts for the user
    uint32_t ifModifiedSince = 0;        // time of a cached copy being revalidated
    unsigned flags = 0;
    const char* referrer = nullptr;  // not owned; set by the caller after construction
    CrudId id = 0;
    bool served = false;  // a request task has taken it up
};

// The options of CrudNewUpdate, read during the call only.
struct CrudUpdateOptions {
    Credential* credential;  // null: the credential of the URL
    NameValueList* form;     // stored as a form: the list's value is the target
};

// Constructors.  A new request stands at the head of the created list until
// it is submitted (or, for a prefetch, queued at once); its credential is the
// one registered for its URL.
// A retrieve; with a null URL the form list's action URL gives the credential
// and the target (the record keeps the null URL).
Crud* CrudNewGet(const char* url, NameValueList* form);
// A store of the body document; the options' credential wins over the URL's.
Crud* CrudNewUpdate(const char* url, const CrudUpdateOptions* options, StoreId body);
Crud* CrudNewDelete(const char* url);
Crud* CrudNewBrowse(const char* url);
Crud* CrudNewMkdir(const char* url);
// A retrieve on the prefetch list, before the prefetch cursor, so that one
// page's prefetches keep their order and go ahead of older pages' that still
// wait.  A null URL puts the cursor at the front of the list and answers null.
Crud* CrudNewPrefetch(const char* url);

// Stores the routine and the context and moves the request to the tail of
// the run queue.  Answers the request.
Crud* CrudSubmit(Crud* request, CrudDoneFn done, void* context);
// Writes "aborted %s" with the request's URL into its status text and marks
// it aborted: a running request then ends without its reply (lib/crudtask.h).
// 1; 0 for null.
int CrudAbort(Crud* request);
// Writes the formatted text into the request's status text, cut to fit.
void CrudSetStatus(Crud* request, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The URL the request goes to: its own, else its form list's action URL, else null.
const char* CrudTarget(const Crud* request);

// The lists, walked from their first node along the next links until the
// record of kind CRUD_SENTINEL.
Crud* CrudRunQueue();
Crud* CrudPrefetchQueue();
// The request on the run queue or the prefetch list with the id, or null.
Crud* CrudFindById(CrudId id);
// Unlinks the request and inserts it before the node (before a sentinel: at
// the tail of that list).
void CrudMoveBefore(Crud* request, Crud* node);
// Unlinks and frees the request with its URL and its hold on the credential;
// only the request task calls it.  The form list, body and referrer are the
// caller's.
void CrudFree(Crud* request);

// True when the name has no "://": a local name.
bool UrlIsLocal(const char* name);

// The answer to a request: a reply id, or 0 when a back-end attached a
// protocol task that answers later.  By the form of the URL: "kwx:" the
// built-in pages, "mailto:" the compose page and mail, "pop:" the mail
// reader, local names the local back-end, anything else the web back-end.
StoreId CrudDispatch(Crud* request);
// False for a request that CrudDispatch answers without opening any
// connection: no URL, a "kwx:" page, the "mailto:" compose page and its
// misuses, a local name.  Such a request never waits for one of the slots
// of the requests that go to the network.
bool CrudOpensConnection(const Crud* request);
// The built-in test form, echoing the "foobar" field it was submitted with.
StoreId CrudTestForm(Crud* request);
// The "mailto:" service: the compose page, or mail sent (lib/mail.h).
StoreId CrudMailto(Crud* request);

// The generator of the built-in page "kwx://hotlist", installed by the
// application; null removes it.  Answers the one in place before.
using CrudHotlistFn = StoreId (*)();
CrudHotlistFn CrudSetHotlistHook(CrudHotlistFn hook);

// The back-end of network names: webcrud unless another is put in its place
// (the request layer's own tests run their protocol tasks through it); null
// puts webcrud back.  Answers the one in place before.
using CrudBackEndFn = StoreId (*)(Crud* request);
CrudBackEndFn CrudSetNetworkBackEnd(CrudBackEndFn backEnd);
