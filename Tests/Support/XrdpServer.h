#pragma once
// xrdp started for a test: its own xrdp.ini in a temporary folder, listening on a free loopback
// port in the foreground, logging into that folder. Later tests add sessions to its ini.

#include "Tests/Support/TestDaemon.h"

#include <string>

namespace halvane::test {

class XrdpServer {
public:
    XrdpServer() : daemon_("xrdp") {}
    // Empty when it runs; else why not. The extra text is appended to the [Globals] section. It
    // listens on the loopback address and port given, else on 127.0.0.1 and a free port.
    std::string start(const std::string& extraGlobals = "", const std::string& address = "127.0.0.1", int port = 0);
    int port() const { return daemon_.port(); }
    TestDaemon& daemon() { return daemon_; }

private:
    TestDaemon daemon_;
};

} // namespace halvane::test
