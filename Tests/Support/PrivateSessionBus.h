#pragma once
// A session bus of a test's own: dbus-daemon with a private configuration (a socket in a
// temporary folder, no service activation), so the machine's bus is never touched.
// DBUS_SESSION_BUS_ADDRESS points at it while it runs. The daemon ends with the test program.

#include <sys/types.h>

#include <optional>
#include <string>

namespace halvane::test {

class PrivateSessionBus {
public:
    PrivateSessionBus() = default;
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;
    ~PrivateSessionBus() { stop(); }

    // Empty on success, else what failed.
    std::string start();
    // Ends the daemon and gives the environment back.
    void stop();

    const std::string& address() const { return address_; }
    // The temporary folder, for the files of programs on the bus.
    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
    std::string address_;
    std::optional<std::string> saved_;
    pid_t daemon_ = -1;
};

// Reads one line (without its end) from the descriptor within the time-out; empty when none came.
std::string readLineWithin(int fd, int timeoutMilliseconds);

} // namespace halvane::test
