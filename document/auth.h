// The credential prompt: requests a server answered with 401 wait in a queue
// while the modeless Authentication dialog asks for a name and a password;
// OK registers Basic credentials for the directory of the URL shown and runs
// every waiting request again, Cancel ends the one shown.
#pragma once
#include <string>

#include "kit/types.h"

struct Crud;

constexpr long AUTH_DIALOG = 126;
constexpr long AUTH_OK = 1;
constexpr long AUTH_CANCEL = 2;
constexpr long AUTH_HELP = 3;
constexpr long AUTH_NAME = 4;
constexpr long AUTH_PASSWORD = 5;
constexpr long AUTH_CAPTION = 6;

// One waiting request.  The queue keeps its own copy of the URL.  Each entry
// ends exactly once: in its retry routine, which takes the context over, or
// in its release routine, which frees the context and clears what the
// request had set.
struct AuthRequest {
    std::string url;
    Crud* (*retry)(void*) = nullptr;
    void* context = nullptr;
    void (*release)(void*) = nullptr;
    AuthRequest* next = nullptr;
};

// Puts the request at the head of the queue; when the queue was empty, opens
// the dialog for it.  Null, with the request left to its caller, when the
// dialog cannot be opened ("Can't open dialog"; any other waiting request is
// released).
AuthRequest* AuthQueueRetry(const char* url, Crud* (*retry)(void*), void* context, void (*release)(void*));
bool AuthIsPending();
// Brings the dialog forward once for each dialog shown, so that a wait
// elsewhere cannot hide it.
void AuthRaiseDialog();
// Fills the dialog for the request it shows: the caption, the name and
// password typed last when the request goes to the same scheme, host and
// port, "Retry" and a beep when the same URL is asked again.
void AuthShowRequest(WINDOW dlg);
// OK: an empty name with an empty password beeps; otherwise credentials for
// the shown URL's directory and every waiting request run again.
void AuthAccept(WINDOW dlg);
// Cancel: the request shown ends through its release routine; the next one
// is shown with a beep, or the dialog closes.
void AuthCancel(WINDOW dlg);
// The close box: every waiting request ends through its release routine and
// the dialog goes.
void AuthCloseDialog(WINDOW dlg);
// The dialog has gone (by whatever cause): requests still waiting end
// through their release routines, since none could be answered any more.
void AuthDialogDestroyed(WINDOW dlg);
// Ends every waiting request through its release routine and closes the
// dialog: quitting and the session end.
void AuthReleaseAll();
// Forgets the name and password typed last and the URL asked last (tests).
void AuthReset();
