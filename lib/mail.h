// Mail: a message sent over SMTP (the "mailto:" compose form, or a document
// stored to a "mailto:" URL) and a mailbox read over POP3 ("pop:user@host").
#pragma once

#include "lib/crud.h"

// Sends a message to user@host: the subject and body typed in the compose
// form, or, when both are null, the request's body document.  A reply id for
// an immediate answer, or 0 when the sending task has been attached to the
// request.  Until the mail client stands, the answer is the error page
// "couldn't contact server".
StoreId SmtpStart(const char* user, const char* host, const char* subject, const char* body, Crud* request);
// Reads the mailbox of a "pop:user@host" URL (with "/n", message n).  A reply
// id, or 0 with a task attached.
StoreId PopStart(Crud* request);
