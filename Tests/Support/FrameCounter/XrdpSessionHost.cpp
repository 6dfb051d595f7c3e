// Holds an xrdp session server for a script, as the tests start one: xrdp and sesman in their own
// namespaces with the test account, the session's start script the file given. It prints
// "port P", "home H" and "log L" (the session log the start script may append to), one a line,
// once the server listens, and stops the server with everything it started when its standard
// input ends or a SIGTERM, SIGINT or SIGHUP comes (a signal's default end would leave the
// server's namespace running).
//     XrdpSessionHost CERTIFICATE KEY START-SCRIPT

#include "Tests/Support/XrdpSessionServer.h"

#include <signal.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// Without SA_RESTART the read of the standard input fails with EINTR, and main returns.
void xrdpSessionHostStopOnSignals()
{
    struct sigaction action {};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        sigaction(number, &action, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: XrdpSessionHost CERTIFICATE KEY START-SCRIPT\n";
        return 2;
    }
    const std::vector<std::string> missing = halvane::test::XrdpSessionServer::missing();
    if (!missing.empty()) {
        std::cerr << "XrdpSessionHost: " << missing.front() << "\n";
        return 2;
    }
    std::ifstream scriptFile(argv[3]);
    std::stringstream script;
    script << scriptFile.rdbuf();
    xrdpSessionHostStopOnSignals();
    halvane::test::XrdpSessionServer server;
    // TLS with the certificate given, 32 bits a pixel, no channels beyond the dynamic ones.
    const std::string globals = std::string("security_layer=tls\ncertificate=") + argv[1] + "\nkey_file=" + argv[2] +
                                "\nmax_bpp=32\nuse_fastpath=both\nallow_channels=true\n[Channels]\ndrdynvc=true\n"
                                "rdpdr=false\nrdpsnd=false\ncliprdr=false\nrail=false";
    const std::string failure = server.start(globals, script.str());
    if (!failure.empty()) {
        std::cerr << "XrdpSessionHost: " << failure << "\n";
        return 1;
    }
    std::cout << "port " << server.port() << "\nhome " << server.home() << "\nlog " << server.sessionLog() << std::endl;
    std::string ignored;
    while (std::getline(std::cin, ignored)) {
    }
    return 0;
}
