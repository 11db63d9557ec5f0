// Entity tables for reading and writing character references, and the texts
// the writer puts in place of characters that need one.
#pragma once
#include <cstdint>

struct EntityEntry {
    // '&' and the entity name, or '@' and a glyph name for a Latin-1 character
    // that has no entity name (written as a numeric reference).
    const char* name;
    uint8_t code;
};

// The ISO-8859-1 table and the host table (the Windows ANSI set): 100 rows each,
// ended by a row with a null name.  On this platform both hold the same rows.
extern const EntityEntry HtmlLatin1EntityTable[];
extern const EntityEntry* const HtmlHostEntityTable;
constexpr int ENTITY_TABLE_ROWS = 100;

struct WinCharEntry {
    uint8_t code;
    const char* text;
};
// The Windows characters that ISO-8859-1 lacks, with the text written for each;
// ended by a row with a null text.
extern const WinCharEntry WinCharTable[];

// The text written in place of each host character, or null when the character
// is written as itself.  Valid after HtmlInitTables.
const char* HtmlCharText(unsigned char c);

// The host code (Windows-1252, whose 0x80 to 0x9F row holds characters that
// Latin-1 lacks) of a Unicode character above 255; -1 when the host set has
// no such character.
int HtmlHostCodeOfUnicode(uint32_t code);

// Row of the host table for an entity name given without its '&': an exact
// match first, then one ignoring the case of ASCII letters; -1 when unknown.
int HtmlFindEntity(const char* name);
const EntityEntry* HtmlHostCharTable();

// Called once by HtmlInitTables.
void EntityBuildCharTextTable();
