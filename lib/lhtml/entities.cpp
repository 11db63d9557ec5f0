/*
 * Translates between character codes and their names in both directions. For writing, a 256-entry
 * array indexed by character code is filled once from the two row tables and then read directly.
 * For reading, names go through a hash index built on the first lookup, with a linear scan behind
 * it for names in another case. Characters above 255 are searched for in a separate 32-entry row.
 */
#include "lib/lhtml/entities.h"

#include "lib/lhtml/tags.h"

#include <cstring>

// Row order matters: the scan that ignores case answers the first match, while the text table
// keeps the last row of a code. Names carry no semicolon.
const EntityEntry HtmlLatin1EntityTable[] = {
    {"&AElig", 198}, {"&Aacute", 193}, {"&Acirc", 194}, {"&Agrave", 192}, {"&Aring", 197},
    {"&Atilde", 195}, {"&Auml", 196}, {"&Ccedil", 199}, {"&ETH", 208}, {"&Eacute", 201},
    {"&Ecirc", 202}, {"&Egrave", 200}, {"&Euml", 203}, {"&Iacute", 205}, {"&Icirc", 206},
    {"&Igrave", 204}, {"&Iuml", 207}, {"&Ntilde", 209}, {"&Oacute", 211}, {"&Ocirc", 212},
    {"&Ograve", 210}, {"&Oslash", 216}, {"&Otilde", 213}, {"&Ouml", 214}, {"&THORN", 222},
    {"&Uacute", 218}, {"&Ucirc", 219}, {"&Ugrave", 217}, {"&Uuml", 220}, {"&Yacute", 221},
    {"&aacute", 225}, {"&acirc", 226}, {"&aelig", 230}, {"&agrave", 224}, {"&amp", 38},
    {"&aring", 229}, {"&atilde", 227}, {"&auml", 228}, {"&ccedil", 231}, {"&eacute", 233},
    {"&ecirc", 234}, {"&egrave", 232}, {"&eth", 240}, {"&euml", 235}, {"&gt", 62}, {"&iacute", 237},
    {"&icirc", 238}, {"&igrave", 236}, {"&iuml", 239}, {"&lt", 60}, {"&ntilde", 241},
    {"&oacute", 243}, {"&ocirc", 244}, {"&ograve", 242}, {"&oslash", 248}, {"&otilde", 245},
    {"&ouml", 246}, {"&quot", 34}, {"&szlig", 223}, {"&thorn", 254}, {"&uacute", 250},
    {"&ucirc", 251}, {"&ugrave", 249}, {"&uuml", 252}, {"&yacute", 253}, {"&yuml", 255},
    {"&copy", 169}, {"&reg", 174}, {"@nbsp", 160}, {"@exclamdown", 161}, {"@cent", 162},
    {"@sterling", 163}, {"@currency", 164}, {"@yen", 165}, {"@brokenbar", 166}, {"@section", 167},
    {"@diaeresis", 168}, {"@dieresis", 168}, {"@ordfeminine", 170}, {"@guillemotleft", 171},
    {"@notsign", 172}, {"@hyphen", 173}, {"@macron", 175}, {"@degree", 176}, {"@plusminus", 177},
    {"@twosuperior", 178}, {"@threesuperior", 179}, {"@acute", 180}, {"@mu", 181},
    {"@paragraph", 182}, {"@periodcentered", 183}, {"@cedilla", 184}, {"@onesuperior", 185},
    {"@ordmasculine", 186}, {"@masculine", 186}, {"@guillemotright", 187}, {"@onequarter", 188},
    {"@onehalf", 189}, {"@threequarters", 190}, {"@questdown", 191},
    {nullptr, 0},
};

// The host set (Windows-1252) agrees with ISO-8859-1 on every code the table
// holds, so the host table is the same rows.
const EntityEntry* const HtmlHostEntityTable = HtmlLatin1EntityTable;

// These texts are complete as they stand, so 149 has its semicolon, unlike the entity rows. The
// null text ends the table, not the code 0.
const WinCharEntry WinCharTable[] = {
    {149, "&#183;"}, {153, "TM"}, {133, "..."}, {150, "-"}, {151, "--"}, {147, "\""}, {148, "\""},
    {145, "`"}, {146, "'"}, {156, "oe"}, {140, "OE"}, {0, nullptr},
};

namespace {
// The Unicode characters of the host set's 0x80 to 0x9F row, 0 where the row
// has none.
constexpr uint16_t HostRow80[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

const char* g_char_text[256];
bool g_char_text_built = false;

// The host table's rows by name for the exact match: open addressing over a
// power of two, each slot the row + 1 (0 empty); the first row of a name wins.
constexpr size_t NAME_SLOTS = 256;
// Storing row + 1 lets the zeroed static array mean empty from the start; readers subtract 1
// again.
int16_t g_name_slots[NAME_SLOTS];
bool g_names_built = false;

size_t NameHash(const char* name) {
    size_t h = 5381;
    for (; *name; ++name) h = h * 33 + static_cast<unsigned char>(*name);
    // The mask works as a remainder only because NAME_SLOTS is a power of two.
    return h & (NAME_SLOTS - 1);
}

void BuildNameSlots() {
    for (int i = 0; HtmlHostEntityTable[i].name; ++i) {
        // The leading '&' or '@' is skipped, so glyph names such as "nbsp" can be looked up like
        // entity names.
        const char* name = HtmlHostEntityTable[i].name + 1;
        size_t slot = NameHash(name);
        // Probing stops at the same name or at an empty slot, and wraps from slot 255 to 0. The
        // table must stay larger than the number of rows, or a lookup of an unknown name would
        // never end.
        while (g_name_slots[slot] && std::strcmp(HtmlHostEntityTable[g_name_slots[slot] - 1].name + 1, name) != 0)
            slot = (slot + 1) & (NAME_SLOTS - 1);
        if (!g_name_slots[slot]) g_name_slots[slot] = static_cast<int16_t>(i + 1);
    }
    g_names_built = true;
}
}  // namespace

// Codes that no row names stay null. An entry may begin with '&' or '@', and the caller has to
// tell them apart: 38 gives "&amp", 160 gives "@nbsp".
void EntityBuildCharTextTable() {
    for (const WinCharEntry* w = WinCharTable; w->text; ++w) g_char_text[w->code] = w->text;
    // Later rows win: 168 ends as "@dieresis" and 186 as "@masculine".
    for (const EntityEntry* e = HtmlHostEntityTable; e->name; ++e) g_char_text[e->code] = e->name;
    // The double quote is always written plain.
    g_char_text[static_cast<unsigned char>('"')] = nullptr;
    g_char_text_built = true;
}

const char* HtmlCharText(unsigned char c) {
    // The first call builds the tables if nothing has done so yet.
    if (!g_char_text_built) HtmlInitTables();
    return g_char_text[c];
}

int HtmlFindEntity(const char* name) {
    if (!name) return -1;
    if (!g_names_built) BuildNameSlots();
    for (size_t slot = NameHash(name); g_name_slots[slot]; slot = (slot + 1) & (NAME_SLOTS - 1))
        if (std::strcmp(HtmlHostEntityTable[g_name_slots[slot] - 1].name + 1, name) == 0)
            return g_name_slots[slot] - 1;
    // Reached only when no exact name exists. "eth" is found exactly as code 240, but "Eth" falls
    // through to here and meets "&ETH" first, giving row 8 with code 208.
    for (int i = 0; HtmlHostEntityTable[i].name; ++i) {
        const char* a = HtmlHostEntityTable[i].name + 1;
        const char* b = name;
        for (;; ++a, ++b) {
            unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
            if (ca >= 'a' && ca <= 'z') ca = static_cast<unsigned char>(ca - 32);
            if (cb >= 'a' && cb <= 'z') cb = static_cast<unsigned char>(cb - 32);
            if (ca != cb) break;
            // Both names end together here, since the bytes were just found equal; a mere prefix
            // has already left the loop.
            if (ca == 0) return i;
        }
    }
    return -1;
}

const EntityEntry* HtmlHostCharTable() { return HtmlHostEntityTable; }

int HtmlHostCodeOfUnicode(uint32_t code) {
    // Besides leaving Latin-1 codes to the caller, this keeps a code of 0 from matching the empty
    // places in the row. 0x2122 stands at index 25 and gives 0x99, which is 153.
    if (code <= 255) return -1;
    for (int i = 0; i < 32; ++i)
        if (HostRow80[i] == code) return 0x80 + i;
    return -1;
}
