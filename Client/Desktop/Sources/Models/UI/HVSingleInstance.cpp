/*
 * Finds the shared instance through the class factory and prepares the folder for its socket.
 * socketPath() makes the folder, checks it and narrows its mode, and returns an empty path when a
 * check fails.
 */
#include "Client/Desktop/Sources/Models/UI/HVSingleInstance.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

const YClassName HVSingleInstance::kClassName = "HVSingleInstance";

void* HVSingleInstance::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<HVSingleInstance> HVSingleInstance::shared()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    return factory ? YCast<HVSingleInstance>(factory->sharedInstance(true, kClassName)) : nullptr;
}

std::string HVSingleInstance::socketPath()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/') {
        YLog("SingleInstance", nullptr, kYLogLevelWarn,
             "no XDG_RUNTIME_DIR, running without one-instance check.");
        return {};
    }
    const std::string folder = std::string(runtime) + "/halvane";
    // Fails when the folder exists already, so the result is not read; lstat() below decides.
    mkdir(folder.c_str(), 0700);
    struct stat info {};
    // The folder must be ours and a real folder, never a link someone else put there.
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) return {};
    // mkdir() leaves an existing folder's mode alone: 0755 & 077 is 055, so such a folder is
    // narrowed here.
    if ((info.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) return {};
    return folder + "/instance";
}
