#include "lib/ftp.h"

#include "lib/respages.h"

StoreId FtpStart(Crud*, const char*) { return StoreErrorPage("couldn't contact server"); }
