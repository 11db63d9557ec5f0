// Reads arbitrary bytes as the preferences file: every list row it keeps has
// its texts, no more than seven recent links stand, and the file written from
// what was read reads back, refusing no line, to the very same file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "document/services.h"
#include "editor/services.h"
#include "lib/mime.h"
#include "shell/services.h"
#include "sitebox/services.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

std::string Written() {
    char* buf = nullptr;
    size_t len = 0;
    FILE* out = open_memstream(&buf, &len);
    Check(out != nullptr);
    const RCT client{30, 20, 450, 620}, screen{0, 0, 480, 640};
    Check(PrefWriteFile(out, client, screen));
    std::fclose(out);
    std::string text(buf, len);
    std::free(buf);
    return text;
}

void Reset() {
    PrefReset();
    ClipClearRecentLinks();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reset();
    PrefReadText(std::string(reinterpret_cast<const char*>(data), size));
    const PrefPair* lists[] = {MimeGetExtTable(), LoadGetViewers(), SaveGetFilters(), LoadGetInputFilters(),
                               GraphGetUserIcons()};
    for (const PrefPair* rows : lists)
        for (const PrefPair* row = rows; row->first; ++row) Check(row->second != nullptr);
    for (const PrefPair* row = PrefGetServers(); row->first; ++row) Check(row->second == nullptr);
    Check(ClipRecentLinkCount() >= 0 && ClipRecentLinkCount() <= 7);

    std::string first = Written();
    Reset();
    PrefReadText(first);
    // What the program writes it reads back without refusing a line, so a
    // file it wrote never needs a backup.
    Check(PrefRefusedLines().empty());
    std::string second = Written();
    Check(first == second);
    Reset();
    return 0;
}
