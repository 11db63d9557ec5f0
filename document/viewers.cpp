// The tables of external viewers and input filters.
#include "document/services.h"
#include "shell/services.h"

namespace {

PrefPair g_noViewers[1] = {};
PrefPair g_noInputFilters[1] = {};
PrefPairTable g_viewers(g_noViewers);
PrefPairTable g_inputFilters(g_noInputFilters);

}  // namespace

const PrefPair* LoadGetViewers() { return g_viewers.rows(); }
void LoadSetViewers(PrefPair* rows) { g_viewers.install(rows); }
const PrefPair* LoadGetInputFilters() { return g_inputFilters.rows(); }
void LoadSetInputFilters(PrefPair* rows) { g_inputFilters.install(rows); }

void LoadRunViewer(const char* type, const char* path, const char* url, int16_t kind) {
    MsgTrace("no viewer for %s (%s, %s, kind %d)\n", type ? type : "", url ? url : "", path ? path : "", kind);
}
