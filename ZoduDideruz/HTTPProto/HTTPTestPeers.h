#pragma once
// Peers of the HTTP tests: nginx serving a folder on a free 127.0.0.1 port (gzip on for text),
// a loopback connection to a port as a pair of streams, and the bytes of a string.

#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"
#include "ZoduDideruz/Sockets/YSocketEndpoint.h"
#include "ZoduDideruz/Sockets/YSocketInputStream.h"
#include "ZoduDideruz/Sockets/YSocketOutputStream.h"

#include "RizuDuvadudova/YString.h"
#include "ZoduDideruz/HTTPProto/HTTPTestText.h"
#include "Tests/Support/TestDaemon.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace halvane::test::http {

inline constexpr double kBound = 30.0;

// What a test adds to nginx's configuration: directives of the http block and of the server, and
// a second listening port with TLS (certificate chain and key files) when httpsPort is set.
struct NginxExtras {
    std::string http;
    std::string server;
    int httpsPort = 0;
    std::string certificate;
    std::string key;
};

// Starts nginx over the folder "www" of its daemon folder; files put there are served. Null (with
// the reason added as a failure) when it does not start.
inline std::unique_ptr<TestDaemon> startNginx(const std::string& name, const NginxExtras& extras = {})
{
    auto daemon = std::make_unique<TestDaemon>(name);
    const int port = freeLoopbackPort();
    const std::string dir = daemon->dir();
    std::filesystem::create_directories(dir + "/www");
    std::string tls;
    if (extras.httpsPort > 0)
        tls = "    listen 127.0.0.1:" + std::to_string(extras.httpsPort) + " ssl;\n    ssl_certificate " +
              extras.certificate + ";\n    ssl_certificate_key " + extras.key + ";\n";
    daemon->writeFile("nginx.conf",
                      "daemon off;\nmaster_process off;\nworker_processes 1;\npid " + dir + "/nginx.pid;\n"
                      "error_log " + dir + "/error.log;\nevents { worker_connections 64; }\n"
                      "http {\n  access_log off;\n  client_body_temp_path " + dir + "/body;\n"
                      "  proxy_temp_path " + dir + "/proxy;\n  fastcgi_temp_path " + dir + "/fastcgi;\n"
                      "  uwsgi_temp_path " + dir + "/uwsgi;\n  scgi_temp_path " + dir + "/scgi;\n"
                      "  types { text/plain txt; }\n  default_type application/octet-stream;\n"
                      "  gzip on;\n  gzip_types text/plain;\n  gzip_min_length 1;\n" + extras.http +
                          "  server {\n    listen 127.0.0.1:" + std::to_string(port) + ";\n" + tls +
                          "    root " + dir + "/www;\n" + extras.server + "  }\n}\n");
    const std::string failure =
        daemon->start({"nginx", "-p", dir, "-e", dir + "/error.log", "-c", dir + "/nginx.conf"}, port);
    if (!failure.empty()) {
        ADD_FAILURE() << "nginx did not start: " << failure << daemon->readFile("error.log");
        return nullptr;
    }
    return daemon;
}

struct Connection {
    YSmartPtr<YSocketPosix> socket;
    YSmartPtr<YSocketInputStream> input;
    YSmartPtr<YSocketOutputStream> output;
};

inline Connection connectLoopback(int port)
{
    Connection connection;
    connection.socket = YSocketPosix::streamSocket(kYSocketFamilyIPv4);
    auto endpoint = YSocketEndpoint::endpointWithString(YString::stringWithUTF8String("127.0.0.1"), port);
    if (connection.socket->connectWithTimeout(endpoint, kBound) != 0) {
        ADD_FAILURE() << "no connection to port " << port;
        return connection;
    }
    connection.input = YSocketInputStream::streamWithSocket(connection.socket);
    connection.output = YSocketOutputStream::streamWithSocket(connection.socket);
    connection.input->setTimeout(kBound);
    return connection;
}

} // namespace halvane::test::http
