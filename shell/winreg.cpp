#include "shell/winreg.h"

// No page window exists yet, so none can hold the pointer.
void WinReleasePointer() {}
