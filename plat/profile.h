// Profile files: the Windows private-profile calls over our own INI reader and
// writer.  A file is lines of "[section]" headers, "key=value" entries and
// ";" comments; readers accept LF and CR LF line ends.
//
// The Windows rules hold: sections and keys compare without regard to ASCII
// case (and without the blanks around them), a missing file, section or key
// answers the default, and the first matching key wins.  A value is the text
// after the first '=' as it stands, except that one pair of quotes around it
// is dropped; the writer quotes a value that would lose its own quotes, so
// that every value reads back exactly as it was written.
//
// A bare file name (no '/') lives in the profile folder; a path is used as it
// is.  Every read goes back to the file: nothing is cached.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The folder of bare profile names (the program's home); null or "" means the
// current directory.
void PlatSetProfileDir(const char* dir);

// Copies the value of key in section into buf (at most size - 1 bytes and a
// NUL) and answers the bytes copied; a missing key gives the default (null
// means "").  A null key lists the section's keys, a null section lists the
// file's sections: each name ends with a NUL and the list with one more; a
// list that does not fit is cut, still ends with two NULs, and answers
// size - 2.
uint32_t GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                 char* buf, uint32_t size, const char* file);

// The value of key as a decimal number: leading blanks skipped, digits read up
// to the first other character, anything without digits or below zero 0,
// anything above the 32-bit range its largest value.  A missing key gives the
// default.
int32_t GetPrivateProfileInt(const char* section, const char* key, int32_t defaultValue,
                             const char* file);

// Sets key in section to value, adding the section and the key when missing.
// A null value deletes the key, a null key deletes the whole section.  A CR or
// LF ends the value (a line end cannot be stored).  The file is rewritten
// through a temporary file in its folder and a rename, keeping its mode, its
// line ends and every line it does not change; a file that cannot be read,
// written or replaced stays as it was and the call answers false.  A section
// holding ']' or a line end, or a key holding '=' or a line end, beginning
// with '[' or ';' or with blanks around it, cannot be stored: false.
bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file);

// The entries of a section as the reads above see them: every key once (the
// first of its name wins, as for GetPrivateProfileString), in file order, its
// value whole with one pair of quotes dropped.  A missing file or section
// gives none.  One read of the file for the whole section.
std::vector<std::pair<std::string, std::string>> PlatProfileReadSection(const char* section, const char* file);

// Replaces every key of the section by the pairs, in one rewrite of the file:
// pairs is "key=value" texts each ended by a NUL, the list by one more NUL (an
// empty list empties the section); a null list deletes the section.  The new
// keys stand where the section's first header stands (a missing section is
// added at the end); its comments stay.  The file is replaced as by
// WritePrivateProfileString, with its rules for what can be stored: a pair
// without '=' or with a key that cannot be stored answers false and writes
// nothing.
bool WritePrivateProfileSection(const char* section, const char* pairs, const char* file);
