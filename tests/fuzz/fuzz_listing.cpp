// Takes arbitrary bytes as a folder listing a server or the local disk
// answered, and reads it as every mode of the location chooser and every
// entry of its type list would: each entry is the name of one line after
// its first blank, with no control byte; the directory list holds only
// entries of a directory or Sitebox line, the file list is sorted with case,
// and a manifest never shows.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "document/services.h"
#include "lib/strings.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

struct Lines {
    std::set<std::string> names;     // after the first blank of every line
    std::set<std::string> dirNames;  // of the lines typed as a directory or a Sitebox
};

Lines Read(const std::string& body) {
    Lines lines;
    size_t at = 0;
    while (at <= body.size()) {
        size_t end = body.find('\n', at);
        if (end == std::string::npos) end = body.size();
        std::string line = body.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t blank = line.find(' ');
        if (blank == std::string::npos) continue;
        std::string type = line.substr(0, blank), name = line.substr(blank + 1);
        lines.names.insert(name);
        if (StrICmp(type.c_str(), "application/x-pelidir") == 0 || StrICmp(type.c_str(), "application/x-pelidoc") == 0)
            lines.dirNames.insert(name);
    }
    return lines;
}

bool Clean(const std::string& entry) {
    return !entry.empty() && std::none_of(entry.begin(), entry.end(), [](char c) {
        return static_cast<unsigned char>(c) < 32 || c == 127;
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string body(reinterpret_cast<const char*>(data), size);
    Lines lines = Read(body);
    for (int mode = 0; mode <= 12; ++mode)
        for (int type = -1; type <= 5; ++type) {
            ChooserListing listing = ChooserParseListing(body, mode, type);
            Check(std::is_sorted(listing.files.begin(), listing.files.end()));
            Check(std::is_sorted(listing.dirs.begin(), listing.dirs.end()));
            for (const std::string& entry : listing.dirs) {
                Check(Clean(entry) && lines.dirNames.count(entry));
                Check(entry != ".");
            }
            for (const std::string& entry : listing.files) {
                Check(Clean(entry) && lines.names.count(entry));
                Check(StrICmp(entry.c_str(), "document.qdx") != 0);
            }
        }
    return 0;
}
