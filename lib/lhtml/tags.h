// The tags the program knows: their one-byte element codes, container flags and
// attribute tables, and the lookups by name and by code.
#pragma once
#include <cstddef>
#include <cstdint>

using TagCode = uint8_t;

// Element codes the program relies on beyond the table's own rows.
enum : TagCode {
    TAG_HTML = 0, TAG_BODY = 1, TAG_HEAD = 2,
    TAG_ISINDEX = 16, TAG_LINK = 17, TAG_BASE = 18, TAG_TITLE = 20, TAG_REFRESH = 21,
    TAG_COMMENT = 32,
    // Block codes double as paragraph kinds ('1' DL ... '>' FORM, 'A' to 'G' H1 to H7, 'H' P).
    TAG_DL = 49, TAG_DLC = 50, TAG_OL = 52, TAG_UL = 53, TAG_BLOCKQUOTE = 54, TAG_LISTING = 55,
    TAG_PRE = 56, TAG_PLAINTEXT = 57, TAG_ADDRESS = 58, TAG_DD = 59, TAG_DT = 60, TAG_LI = 61,
    TAG_FORM = 62, TAG_H1 = 65, TAG_H2 = 66, TAG_H3 = 67, TAG_H4 = 68, TAG_H5 = 69, TAG_H6 = 70,
    TAG_H7 = 71, TAG_P = 72,
    TAG_A = 80, TAG_IMG = 81,
    TAG_BR = 96, TAG_NOBR = 97, TAG_WBR = 98, TAG_CENTER = 99, TAG_FONT = 100, TAG_BASEFONT = 101,
    TAG_HR = 102, TAG_B = 113, TAG_CITE = 114, TAG_CODE = 115, TAG_DFN = 116, TAG_EM = 117,
    TAG_I = 118, TAG_KBD = 119, TAG_SAMP = 121, TAG_STRONG = 122, TAG_SUB = 123, TAG_SUP = 124,
    TAG_TT = 125, TAG_U = 126, TAG_VAR = 127, TAG_XMP = 128,
    TAG_INPUT = 136, TAG_TEXTAREA = 137, TAG_SELECT = 138, TAG_OPTION = 139,
    TAG_SP = 194,
    TAG_END = 253,      // end marker; its one payload byte is the closed element's code
    TAG_UNKNOWN = 254,  // an unrecognised tag kept verbatim
    TAG_ERROR = 255,    // a parse-error note
};

// Attribute kinds of the attribute tables.
enum : uint8_t { ATTR_FLAG = 0, ATTR_STRING = 1, ATTR_NUMBER = 2 };

struct AttrEntry {
    const char* name;
    uint8_t kind;
};

constexpr uint8_t TAG_CONTAINER = 0x1;  // the tag has an end tag

struct TagEntry {
    const char* name;        // upper case
    const AttrEntry* attrs;  // ended by a null name; null when the tag has none
    TagCode code;
    uint8_t flags;
};

// The 61 rows of the tag table, in their fixed order, ended by a row with a null name.
extern const TagEntry TagTable[];
constexpr int TAG_TABLE_ROWS = 61;

// Builds the lookup tables (by code, and the character texts of the writer).
// Later calls do nothing; the lookups below build them on first use as well.
void HtmlInitTables();
void HtmlTermTables();

int HtmlFindTag(const char* name);    // row, without regard to case; -1 when unknown
// The same for the len bytes at name, which need no NUL after them.
int HtmlFindTagN(const char* name, size_t len);
// The lookup tables by name that HtmlInitTables builds.  Names are looked up
// folded to upper case and zero-padded to 16 bytes, as two words: one
// multiply finds the slot, two compares the row.  The multiplier is chosen
// when the tables are built so that no two names share a slot: a lookup
// reads one slot, whatever the name, and never walks a chain.
struct HtmlTagNames {
    static constexpr int SLOT_BITS = 10;
    struct Row {
        uint64_t lo, hi;
        size_t len;
    };
    bool built;
    uint64_t multiplier;
    Row rows[TAG_TABLE_ROWS];
    int8_t by_slot[size_t{1} << SLOT_BITS];  // each the row + 1, 0 when empty
};
extern HtmlTagNames TagNames;

inline size_t HtmlTagNameSlot(uint64_t lo, uint64_t hi, uint64_t multiplier) {
    return static_cast<size_t>((lo ^ hi) * multiplier >> (64 - HtmlTagNames::SLOT_BITS));
}

// The same for a name already folded to upper case, its 16 bytes padded with
// zeros held in two words as they stand in memory (names of more than 16
// bytes are no tags).  Inline: the tokenizer looks up every tag's name.
inline int HtmlFindTagFolded(uint64_t lo, uint64_t hi, size_t len) {
    if (!TagNames.built) HtmlInitTables();
    int row = TagNames.by_slot[HtmlTagNameSlot(lo, hi, TagNames.multiplier)] - 1;
    if (row < 0 || len == 0) return -1;
    const HtmlTagNames::Row& r = TagNames.rows[row];
    return r.lo == lo && r.hi == hi && r.len == len ? row : -1;
}
int HtmlTagCode(const char* name);    // 32 for "!..."; 254 when unknown
// Codes -128 to -1 count as 128 to 255 (a code read through a signed char).
const char* HtmlTagName(int code);    // null outside 0..255 or without a tag
bool HtmlIsContainer(int code);
int HtmlAttrKind(int code, const char* attr);  // exact name; 0 when unknown
const TagEntry* HtmlTagByCode(int code);

// SCRIPT and STYLE, which came after the table: unknown tags whose content
// is raw text up to their own end tag.  The upper-case name when the len
// bytes at name are one of them (in any case), null otherwise.
const char* HtmlRawTextName(const char* name, size_t len);

// Block codes as the element-level API sees them: 48 up to 73.
inline bool HtmlIsBlockCode(int code) { return code >= 48 && code <= 73; }
// The whole range of block codes of the data model, 48 to 74: the range that
// nesting walks leave out.
inline bool TagInBlockRange(int code) { return code >= 48 && code <= 74; }
// The codes of head items, TAG_LINK (17) to 22, which the tree builder files
// in the document's head wherever they stand, so nothing of them goes into
// a paragraph's text.  The range is the data model's: no tag of the table
// has code 19 or 22.
constexpr int TAG_HEAD_ITEM_LAST = 22;
inline bool TagIsHeadItem(int code) { return code >= TAG_LINK && code <= TAG_HEAD_ITEM_LAST; }
