// The font family mapping: a family named by a style sheet, which may come
// from a system with other fonts, made into one this system draws.
//
// StyleMapFont asks the system which family it would really draw for the
// name; when that is not the family asked for, it looks for an installed
// family holding the name, then classifies the name by a table of known
// families (serif, sans-serif, fixed, some with bold or italic implied) and
// falls back to "times", "helvetica" (or "Arial") or "courier", which the
// kit draws in the Liberation faces.
//
// Family names compare without blanks and letter case: "New York",
// "newyork" and "NEW  YORK" are one name.
#pragma once
#include <cstddef>
#include <cstdint>

#include "kit/event.h"
#include "kit/types.h"

// How many installed families the mapping asks the kit for, at most.
constexpr long STYLE_FONT_FAMILIES_MAX = 4096;

// Changes the font's family (already set) to one the system draws, and may
// add bold (0x1) or italic (0x2) to the caller's style bits when the family
// named implies them.  A family the system provides is left alone and the
// bits untouched.  The installed families are asked once, on the first call.
void StyleMapFont(FONT_OBJ font, uint32_t* style);
// The window fonts are mapped in: the first page or Sitebox window, else a
// hidden probe window "Junk", child of the task window, made on first use
// (and again when the kit no longer knows it) and never shown or destroyed.
WINDOW StyleFontProbeWindow();
// The probe window's handler: it ignores every event (answers 0).
long StyleJunkWinHandler(WINDOW win, EVENT* ev);

// True when the pattern matches the text at its start, blanks skipped in both
// before each comparison and letters compared without case; the end of the
// pattern (trailing blanks ignored) matches.  Neither is read past its end.
bool StyleNameMatchAt(const char* pattern, const char* text);
// True when the pattern matches at some position of the text; an empty text
// never holds one.
bool StyleNameContains(const char* pattern, const char* text);
// Null when the pattern does not occur in the requested name; else the first
// of the count installed families that contains the pattern, or "" when
// none does.
const char* StyleNameLookup(const char* pattern, const char* requested, const char* const* installed,
                            size_t count);

// Forgets the installed families, so that the next mapping asks the kit
// again: for tests, which change the kit's font database between runs.
void StyleFontMapReset();
