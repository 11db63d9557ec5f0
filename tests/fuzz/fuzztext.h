// Texts the fuzz targets of the line-based protocols share: an input cut
// into lines as a connection hands them over, and the page a writer made.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "lib/store.h"

namespace fuzztext {

// The input's lines, at most max of them, each cut at a NUL as a C string is.
inline std::vector<std::string> Lines(const std::string& text, size_t max) {
    std::vector<std::string> lines;
    for (size_t start = 0; lines.size() < max;) {
        size_t nl = text.find('\n', start);
        std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        lines.push_back(line.substr(0, line.find('\0')));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

// Finishes the writer's document and answers its bytes; the document goes with its reader.
inline std::string Page(StoreWriter* writer) {
    StoreReader* r = StoreOpen(StoreFinish(writer), nullptr);
    std::string page;
    for (int c; (c = StoreGetc(r)) != -1;) page += static_cast<char>(c);
    StoreClose(r);
    return page;
}

}  // namespace fuzztext
