#pragma once
// A server program started for a test: its own temporary folder (its working directory, for
// configuration, pid and log files), its own process group, standard output and error captured
// in "output.log" of that folder, a bounded wait until its 127.0.0.1 port accepts, and stop and
// reap (the whole group) when the object goes. The program also ends when the test program dies.

#include "Tests/Support/LoopbackPort.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace halvane::test {

class TestDaemon {
public:
    // Makes the folder ("/tmp/halvane-<name>.XXXXXX").
    explicit TestDaemon(const std::string& name);
    ~TestDaemon();
    TestDaemon(const TestDaemon&) = delete;
    TestDaemon& operator=(const TestDaemon&) = delete;

    const std::string& dir() const { return dir_; }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    void writeFile(const std::string& name, const std::string& content) const;
    std::string readFile(const std::string& name) const;

    // Runs the program (looked up on PATH when it has no slash) with the arguments and waits up
    // to the time-out until 127.0.0.1:port accepts. Empty when it runs; else why not, with its
    // output. With port 0 the program picks its own (binding port 0) and, once it listens, writes
    // the number and a line end to the file "port" of its folder; port() then answers it (a peer
    // without a port writes 0 once it is ready). The bound is generous because it is only reached
    // on failure, and an interpreter's start-up on a machine busy with parallel builds can take
    // more than ten seconds.
    std::string start(const std::vector<std::string>& argv, int port, double timeoutSeconds = 30.0);
    // The loopback address (IPv4, dotted) whose port start() waits for, 127.0.0.1 unless set
    // before start().
    void acceptOn(const std::string& address) { address_ = address; }
    // Once started, waits the same way until another port of the program accepts too (a program
    // with two listeners, the second ready later), on the loopback address given (IPv4 or IPv6)
    // or the one of start(). Empty when it does; else why not.
    std::string waitForPort(int port, double timeoutSeconds = 30.0, const std::string& address = "");
    // The same until a connection to that port is greeted with these first bytes (a server that
    // speaks first, such as an RFB server's version line): some accept well before they serve.
    std::string waitForGreeting(int port, const std::string& greeting, double timeoutSeconds = 30.0,
                                const std::string& address = "");
    // SIGTERM to the group, then SIGKILL after a bounded wait; reaps. Safe to call twice.
    void stop();
    // SIGKILL to the group at once, reaped: the program ends without closing anything itself, as
    // a connection cut under a client looks (no goodbye on the wire).
    void kill();
    bool running() const { return pid_ > 0; }
    // The program's process id while it runs (a way into its namespaces through /proc), else -1.
    int pid() const { return pid_; }
    int port() const { return port_; }

    // The captured output, and a file of the folder (for example the program's own log), waited
    // for until it contains the text or the time-out passes. True when it does.
    std::string output() const { return readFile("output.log"); }
    bool waitForText(const std::string& name, const std::string& text, double timeoutSeconds = 15.0) const;
    // The same with a test of the whole content, asked again whenever a file of the folder changes.
    bool waitForContent(const std::string& name, const std::function<bool(const std::string&)>& done,
                        double timeoutSeconds = 15.0) const;
    // Until the file of the folder (a path below it) is gone: deleted or renamed away.
    bool waitForRemoval(const std::string& name, double timeoutSeconds = 15.0) const;

private:
    int connectTo(int port, const std::string& address) const;
    // The folder a file of the folder (a path below it) lies in.
    std::string folderOf(const std::string& name) const;
    bool waitOnFolder(const std::string& folder, uint32_t events, const std::function<bool()>& done,
                      double timeoutSeconds) const;
    bool acceptsConnections(int port, const std::string& address) const;
    std::string waitForAnnouncedPort(double timeoutSeconds);
    bool waitForExit(double timeoutSeconds);

    std::string dir_;
    int pid_ = -1;
    int pidDescriptor_ = -1;
    int port_ = 0;
    std::string address_ = "127.0.0.1";
};

} // namespace halvane::test
