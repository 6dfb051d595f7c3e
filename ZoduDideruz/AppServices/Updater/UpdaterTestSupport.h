#pragma once
// Helpers of the download-queue and updater tests: the scripted server of TestData on a free
// loopback port, its request log, a release of its stalled replies, and a delegate that records
// what a queue tells it.

#include "ZoduDideruz/AppServices/Updater/YDownloadQueue.h"

#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestDaemon.h"
#include "ZoduDideruz/SSLStream/OpenSSL/TLSTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace halvane::test::updater {

inline constexpr double kBound = 30.0;

inline YSmartPtr<YString> str(const std::string& text)
{
    return YString::stringWithUTF8String(text.c_str());
}

inline std::string utf8(const YString* text)
{
    return text && text->UTF8String() ? text->UTF8String() : "<none>";
}

// The server over plain HTTP, or over HTTPS with the TLS tests' certificate for 127.0.0.1 (of
// their test CA, which TrustTestCA makes the one trusted root).
inline std::unique_ptr<TestDaemon> startUpdateServer(const std::string& name, bool secure = false)
{
    auto daemon = std::make_unique<TestDaemon>(name);
    const int port = freeLoopbackPort();
    const std::string script = (sourceFolder(__FILE__) / "TestData/update_server.py").string();
    std::vector<std::string> argv = {"python3", script, std::to_string(port)};
    if (secure) {
        if (tls::pkiFolder().empty()) {
            ADD_FAILURE() << "minting the test PKI failed";
            return nullptr;
        }
        argv.insert(argv.end(), {tls::pki("good.pem"), tls::pki("leaf.key")});
    }
    const std::string failure = daemon->start(argv, port);
    if (!failure.empty()) {
        ADD_FAILURE() << "update server did not start: " << failure;
        return nullptr;
    }
    // Where url() reads the scheme.
    daemon->writeFile("scheme", secure ? "https" : "http");
    return daemon;
}

inline std::string url(const TestDaemon& daemon, const std::string& path)
{
    return daemon.readFile("scheme") + "://127.0.0.1:" + std::to_string(daemon.port()) + path;
}

inline void serve(const TestDaemon& daemon, const std::string& name, const std::string& content)
{
    daemon.writeFile("www/" + name, content);
}

// The request log's lines, one JSON object each.
inline std::vector<std::string> requests(const TestDaemon& daemon)
{
    std::vector<std::string> lines;
    std::istringstream in(daemon.readFile("requests.log"));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// Lets one stalled or gated reply of the server go on (a GET of /release, read to its end).
inline void release(const TestDaemon& daemon)
{
    if (daemon.readFile("scheme") == "https") {
        // The server's own certificate is the one trusted here: loopback to the test's server.
        const std::string script =
            "import socket, ssl, sys\n"
            "c = ssl.create_default_context(cafile=sys.argv[2])\n"
            "s = c.wrap_socket(socket.create_connection(('127.0.0.1', int(sys.argv[1])), timeout=" +
            std::to_string(int(kBound)) + "), server_hostname='127.0.0.1')\n"
            "s.sendall(b'GET /release HTTP/1.0\\r\\n\\r\\n')\n"
            "while s.recv(256): pass\n";
        daemon.writeFile("release.py", script);
        ASSERT_EQ(std::system(("python3 '" + daemon.path("release.py") + "' " + std::to_string(daemon.port()) + " '" +
                               tls::pki("ca.pem") + "'").c_str()),
                  0);
        return;
    }
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    timeval bound{static_cast<time_t>(kBound), 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(daemon.port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string request = "GET /release HTTP/1.0\r\n\r\n";
    ASSERT_EQ(send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    char buffer[256];
    while (recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
    close(fd);
}

// Deterministic bytes of the length.
inline std::string patternOf(size_t length)
{
    std::string bytes(length, '\0');
    uint32_t state = 12345;
    for (char& c : bytes) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 16);
    }
    return bytes;
}

inline std::string bytesOf(const YData* data)
{
    return data ? std::string(static_cast<const char*>(data->bytes()), data->length()) : std::string();
}

// What a queue told: "progress N", "finished N", "failed N CODE", N the item's user object's
// text; and a hook run inside each end notice.
class QueueRecorder : public YObject, public MDownloadQueueDelegate {
    Y_IMPLEMENTS_INTERFACES()
public:
    void downloadProgress(YDownloadQueue*, YDownloadQueueItem* item) override
    {
        events.push_back("progress " + name(item));
    }
    void downloadFinished(YDownloadQueue* queue, YDownloadQueueItem* item) override
    {
        events.push_back("finished " + name(item));
        ended.push_back(item);
        if (onEnd) onEnd(queue, item);
    }
    void downloadFailed(YDownloadQueue* queue, YDownloadQueueItem* item, YResult code) override
    {
        events.push_back("failed " + name(item) + " " + std::to_string(code));
        ended.push_back(item);
        if (onEnd) onEnd(queue, item);
    }
    // The events without progress.
    std::vector<std::string> ends() const
    {
        std::vector<std::string> kept;
        for (const std::string& event : events)
            if (event.rfind("progress", 0) != 0) kept.push_back(event);
        return kept;
    }
    static std::string name(YDownloadQueueItem* item)
    {
        return item && item->userObject() ? utf8(YCastPtr<YString>(item->userObject().get())) : "?";
    }

    std::vector<std::string> events;
    std::vector<YSmartPtr<YDownloadQueueItem>> ended;
    std::function<void(YDownloadQueue*, YDownloadQueueItem*)> onEnd;
};

} // namespace halvane::test::updater
