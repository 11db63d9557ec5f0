// The XBM reader: an X bitmap file (a C source holding a bit array) into a
// two-colour kit image.
//
// The file is read as scanf would read it with these formats: two header
// lines "#define %*s %d\n", the first number the width and the second the
// height whatever their names; then "static char %*s = {", where text that
// does not match stops the skip; then for each row, (width + 7) / 8 bytes of
// " 0x%x" each followed by ",".  Within a byte the least significant bit is
// the leftmost pixel, and bits past the width are ignored.  A byte that
// cannot be read repeats the last one read (0 before any); once the file
// ends, or nothing more can be matched, the rest repeats it without reading.
// So an array declared otherwise ("static unsigned char", hot-spot defines
// before it) reads as a blank image of the declared size.  Line ends may be
// LF or CR LF.
//
// Pixels are 0 (the page background colour, entry 0 of the table) and 1
// (the page text colour, entry 1) of an 8-bit colour-mapped image of two
// colours.
#pragma once
#include <cstdio>

#include "kit/types.h"

// The XBM file at path as a kit image; null when it cannot be opened, when
// either header line is missing, when a side is below 1 or above
// GIF_MAX_SIDE or the image has more than GIF_MAX_PIXELS pixels, when the
// budget for pictures refuses it (ImageBudgetAdmit), or when the kit cannot
// make the image.  The caller then shows the broken placeholder.
IMAGE ImageReadXbm(const char* path);
// The same from an open file, read from where it stands; the file stays open.
IMAGE ImageReadXbmFile(FILE* file);
