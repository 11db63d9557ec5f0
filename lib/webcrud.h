// The web back-end: requests for network names (http://, ftp:// and any other
// scheme not served locally) become protocol tasks, or are answered from the
// document cache.
#pragma once

#include "lib/crud.h"

// A reply id for an immediate answer, or 0 when a protocol task has been
// attached to the request.  Until the protocol clients stand, every request
// of a known kind is answered with the error page "couldn't contact server".
StoreId webcrud(Crud* request);
