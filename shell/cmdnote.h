// The note a command gives while the work that carries it out is missing.
#pragma once
#include <string>

// The command's name as the note shows it: its text without the "&" marks,
// the shortcut text after it and the dots of a dialog opener.
// "Search Ser&ver..." is "Search Server", "Cu&t    Ctrl+X" is "Cut".
std::string CmdName(const char* text);
// The kit note "NAME is not available yet.", NAME the command's name.  Menu
// items, accelerators, toolbar buttons and command keys all give it, so that
// no command the user gives is silent.
void CmdNoteUnavailable(const char* text);
