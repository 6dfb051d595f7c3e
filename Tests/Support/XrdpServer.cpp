#include "Tests/Support/XrdpServer.h"

namespace halvane::test {

std::string XrdpServer::start(const std::string& extraGlobals, const std::string& address, int port)
{
    if (port <= 0) port = freeLoopbackPort();
    daemon_.acceptOn(address);
    // xrdp reads no address setting: the listener's address goes into the port's tcp:// form, and
    // no --port option overrides it (either way it would listen on every address). Standard RDP
    // security without a certificate: the negotiation answers at once.
    daemon_.writeFile(
        "xrdp.ini", "[Globals]\nini_version=1\nfork=false\nport=tcp://" + address + ":" + std::to_string(port) +
                        "\nsecurity_layer=negotiate\ncrypt_level=none\ncertificate=\nkey_file=\n" +
                        extraGlobals + "\n[Logging]\nLogFile=" + daemon_.path("xrdp.log") +
                        "\nLogLevel=DEBUG\nEnableSyslog=false\nEnableConsole=false\n");
    return daemon_.start(
        {"xrdp", "--nodaemon", "--config", daemon_.path("xrdp.ini")}, port);
}

} // namespace halvane::test
