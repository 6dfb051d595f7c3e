#pragma once
// avahi-daemon for tests: each side of a test-made network runs its own daemon on a system bus
// of its own (its own dbus-daemon), with a private /run/avahi-daemon in a mount namespace of its
// own; avahi-publish announces the peer's services.

#include "Tests/Support/NetworkNamespace.h"
#include "Tests/Support/TestDaemon.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace avahi_test {

using halvane::test::PeerNamespace;
using halvane::test::TestDaemon;

// Points the system bus at a path of the test's choosing while it lives.
class SystemBusAddress {
public:
    explicit SystemBusAddress(const std::string& address)
    {
        if (const char* previous = std::getenv(kVariable)) saved_ = previous;
        setenv(kVariable, address.c_str(), 1);
    }
    ~SystemBusAddress()
    {
        if (saved_)
            setenv(kVariable, saved_->c_str(), 1);
        else
            unsetenv(kVariable);
    }

private:
    static constexpr const char* kVariable = "DBUS_SYSTEM_BUS_ADDRESS";
    std::optional<std::string> saved_;
};


// A dbus-daemon for one side's system bus; ready once it prints its address.
inline std::string startBus(TestDaemon& bus)
{
    bus.writeFile("bus.conf", "<busconfig><type>system</type><listen>unix:path=" + bus.path("socket") +
                                  "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                  "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                  "<allow own=\"*\"/></policy></busconfig>\n");
    return bus.start({"sh", "-c",
                      "dbus-daemon --nofork --config-file=bus.conf --print-address=1 | "
                      "{ read address; echo 0 > port; exec cat; }"},
                     0);
}

// avahi-daemon for one side, under the host name, on that side's bus. Its mount namespace has
// /run of its own, and a user database where the daemon's user is the namespace's root (the
// only user the user namespace maps), so that it may own its runtime folder.
inline std::string startAvahi(TestDaemon& daemon, const TestDaemon& bus, const std::string& hostName)
{
    daemon.writeFile("avahi-daemon.conf", "[server]\nhost-name=" + hostName +
                                              "\nuse-ipv4=yes\nuse-ipv6=yes\nenable-dbus=yes\n"
                                              "[wide-area]\nenable-wide-area=no\n"
                                              "[publish]\npublish-hinfo=no\npublish-workstation=no\n");
    daemon.writeFile("passwd", "root:x:0:0:root:/root:/bin/sh\navahi:x:0:0:avahi:/nonexistent:/usr/sbin/nologin\n");
    daemon.writeFile("group", "root:x:0:\navahi:x:0:\n");
    daemon.writeFile("inside.sh", "set -e\nmount -t tmpfs tmpfs /run\nmkdir /run/avahi-daemon\n"
                                  "mount --bind passwd /etc/passwd\nmount --bind group /etc/group\n"
                                  "mkdir -p services\n"
                                  "if [ -d /etc/avahi/services ]; then mount --bind services /etc/avahi/services; fi\n"
                                  "exec avahi-daemon -f avahi-daemon.conf --no-drop-root --no-chroot --no-rlimits\n");
    return daemon.start({"sh", "-c",
                         "export DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + bus.path("socket") +
                             "; unshare -m --propagation private sh inside.sh 2>&1 | while read line; do "
                             "echo \"$line\"; case \"$line\" in *'startup complete'*) echo 0 > port;; esac; done"},
                        0);
}

// Both sides' buses and daemons; the test process browses on the local one.
class AvahiPair {
public:
    explicit AvahiPair(PeerNamespace& peer) : peer_(peer) {}
    ~AvahiPair()
    {
        // Programs of the peer's side go from there, before the namespace does.
        peer_.run([this] {
            publishers_.clear();
            peerAvahi_.stop();
            peerBus_.stop();
        });
    }

    std::string start()
    {
        std::string failure = startBus(localBus_);
        if (failure.empty()) failure = startAvahi(localAvahi_, localBus_, "hvlocal");
        peer_.run([&] {
            if (failure.empty()) failure = startBus(peerBus_);
            if (failure.empty()) failure = startAvahi(peerAvahi_, peerBus_, "hvpeer");
        });
        return failure;
    }

    std::string localBusAddress() const { return "unix:path=" + localBus_.path("socket"); }
    TestDaemon& localAvahi() { return localAvahi_; }
    std::string restartLocalAvahi()
    {
        std::remove(localAvahi_.path("port").c_str());
        return startAvahi(localAvahi_, localBus_, "hvlocal");
    }

    // avahi-publish on the peer's side with the arguments; ready once the daemon has it.
    std::string publish(const std::string& arguments)
    {
        auto publisher = std::make_unique<TestDaemon>("avahi-publish");
        std::string failure;
        peer_.run([&] {
            failure = publisher->start({"sh", "-c",
                                        "export DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + peerBus_.path("socket") +
                                            "; avahi-publish " + arguments +
                                            " 2>&1 | while read line; do echo \"$line\"; case \"$line\" in "
                                            "Established*) echo 0 > port;; esac; done"},
                                       0);
        });
        publishers_.push_back(std::move(publisher));
        return failure;
    }
    // Ends the publishers (in the order published) at once, so their goodbyes go out together.
    void withdraw(std::initializer_list<size_t> indexes)
    {
        peer_.run([&] {
            for (size_t index : indexes) publishers_[index]->stop();
        });
    }

private:
    PeerNamespace& peer_;
    TestDaemon localBus_{"avahi-bus"}, localAvahi_{"avahi-daemon"};
    TestDaemon peerBus_{"avahi-bus"}, peerAvahi_{"avahi-daemon"};
    std::vector<std::unique_ptr<TestDaemon>> publishers_;
};

} // namespace avahi_test
