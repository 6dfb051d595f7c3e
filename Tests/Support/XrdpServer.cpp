#include "Tests/Support/XrdpServer.h"

namespace halvane::test {

std::string XrdpServer::start(const std::string& extraGlobals)
{
    const int port = freeLoopbackPort();
    // Standard RDP security without a certificate: the negotiation answers at once.
    daemon_.writeFile(
        "xrdp.ini", "[Globals]\nini_version=1\nfork=false\naddress=127.0.0.1\nport=" + std::to_string(port) +
                        "\nsecurity_layer=negotiate\ncrypt_level=none\ncertificate=\nkey_file=\n" +
                        extraGlobals + "\n[Logging]\nLogFile=" + daemon_.path("xrdp.log") +
                        "\nLogLevel=DEBUG\nEnableSyslog=false\nEnableConsole=false\n");
    return daemon_.start(
        {"xrdp", "--nodaemon", "--port", std::to_string(port), "--config", daemon_.path("xrdp.ini")}, port);
}

} // namespace halvane::test
