#include "shell/cmdnote.h"

#include <cstring>

#include "kit/dm.h"

namespace {

// A shortcut text is the last word of a menu text and names keys: "Ctrl+N",
// "Shift+Ctrl+V", "Shift+Return".  Some texts put one blank before it
// ("&Italic Shift+Ctrl+I"), so blanks alone cannot tell it.
bool IsShortcut(const std::string& word) {
    for (const char* key : {"Ctrl+", "Shift+", "Alt+"})
        if (word.compare(0, std::strlen(key), key) == 0) return true;
    return false;
}

void TrimRight(std::string& s, const char* chars) {
    size_t end = s.find_last_not_of(chars);
    s.erase(end == std::string::npos ? 0 : end + 1);
}

}  // namespace

std::string CmdName(const char* text) {
    std::string name;
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '&' && p[1] != '&') continue;
        if (*p == '&') ++p;
        name += *p == '\t' ? ' ' : *p;
    }
    TrimRight(name, " ");
    size_t blank = name.find_last_of(' ');
    if (blank != std::string::npos && IsShortcut(name.substr(blank + 1))) name.erase(blank);
    TrimRight(name, " ");
    TrimRight(name, ".");
    return name;
}

void CmdNoteUnavailable(const char* text) { xvt_dm_post_note("%s is not available yet.", CmdName(text).c_str()); }
