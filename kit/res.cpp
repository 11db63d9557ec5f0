/*
 * Keeps the registered resources in one map per kind, keyed by id. The maps copy the small records
 * but not the texts, lines, keys or bytes these point to, so that data must outlive its use, and
 * clearing a map does not free it. Strings are copied out to the caller's buffer, and window and
 * dialog definitions to a heap block the caller frees; the other lookups return pointers to the
 * registered data.
 */
#include "kit/res.h"

#include <cstdlib>
#include <cstring>
#include <map>

#include "kit/text.h"

namespace {

// A static inside the function is built on the first call, so a table can be registered even while
// other files' statics are still being initialised. The other maps follow the same pattern.
std::map<long, const char*>& Strings() {
    static std::map<long, const char*> strings;
    return strings;
}

using DefTable = std::map<long, const WIN_DEF*>;

DefTable& Windows() {
    static DefTable windows;
    return windows;
}

DefTable& Dialogs() {
    static DefTable dialogs;
    return dialogs;
}

std::map<long, KitMenuRes>& Menus() {
    static std::map<long, KitMenuRes> menus;
    return menus;
}

std::map<long, KitAccelRes>& Accelerators() {
    static std::map<long, KitAccelRes> accelerators;
    return accelerators;
}

std::map<long, const char*>& Toolbars() {
    static std::map<long, const char*> toolbars;
    return toolbars;
}

std::map<long, KitPictureRes>& Pictures() {
    static std::map<long, KitPictureRes> pictures;
    return pictures;
}

std::map<long, KitPictureRes>& Cursors() {
    static std::map<long, KitPictureRes> cursors;
    return cursors;
}

template <class Res>
const Res* Find(const std::map<long, Res>& table, long id) {
    auto it = table.find(id);
    // The pointer leads into the map's own node: adding other ids leaves it valid, registering the
    // same id again changes what it shows, and clearing the map ends it.
    return it == table.end() ? nullptr : &it->second;
}

}  // namespace

void KitResRegisterStrings(const KitStringRes* table, size_t count) {
    for (size_t i = 0; i < count; ++i) Strings()[table[i].id] = table[i].text;
}

void KitResClearStrings() { Strings().clear(); }

char* xvt_res_get_str(long id, char* buf, long size) {
    if (!buf || size <= 0) return nullptr;
    // Emptied before the lookup, so a caller that ignores the null result still has a terminated
    // string.
    buf[0] = '\0';
    auto it = Strings().find(id);
    if (it == Strings().end() || !it->second) return nullptr;
    return KitTextCopyOut(it->second, buf, size);
}

namespace {

void RegisterDefs(DefTable& defs, const KitWinRes* table, size_t count) {
    // An entry without definitions is skipped and leaves an earlier one for that id in place.
    for (size_t i = 0; i < count; ++i)
        if (table[i].defs) defs[table[i].id] = table[i].defs;
}

// An editable copy of a definition in one block: the records, then their
// texts, so that one free releases all.
WIN_DEF* CopyDefs(const DefTable& defs, long id) {
    auto it = defs.find(id);
    if (it == defs.end()) return nullptr;
    const WIN_DEF* src = it->second;
    size_t records = 1;  // the end record
    size_t text_bytes = 0;
    // Measures the block first. A window titled "Main" with one button "OK" needs 3 records, the
    // end record included, and 5 + 3 = 8 text bytes.
    for (const WIN_DEF* d = src; d->kind != WIN_NONE; ++d) {
        ++records;
        if (d->text) text_bytes += std::strlen(d->text) + 1;
    }
    char* block = static_cast<char*>(std::malloc(records * sizeof(WIN_DEF) + text_bytes));
    if (!block) return nullptr;
    WIN_DEF* out = reinterpret_cast<WIN_DEF*>(block);
    // The records come first because they need malloc's alignment; the characters after them need
    // none.
    char* texts = block + records * sizeof(WIN_DEF);
    for (size_t i = 0; i < records; ++i) {
        out[i] = src[i];
        if (i + 1 == records) {
            // The end record is blanked, not copied, since a text on it was not counted in the
            // block's size.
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

}  // namespace

void KitResRegisterWindows(const KitWinRes* table, size_t count) { RegisterDefs(Windows(), table, count); }
void KitResClearWindows() { Windows().clear(); }
WIN_DEF* xvt_res_get_win_def(long id) { return CopyDefs(Windows(), id); }
// The copied texts go with the block, so no pointer to one may be used afterwards.
void xvt_res_free_win_def(WIN_DEF* def) { std::free(def); }

void KitResRegisterDialogs(const KitWinRes* table, size_t count) { RegisterDefs(Dialogs(), table, count); }
void KitResClearDialogs() { Dialogs().clear(); }
WIN_DEF* xvt_res_get_dlg_def(long id) { return CopyDefs(Dialogs(), id); }
void xvt_res_free_dlg_def(WIN_DEF* def) { std::free(def); }

void KitResRegisterMenus(const KitMenuRes* table, size_t count) {
    for (size_t i = 0; i < count; ++i) Menus()[table[i].id] = table[i];
}

void KitResClearMenus() { Menus().clear(); }

const KitMenuRes* KitResMenu(long id) { return Find(Menus(), id); }

void KitResRegisterAccelerators(const KitAccelRes* table, size_t count) {
    for (size_t i = 0; i < count; ++i) Accelerators()[table[i].id] = table[i];
}

void KitResClearAccelerators() { Accelerators().clear(); }

const KitAccelRes* KitResAccelerators(long id) { return Find(Accelerators(), id); }

void KitResRegisterToolbars(const KitStringRes* table, size_t count) {
    for (size_t i = 0; i < count; ++i) Toolbars()[table[i].id] = table[i].text;
}

void KitResClearToolbars() { Toolbars().clear(); }

const char* xvt_res_get_toolbar_text(long id) {
    // Find returns the address of the stored pointer, so an unknown id and an id registered with a
    // null text both end as null.
    const char* const* text = Find(Toolbars(), id);
    return text ? *text : nullptr;
}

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
