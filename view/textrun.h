// Text runs: measuring a run of text in the window's current font, and
// drawing one with the underlines and the sub- and superscript shift that the
// view draws itself (the kit draws only bold and italic).
#pragma once
#include <cstdint>

#include "kit/types.h"

struct PageView;

// Pixels across of count bytes (-1: up to the NUL); 0 for count 0.
int32_t ViewTextWidth(WINDOW window, const char* text, int32_t count);
// Draws the run at x with its baseline at y (nothing right of the kit's
// coordinates, where no window shows it), without its trailing blanks
// (spaces, tabs, LFs, CRs): moved down (subscript) or up (superscript) by a
// quarter of the size before the shift when the top emphasis entry asks for
// it, and underlined 2 pixels below the baseline (1 for a font without
// descent) when it holds an underline, dashed for the dashed underline.
void ViewDrawTextRun(PageView* view, int32_t x, int32_t y, const char* text, int32_t count);
// The underline under the blanks between words, width pixels from x, when
// the entry at depth (the depth recorded at the first blank) holds one: so a
// link's underline runs under the blanks inside it but not past its end.
// Answers x + width.
int32_t ViewDrawGap(PageView* view, int32_t y, int32_t x, int32_t width, int32_t depth);

// Inside the view: the baseline shift of the top emphasis entry (positive
// for subscript, which moves down), and the underline of an entry's bits
// from x1 to x2 at baseline y.
int32_t ViewBaselineShift(const PageView* view);
void ViewDrawUnderline(PageView* view, uint32_t bits, int32_t x1, int32_t x2, int32_t y);
