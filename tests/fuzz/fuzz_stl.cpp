// Reads arbitrary bytes as a style sheet file into a copy of the built-in
// sheet, on the kit (offscreen, fixed metrics) as the program runs it, and
// writes the sheet; the text written reads into another copy without a bad
// line and writes the very same text again.  A file refused for its header
// leaves the list of loaded sheets as it was.  Every font and text of both
// copies is freed at the end, so a leak shows.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kit/app.h"
#include "kit/attr.h"
#include "kit/dm.h"
#include "lib/store.h"
#include "res/strings.h"
#include "view/services.h"

namespace {

int g_boxes = 0;

void CountBoxes(KitBoxKind, const char*) { ++g_boxes; }

long IgnoreEvents(WINDOW, EVENT*) { return 0; }

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

bool StartKit() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    KitSetBoxPresenter(CountBoxes);
    KitAppSetTestMode(true);
    KitAttrSetFixedMetrics(true);
    static char name[] = "fuzz_stl";
    static char* argv[] = {name, nullptr};
    KIT_CONFIG config{1000, 103, "Pelicart", "Pelicarte", "Pelicarte"};
    xvt_app_create(1, argv, 0, IgnoreEvents, &config);
    ResRegisterStrings();
    StyleInit(nullptr);
    return true;
}

StyleSheet* Read(const void* bytes, size_t size, StyleSheet* into) {
    FILE* file = fmemopen(const_cast<void*>(bytes), size, "rb");
    Check(file != nullptr, "the bytes open as a file");
    StyleSheet* read = StyleReadFile(file, "fuzz.stl", NULL_WIN, into);
    std::fclose(file);
    return read;
}

std::string Written(StyleSheet* sheet) {
    StoreWriter* writer = StoreCreate(200, STYLE_MIME_TYPE);
    Check(StyleSave(writer, "fuzz.stl", sheet, 0, nullptr) == 1, "the sheet is written");
    StoreReader* reader = StoreOpen(StoreFinish(writer), nullptr);
    std::string text;
    for (int c; (c = StoreGetc(reader)) != -1;) text += static_cast<char>(c);
    StoreClose(reader);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = StartKit();
    (void)started;
    // An empty buffer is no file to fmemopen.
    if (size == 0) return 0;
    StyleSheet* first = StyleCopy("fuzz.stl", StyleBuiltIn());
    if (!Read(data, size, first)) {
        Check(StyleBuiltIn()->next == nullptr, "a refused file appends nothing");
        StyleFree(first);
        return 0;
    }
    std::string text = Written(first);
    StyleSheet* second = StyleCopy("fuzz.stl", StyleBuiltIn());
    int boxes = g_boxes;
    Check(Read(text.data(), text.size(), second) == second, "what was written reads");
    Check(g_boxes == boxes, "what was written has no bad line");
    Check(Written(second) == text, "what was written reads back to the same text");
    Check(StyleBuiltIn()->next == nullptr, "a sheet given is filled, not appended");
    StyleFree(first);
    StyleFree(second);
    return 0;
}
