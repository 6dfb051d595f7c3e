#include "Client/Desktop/Sources/App/Screenshot/HVHalvaneProgram.h"

#include "Client/Desktop/Sources/App/Screenshot/HVProgramCommandLine.h"
#include "Client/Desktop/Sources/App/Screenshot/HVScreenshotCommand.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YThread.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The window program's path: "halvane-desktop" in this program's folder.
std::string windowProgramPath()
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return {};
    std::string path(self, size_t(length));
    return path.substr(0, path.rfind('/') + 1) + "halvane-desktop";
}

int runWindowProgram(char** argv)
{
    const std::string program = windowProgramPath();
    if (!program.empty()) execv(program.c_str(), argv);
    const int error = errno;
    std::fprintf(stderr, "halvane: cannot start the window program %s: %s\n",
                 program.empty() ? "halvane-desktop" : program.c_str(), std::strerror(error));
    return 1;
}

} // namespace

int HVRunHalvane(int argc, char** argv, void (*registerLinkedModules)())
{
    // Answered here, without starting the window program.
    if (const int status = HVProgramCommandLine::answer(argc, argv); status >= 0) return status;
    // Decided before anything is set up: the window program sets itself up on its own.
    if (!HVScreenshotCommandRequested(argc, argv)) return runWindowProgram(argv);
    std::signal(SIGPIPE, SIG_IGN);
    // A file-size limit makes the write fail with EFBIG and the command report it, instead of
    // the signal ending the program with its temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    YThread::initializeMainThread();
    registerLinkedModules();
    const int status = HVRunScreenshotProgram(argc, argv);
    YClassFactory::releaseSharedFactory();
    return status;
}
