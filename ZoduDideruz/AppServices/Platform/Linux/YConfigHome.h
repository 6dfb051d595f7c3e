#pragma once
// The user's configuration folder: $XDG_CONFIG_HOME when it holds an absolute path, else
// ~/.config (HOME, or the account's home folder when HOME is unset or relative).

#include <string>

// Empty when no home folder is known either.
std::string YConfigHomeFolder();
