#include "lib/mail.h"

#include <cstring>

#include "lib/respages.h"
#include "lib/strings.h"

StoreId SmtpStart(const char*, const char*, const char*, const char*, Crud*) {
    return StoreErrorPage("couldn't contact server");
}

StoreId PopStart(Crud* request) {
    if (request->kind != CRUD_RETRIEVE) return StoreErrorPage("not yet implemented");
    const char* address = StrIPrefix("pop:", CrudTarget(request));
    if (!address || !std::strchr(address, '@')) return StoreErrorPage("use as pop:user@host");
    return StoreErrorPage("couldn't contact server");
}
