// Running a request to its end and reading its reply, for tests of the
// request layer and of what builds on it.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "lib/crud.h"
#include "lib/store.h"

namespace testsupport {

struct Reply {
    StoreId id = 0;
    int status = 0;
    std::string type;
    uint32_t length = 0;
    uint32_t modified = 0;
    uint32_t expires = 0;
    unsigned flags = 0;
    std::optional<std::string> name;
    std::string body;
};

// The document's header and body; the reader is closed again, which releases
// a reply that is not cached.  Status 0 when there is no such document.
Reply ReadReply(StoreId id);
// Submits the request, waits until it has left the run queue and reads the
// reply its done routine received (status 0 when none came).
Reply RunRequest(Crud* request);
// A done routine that writes the reply id into the StoreId its context
// points to, for a test that submits a request itself.
int KeepReplyId(void* context, StoreId reply);
// A finished document of the type holding the bytes: the body of a request.
StoreId StoredDocument(const std::string& bytes, const char* type);
// The names in the program's private folder of temporary files: what the
// store leaves behind.
std::vector<std::string> PrivateTempFiles();
// The page shape of the response pages: head and first heading the title,
// then the text.
std::string StatusPageText(const std::string& title, const std::string& text = "");

}  // namespace testsupport
