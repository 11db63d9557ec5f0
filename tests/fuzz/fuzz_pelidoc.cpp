// Reads an arbitrary "X-PeliDoc:" value for an arbitrary page URL, as a reply
// brings them (the input's first line is the page, the rest the value): the
// Sitebox address kept is either none or one of the page's own scheme, host
// and port (or local for a local page) whose folder the page lies in, and it
// is the value resolved against the page.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "document/services.h"
#include "kit/dm.h"
#include "lib/memory.h"
#include "lib/xlocal/names.h"

namespace {

void QuietBoxes(KitBoxKind, const char*) {}

void Check(bool ok) {
    if (!ok) std::abort();
}

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Origin(const std::string& url) {
    size_t end = NameHostEnd(url.c_str());
    return end == std::string::npos ? std::string() : Lower(url.substr(0, end));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (KitSetBoxPresenter(QuietBoxes), true);
    (void)quiet;
    std::string input(reinterpret_cast<const char*>(data), size);
    if (input.find('\0') != std::string::npos) return 0;
    size_t line = input.find('\n');
    if (line == std::string::npos) return 0;
    std::string page = input.substr(0, line);
    std::string value = input.substr(line + 1);
    char* kept = LoadSiteboxUrlOf(page.c_str(), value.c_str());
    if (kept) {
        std::string k = kept;
        Check(Origin(k) == Origin(page));
        Check(NameIsUrl(kept) == NameIsUrl(page.c_str()));
        size_t slash = k.rfind('/');
        Check(slash != std::string::npos);
        std::string folder = k.substr(0, slash + 1);
        Check(page.size() >= folder.size());
        Check(Lower(page.substr(0, Origin(k).size())) == Origin(k));
        Check(page.compare(Origin(k).size(), folder.size() - Origin(k).size(), folder, Origin(k).size(),
                           folder.size() - Origin(k).size()) == 0);
        char* resolved = LoadResolveRef(page.c_str(), value.c_str());
        Check(resolved && k == resolved);
        MemFree(resolved);
    }
    MemFree(kept);
    return 0;
}
