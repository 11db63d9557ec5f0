#include "kit/res.h"

#include <cstring>
#include <map>

namespace {

std::map<long, const char*>& Strings() {
    static std::map<long, const char*> strings;
    return strings;
}

}  // namespace

void KitResRegisterStrings(const KitStringRes* table, size_t count) {
    for (size_t i = 0; i < count; ++i) Strings()[table[i].id] = table[i].text;
}

void KitResClearStrings() { Strings().clear(); }

char* xvt_res_get_str(long id, char* buf, long size) {
    if (!buf || size <= 0) return nullptr;
    buf[0] = '\0';
    auto it = Strings().find(id);
    if (it == Strings().end() || !it->second) return nullptr;
    size_t len = std::strlen(it->second);
    if (static_cast<long>(len) > size - 1) len = static_cast<size_t>(size - 1);
    std::memcpy(buf, it->second, len);
    buf[len] = '\0';
    return buf;
}
