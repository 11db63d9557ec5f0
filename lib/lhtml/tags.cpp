/*
 * Holds the fixed table of known tags and answers lookups in it by name and by one-byte code.
 * HtmlInitTables derives two indexes from the table once: an array from code to row, and a hash
 * with one slot per name. A lookup by name folds it to upper case in two 64-bit words, reads one
 * slot and compares the row there. Lookups by code go through HtmlTagByCode, which the name,
 * container and attribute queries share. Both paths build the indexes on first use.
 */
#include "lib/lhtml/tags.h"

#include "lib/lhtml/entities.h"

#include <cstring>
#include <initializer_list>

namespace {

// Attribute tables; OL and UL share one, as do BASEFONT and FONT.
const AttrEntry AAttrs[] = {{"HREF", ATTR_STRING}, {"NAME", ATTR_STRING}, {"TITLE", ATTR_STRING}, {"TYPE", ATTR_FLAG}, {"URN", ATTR_FLAG}, {nullptr, 0}};
const AttrEntry BaseAttrs[] = {{"HREF", ATTR_STRING}, {nullptr, 0}};
const AttrEntry BrAttrs[] = {{"CLEAR", ATTR_STRING}, {nullptr, 0}};
const AttrEntry FontAttrs[] = {{"SIZE", ATTR_NUMBER}, {nullptr, 0}};
const AttrEntry FormAttrs[] = {{"ACTION", ATTR_STRING}, {"METHOD", ATTR_STRING}, {nullptr, 0}};
// A kind belongs to the tag, not to the attribute name alone: WIDTH is a string here but a number
// on IMG, and SIZE is a number here but a string on INPUT and SELECT.
const AttrEntry HrAttrs[] = {{"SIZE", ATTR_NUMBER}, {"WIDTH", ATTR_STRING}, {"ALIGN", ATTR_STRING}, {"NOSHADE", ATTR_FLAG}, {nullptr, 0}};
const AttrEntry ImgAttrs[] = {{"SRC", ATTR_STRING}, {"ALIGN", ATTR_STRING}, {"ALT", ATTR_STRING}, {"ISMAP", ATTR_FLAG}, {"WIDTH", ATTR_NUMBER}, {"HEIGHT", ATTR_NUMBER}, {"BORDER", ATTR_NUMBER}, {"VSPACE", ATTR_NUMBER}, {"HSPACE", ATTR_NUMBER}, {nullptr, 0}};
const AttrEntry InputAttrs[] = {{"TYPE", ATTR_STRING}, {"NAME", ATTR_STRING}, {"SIZE", ATTR_STRING}, {"VALUE", ATTR_STRING}, {"SRC", ATTR_STRING}, {"ALIGN", ATTR_STRING}, {"CHECKED", ATTR_FLAG}, {"MAXLENGTH", ATTR_NUMBER}, {nullptr, 0}};
const AttrEntry IsindexAttrs[] = {{"PROMPT", ATTR_STRING}, {nullptr, 0}};
const AttrEntry LiAttrs[] = {{"TYPE", ATTR_STRING}, {"VALUE", ATTR_NUMBER}, {nullptr, 0}};
const AttrEntry LinkAttrs[] = {{"HREF", ATTR_STRING}, {"TITLE", ATTR_STRING}, {"REL", ATTR_STRING}, {"TYPE", ATTR_STRING}, {"REV", ATTR_STRING}, {nullptr, 0}};
const AttrEntry OlAttrs[] = {{"TYPE", ATTR_STRING}, {"START", ATTR_NUMBER}, {nullptr, 0}};
const AttrEntry OptionAttrs[] = {{"VALUE", ATTR_STRING}, {"SELECTED", ATTR_FLAG}, {nullptr, 0}};
const AttrEntry PAttrs[] = {{"ALIGN", ATTR_STRING}, {nullptr, 0}};
const AttrEntry RefreshAttrs[] = {{"SECONDS", ATTR_NUMBER}, {nullptr, 0}};
const AttrEntry SelectAttrs[] = {{"NAME", ATTR_STRING}, {"SIZE", ATTR_STRING}, {"MULTIPLE", ATTR_STRING}, {nullptr, 0}};
const AttrEntry TextareaAttrs[] = {{"ROWS", ATTR_NUMBER}, {"COLS", ATTR_NUMBER}, {"NAME", ATTR_STRING}, {nullptr, 0}};

}  // namespace

// Lookups by name return an index into this table. A name must be upper case and fit in 16 bytes,
// or no lookup finds it. A new row also needs TAG_TABLE_ROWS raised, since TagNames.rows has
// exactly that many places.
const TagEntry TagTable[] = {
    {"A", AAttrs, 80, TAG_CONTAINER},
    {"ADDRESS", nullptr, 58, TAG_CONTAINER},
    {"B", nullptr, 113, TAG_CONTAINER},
    {"BASEFONT", FontAttrs, 101, TAG_CONTAINER},
    {"BASE", BaseAttrs, 18, 0},
    {"BODY", nullptr, 1, TAG_CONTAINER},
    {"BLOCKQUOTE", nullptr, 54, TAG_CONTAINER},
    {"BR", BrAttrs, 96, 0},
    {"CENTER", nullptr, 99, TAG_CONTAINER},
    {"CITE", nullptr, 114, TAG_CONTAINER},
    {"CODE", nullptr, 115, TAG_CONTAINER},
    {"!", nullptr, 32, 0},
    {"DD", nullptr, 59, 0},
    {"DFN", nullptr, 116, TAG_CONTAINER},
    {"DIR", nullptr, 53, TAG_CONTAINER},
    {"DL", nullptr, 49, TAG_CONTAINER},
    {"DLC", nullptr, 50, TAG_CONTAINER},
    {"DT", nullptr, 60, 0},
    {"EM", nullptr, 117, TAG_CONTAINER},
    {"FONT", FontAttrs, 100, TAG_CONTAINER},
    {"FORM", FormAttrs, 62, TAG_CONTAINER},
    {"HEAD", nullptr, 2, TAG_CONTAINER},
    {"H1", nullptr, 65, TAG_CONTAINER},
    {"H2", nullptr, 66, TAG_CONTAINER},
    {"H3", nullptr, 67, TAG_CONTAINER},
    {"H4", nullptr, 68, TAG_CONTAINER},
    {"H5", nullptr, 69, TAG_CONTAINER},
    {"H6", nullptr, 70, TAG_CONTAINER},
    {"H7", nullptr, 71, TAG_CONTAINER},
    {"HR", HrAttrs, 102, 0},
    {"HTML", nullptr, 0, TAG_CONTAINER},
    {"I", nullptr, 118, TAG_CONTAINER},
    {"IMG", ImgAttrs, 81, 0},
    {"INPUT", InputAttrs, 136, 0},
    {"ISINDEX", IsindexAttrs, 16, 0},
    {"KBD", nullptr, 119, TAG_CONTAINER},
    {"LI", LiAttrs, 61, 0},
    {"LINK", LinkAttrs, 17, 0},
    {"LISTING", nullptr, 55, TAG_CONTAINER},
    {"MENU", nullptr, 53, TAG_CONTAINER},
    {"NOBR", nullptr, 97, 0},
    {"OL", OlAttrs, 52, TAG_CONTAINER},
    {"OPTION", OptionAttrs, 139, 0},
    {"P", PAttrs, 72, TAG_CONTAINER},
    {"PLAINTEXT", nullptr, 57, TAG_CONTAINER},
    {"PRE", nullptr, 56, TAG_CONTAINER},
    {"REFRESH", RefreshAttrs, 21, 0},
    {"SAMP", nullptr, 121, TAG_CONTAINER},
    {"SELECT", SelectAttrs, 138, TAG_CONTAINER},
    {"SP", nullptr, 194, 0},
    {"STRONG", nullptr, 122, TAG_CONTAINER},
    {"SUB", nullptr, 123, TAG_CONTAINER},
    {"SUP", nullptr, 124, TAG_CONTAINER},
    {"TEXTAREA", TextareaAttrs, 137, TAG_CONTAINER},
    {"TITLE", nullptr, 20, TAG_CONTAINER},
    {"TT", nullptr, 125, TAG_CONTAINER},
    {"U", nullptr, 126, TAG_CONTAINER},
    {"UL", OlAttrs, 53, TAG_CONTAINER},
    {"VAR", nullptr, 127, TAG_CONTAINER},
    {"WBR", nullptr, 98, 0},
    {"XMP", nullptr, 128, TAG_CONTAINER},
    {nullptr, nullptr, 0, 0},
};

namespace {

// Works on the unsigned byte and on ASCII letters alone, so the result does not depend on the
// locale and bytes from 128 up stay as they are.
unsigned char Folded(char c) {
    unsigned char b = static_cast<unsigned char>(c);
    return (b >= 'a' && b <= 'z') ? static_cast<unsigned char>(b - 'a' + 'A') : b;
}

// Indexed by the whole range of TagCode; codes without a row, such as TAG_END (253), stay null.
const TagEntry* g_tag_by_code[256];

constexpr size_t NAME_BYTES = 16;
// Slots are one byte each, so the size in bytes is also their number, 1024.
constexpr size_t TAG_SLOTS = sizeof TagNames.by_slot;
struct FoldedName {
    uint64_t lo, hi;
};

// Bytes past the 16th are dropped, so callers check the length first. The words are copied as they
// stand in memory, the form HtmlFindTagFolded expects: "br" becomes 'B', 'R' and fourteen zeros.
FoldedName Fold(const char* name, size_t len) {
    unsigned char up[NAME_BYTES] = {};
    for (size_t i = 0; i < len && i < NAME_BYTES; ++i) up[i] = Folded(name[i]);
    FoldedName f;
    std::memcpy(&f.lo, up, 8);
    std::memcpy(&f.hi, up + 8, 8);
    return f;
}

// Places every row's name in a slot of its own with the first multiplier
// (of a fixed sequence of odd numbers) that allows it; the first row with a
// name wins.
void BuildSlots() {
    // The search has no limit. Two names with equal lo ^ hi would share a slot under every
    // multiplier, so the table must not hold such a pair.
    for (uint64_t m = 0xFF51AFD7ED558CCDull;; m = m * 6364136223846793005ull + 1442695040888963407ull) {
        uint64_t multiplier = m | 1;
        // Clears what a failed attempt left, which would otherwise count as clashes.
        std::memset(TagNames.by_slot, 0, TAG_SLOTS);
        bool clash = false;
        for (int i = 0; TagTable[i].name && !clash; ++i) {
            size_t slot = HtmlTagNameSlot(TagNames.rows[i].lo, TagNames.rows[i].hi, multiplier);
            // Storing the row + 1 tells row 0 (A) from an empty slot; in a signed byte this allows
            // 127 rows at most.
            if (!TagNames.by_slot[slot])
                TagNames.by_slot[slot] = static_cast<int8_t>(i + 1);
            else
                clash = std::strcmp(TagTable[TagNames.by_slot[slot] - 1].name, TagTable[i].name) != 0;
        }
        if (!clash) {
            TagNames.multiplier = multiplier;
            return;
        }
    }
}

// A code read through a signed 8-bit value counts as its unsigned byte.
int NormalCode(int code) { return (code >= -128 && code < 0) ? code + 256 : code; }

}  // namespace

HtmlTagNames TagNames;

void HtmlInitTables() {
    if (TagNames.built) return;
    // Set before the work, so that a nested call would return at once instead of starting again.
    TagNames.built = true;
    EntityBuildCharTextTable();
    // Later rows win: code 53 ends as UL.
    for (const TagEntry* t = TagTable; t->name; ++t) g_tag_by_code[t->code] = t;
    // The folded rows must be complete before BuildSlots, which computes the slots from them.
    for (int i = 0; TagTable[i].name; ++i) {
        size_t len = std::strlen(TagTable[i].name);
        FoldedName f = Fold(TagTable[i].name, len);
        TagNames.rows[i] = {f.lo, f.hi, len};
    }
    BuildSlots();
}

// The indexes here have static storage and need no release. They stay built, so lookups remain
// valid after this call.
void HtmlTermTables() {}

int HtmlFindTag(const char* name) { return name ? HtmlFindTagN(name, std::strlen(name)) : -1; }

int HtmlFindTagN(const char* name, size_t len) {
    if (!name || len == 0 || len > NAME_BYTES) return -1;
    FoldedName f = Fold(name, len);
    // The length is compared as well as the words: "BR" followed by a NUL, passed as 3 bytes,
    // folds to the same words as "BR" but is not that tag.
    return HtmlFindTagFolded(f.lo, f.hi, len);
}

int HtmlTagCode(const char* name) {
    if (!name) return TAG_UNKNOWN;
    // Decided by the first byte alone, since "!DOCTYPE" would not match the table's "!" row. An
    // empty name falls through to the lookup and comes back as TAG_UNKNOWN.
    if (name[0] == '!') return TAG_COMMENT;
    int row = HtmlFindTag(name);
    if (row < 0) return TAG_UNKNOWN;
    return TagTable[row].code;
}

// The result points into TagTable and is not to be freed. A code of -3 is read as 253; -200 and
// 300 are out of range and give null.
const TagEntry* HtmlTagByCode(int code) {
    if (!TagNames.built) HtmlInitTables();
    code = NormalCode(code);
    if (code < 0 || code > 255) return nullptr;
    return g_tag_by_code[code];
}

// Codes shared by several tags give one name: DIR and MENU carry 53, so both come back as "UL".
const char* HtmlTagName(int code) {
    const TagEntry* t = HtmlTagByCode(code);
    return t ? t->name : nullptr;
}

bool HtmlIsContainer(int code) {
    const TagEntry* t = HtmlTagByCode(code);
    return t && (t->flags & TAG_CONTAINER);
}

// The result 0 is also ATTR_FLAG, so a caller cannot tell a flag from an unknown attribute. The
// comparison is case-sensitive: for A, "HREF" gives ATTR_STRING but "href" gives 0.
int HtmlAttrKind(int code, const char* attr) {
    const TagEntry* t = HtmlTagByCode(code);
    if (!t || !t->attrs || !attr) return 0;
    for (const AttrEntry* a = t->attrs; a->name; ++a)
        if (std::strcmp(a->name, attr) == 0) return a->kind;
    return 0;
}

// The length must match before any byte is compared, so "SCRIPTS" is refused and name is never
// read past len. The result is a string literal, valid for the whole run.
const char* HtmlRawTextName(const char* name, size_t len) {
    for (const char* raw : {"SCRIPT", "STYLE"}) {
        if (len != std::strlen(raw)) continue;
        size_t i = 0;
        while (i < len && Folded(name[i]) == raw[i]) ++i;
        if (i == len) return raw;
    }
    return nullptr;
}
