// The program's pictures and cursors: toolbar and Sitebox pictures, the busy
// animation, the About emblem and the link cursors, drawn here as text art
// and made into PNG files when they are registered.
#pragma once

void ResRegisterPictures();
