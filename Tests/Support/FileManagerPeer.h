#pragma once
// The desktop file manager's stand-in (Tests/FileManager1/file_manager1.py) on the test's own
// session bus: started and asked for readiness, each call it answered read back as its line.

#include <sys/types.h>

#include <string>

namespace halvane::test {

class FileManagerPeer {
public:
    FileManagerPeer() = default;
    FileManagerPeer(const FileManagerPeer&) = delete;
    FileManagerPeer& operator=(const FileManagerPeer&) = delete;
    ~FileManagerPeer();

    // True once the stand-in owns its name on the session bus DBUS_SESSION_BUS_ADDRESS names.
    bool start();
    // The next call, "<method> <uri>... startup=<id>"; empty when none came within half a minute.
    std::string nextCall();

private:
    pid_t pid_ = -1;
    int toPeer_ = -1;
    int fromPeer_ = -1;
};

// Whether the stand-in can run here: the bus daemon and Debian's python3-dbus and python3-gi.
bool fileManagerPeerAvailable();

} // namespace halvane::test
