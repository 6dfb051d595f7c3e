#pragma once
// The folder of the stack's machine-wide files, the registry file "HKLM.reg" and the user table
// "SAM": "/etc/wpl" unless a test set another one before the first use.

#include <string>

namespace wpl {

std::string configurationFolder();
// The path of a file in that folder.
std::string configurationFile(const char* name);
void setConfigurationFolder(const std::string& folder);

} // namespace wpl
