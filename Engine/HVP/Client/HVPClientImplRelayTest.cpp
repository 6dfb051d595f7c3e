#include "Engine/HVP/Client/HVPClientImpl.h"

#include "Engine/HVP/Client/HVPClientTestSupport.h"

#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "ZoduDideruz/CryptStream/YCryptInputStream.h"
#include "ZoduDideruz/CryptStream/YCryptOutputStream.h"

#include <gtest/gtest.h>

#include <future>
#include <sstream>
#include <string>
#include <vector>

using hvp_client_test::Session;

namespace {

// A client whose relays without hub or dispatcher go to the test's echo server rather than to
// port 5800.
class HVPClientImplRelayTestClient : public HVPClientImpl {
public:
    int32_t localPort = 0;

protected:
    YSmartPtr<YSocketEndpoint> localRelayEndpoint() override
    {
        return YSocketEndpoint::endpointWithString(YStr("127.0.0.1").get(), localPort);
    }
};

const char* const kHVPClientImplRelayTestHello13 = R"({"await_frame":0},{"frame":1,"fields":{"version":[1,3,0]}},{"framing":"varint"})";

// Writes the text to the relay and reads it back.
std::string HVPClientImplRelayTestEcho(YInputStream* input, YOutputStream* output, const std::string& text)
{
    if (output->write(text.data(), text.size()) < 0) return "write failed";
    std::string back(text.size(), '\0');
    uint64_t count = 0;
    input->setTimeout(hvp_client_test::kBound);
    const YResult result = input->readFully(back.data(), back.size(), &count);
    return result == 0 ? back : "read " + std::to_string(result);
}

} // namespace

// The synchronous hello without a hub asks for no encryption; an in-place relay then hands out
// the control connection's own streams.
TEST(HVPClientImplRelay, HandshakeWithoutHubAndInPlaceRelay)
{
    HALVANE_REQUIRE_TOOL("python3");
    halvane::test::LogCapture logs;
    Session<> session(std::string("{\"steps\":[") + kHVPClientImplRelayTestHello13 +
                      R"(,{"await_frame":2},{"decode":2},{"frame":3,"fields":{"result":0,"encrypted":0}}]})");
    EXPECT_EQ(session.client->handshake(true), 0);
    YSmartPtr<YInputStream> input;
    YSmartPtr<YOutputStream> output;
    ASSERT_EQ(session.client->startRelay(7, true, &input, &output), 0);
    EXPECT_EQ(input.get(), session.client->inputStream().get());
    EXPECT_EQ(output.get(), session.client->outputStream().get());
    EXPECT_TRUE(session.agentLogged(R"({"decoded": {"encrypted": 0, "inPlace": 1, "port": 7}})"));
    EXPECT_EQ(session.agent.readFile("agent.log").find(R"("type": 6)"), std::string::npos);
    EXPECT_TRUE(logs.contains("HVPClient", 3, "Got server hello 1.3.0"));
    EXPECT_TRUE(session.events->events().empty());
}

// Over a tunnel-mode hub with a key the hello turns encryption on: the agent reads the relay
// request only after decrypting it, and the relay's streams are the crypt streams.
TEST(HVPClientImplRelay, HandshakeOverTunnelHubEncrypts)
{
    HALVANE_REQUIRE_TOOL("python3");
    const std::string key = "f0e1d2c3b4a5968778695a4b3c2d1e0f";
    YSmartPtr<HVHyperConnection> hub = hvp_client_test::hub(HVHyperConnection::kModeTunnel, key);
    Session<> session(std::string("{\"steps\":[") + kHVPClientImplRelayTestHello13 +
                          R"(,{"await_frame":6},{"decode":6},{"frame":7,"fields":{"result":0,"flag":0}},{"encrypt":")" + key +
                          R"("},{"await_frame":2},{"decode":2},{"frame":3,"fields":{"result":0,"encrypted":0}}]})",
                      hub.get());
    ASSERT_EQ(session.client->handshake(true), 0);
    EXPECT_TRUE(session.agentLogged(R"({"decoded": {"enable": 1}})"));
    YSmartPtr<YInputStream> input;
    YSmartPtr<YOutputStream> output;
    ASSERT_EQ(session.client->startRelay(22, true, &input, &output), 0);
    EXPECT_TRUE(session.agentLogged(R"({"decoded": {"encrypted": 0, "inPlace": 1, "port": 22}})"));
    EXPECT_TRUE(YCastPtr<YCryptInputStream>(input.get()));
    EXPECT_TRUE(YCastPtr<YCryptOutputStream>(output.get()));
}

// Without hub or dispatcher a relay that is not in place connects a new TCP socket to the
// local relay endpoint (here the echo server); a reply asking for encryption without a key
// hands out nothing; a server error answers with its code and leaves the last error text.
TEST(HVPClientImplRelay, SeparateRelayWithoutHub)
{
    HALVANE_REQUIRE_TOOL("python3");
    halvane::test::TestDaemon echo("hvp-echo");
    ASSERT_EQ(echo.start({"/usr/bin/python3", hvp_client_test::agentFolder() + "/echo_server.py"}, 0), "");
    halvane::test::LogCapture logs;
    Session<HVPClientImplRelayTestClient> session(R"({"steps":[{"await_frame":0},{"frame":1,"fields":{"version":[1,2,0]}},
        {"await_frame":2},{"frame":3,"fields":{"result":0,"encrypted":0}},
        {"await_frame":2},{"frame":3,"fields":{"result":0,"encrypted":1}},
        {"await_frame":2},{"frame":3,"fields":{"result":-12,"encrypted":0}},
        {"await_frame":2},{"frame":101,"fields":{"code":-30,"text":"no such port"}}]})");
    session.client->localPort = echo.port();
    ASSERT_EQ(session.client->handshake(false), 0);
    YSmartPtr<YInputStream> input;
    YSmartPtr<YOutputStream> output;
    ASSERT_EQ(session.client->startRelay(5900, false, &input, &output), 0);
    EXPECT_EQ(HVPClientImplRelayTestEcho(input.get(), output.get(), "through the relay"), "through the relay");
    EXPECT_TRUE(logs.contains("HVPClient", 3, "connected to 127.0.0.1:" + std::to_string(echo.port())));
    YSmartPtr<YInputStream> refusedInput;
    YSmartPtr<YOutputStream> refusedOutput;
    EXPECT_EQ(session.client->startRelay(5900, false, &refusedInput, &refusedOutput), -1);
    EXPECT_FALSE(refusedInput);
    EXPECT_FALSE(refusedOutput);
    EXPECT_EQ(session.client->startRelay(5900, false, &refusedInput, &refusedOutput), -12);
    EXPECT_EQ(session.client->startRelay(5900, false, &refusedInput, &refusedOutput), -30);
    EXPECT_FALSE(session.client->lastErrorText());
    EXPECT_TRUE(logs.contains("HVPClient", 3, "server reporting error: no such port"));
}

// Over a tunnel-mode hub, separate relays run over virtual sockets: the dispatcher starts once
// and connects channel zero (virtual port 0), which then carries the relay requests; each relay
// connects virtual port 1, where the agent's peer echoes.
TEST(HVPClientImplRelay, RelaysOverTheVirtualDispatcher)
{
    HALVANE_REQUIRE_TOOL("python3");
    halvane::test::LogCapture logs;
    YSmartPtr<HVHyperConnection> hub = hvp_client_test::hub(HVHyperConnection::kModeTunnel, "");
    Session<> session(std::string("{\"steps\":[") + kHVPClientImplRelayTestHello13 +
                          R"(,{"await_frame":8},{"frame":9,"fields":{"result":0}},
        {"virtual_dispatcher":{"replies":[[3,{"result":0,"encrypted":0}],[3,{"result":0,"encrypted":0}]]}}]})",
                      hub.get());
    ASSERT_EQ(session.client->handshake(true), 0);
    YSmartPtr<YInputStream> firstInput, secondInput;
    YSmartPtr<YOutputStream> firstOutput, secondOutput;
    ASSERT_EQ(session.client->startRelay(5900, false, &firstInput, &firstOutput), 0);
    ASSERT_EQ(session.client->startRelay(22, false, &secondInput, &secondOutput), 0);
    EXPECT_EQ(HVPClientImplRelayTestEcho(firstInput.get(), firstOutput.get(), "first relay"), "first relay");
    EXPECT_EQ(HVPClientImplRelayTestEcho(secondInput.get(), secondOutput.get(), std::string(100000, 'x')), std::string(100000, 'x'));
    EXPECT_TRUE(session.agentLogged(R"({"frame": {"body": "00000c17", "channel": 0, "type": 2}})"));
    EXPECT_TRUE(session.agentLogged(R"({"frame": {"body": "00001600", "channel": 0, "type": 2}})"));
    // The peer's record of connection requests ("R", type 0, number, length 2, then the port).
    const std::string frames = session.agent.readFile("frames.log");
    std::vector<std::string> ports;
    std::istringstream lines(frames);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() == 17 && line.compare(0, 4, "R 00") == 0 && line.compare(8, 4, "0200") == 0) ports.push_back(line.substr(13));
    }
    EXPECT_EQ(ports, std::vector<std::string>({"0000", "0100", "0100"})) << frames;
    size_t started = 0;
    for (const auto& record : logs.records())
        if (record.message == "starting virtual dispatcher") ++started;
    EXPECT_EQ(started, 1u);
    EXPECT_TRUE(logs.contains("HVPClient", 3, "Connecting channel zero"));
}

// A server error answering the dispatcher request becomes the last error text; one answering a
// relay request does not replace it.
TEST(HVPClientImplRelay, ServerErrorsOfDispatcherAndRelay)
{
    HALVANE_REQUIRE_TOOL("python3");
    YSmartPtr<HVHyperConnection> hub = hvp_client_test::hub(HVHyperConnection::kModeTunnel, "");
    Session<> session(std::string("{\"steps\":[") + kHVPClientImplRelayTestHello13 +
                          R"(,{"await_frame":8},{"frame":101,"fields":{"code":-40,"text":"no dispatcher"}},
        {"await_frame":2},{"frame":101,"fields":{"code":-41,"text":"no relay"}}]})",
                      hub.get());
    ASSERT_EQ(session.client->handshake(true), 0);
    YSmartPtr<YInputStream> input;
    YSmartPtr<YOutputStream> output;
    EXPECT_EQ(session.client->startRelay(5900, false, &input, &output), -40);
    EXPECT_STREQ(YUTF8OrEmpty(session.client->lastErrorText().get()), "no dispatcher");
    EXPECT_EQ(session.client->startRelay(5900, true, &input, &output), -41);
    EXPECT_STREQ(YUTF8OrEmpty(session.client->lastErrorText().get()), "no dispatcher");
    EXPECT_FALSE(input);
}

// Cancel while the hello waits for the agent, and while channel zero waits for its accept:
// -3, and no event.
TEST(HVPClientImplRelay, CancelDuringReadAndConnect)
{
    HALVANE_REQUIRE_TOOL("python3");
    struct Case {
        const char* name;
        const char* steps;
        const char* waitFor;
    };
    const std::vector<Case> cases = {
        {"read", R"({"steps":[{"await_frame":0}]})", R"("type": 0)"},
        {"connect", R"({"steps":[{"await_frame":0},{"frame":1,"fields":{"version":[1,2,0]}},{"await_frame":8},
                       {"frame":9,"fields":{"result":0}}]})", R"("type": 8)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YSmartPtr<HVHyperConnection> hub = hvp_client_test::hub(HVHyperConnection::kModeTunnel, "");
        Session<> session(c.steps, hub.get());
        YSmartPtr<HVPClientImpl> client = session.client;
        std::future<YResult> running = std::async(std::launch::async, [client, &c] {
            if (std::string(c.name) == "read") return client->handshake(true);
            const YResult hello = client->handshake(true);
            if (hello < 0) return hello;
            YSmartPtr<YInputStream> input;
            YSmartPtr<YOutputStream> output;
            return client->startRelay(5900, false, &input, &output);
        });
        ASSERT_TRUE(session.agentLogged(c.waitFor));
        client->cancel();
        ASSERT_EQ(running.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        EXPECT_EQ(running.get(), -3);
        EXPECT_TRUE(session.events->events().empty());
    }
}
