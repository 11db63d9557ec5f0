#include "lib/webcrud.h"

#include "lib/respages.h"

StoreId webcrud(Crud* request) {
    switch (request->kind) {
        case CRUD_RETRIEVE:
        case CRUD_UPDATE:
        case CRUD_DELETE:
        case CRUD_BROWSE:
        case CRUD_MKDIR: return StoreErrorPage("couldn't contact server");
        default: return StoreErrorPage("unknown crud type in [webcrud]");
    }
}
