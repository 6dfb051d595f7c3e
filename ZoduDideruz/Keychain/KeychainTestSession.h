#pragma once
// A private Secret Service for the keychain tests: a session bus of their own (no service
// activation) and an unlocked gnome-keyring-daemon on it, with every file in a temporary folder,
// so the user's keyring is never touched. DBUS_SESSION_BUS_ADDRESS points at the bus while it
// lives. The process keeps one session bus connection for good, so a test program starts one
// such bus (the keyring daemon on it may be restarted).

#include "Tests/Support/PrivateSessionBus.h"
#include "Tests/Support/RunLoopPump.h"
#include "ZoduDideruz/Keychain/Platform/Linux/YKeychainLinux.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace halvane::test {

// Waits, turning the main loop, until the keychain's queued calls are done: a write made on the
// main thread reaches the store after the call has returned, so a tool that reads the store
// behind the program's back (secret-tool) asks only after this.
inline bool keyringSettled(YKeychainLinux* keychain, double seconds = 30)
{
    return pumpUntil([keychain] { return keychain->isIdle(); }, seconds);
}

class SecretServiceSession {
public:
    SecretServiceSession() = default;
    SecretServiceSession(const SecretServiceSession&) = delete;
    SecretServiceSession& operator=(const SecretServiceSession&) = delete;
    ~SecretServiceSession() { stop(); }

    // Empty on success, else what failed.
    std::string start()
    {
        if (std::string failed = bus_.start(); !failed.empty()) return failed;
        folder_ = bus_.folder();
        for (const char* sub : {"/runtime", "/data", "/config", "/cache"})
            mkdir((folder_ + sub).c_str(), 0700);
        return startKeyring();
    }

    // Starts the keyring daemon (again), unlocked; empty on success.
    std::string startKeyring()
    {
        stopKeyring();
        int passwordPipe[2];
        if (pipe2(passwordPipe, O_CLOEXEC) != 0) return "pipe";
        keyring_ = spawn({"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"},
                         passwordPipe[0], -1);
        close(passwordPipe[0]);
        // The keyring's password; with no line at all the daemon makes no login keyring.
        bool written = write(passwordPipe[1], "\n", 1) == 1;
        close(passwordPipe[1]);
        if (!written) return "password pipe";
        // Waits on the bus itself for the name, bounded.
        if (std::system("gdbus wait --session --timeout 20 org.freedesktop.secrets") != 0)
            return "gnome-keyring-daemon did not appear on the bus";
        return {};
    }

    void stopKeyring() { end(&keyring_); }
    // Stops or continues the keyring daemon, so that calls to it stall.
    void pauseKeyring(bool paused)
    {
        if (keyring_ > 0) kill(keyring_, paused ? SIGSTOP : SIGCONT);
    }

    void stop()
    {
        end(&keyring_);
        bus_.stop();
        folder_.clear();
    }

private:
    static void end(pid_t* pid)
    {
        if (*pid <= 0) return;
        kill(*pid, SIGKILL);
        waitpid(*pid, nullptr, 0);
        *pid = -1;
    }

    // Runs the program with stdin from `input` (else /dev/null) and `keep` left open, its home
    // and XDG folders in ours; output goes to /dev/null. The child dies with the test program.
    pid_t spawn(const std::vector<std::string>& arguments, int input, int keep)
    {
        // Everything the child needs is made before the fork: the program may have threads.
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        std::vector<std::string> own = {"HOME=" + folder_, "XDG_RUNTIME_DIR=" + folder_ + "/runtime",
                                        "XDG_DATA_HOME=" + folder_ + "/data",
                                        "XDG_CONFIG_HOME=" + folder_ + "/config",
                                        "XDG_CACHE_HOME=" + folder_ + "/cache"};
        std::vector<char*> envp;
        for (char** at = environ; *at; ++at) {
            std::string entry = *at;
            bool replaced = false;
            for (const std::string& mine : own)
                if (entry.compare(0, mine.find('=') + 1, mine, 0, mine.find('=') + 1) == 0) replaced = true;
            if (!replaced) envp.push_back(*at);
        }
        for (std::string& mine : own)
            envp.push_back(mine.data());
        envp.push_back(nullptr);
        pid_t pid = fork();
        if (pid != 0) return pid;
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        int null = open("/dev/null", O_RDWR);
        dup2(input >= 0 ? input : null, 0);
        dup2(null, 1);
        dup2(null, 2);
        if (keep >= 0) fcntl(keep, F_SETFD, 0);
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }

    PrivateSessionBus bus_;
    std::string folder_;
    pid_t keyring_ = -1;
};

} // namespace halvane::test
