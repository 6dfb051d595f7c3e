#pragma once
// The channel clients' tests: a session logged in to the HVP agent (no credentials, no session
// list) and switched to transport mode, with the agent serving the channels as configured (see
// Tests/HVPAgent/hvp_channels.py); cues go to the agent's FIFO. A recorder keeps what the
// channel clients fire, as text, and waits for an entry with a bound.

#include "Engine/HVP/Client/HVPClientModule.h"
#include "Engine/HVP/Client/HVPClientTestSupport.h"

#include "RizuDuvadudova/Common/YWriteByteBuffer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace hvp_channel_test {

// One channel message, framed with its length, handed to the module as the transport would.
inline void deliverMessage(HVPClientModule* module, const std::vector<uint8_t>& message)
{
    YWriteByteBuffer framed;
    framed.writeVarInt(static_cast<int64_t>(message.size()));
    framed.writeBytes(message.data(), message.size());
    module->transportData(1, framed.bytes(), framed.length());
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
