// The program's toolbar texts: the page window's and the Sitebox window's
// rows of picture buttons (kit/toolbar.h says how a text reads).
#pragma once

constexpr long PAGE_TOOLBAR = 101;
constexpr long Sitebox_toolbar = 102;

void ResRegisterToolbars();
