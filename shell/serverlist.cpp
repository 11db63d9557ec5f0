#include "shell/serverlist.h"

#include <string>
#include <string_view>

#include "lib/memory.h"
#include "lib/strings.h"
#include "shell/prefs.h"

namespace {

PrefPair g_noServers[1] = {};
PrefPairTable g_servers(g_noServers);

// Where the server part of a URL ends: the first '/' after the "://" that
// begins at its first ':', or its end.  npos when it has no ':'.
size_t ServerPartEnd(std::string_view url) {
    size_t colon = url.find(':');
    if (colon == std::string_view::npos) return colon;
    size_t from = colon + 3;
    if (from >= url.size()) return url.size();
    size_t slash = url.find('/', from);
    return slash == std::string_view::npos ? url.size() : slash;
}

// The form two servers are compared in: one trailing '/' left out, the
// scheme, host and port in small letters.
std::string ServerKey(std::string_view url) {
    if (!url.empty() && url.back() == '/') url.remove_suffix(1);
    std::string key(url);
    size_t end = ServerPartEnd(url);
    if (end == std::string_view::npos) end = key.size();
    for (size_t i = 0; i < end; ++i)
        if (key[i] >= 'A' && key[i] <= 'Z') key[i] = static_cast<char>(key[i] - 'A' + 'a');
    return key;
}

bool Listed(const std::string& key) {
    for (const PrefPair* row = g_servers.rows(); row->first; ++row)
        if (ServerKey(row->first) == key) return true;
    return false;
}

}  // namespace

const PrefPair* PrefGetServers() { return g_servers.rows(); }

void PrefSetServers(PrefPair* rows) { g_servers.install(rows); }

void PrefAddServer(const char* url) {
    if (!url || Listed(ServerKey(url))) return;
    if (g_servers.append(StrDup(url), nullptr)) PrefSetDirty();
}

bool PrefIsServerURL(const char* url) {
    if (!url) return false;
    std::string_view text(url);
    size_t end = ServerPartEnd(text);
    if (end == std::string_view::npos) return false;
    return Listed(ServerKey(text.substr(0, end)));
}
