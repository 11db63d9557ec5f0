// Builds messages from arbitrary subjects and bodies: a header text with a
// control character is refused, no line sent holds a CR or a LF, only the
// last line is ".", and undoing the doubled dots gives the body back with
// its line ends made one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "lib/mailmsg.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// The body with CR LF and a lone CR each made a LF.
std::string OneLineEnd(const std::string& body) {
    std::string out;
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '\r') {
            out += '\n';
            if (i + 1 < body.size() && body[i + 1] == '\n') ++i;
        } else {
            out += body[i];
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    MailBodyKind kind = data[0] & 1 ? MAIL_BODY_DOCUMENT : MAIL_BODY_TEXT;
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    // The first line, up to a NUL, is the subject (when bit 1 says so); the rest the body.
    size_t nl = rest.find('\n');
    std::string subject = rest.substr(0, nl).substr(0, rest.substr(0, nl).find('\0'));
    std::string body = nl == std::string::npos ? "" : rest.substr(nl + 1);
    const char* subjectText = data[0] & 2 ? subject.c_str() : nullptr;

    MailMessage message;
    bool begun = MailMessageBegin(&message, "today", "w@h", "ann", subjectText);
    Check(begun == (!subjectText || MailTextIsSafe(subjectText)));
    if (!begun) return 0;
    MailMessageSetBody(&message, body.data(), body.size(), kind);
    std::vector<std::string> lines = MailMessageLines(&message);
    Check(!lines.empty() && lines.back() == ".");
    size_t head = subjectText ? 6 : 5;
    Check(lines.size() >= head + 1 && lines[head - 1].empty());
    std::string back;
    for (size_t i = 0; i < lines.size(); ++i) {
        Check(lines[i].find_first_of("\r\n") == std::string::npos);
        Check(lines[i] != "." || i + 1 == lines.size());
        if (i < head || i + 1 == lines.size()) continue;
        Check(lines[i][0] != '.' || lines[i].size() >= 2);  // a leading dot is always doubled
        if (i > head) back += '\n';
        back += lines[i][0] == '.' ? lines[i].substr(1) : lines[i];
    }
    std::string want = OneLineEnd(body);
    if (kind == MAIL_BODY_DOCUMENT && !want.empty() && want.back() == '\n') want.pop_back();
    Check(back == want);
    return 0;
}
