#pragma once
// Test peers of the SSH tunnel connector: the shared sshd of the SSH tests, also listening on
// two more loopback ports whose connections are offered fewer ways to log in (keyboard-
// interactive only, public key only), so one server serves every login kind.

#include "ZoduDideruz/SSH/SSHTestServer.h"

#include <signal.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace halvane::test::ssh {

// Ports of a server after addRestrictedPorts.
struct RestrictedPorts {
    int keyboardInteractiveOnly = 0;
    int publicKeyOnly = 0;
};

// The listening sshd of the server: the process whose command line names its configuration.
inline int listenerProcess(const SSHServer& server)
{
    const std::string config = server.path("sshd_config");
    DIR* proc = opendir("/proc");
    if (!proc) return -1;
    int found = -1;
    while (dirent* entry = readdir(proc)) {
        int pid = atoi(entry->d_name);
        if (pid <= 0) continue;
        std::string line = readFile("/proc/" + std::string(entry->d_name) + "/cmdline");
        std::replace(line.begin(), line.end(), '\0', ' ');
        if (line.find("sshd") != std::string::npos && line.find(config) != std::string::npos &&
            line.find(" -D") != std::string::npos && line.find("unshare") == std::string::npos &&
            line.find("mount") == std::string::npos)
            found = pid;
    }
    closedir(proc);
    return found;
}

// Sends the signal to every process the listening sshd made (one per connection and its
// helpers), not to the listener itself: SIGSTOP holds a connection's server side still, SIGCONT
// lets it go on, SIGKILL ends it.
inline int signalConnections(const SSHServer& server, int signalNumber)
{
    int listener = listenerProcess(server);
    if (listener <= 0) return 0;
    std::vector<int> family{listener};
    for (bool grew = true; grew;) {
        grew = false;
        DIR* proc = opendir("/proc");
        if (!proc) break;
        while (dirent* entry = readdir(proc)) {
            int pid = atoi(entry->d_name);
            if (pid <= 0 || std::find(family.begin(), family.end(), pid) != family.end()) continue;
            std::string stat = readFile("/proc/" + std::string(entry->d_name) + "/stat");
            size_t close = stat.rfind(')');
            int parent = 0;
            char state;
            if (close == std::string::npos ||
                sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) != 2)
                continue;
            if (std::find(family.begin(), family.end(), parent) != family.end()) {
                family.push_back(pid);
                grew = true;
            }
        }
        closedir(proc);
    }
    for (size_t i = 1; i < family.size(); ++i)
        kill(family[i], signalNumber);
    return static_cast<int>(family.size()) - 1;
}

// Adds the two restricted ports to the server's configuration and starts a fresh sshd on it; an
// empty answer means it listens on them.
inline std::string addRestrictedPorts(SSHServer& server, RestrictedPorts* ports)
{
    ports->keyboardInteractiveOnly = freeLoopbackPort();
    ports->publicKeyOnly = freeLoopbackPort();
    while (ports->publicKeyOnly == ports->keyboardInteractiveOnly)
        ports->publicKeyOnly = freeLoopbackPort();
    std::ofstream config(server.path("sshd_config"), std::ios::app);
    config << "ListenAddress 127.0.0.1:" << ports->keyboardInteractiveOnly << "\n"
           << "ListenAddress 127.0.0.1:" << ports->publicKeyOnly << "\n"
           << "Match LocalPort " << ports->keyboardInteractiveOnly << "\n"
           << "    PasswordAuthentication no\n    PubkeyAuthentication no\n"
           << "Match LocalPort " << ports->publicKeyOnly << "\n"
           << "    PasswordAuthentication no\n    KbdInteractiveAuthentication no\n";
    config.close();
    if (std::string failure = server.restart(); !failure.empty()) return "sshd did not restart: " + failure;
    return {};
}

} // namespace halvane::test::ssh
