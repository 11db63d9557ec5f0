// The FTP client: requests for "ftp://" URLs.
#pragma once

#include "lib/crud.h"

// Serves the request whose URL is "ftp://" followed by `rest` (host, then
// path).  A reply id for an immediate answer, or 0 when the FTP task has
// been attached to the request.  Until the FTP client stands, the answer is
// the error page "couldn't contact server".
StoreId FtpStart(Crud* request, const char* rest);
