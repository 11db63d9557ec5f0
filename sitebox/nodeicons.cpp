// The icons of a Sitebox graph's nodes.
#include "sitebox/services.h"

namespace {

PrefPair g_noUserIcons[1] = {};
PrefPairTable g_userIcons(g_noUserIcons);

}  // namespace

const PrefPair* GraphGetUserIcons() { return g_userIcons.rows(); }
void GraphSetUserIcons(PrefPair* rows) { g_userIcons.install(rows); }

namespace {

constexpr int ICON_SIDE = 32;

// A page with a folded corner in 4-bit greys: 0 black, 15 white, 7 mid
// grey.  state 1 adds a pencil stroke across it, state 2 a star at its top.
IMAGE MakeStateIcon(int state) {
    uint8_t pixels[ICON_SIDE * ICON_SIDE / 2] = {};
    auto set = [&](int x, int y, int grey) {
        if (x < 0 || y < 0 || x >= ICON_SIDE || y >= ICON_SIDE) return;
        uint8_t& byte = pixels[y * (ICON_SIDE / 2) + x / 2];
        byte = x % 2 ? uint8_t((byte & 0xF0) | grey) : uint8_t((byte & 0x0F) | (grey << 4));
    };
    // The ground shows the frame's light grey (entry 11 is 192).
    for (int y = 0; y < ICON_SIDE; ++y)
        for (int x = 0; x < ICON_SIDE; ++x) set(x, y, 11);
    const int left = 6, right = 25, top = 2, bottom = 29, fold = 6;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            bool cut = x > right - fold && y < top + (x - (right - fold));
            if (cut) continue;
            bool edge = x == left || x == right || y == top || y == bottom ||
                        (x > right - fold && y == top + (x - (right - fold)));
            set(x, y, edge ? 0 : 15);
        }
    for (int i = 0; i <= fold; ++i) set(right - fold, top + i, 0), set(right - fold + i, top + fold, 0);
    for (int y = 10; y <= 24; y += 4)
        for (int x = left + 3; x <= right - 3; ++x) set(x, y, 7);
    if (state == 1)
        for (int i = 0; i < 16; ++i) set(8 + i, 26 - i, 0), set(9 + i, 26 - i, 0);
    if (state == 2)
        for (int i = -4; i <= 4; ++i) set(12 + i, 8, 0), set(12, 8 + i, 0), set(12 + i, 8 + i, 0), set(12 + i, 8 - i, 0);
    return ImageFrom4Bit(pixels, ICON_SIDE, ICON_SIDE);
}

}  // namespace

IMAGE GraphDocStateIcon(int state) {
    static IMAGE icons[3] = {};
    int index = state == 0 ? 0 : state == 1 ? 1 : 2;
    if (!icons[index]) icons[index] = MakeStateIcon(index);
    return icons[index];
}
