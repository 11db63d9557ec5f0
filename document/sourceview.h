// The HTML source view: a read-only window showing the page's HTML, one
// source line per paragraph of its text edit.  So far its scrolling, which
// the TEXTAREA windows of forms and the editor's palettes use too.
#pragma once
#include <cstdint>

#include "kit/types.h"

// The height of one line of the text edit's font.
int32_t SourceLineHeight(TXEDIT tx);
// Scrolls the text edit of the window by the scroll code (line up and down,
// page up and down, thumb at pos): by lines and by a window's client height,
// or sideways by the width of a blank in the window's font and by its
// client width.  Other codes do nothing.
void SourceVScroll(WINDOW win, TXEDIT tx, int code, int pos);
void SourceHScroll(WINDOW win, TXEDIT tx, int code, int pos);
