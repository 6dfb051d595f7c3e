/*
 * Holds one process-wide path behind a mutex and returns it by value, so a later set leaves
 * strings already handed out unchanged.
 */
#include "RDP/portability/WinConfigurationFolder.h"

#include <mutex>

namespace {

std::mutex& folderLock()
{
    // Never deleted, so the lock stays usable during static destruction at exit.
    static auto* lock = new std::mutex;
    return *lock;
}

std::string& folder()
{
    static auto* path = new std::string("/etc/wpl");
    return *path;
}

} // namespace

namespace wpl {

std::string configurationFolder()
{
    std::lock_guard guard(folderLock());
    return folder();
}

std::string configurationFile(const char* name) { return configurationFolder() + "/" + name; }

void setConfigurationFolder(const std::string& path)
{
    std::lock_guard guard(folderLock());
    folder() = path;
}

} // namespace wpl
