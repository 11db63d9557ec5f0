// The text a page is saved as, for tests that compare it with what was stored.
#pragma once
#include <string>

#include "document/services.h"

namespace documenttest {

// A sink of the HTML writer into a std::string.
inline int AppendByte(void* out, int c) {
    static_cast<std::string*>(out)->push_back(char(c));
    return c;
}

// The Doc written as a save writes it: its own head, LF line ends.
inline std::string PageText(const Doc* doc) {
    std::string out;
    DocWriteHtml(doc, false, true, AppendByte, &out);
    return out;
}

}  // namespace documenttest
