#pragma once
// The test portal (Tests/DesktopPortal/desktop_portal.py) as a child of the test program, on the
// session bus of DBUS_SESSION_BUS_ADDRESS: started until it owns its name, told what to hold and
// signal through its standard input, each command waited for (bounded) until it answers "ok".

#include "Tests/Support/PrivateSessionBus.h"
#include "Tests/Support/SourcePath.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace halvane::test {

class DesktopPortalPeer {
public:
    static constexpr const char* kPython = "/usr/bin/python3";
    static constexpr int kTimeoutMilliseconds = 10000;

    // Another test server of the same command protocol may be named instead of the portal, with
    // its arguments.
    explicit DesktopPortalPeer(std::string scriptPath = script(), std::vector<std::string> arguments = {})
        : scriptPath_(std::move(scriptPath)), arguments_(std::move(arguments))
    {
    }
    DesktopPortalPeer(const DesktopPortalPeer&) = delete;
    DesktopPortalPeer& operator=(const DesktopPortalPeer&) = delete;
    ~DesktopPortalPeer() { stop(); }

    static std::string script()
    {
        return sourcePath("Tests/DesktopPortal/desktop_portal.py").string();
    }

    // True once the portal owns its name.
    bool start()
    {
        int input[2];
        int output[2];
        if (pipe2(input, O_CLOEXEC) != 0) return false;
        if (pipe2(output, O_CLOEXEC) != 0) return false;
        std::string path = scriptPath_;
        std::vector<char*> argv = {const_cast<char*>(kPython), path.data()};
        for (std::string& argument : arguments_) argv.push_back(argument.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            dup2(input[0], 0);
            dup2(output[1], 1);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(input[0]);
        close(output[1]);
        toPortal_ = input[1];
        fromPortal_ = output[0];
        return readLineWithin(fromPortal_, kTimeoutMilliseconds) == "ready";
    }

    // True when the portal carried the command out.
    bool command(const std::string& line) { return ask(line) == "ok"; }
    // The line the server answered the command with; empty when none came.
    std::string ask(const std::string& line)
    {
        std::string sent = line + "\n";
        if (write(toPortal_, sent.data(), sent.size()) != static_cast<ssize_t>(sent.size())) return {};
        return readLineWithin(fromPortal_, kTimeoutMilliseconds);
    }

    // Asks the portal to leave the bus and waits until it has ended.
    void stop()
    {
        if (pid_ <= 0) return;
        if (write(toPortal_, "quit\n", 5) == 5) readLineWithin(fromPortal_, kTimeoutMilliseconds);
        close(toPortal_);
        close(fromPortal_);
        // Gone by now unless it hung.
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    std::string scriptPath_;
    std::vector<std::string> arguments_;
    pid_t pid_ = -1;
    int toPortal_ = -1;
    int fromPortal_ = -1;
};

} // namespace halvane::test
