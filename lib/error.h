// The report of states that should not occur: an error box "Internal Error: %s"
// with the caller's text.  The program goes on.
#pragma once

void InternalError(const char* message);
