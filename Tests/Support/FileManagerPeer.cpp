#include "Tests/Support/FileManagerPeer.h"

#include "Tests/Support/PrivateSessionBus.h"
#include "Tests/Support/SourcePath.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace halvane::test {

bool FileManagerPeer::start()
{
    int input[2];
    int output[2];
    if (pipe2(input, O_CLOEXEC) != 0) return false;
    if (pipe2(output, O_CLOEXEC) != 0) {
        close(input[0]);
        close(input[1]);
        return false;
    }
    std::string script = sourcePath("Tests/FileManager1/file_manager1.py").string();
    pid_ = fork();
    if (pid_ == 0) {
        // The kernel kills the child if its parent dies without running the destructor.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The copies made by dup2 lack the close-on-exec flag, so only descriptors 0 and 1 of the
        // pipes survive execl.
        dup2(input[0], 0);
        dup2(output[1], 1);
        execl("/usr/bin/python3", "python3", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(input[0]);
    close(output[1]);
    toPeer_ = input[1];
    fromPeer_ = output[0];
    return pid_ > 0 && readLineWithin(fromPeer_, 30000) == "ready";
}

std::string FileManagerPeer::nextCall()
{
    return readLineWithin(fromPeer_, 30000);
}

FileManagerPeer::~FileManagerPeer()
{
    if (toPeer_ >= 0) close(toPeer_);
    if (fromPeer_ >= 0) close(fromPeer_);
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

bool fileManagerPeerAvailable()
{
    return access("/usr/bin/dbus-daemon", X_OK) == 0 &&
           std::system("/usr/bin/python3 -c 'import dbus, gi' 2>/dev/null") == 0;
}

} // namespace halvane::test
