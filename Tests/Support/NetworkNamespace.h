#pragma once
// Network namespaces made for a test, so that it can use addresses, routes, firewall rules and
// sysctls of its own without root and without touching the machine's network.
//
// A case runs itself again in a child process of the test program started under "unshare -rn"
// (a user and a network namespace of its own); HALVANE_RUN_IN_NAMESPACES() at the top of the case
// does that outside and lets the body run inside. The peer side lives in a second network
// namespace entered by one thread of the child (PeerNamespace); programs it starts from that
// thread live there too. Without namespaces the case skips, and fails under CI.

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>

namespace halvane::test {

// True inside the child.
bool insideNamespaceChild();
// Runs the current case in a child inside new namespaces and passes or fails with it.
void runCaseInNamespaces();
// Runs a shell command; true when it exits with 0.
bool sh(const std::string& command);

// A thread inside a network namespace of its own that runs what it is handed, one task at a time.
class PeerNamespace {
public:
    PeerNamespace();
    ~PeerNamespace();
    PeerNamespace(const PeerNamespace&) = delete;
    PeerNamespace& operator=(const PeerNamespace&) = delete;

    bool entered() const { return entered_; }
    pid_t tid() const { return tid_; }
    // Runs the task on the thread inside the namespace and returns when it has.
    void run(std::function<void()> task);
    // Runs the shell command inside the namespace; true when it exits with 0.
    bool sh(const std::string& command);
    // Joins this namespace (interface "hv0", 10.77.0.1/24, default route) and the peer's ("hv1",
    // 10.77.0.2/24) by a veth pair; both loopbacks up, the pair's carrier up when it returns true.
    bool link();

private:
    void serve();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> task_;
    bool started_ = false, stopping_ = false, entered_ = false;
    pid_t tid_ = 0;
    std::thread thread_;
};

} // namespace halvane::test

// Outside the namespaces a case runs itself again in a child inside them, and passes or fails
// with it; inside, it runs its body.
#define HALVANE_RUN_IN_NAMESPACES()                                                                          \
    if (!::halvane::test::insideNamespaceChild()) {                                                          \
        ::halvane::test::runCaseInNamespaces();                                                              \
        return;                                                                                              \
    }
