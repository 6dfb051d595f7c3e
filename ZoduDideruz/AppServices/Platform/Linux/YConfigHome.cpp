#include "ZoduDideruz/AppServices/Platform/Linux/YConfigHome.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

std::string absoluteVariable(const char* name)
{
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

std::string homeFolder()
{
    std::string home = absoluteVariable("HOME");
    if (!home.empty()) return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

} // namespace

std::string YConfigHomeFolder()
{
    std::string config = absoluteVariable("XDG_CONFIG_HOME");
    if (!config.empty()) return config;
    std::string home = homeFolder();
    return home.empty() ? std::string() : home + "/.config";
}
