// The table of Save As filters.
#include "document/services.h"

namespace {

PrefPair g_noFilters[1] = {};
PrefPairTable g_filters(g_noFilters);

}  // namespace

const PrefPair* SaveGetFilters() { return g_filters.rows(); }
void SaveSetFilters(PrefPair* rows) { g_filters.install(rows); }
