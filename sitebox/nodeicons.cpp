// The icons of a Sitebox graph's nodes.
#include "sitebox/services.h"

namespace {

PrefPair g_noUserIcons[1] = {};
PrefPairTable g_userIcons(g_noUserIcons);

}  // namespace

const PrefPair* GraphGetUserIcons() { return g_userIcons.rows(); }
void GraphSetUserIcons(PrefPair* rows) { g_userIcons.install(rows); }
