#pragma once
// A private Secret Service for the keychain tests: a session bus of their own (no service
// activation) and an unlocked gnome-keyring-daemon on it, with every file in a temporary folder,
// so the user's keyring is never touched. DBUS_SESSION_BUS_ADDRESS points at the bus while it
// lives. The process keeps one session bus connection for good, so a test program starts one
// such bus (the keyring daemon on it may be restarted).

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace halvane::test {

class SecretServiceSession {
public:
    SecretServiceSession() = default;
    SecretServiceSession(const SecretServiceSession&) = delete;
    SecretServiceSession& operator=(const SecretServiceSession&) = delete;
    ~SecretServiceSession() { stop(); }

    // Empty on success, else what failed.
    std::string start()
    {
        const char* tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/halvane-keyring-XXXXXX";
        if (!mkdtemp(pattern.data())) return "temporary folder";
        folder_ = pattern;
        for (const char* sub : {"/runtime", "/data", "/config", "/cache"})
            mkdir((folder_ + sub).c_str(), 0700);
        std::string config = folder_ + "/session.conf";
        std::ofstream(config)
            << "<busconfig><type>session</type><listen>unix:path=" << folder_
            << "/socket</listen><auth>EXTERNAL</auth><policy context=\"default\">"
               "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
               "<allow own=\"*\"/></policy></busconfig>\n";
        int addressPipe[2];
        if (pipe2(addressPipe, O_CLOEXEC) != 0) return "pipe";
        std::string printAddress = "--print-address=" + std::to_string(addressPipe[1]);
        bus_ =
            spawn({"dbus-daemon", "--nofork", "--config-file=" + config, printAddress}, -1, addressPipe[1]);
        close(addressPipe[1]);
        std::string address = readLine(addressPipe[0], 10000);
        close(addressPipe[0]);
        if (address.empty()) return "dbus-daemon gave no address";
        const char* previous = getenv("DBUS_SESSION_BUS_ADDRESS");
        saved_ = previous ? previous : "";
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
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
        end(&bus_);
        if (saved_) {
            if (saved_->empty())
                unsetenv("DBUS_SESSION_BUS_ADDRESS");
            else
                setenv("DBUS_SESSION_BUS_ADDRESS", saved_->c_str(), 1);
            saved_.reset();
        }
        if (!folder_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder_, ignored);
            folder_.clear();
        }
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

    static std::string readLine(int fd, int timeoutMs)
    {
        std::string line;
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, timeoutMs) <= 0) return {};
            char c;
            if (read(fd, &c, 1) != 1) return {};
            if (c == '\n') return line;
            line += c;
        }
    }

    std::string folder_;
    std::optional<std::string> saved_;
    pid_t bus_ = -1;
    pid_t keyring_ = -1;
};

} // namespace halvane::test
