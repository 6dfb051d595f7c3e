#pragma once
// Helpers of the HTTP connection tests: a recorder of every notice of a connection (checked to
// arrive on the main thread), a run of one request until it ends, nginx with a log of request
// heads and a reply header naming the connection, and the Python fixture of TestData.

#include "ZoduDideruz/HTTPProto/Connection/YHTTPConnection.h"
#include "ZoduDideruz/HTTPProto/Connection/YHTTPConnectionManager.h"
#include "ZoduDideruz/HTTPProto/HTTPTestPeers.h"
#include "ZoduDideruz/HTTPProto/HTTPTestText.h"
#include "ZoduDideruz/SSLStream/OpenSSL/TLSTestSupport.h"

#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/SourcePath.h"

#include "RizuDuvadudova/YThread.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace halvane::test::http {

// The notices of one connection in order: "socket", "response 200", "data", "finish", "fail -3",
// "challenge"; the body, the sizes of its pieces and the last response.
class Recorder : public YObject {
public:
    void bind(YHTTPConnection* connection)
    {
        connection->didOpenSocket.addSynchronous(this, &Recorder::onSocket);
        connection->didReceiveResponse.addSynchronous(this, &Recorder::onResponse);
        connection->didReceiveData.addSynchronous(this, &Recorder::onData);
        connection->didFinishLoading.addSynchronous(this, &Recorder::onFinish);
        connection->didFailWithError.addSynchronous(this, &Recorder::onFailure);
    }
    void bindChallenges(YHTTPConnection* connection)
    {
        connection->didReceiveAuthenticationChallenge.addSynchronous(this, &Recorder::onChallenge);
    }
    bool ended() const { return finished || failure != 0; }
    // The events without the data pieces, joined by ", ".
    std::string summary() const
    {
        std::string text;
        for (const std::string& event : events) {
            if (event == "data" && !text.empty() && text.size() >= 4 && text.compare(text.size() - 4, 4, "data") == 0)
                continue;
            text += (text.empty() ? "" : ", ") + event;
        }
        return text;
    }

    std::vector<std::string> events;
    std::string body;
    std::vector<uint64_t> pieces;
    // The pieces themselves, held as a caller may hold them.
    std::vector<YSmartPtr<YData>> kept;
    YSmartPtr<YHTTPResponse> response;
    YSmartPtr<YHTTPAuthChallenge> challenge;
    bool finished = false;
    YResult failure = 0;
    bool offMainThread = false;
    // Cancelled from the first data notice when set.
    YSmartPtr<YHTTPConnection> cancelOnData;

private:
    void note(const std::string& event)
    {
        if (!YThread::isMainThread()) offMainThread = true;
        events.push_back(event);
    }
    void onSocket(YHTTPConnection*, YSocket*) { note("socket"); }
    void onResponse(YHTTPConnection*, YHTTPResponse* received)
    {
        response = received;
        note("response " + std::to_string(received->statusCode()));
    }
    void onData(YHTTPConnection*, YData* data)
    {
        body += bytesOf(data);
        pieces.push_back(data->length());
        kept.push_back(data);
        note("data");
        if (cancelOnData) cancelOnData->cancel();
    }
    void onFinish(YHTTPConnection*)
    {
        finished = true;
        note("finish");
    }
    void onFailure(YHTTPConnection*, YError* error)
    {
        failure = error->code();
        note("fail " + std::to_string(error->code()));
    }
    void onChallenge(YHTTPConnection*, YHTTPAuthChallenge* received)
    {
        challenge = received;
        note("challenge");
    }
};

inline YSmartPtr<YHTTPRequest> getRequest(const std::string& url, const char* method = "GET")
{
    return YHTTPRequest::requestWithURL(YURL::URLWithString(text(url)), text(method));
}

inline YSmartPtr<YHTTPConnection> connectionFor(const std::string& url, uint32_t options = kYHTTPConnectionNoProxy)
{
    YSmartPtr<YHTTPConnection> connection = YHTTPConnection::connectionWithRequest(getRequest(url), options);
    if (connection) connection->setTimeout(kBound);
    return connection;
}

// Starts the connection and pumps the main loop until it ends (or the bound passes).
inline YSmartPtr<Recorder> run(YHTTPConnection* connection, bool challenges = false)
{
    YSmartPtr<Recorder> recorder = YMake<Recorder>();
    recorder->bind(connection);
    if (challenges) recorder->bindChallenges(connection);
    connection->start();
    EXPECT_TRUE(pumpUntil([&] { return recorder->ended() || recorder->challenge; }, 2 * kBound))
        << recorder->summary();
    EXPECT_FALSE(recorder->offMainThread);
    return recorder;
}

inline YSmartPtr<Recorder> fetch(const std::string& url, uint32_t options = kYHTTPConnectionNoProxy)
{
    YSmartPtr<YHTTPConnection> connection = connectionFor(url, options);
    EXPECT_TRUE(connection);
    return connection ? run(connection) : YMake<Recorder>();
}

// nginx logs every request to "access.log" of its folder as
// "request|host|accept-encoding|connection|x-test|cookie|connection/requests" and answers with
// "X-Connection: <connection>/<requests on it>".
inline std::unique_ptr<TestDaemon> startLoggingNginx(const std::string& name, int httpsPort = 0,
                                                     const std::string& serverExtra = "")
{
    NginxExtras extras;
    extras.http = "  log_format heads '$request|$http_host|$http_accept_encoding|$http_connection|"
                  "$http_x_test|$http_cookie|$connection/$connection_requests';\n"
                  "  keepalive_requests 100000;\n  absolute_redirect off;\n";
    extras.server = "    access_log access.log heads;\n"
                    "    add_header X-Connection $connection/$connection_requests always;\n" +
                    serverExtra;
    if (httpsPort > 0) {
        extras.httpsPort = httpsPort;
        extras.certificate = tls::pki("good.pem");
        extras.key = tls::pki("leaf.key");
    }
    return startNginx(name, extras);
}

// The lines of a log file that the peer has written at least `count` lines to.
inline std::vector<std::string> logLines(const TestDaemon& daemon, const std::string& file, size_t count)
{
    daemon.waitForContent(file, [count](const std::string& content) {
        size_t lines = 0;
        for (char c : content) lines += c == '\n';
        return lines >= count;
    });
    std::vector<std::string> lines;
    std::istringstream stream(daemon.readFile(file));
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// The Python fixture of TestData on a free port; with TLS it presents the test CA's leaf.
inline std::unique_ptr<TestDaemon> startFixture(const std::string& name, bool tls = false)
{
    auto daemon = std::make_unique<TestDaemon>(name);
    const int port = freeLoopbackPort();
    std::vector<std::string> arguments = {"python3", (sourceFolder(__FILE__) / "TestData/http_fixture.py").string(),
                                          std::to_string(port)};
    if (tls) {
        arguments.push_back(tls::pki("good.pem"));
        arguments.push_back(tls::pki("leaf.key"));
    }
    const std::string failure = daemon->start(arguments, port);
    if (!failure.empty()) {
        ADD_FAILURE() << "fixture did not start: " << failure;
        return nullptr;
    }
    return daemon;
}

inline std::string base(const TestDaemon& daemon, const char* scheme = "http")
{
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(daemon.port());
}

} // namespace halvane::test::http
