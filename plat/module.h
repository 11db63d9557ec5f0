// The module file name: the path of the running program.
#pragma once
#include <cstdint>
#include <string>

// Copies the program's full path into buf (at most size - 1 bytes and a NUL).
// The module handle is ignored: there is one module.  Answers the length
// copied, or 0 when the path cannot be read or does not fit.
uint32_t GetModuleFileName(void* module, char* buf, uint32_t size);

// The program's full path, or "" when it cannot be read.
std::string PlatModulePath();
// The directory of the program, without a trailing '/'.
std::string PlatModuleDir();
