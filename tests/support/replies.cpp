/*
 * Runs a request to its end and copies the document it leaves into a plain value. RunRequest
 * submits with KeepReplyId, which puts the reply's id into a local variable, and ReadReply then
 * opens, copies and closes that document. StoredDocument goes the other way and turns bytes into a
 * document a request can carry.
 */
#include "tests/support/replies.h"

#include <filesystem>

#include "lib/crudtask.h"
#include "lib/xlocal/tempdir.h"

namespace testsupport {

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
    // An int holds the -1 that ends the body as well as the byte values.
    for (int c; (c = StoreGetc(r)) != -1;) reply.body += static_cast<char>(c);
    StoreClose(r);
    return reply;
}

Reply RunRequest(Crud* request) {
    StoreId id = 0;
    // The done routine writes into this stack frame, so the wait has to come before the return.
    CrudSubmit(request, KeepReplyId, &id);
    CrudWait(request);
    return ReadReply(id);
}

int KeepReplyId(void* context, StoreId reply) {
    *static_cast<StoreId*>(context) = reply;
    return 1;
}

StoreId StoredDocument(const std::string& bytes, const char* type) {
    StoreWriter w;
    StoreWriterBegin(&w, 200, type);
    StoreWriterWrite(&w, static_cast<int32_t>(bytes.size()), bytes.data());
    return StoreWriterFinish(&w);
}

std::vector<std::string> PrivateTempFiles() {
    std::vector<std::string> names;
    std::error_code ec;
    // Given ec, a folder that cannot be opened yields an end iterator, and the list stays empty.
    if (const char* dir = NameTempDir())
        for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(dir, ec))
            names.push_back(entry.path().filename().string());
    return names;
}

std::string StatusPageText(const std::string& title, const std::string& text) {
    return "<HEAD><TITLE>" + title + "</TITLE></HEAD><BODY><H1>" + title + "</H1>" + text + "</BODY>";
}

}  // namespace testsupport
