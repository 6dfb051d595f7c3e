/*
 * Swaps the program's file name in /proc/self/exe for "screenshots" and creates that folder, using
 * /tmp/screenshots when the link cannot be read.
 */
#include "Tests/Support/ScreenshotFolder.h"

#include <sys/stat.h>
#include <unistd.h>

namespace halvane::test {

std::string screenshotFolder()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string folder = length > 0 ? std::string(path, size_t(length)) : std::string("/tmp/x");
    folder = folder.substr(0, folder.rfind('/')) + "/screenshots";
    mkdir(folder.c_str(), 0755);
    return folder;
}

} // namespace halvane::test
