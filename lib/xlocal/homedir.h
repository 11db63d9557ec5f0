// Where the program's home directory is, and how a private folder is made.
#pragma once
#include <string>

// The home directory by its rule, without a trailing separator:
// $PELICARTE_HOME when set, else $XDG_CONFIG_HOME/pelicarte, else
// ~/.config/pelicarte.  Read anew from the environment at every call.
std::string NameHomeDirByRule();
// Makes the folder and any missing parents, each with mode 0700 (folders
// already there are left as they are).  True when the path is a folder
// afterwards.
bool NameMakePrivateDirs(const std::string& path);
