// The page the fuzz targets of the page view read their inputs in: shown
// once for the whole run through the view harness, on the driver's
// offscreen application, with message boxes and nesting warnings quiet.
#pragma once
#include <cstdio>
#include <cstdlib>

#include "editor/services.h"
#include "kit/dm.h"
#include "tests/support/viewharness.h"
#include "view/services.h"

namespace fuzzpage {

struct Page {
    testsupport::ViewPage* page;
    Elem* elem;  // its first paragraph, whose text each input replaces
};

inline void QuietBoxes(KitBoxKind, const char*) {}

// Lives to the end of the run (libFuzzer never returns), held here so that
// the leak check sees it reachable.
inline testsupport::ViewHarness* harness = nullptr;

inline Page Open(const char* html) {
    harness = new testsupport::ViewHarness();
    testsupport::ViewPage* page = &harness->Open(html);
    page->MirrorParas();
    KitSetBoxPresenter(QuietBoxes);
    NestingQuiet = 1;
    return Page{page, page->FirstText()};
}

inline void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

}  // namespace fuzzpage
