/*
 * Locates the programs that tests depend on and detects a CI run, asking the environment and the
 * file system afresh at each call.
 */
#include "Tests/Support/ExternalTool.h"

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <unistd.h>

namespace halvane::test {

std::string findTool(const std::string& name)
{
    // A name with a slash is already a path, so PATH is not searched, as in a shell.
    if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : std::string();
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (dir.empty()) continue;
        std::string candidate = dir + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::string();
}

bool runningUnderCI()
{
    const char* ci = std::getenv("CI");
    return ci && std::strcmp(ci, "true") == 0;
}

std::string halvaneProgramPath()
{
    // A variable that is set but empty counts as unset.
    if (const char* chosen = std::getenv("HALVANE_PROGRAM"); chosen && *chosen) return chosen;
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    const std::string path(self, static_cast<size_t>(n));
    // A test program at /b/Tests/run gives /b/Tests/Client/halvane.
    return path.substr(0, path.rfind('/')) + "/Client/halvane";
}

} // namespace halvane::test
