// Reads arbitrary bytes as a Sitebox manifest: whatever the reader takes
// keeps every link record two-sided and no page both member and external;
// written and read again it gives the same Sitebox (header values, members
// and ghosts in order with their names, titles, types, Up and Style pages
// and places, the members' links out in order with their kinds), and
// written again the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "kit/dm.h"
#include "sitebox/services.h"
#include "tests/support/siteboxdump.h"

namespace {

void QuietBoxes(KitBoxKind, const char*) {}

void Check(bool ok) {
    if (!ok) std::abort();
}

std::string Written(Sitebox* box) {
    std::string out;
    int answer = ManifestWrite(
        box, [](void* context, int c) { return static_cast<std::string*>(context)->push_back(char(c)), c; }, &out);
    Check(answer == 1);
    return out;
}

// The parts of a Sitebox that its manifest keeps.
std::string Kept(Sitebox* box) {
    // Whether the first reading met something it could not read is not kept.
    uint16_t flags = box->flags;
    box->flags &= uint16_t(~SITEBOX_CORRUPTED);
    std::string dump = testsupport::SiteboxDump(box, true);
    box->flags = flags;
    return dump;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (KitSetBoxPresenter(QuietBoxes), true);
    (void)quiet;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    Sitebox* first = SiteboxNew("http://example.org/site");
    int answer = ManifestReadText(first, input);
    Check(answer == 1 || answer == -1);
    if (answer == 1) {
        Check(testsupport::SiteboxLinksConsistent(first));
        std::string text = Written(first);
        Sitebox* second = SiteboxNew("http://example.org/site");
        Check(ManifestReadText(second, text) == 1);
        Check(!(second->flags & SITEBOX_CORRUPTED));
        Check(testsupport::SiteboxLinksConsistent(second));
        Check(Kept(second) == Kept(first));
        Check(Written(second) == text);
    }
    SiteboxFreeAll();
    return 0;
}
