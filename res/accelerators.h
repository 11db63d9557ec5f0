// The program's accelerator table (the kit's table 9001): keys that give a
// menu command in every window but dialogs.
#pragma once

void ResRegisterAccelerators();
