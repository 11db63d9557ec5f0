#include "document/auth.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "kit/dm.h"
#include "kit/res.h"
#include "kit/screen.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/credential.h"
#include "lib/sock.h"
#include "lib/store.h"
#include "shell/services.h"

namespace {

constexpr long STRING_SECURITY_FOR = 1;

AuthRequest* g_head = nullptr;
WINDOW g_dialog = NULL_WIN;
WINDOW g_raised = NULL_WIN;
AuthRequest* g_shown = nullptr;
std::string g_lastUrl;
// The name and password typed last, kept for this run only and offered
// again only to the scheme, host and port they were typed for: offering
// them to another server would send it this one's password on one OK.
std::string g_lastName;
std::string g_lastPassword;
std::string g_lastOrigin;

// Scheme, host and port of a URL, scheme and host in lower case.
std::string Origin(const std::string& url) {
    size_t scheme = url.find("://");
    if (scheme == std::string::npos) return std::string();
    size_t end = url.find_first_of("/?#", scheme + 3);
    std::string origin = url.substr(0, end == std::string::npos ? url.size() : end);
    // Credentials in the authority are no part of where a request goes.
    if (size_t at = origin.rfind('@'); at != std::string::npos && at > scheme) origin.erase(scheme + 3, at - scheme - 2);
    for (char& c : origin) c = char(std::tolower(static_cast<unsigned char>(c)));
    return origin;
}

std::string FieldText(WINDOW dlg, long id) {
    WINDOW field = xvt_win_get_ctl(dlg, id);
    if (!field) return std::string();
    std::string text(256, '\0');
    for (;;) {
        xvt_vobj_get_title(field, text.data(), static_cast<long>(text.size()));
        size_t length = strnlen(text.data(), text.size());
        if (length + 1 < text.size()) return text.substr(0, length);
        text.assign(text.size() * 2, '\0');
    }
}

void SetText(WINDOW dlg, long id, const char* text) {
    if (WINDOW ctl = xvt_win_get_ctl(dlg, id)) xvt_vobj_set_title(ctl, text);
}

// Overwrites a secret before its memory goes back.
void Wipe(std::string& secret) {
    std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
}

void Unlink(AuthRequest* entry) {
    for (AuthRequest** at = &g_head; *at; at = &(*at)->next)
        if (*at == entry) {
            *at = entry->next;
            return;
        }
}

void Release(AuthRequest* entry) {
    if (entry->release) entry->release(entry->context);
    delete entry;
}

// Detaches the whole queue first: a release routine may queue another
// request, which then opens a prompt of its own.
void ReleaseQueue() {
    AuthRequest* entry = g_head;
    g_head = nullptr;
    g_shown = nullptr;
    while (entry) {
        AuthRequest* next = entry->next;
        Release(entry);
        entry = next;
    }
}

void Forget(WINDOW dlg) {
    if (g_dialog == dlg) g_dialog = NULL_WIN;
    if (g_raised == dlg) g_raised = NULL_WIN;
}

void Destroy(WINDOW dlg) {
    Forget(dlg);
    if (dlg && xvt_vobj_is_valid(dlg)) xvt_vobj_destroy(dlg);
}

}  // namespace

AuthRequest* AuthQueueRetry(const char* url, Crud* (*retry)(void*), void* context, void (*release)(void*)) {
    if (!url || !retry) return nullptr;
    auto* entry = new AuthRequest;
    entry->url = url;
    entry->retry = retry;
    entry->context = context;
    entry->release = release;
    bool first = g_head == nullptr;
    entry->next = g_head;
    g_head = entry;
    if (!first) return entry;
    g_shown = entry;
    // The shown request is the prompt's own to keep: the dialog's data stays
    // empty, since the shared rules read a window's data as a record.
    if (!WinCreateDialog(WIN_MODELESS, AUTH_DIALOG, 0, AuthDlgEventHandler, 0)) {
        // The new request goes back to its caller, which ends it as any other
        // refusal; nothing else can be waiting, since the queue was empty.
        Unlink(entry);
        g_shown = nullptr;
        delete entry;
        ReleaseQueue();
        xvt_dm_post_error("Can't open dialog");
        return nullptr;
    }
    // The dialog shows once made: the focus given while it was made is
    // given again.
    if (g_dialog) PlatFocusControl(g_dialog, AUTH_NAME);
    return entry;
}

bool AuthIsPending() { return g_head != nullptr; }

void AuthRaiseDialog() {
    if (!g_dialog || g_dialog == g_raised) return;
    PlatShowWindow(g_dialog);
    g_raised = g_dialog;
}

void AuthShowRequest(WINDOW dlg) {
    AuthRequest* entry = g_shown;
    if (!entry) return;
    g_dialog = dlg;
    char format[64] = "";
    xvt_res_get_str(STRING_SECURITY_FOR, format, sizeof format);
    std::string caption = *format ? format : "Security for %s";
    if (size_t at = caption.find("%s"); at != std::string::npos) caption.replace(at, 2, entry->url.substr(0, 100));
    SetText(dlg, AUTH_CAPTION, caption.c_str());
    bool offer = !g_lastName.empty() && Origin(entry->url) == g_lastOrigin;
    SetText(dlg, AUTH_NAME, offer ? g_lastName.c_str() : "");
    SetText(dlg, AUTH_PASSWORD, offer ? g_lastPassword.c_str() : "");
    PlatFocusControl(dlg, AUTH_NAME);
    bool again = entry->url == g_lastUrl;
    SetText(dlg, AUTH_OK, again ? "Retry" : "OK");
    if (again) xvt_scr_beep();
    g_lastUrl = entry->url;
}

void AuthAccept(WINDOW dlg) {
    AuthRequest* shown = g_shown;
    if (!shown) {
        Destroy(dlg);
        return;
    }
    std::string name = FieldText(dlg, AUTH_NAME);
    std::string password = FieldText(dlg, AUTH_PASSWORD);
    if (name.empty() && password.empty()) {
        xvt_scr_beep();
        return;
    }
    Wipe(g_lastName);
    Wipe(g_lastPassword);
    g_lastName = name;
    g_lastPassword = password;
    g_lastOrigin = Origin(shown->url);
    std::string pair = name + ":" + password;
    Wipe(name);
    Wipe(password);
    std::string encoded(StrBase64EncodedSize(pair.size()), '\0');
    StrBase64Encode(pair.data(), pair.size(), encoded.data(), encoded.size());
    encoded.resize(strnlen(encoded.data(), encoded.size()));
    Wipe(pair);
    CrudAddCredential(shown->url.c_str(), CrudNewCredential("Basic", encoded.c_str()));
    Wipe(encoded);
    // Every waiting request runs again, oldest last as queued; the dialog goes
    // first, so that one refused again opens a prompt of its own.
    AuthRequest* entry = g_head;
    g_head = nullptr;
    g_shown = nullptr;
    Destroy(dlg);
    while (entry) {
        AuthRequest* next = entry->next;
        StoreFlush(entry->url.c_str());
        entry->retry(entry->context);
        delete entry;
        entry = next;
    }
}

void AuthCancel(WINDOW dlg) {
    AuthRequest* shown = g_shown;
    g_raised = NULL_WIN;
    if (shown) {
        Unlink(shown);
        g_shown = nullptr;
        Release(shown);
    }
    if (!g_head || !xvt_vobj_is_valid(dlg)) {
        Destroy(dlg);
        return;
    }
    g_shown = g_head;
    AuthShowRequest(dlg);
    xvt_scr_beep();
}

void AuthCloseDialog(WINDOW dlg) {
    Forget(dlg);
    ReleaseQueue();
    if (dlg && xvt_vobj_is_valid(dlg)) xvt_vobj_destroy(dlg);
}

void AuthDialogDestroyed(WINDOW dlg) {
    if (dlg != g_dialog && g_dialog) return;
    Forget(dlg);
    ReleaseQueue();
}

void AuthReleaseAll() { AuthCloseDialog(g_dialog); }

void AuthReset() {
    AuthReleaseAll();
    Wipe(g_lastName);
    Wipe(g_lastPassword);
    g_lastOrigin.clear();
    g_lastUrl.clear();
}
