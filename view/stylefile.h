// The style sheet file: the text form of a sheet (.stl, type
// "application/x-pelistyle"), read into a sheet and written from one.
//
// The file is the header line "STYLE", eleven paragraph lines, an empty
// line, seventeen character-style lines, an empty line, four list-level
// lines, a "Lists" line and an "HR" line, each "key: values".  Lines are
// written with LF and read with LF or CR LF, whole: a line over
// STYLE_LINE_MAX bytes is bad, and no field is cut.  Numbers are 32-bit
// decimal (style bits hexadecimal after "0x"); a number that overflows or
// lies outside its field's range (16 bits for indents and spaces, 0 to 3 for
// an alignment, 0 to 4 for a numbering or bullet style, at most 1000 points
// for a size) is not read, and the line is bad.  In the file the underline
// bit 0x40000 of a font's style is 0x10.  A character style with a font
// keeps no emphasis code in the file: read back, it takes the style number
// as the file holds it.  Image URLs end at white space, which is written
// %XX (a blank %20).
#pragma once
#include <cstddef>
#include <cstdio>

#include "kit/types.h"
#include "view/stylesheet.h"

struct Sitebox;
struct StoreWriter;

constexpr const char* STYLE_MIME_TYPE = "application/x-pelistyle";
// The longest line read; a longer one is bad.
constexpr size_t STYLE_LINE_MAX = 64 * 1024;

// Reads the sheet named by a local path, or starts the fetch of a remote one,
// into the sheet given or, when none is given, into a new copy of the
// built-in sheet under the name, appended to the list (and to the Styles
// Sheet dialog's list when one is given) and current.  A URL answers that
// sheet at once, still holding what it held, and its fetch (LoadStyleSheet,
// with the referrer) fills it later.  A file that cannot be opened (string
// 273) or that does not begin with the header line (275) gives the error box
// and null, and nothing is appended; bad lines give one warning (277) after
// the whole file was read, and every good line is applied.
StyleSheet* StyleLoad(const char* name, WINDOW dialog, StyleSheet* sheet, const char* referrer);
// Reads an opened file as StyleLoad reads a local one, the name serving the
// messages and a new sheet; the caller closes the file.  Reading clears the
// sheet's STYLE_PENDING: no transfer fills it any longer.
StyleSheet* StyleReadFile(FILE* file, const char* name, WINDOW dialog, StyleSheet* sheet);

// Writes the sheet's text to the writer (a null writer writes nothing).
// With a relocation mode other than 0 (a Save As image copying mode), each
// bullet image and then the rule image is first carried to the target's
// place as SaveTargetName decides: a resource it gives a new name is copied
// there (CopyURLToFilePlain, from its URL resolved against the sheet's name)
// and the sheet names the copy from then on.  The copy runs beside the save
// and tells the user when it fails; one that cannot be started ends the
// save with its answer (0 or less) before anything is written.  Answers 1 and
// clears STYLE_MODIFIED; 0 when the writer failed.
int StyleSave(StoreWriter* writer, const char* target, StyleSheet* sheet, int mode, Sitebox* context);
// Stores the current sheet at its name, copying its relative images beside
// it (SaveStyleSheetToURL, mode 1); the built-in sheet and a sheet without a
// name, with an empty one or named ">> Default <<" go to default.stl in the
// home directory.  Answers what SaveStyleSheetToURL answers.
int StyleSaveCurrent();
