#include "kit/res.h"

#include <cstdlib>
#include <cstring>
#include <map>

namespace {

std::map<long, const char*>& Strings() {
    static std::map<long, const char*> strings;
    return strings;
}

std::map<long, const WIN_DEF*>& Windows() {
    static std::map<long, const WIN_DEF*> windows;
    return windows;
}

std::map<long, KitPictureRes>& Pictures() {
    static std::map<long, KitPictureRes> pictures;
    return pictures;
}

std::map<long, KitPictureRes>& Cursors() {
    static std::map<long, KitPictureRes> cursors;
    return cursors;
}

const KitPictureRes* Find(const std::map<long, KitPictureRes>& table, long id) {
    auto it = table.find(id);
    return it == table.end() ? nullptr : &it->second;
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

void KitResRegisterWindows(const KitWinRes* table, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (table[i].defs) Windows()[table[i].id] = table[i].defs;
}

void KitResClearWindows() { Windows().clear(); }

WIN_DEF* xvt_res_get_win_def(long id) {
    auto it = Windows().find(id);
    if (it == Windows().end()) return nullptr;
    const WIN_DEF* src = it->second;
    size_t records = 1;  // the end record
    size_t text_bytes = 0;
    for (const WIN_DEF* d = src; d->kind != WIN_NONE; ++d) {
        ++records;
        if (d->text) text_bytes += std::strlen(d->text) + 1;
    }
    // One block: the records, then their texts, so one free releases all.
    char* block = static_cast<char*>(std::malloc(records * sizeof(WIN_DEF) + text_bytes));
    if (!block) return nullptr;
    WIN_DEF* out = reinterpret_cast<WIN_DEF*>(block);
    char* texts = block + records * sizeof(WIN_DEF);
    for (size_t i = 0; i < records; ++i) {
        out[i] = src[i];
        if (i + 1 == records) {
            out[i] = WIN_DEF{};
            break;
        }
        if (src[i].text) {
            size_t n = std::strlen(src[i].text) + 1;
            std::memcpy(texts, src[i].text, n);
            out[i].text = texts;
            texts += n;
        }
    }
    return out;
}

void xvt_res_free_win_def(WIN_DEF* def) { std::free(def); }

void KitResRegisterPictures(const KitPictureRes* table, size_t count) {
    for (size_t i = 0; i < count; ++i) Pictures()[table[i].id] = table[i];
}

void KitResRegisterCursors(const KitPictureRes* table, size_t count) {
    for (size_t i = 0; i < count; ++i) Cursors()[table[i].id] = table[i];
}

void KitResClearPictures() {
    Pictures().clear();
    Cursors().clear();
}

const KitPictureRes* KitResPicture(long id) { return Find(Pictures(), id); }
const KitPictureRes* KitResCursor(long id) { return Find(Cursors(), id); }
