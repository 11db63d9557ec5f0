#include "document/exists.h"

#include <cstring>
#include <string>

#include "document/services.h"
#include "kit/app.h"
#include "lib/crud.h"
#include "lib/crudtask.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "lib/tasks.h"
#include "lib/url.h"
#include "lib/xlocal/filesys.h"
#include "lib/xlocal/names.h"

namespace {

// The answers of the last test; tests run one at a time.
int16_t ExistsAnswer = 0;
char ExistsType[40] = "";
// The test whose answer a wait is for: a redirect hands it on to the test
// of its target, so that the wait does not end on the first reply.
CrudId ExistsPending = 0;
// Redirects the current test has followed.
int32_t ExistsRedirects = 0;

// The test waits for the user's credentials: a wait goes on until the
// prompt runs it again or ends it.
bool ExistsAwaitingCredentials = false;

void FreeUrlCopy(void* context) { MemFree(context); }

Crud* RetryExists(void* context) {
    ExistsAwaitingCredentials = false;
    char* url = static_cast<char*>(context);
    Crud* request = LoadExistsStart(url);
    MemFree(url);
    return request;
}

// The prompt was cancelled: the URL counts as not there.
void EndExistsWait(void* context) {
    ExistsAwaitingCredentials = false;
    ExistsAnswer = 0;
    ExistsType[0] = '\0';
    MemFree(context);
}

}  // namespace

Crud* LoadExistsStart(const char* url) {
    Crud* request = CrudNewGet(url, nullptr);
    if (!request) return nullptr;
    request->flags |= CRUD_HEAD_ONLY;
    request->release = FreeUrlCopy;
    CrudSubmit(request, LoadExistsDone, StrDup(url));
    ExistsPending = request->id;
    return request;
}

int LoadExistsDone(void* context, StoreId reply) {
    char* url = static_cast<char*>(context);
    StoredDocInfo info;
    StoreReader* reader = StoreOpen(reply, &info);
    std::string target;
    const bool redirect = (info.status == 301 || info.status == 302) && info.type && *info.type;
    if (redirect && !UrlResolveString(info.type, url, nullptr, target)) target = info.type;
    // Redirects follow the loads' rules: from the network to http and ftp
    // only, and a loop ends as not found.
    if (redirect && LoadRedirectRefusal(ExistsRedirects, url, target.c_str()).empty()) {
        ++ExistsRedirects;
        MemFree(url);
        LoadExistsStart(target.c_str());
    } else if (redirect) {
        ExistsAnswer = 0;
        ExistsType[0] = '\0';
        MemFree(url);
    } else if (info.status == 401 && reader && AuthQueueRetry(url, RetryExists, url, EndExistsWait)) {
        // The test runs again once the user answers; the wait stays on it.
        ExistsAwaitingCredentials = true;
    } else {
        ExistsAnswer = info.status >= 200 && info.status <= 399 ? 1 : 0;
        std::snprintf(ExistsType, sizeof ExistsType, "%.39s", info.type ? info.type : "");
        MemFree(url);
    }
    if (reader) StoreClose(reader);
    return 1;
}

int16_t LoadWaitURLExists(const char* url, int16_t* cancel) {
    if (TaskDepth() != 0) return 0;
    ExistsAnswer = 0;
    ExistsRedirects = 0;
    if (!LoadExistsStart(url)) return 0;
    ExistsAwaitingCredentials = false;
    while (CrudIsQueuedId(ExistsPending) || (ExistsAwaitingCredentials && AuthIsPending())) {
        if (!CrudIsQueuedId(ExistsPending)) AuthRaiseDialog();
        // A pass starts the request pump when none runs yet, and a pass that
        // moved nothing sleeps on the sockets instead of spinning.  Passes
        // go on while the prompt waits, so that other requests do too.
        if (!CrudRunPass()) CrudWaitIdle(CRUD_WAIT_MILLIS);
        xvt_app_process_pending_events();
        if (AppHasExited()) return 0;
        if (cancel && *cancel) {
            CrudAbort(CrudFindById(ExistsPending));
            return 0;
        }
    }
    return ExistsAnswer;
}

bool LoadURLExists(const char* urlOrPath) {
    if (!urlOrPath || !*urlOrPath) return false;
    if (NameIsUrl(urlOrPath)) {
        int16_t never = 0;
        return LoadWaitURLExists(urlOrPath, &never) != 0;
    }
    return NameExists(urlOrPath);
}

const char* LoadExistsType() { return ExistsType; }
