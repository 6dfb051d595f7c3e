#pragma once
// The channel clients' tests: a session logged in to the HVP agent (no credentials, no session
// list) and switched to transport mode, with the agent serving the channels as configured (see
// Tests/HVPAgent/hvp_channels.py); cues go to the agent's FIFO. A recorder keeps what the
// channel clients fire, as text, and waits for an entry with a bound.

#include "Engine/HVP/Client/HVPChannelFuzzSupport.h"
#include "Engine/HVP/Client/HVPClientModule.h"
#include "Engine/HVP/Client/HVPClientTestSupport.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/HVPAgentCoder.h"
#include "Tests/Support/TestDaemon.h"

#include "ZoduDideruz/BinaryCoder/YBinaryEncoder.h"

#include "RizuDuvadudova/YMutableData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace hvp_channel_test {

// One channel message, framed with its length, handed to the module as the transport would.
inline void deliverMessage(HVPClientModule* module, const std::vector<uint8_t>& message)
{
    hvp_channel_fuzz::deliver(module, message.data(), message.size());
}

// A message as its class codes it.
inline std::vector<uint8_t> coded(MDataCoding* message)
{
    YSmartPtr<YBinaryEncoder> encoder = YMake<YBinaryEncoder>();
    EXPECT_EQ(message->encodeWithEncoder(encoder.get()), 0);
    const uint8_t* bytes = static_cast<const uint8_t*>(encoder->data()->bytes());
    return std::vector<uint8_t>(bytes, bytes + encoder->data()->length());
}

inline std::string hex(const std::vector<uint8_t>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) out += {digits[b >> 4], digits[b & 15]};
    return out;
}

// Until the predicate holds, at most the bound; whether it does.
inline bool eventually(const std::function<bool()>& done, double seconds = hvp_client_test::kBound)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    return done();
}

// A recording the agent writes into the folder ("agent.hvrec"): the messages of one channel, each
// in the agent's JSON of the kind ("video", "sound"), all at time 0. Its path, or "" (with a
// failure) when the agent refuses a message or the file.
inline std::string agentRecording(const halvane::test::TestDaemon& folder, const std::string& kind, int channel,
                                  const std::vector<std::string>& messages)
{
    std::string records;
    for (const std::string& message : messages) {
        std::string error;
        const std::vector<uint8_t> bytes = halvane::test::agentEncode(R"({"record":")" + kind + R"(","message":)" + message + "}", &error);
        if (!error.empty()) {
            ADD_FAILURE() << error << " for " << message;
            return "";
        }
        records += R"(["data",)" + std::to_string(channel) + R"(,0,")" + hex(bytes) + R"("],)";
    }
    folder.writeFile("spec.json", R"({"version":[1,3,0],"records":[)" + records + R"(["end",0]],"info":{"duration":0}})");
    const std::string path = folder.path("agent.hvrec");
    const std::string written = halvane::test::commandOutput("/usr/bin/python3 '" + hvp_client_test::agentFolder() +
                                                             "/hvp_tool.py' write-recording '" + folder.path("spec.json") + "' '" + path + "'");
    if (written.find("written") == std::string::npos) {
        ADD_FAILURE() << written;
        return "";
    }
    return path;
}

struct LoggedInSession : hvp_client_test::Session<> {
    explicit LoggedInSession(const std::string& channelsJSON)
        : Session(std::string(R"({"steps":[{"await_frame":0},{"frame":1,"fields":{"version":[1,3,0]},"framing":"legacy"},
            {"await_frame":11,"framing":"varint"},{"frame":12,"fields":{"types":"00"}},{"await_frame":13},
            {"frame":16,"fields":{"result":0}},{"await_frame":40},
            {"frame":41,"fields":{"systemName":"agentOS","systemVersion":"1","features":[],"messageTypes":[]}},
            {"await_frame":10},{"serve":{"channels":)") + channelsJSON + "}}]}")
    {
        client->connectAsync(101, nullptr);
        EXPECT_TRUE(events->waitFor("authTypes 0"));
        YSmartPtr<HVPClientAuthCredentials> none = YMake<HVPClientAuthCredentials>();
        client->authenticate(none.get());
        loggedIn = events->waitFor("ready");
        EXPECT_TRUE(loggedIn);
    }
    HVPTransportSrc* source() { return client->transportSource().get(); }
    HVPTransportDest* destination() { return client->transportDestination().get(); }
    // One step for the agent to run at once (a JSON object, sent on one line).
    void cue(std::string stepJSON)
    {
        for (char& c : stepJSON)
            if (c == '\n') c = ' ';
        agent.writeFile("cues", stepJSON + "\n");
    }
    // The n-th cue has been run.
    bool cueDone(int n) { return agentLogged("{\"cue\": " + std::to_string(n) + "}"); }
    // The agent's log lines of the client's messages of one type, in order.
    std::vector<std::string> loggedMessages(const std::string& type)
    {
        std::vector<std::string> lines;
        const std::string log = agent.readFile("agent.log");
        size_t start = 0;
        while (start < log.size()) {
            size_t end = log.find('\n', start);
            if (end == std::string::npos) end = log.size();
            const std::string line = log.substr(start, end - start);
            if (line.find("\"type\": \"" + type + "\"") != std::string::npos) lines.push_back(line);
            start = end + 1;
        }
        return lines;
    }

    bool loggedIn = false;
};

// Texts of events, in firing order, from any thread.
class Recorder {
public:
    void add(std::string entry)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.push_back(std::move(entry));
        changed_.notify_all();
    }
    bool waitFor(const std::string& entry)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(hvp_client_test::kBound), [&] {
            for (const std::string& seen : entries_)
                if (seen == entry) return true;
            return false;
        });
    }
    std::vector<std::string> entries()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return entries_;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.clear();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> entries_;
};

} // namespace hvp_channel_test
