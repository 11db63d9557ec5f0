// The memory trimmer: decoded pictures that no page window shows are dropped
// once they have aged enough for their size.
#include <cstdint>

#include "document/services.h"
#include "kit/vobj.h"
#include "shell/winreg.h"
#include "view/services.h"

namespace {

// Age times width times height above this drops the picture: a large one
// goes after a pass or two, a small icon only after many.
constexpr int64_t TRIM_THRESHOLD = 1000;

void MarkShown(ImageCacheEntry* entry) {
    if (entry) entry->flags |= IMAGE_SHOWN;
}

// Every picture the paragraph tree shows; the tree is walked without
// recursion, as deep pages would exhaust the stack.
void MarkTree(VPara* vpara) {
    while (vpara) {
        for (int32_t i = 0; i < vpara->objectCount; ++i) MarkShown(vpara->objects[i].image);
        if (vpara->firstChild) {
            vpara = vpara->firstChild;
            continue;
        }
        while (vpara && !vpara->next) vpara = vpara->parent;
        if (vpara) vpara = vpara->next;
    }
}

bool HasDecodedPicture(const ImageCacheEntry* entry) {
    return entry->image && (entry->flags & IMAGE_LOADED) && !(entry->flags & IMAGE_BROKEN);
}

}  // namespace

int WinTrimImageMemory() {
    ImageClearShownMarks();
    int count = 0;
    WINDOW* wins = WinGetPageWins(&count);
    for (int i = 0; i < count; ++i) {
        PageView* view = PageWinViewOf(wins[i]);
        if (!view) continue;
        if (view->doc) MarkShown(view->doc->bgImage);
        MarkTree(view->root);
    }
    int freed = 0;
    for (ImageCacheEntry* entry = ImageFirstEntry(); entry; entry = entry->next) {
        if ((entry->flags & IMAGE_SHOWN) || !HasDecodedPicture(entry)) {
            entry->age = 0;
            continue;
        }
        ++entry->age;
        // In 64 bits: a large picture's product passes 2^31 and would never be dropped.
        if (int64_t(entry->age) * entry->width * entry->height > TRIM_THRESHOLD) {
            ImageUnload(entry);
            entry->flags |= IMAGE_GIVEN_UP;
            freed = 1;
        }
    }
    return freed;
}
