#include "tests/support/replies.h"

#include "lib/crudtask.h"

namespace testsupport {

namespace {

int KeepReply(void* context, StoreId reply) {
    *static_cast<StoreId*>(context) = reply;
    return 1;
}

}  // namespace

Reply ReadReply(StoreId id) {
    Reply reply;
    reply.id = id;
    StoredDocInfo info;
    StoreReader* r = StoreOpen(id, &info);
    if (!r) return reply;
    reply.status = info.status;
    reply.type = info.type ? info.type : "";
    reply.length = info.length;
    reply.modified = info.modified;
    reply.expires = info.expires;
    reply.flags = info.flags;
    if (info.name) reply.name = info.name;
    for (int c; (c = StoreGetc(r)) != -1;) reply.body += static_cast<char>(c);
    StoreClose(r);
    return reply;
}

Reply RunRequest(Crud* request) {
    StoreId id = 0;
    CrudSubmit(request, KeepReply, &id);
    CrudWait(request);
    return ReadReply(id);
}

std::string StatusPageText(const std::string& title, const std::string& text) {
    return "<HEAD><TITLE>" + title + "</TITLE></HEAD><BODY><H1>" + title + "</H1>" + text + "</BODY>";
}

}  // namespace testsupport
