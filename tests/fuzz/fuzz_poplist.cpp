// Reads arbitrary text as a "pop:" URL, a credential and a POP server's
// lines, and lists it as messages: nothing with a control character is
// taken for a command, and no markup or quote from the server survives on
// the list page outside the page's own tags.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "lib/mailmsg.h"
#include "lib/poplist.h"
#include "lib/store.h"
#include "tests/fuzz/fuzztext.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// The page with its own tags taken out: what is left came from outside.
std::string WithoutTags(std::string page) {
    static const char* const tags[] = {"<A HREF=\"", "\">", "<HEAD>", "</HEAD>", "<TITLE>", "</TITLE>",
                                       "<BODY>", "</BODY>", "<H1>", "</H1>", "<UL>", "</UL>", "<LI>",
                                       "<B>", "</B>", "<BR>", "<I>", "</I>", "</A>"};
    for (const char* tag : tags) {
        std::string t = tag;
        for (size_t p; (p = page.find(t)) != std::string::npos;) page.erase(p, t.size());
    }
    return page;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines = fuzztext::Lines(text, 32);

    PopMailbox box;
    if (PopParseUrl(lines[0].c_str(), &box)) {
        Check(!box.user.empty() && !box.host.empty() && box.message >= 0);
        Check(MailTextIsSafe(box.user.c_str()) && MailTextIsSafe(box.host.c_str()));
    } else {
        Check(box.user.empty() && box.host.empty());
        box = PopMailbox{"ann", "mail.test", 0};
    }
    std::string password;
    if (PopPasswordOf(text.data(), text.size(), &password)) Check(MailTextIsSafe(password.c_str()));

    StoreWriter* w = StoreCreate(200, "text/html");
    PopListBegin(w, box.user.c_str());
    PopHeaders headers;
    int32_t n = 0;
    for (const std::string& line : lines) {
        int32_t count = -1;
        if (PopStatCount(line.c_str(), &count)) Check(count >= 0);
        std::string body;
        if (!PopReplyLine(line.c_str(), &body)) {
            PopListEntry(w, box, ++n, headers);
            headers = PopHeaders{};
            continue;
        }
        Check(body.size() + 1 >= line.size() && body.size() <= line.size());
        if (PopHeadersTake(&headers, line.c_str())) {
            Check(headers.subject.size() <= POP_HEADER_MAX && headers.from.size() <= POP_HEADER_MAX &&
                  headers.date.size() <= POP_HEADER_MAX);
        }
        Check(PopHeaderValue(line.c_str()).size() <= line.size());
    }
    PopListEntry(w, box, ++n, headers);
    PopListEnd(w);
    std::string left = WithoutTags(fuzztext::Page(w));
    Check(left.find_first_of("<>\"") == std::string::npos);
    return 0;
}
