// The program's pictures and cursors: toolbar and Sitebox pictures, the busy
// animation, the About emblem and the link cursors, drawn here as text art
// and made into PNG files when they are registered.
#pragma once

void ResRegisterPictures();

// The program's cursors: a link held to be dropped, and a link followed,
// which a second click moves into a new window.
constexpr long CURSOR_RES_LINK_HELD = 1400;
constexpr long CURSOR_RES_LINK_FOLLOWED = 1401;
