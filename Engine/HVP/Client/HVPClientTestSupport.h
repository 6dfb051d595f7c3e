/*
 * Runs a client core against a live agent process and lets a test block until an expected event or
 * log text appears. Session brings the parts up in a fixed order: scenario file, agent,
 * connection, event handlers and finally the client's streams, so no handler is added too late for
 * what the agent sends. Events turns each callback into a line of text, which waitFor compares as
 * a whole.
 */
#pragma once
// The client core's tests: the HVP agent on a free loopback port with its scenario, a client
// over a TCP connection to it, and a recorder of the client's five events (handlers added
// synchronously, so they are seen on the reader thread as they fire).

#include "Engine/HVP/Client/HVPClientImpl.h"

#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestDaemon.h"
#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"
#include "ZoduDideruz/Sockets/YSocketEndpoint.h"
#include "ZoduDideruz/Sockets/YSocketInputStream.h"
#include "ZoduDideruz/Sockets/YSocketOutputStream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace hvp_client_test {

// Seconds. The event wait ends as soon as its event is there, so the full time is spent only when
// it never comes.
constexpr double kBound = 60.0;

// Climbs from this header's folder, Engine/HVP/Client, to the root above Engine; __FILE__ names
// this header whichever test includes it. Moving the header to another depth changes the number of
// steps.
inline std::string agentFolder()
{
    return (halvane::test::sourceFolder(__FILE__).parent_path().parent_path().parent_path() / "Tests" / "HVPAgent").string();
}

class Events : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override { return name == kClassName ? self() : YObject::cast(name); }

    void subscribe(HVPClient* client, bool authErrors)
    {
        client->authTypesCallback.addSynchronous(this, &Events::onAuthTypes);
        if (authErrors) client->authErrorCallback.addSynchronous(this, &Events::onAuthError);
        client->sessionsCallback.addSynchronous(this, &Events::onSessions);
        client->readyCallback.addSynchronous(this, &Events::onReady);
        client->errorCallback.addSynchronous(this, &Events::onError);
    }
    // Types 1 and 2 are recorded as "authTypes 1 2", in the array's order; an empty array leaves
    // the bare word.
    void onAuthTypes(YArray* types)
    {
        std::string text = "authTypes";
        for (uint64_t i = 0; i < types->count(); ++i)
            text += " " + std::to_string(YCastPtr<YNumber>(types->objectAtIndex(i))->intValue());
        add(text);
    }
    void onAuthError(int32_t code, YString* message) { add("authError " + std::to_string(code) + " " + YUTF8OrEmpty(message)); }
    void onSessions(YArray* sessions) { add("sessions " + std::to_string(sessions->count())); }
    void onReady() { add("ready"); }
    void onError(int32_t code) { add("error " + std::to_string(code)); }

    // Searches everything recorded so far, so an event that fired before the call counts too, and
    // a repeated event cannot be told from its first occurrence.
    bool waitFor(const std::string& event)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(kBound), [&] {
            for (const std::string& seen : events_)
                if (seen == event) return true;
            return false;
        });
    }
    std::vector<std::string> events()
    {
        // The copy is made under the lock because the reader thread may be adding events
        // meanwhile.
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }

private:
    void add(std::string event)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(std::move(event));
        changed_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> events_;
};
// Inline, so that several test sources can include this header without defining the name twice.
inline const YClassName Events::kClassName = "HVPClientTestEvents";

// A hub connection as the hub leaves it: mode and key given by the test.
inline YSmartPtr<HVHyperConnection> hub(int32_t mode, const std::string& keyHex)
{
    YSmartPtr<HVHyperConnection> connection = YMake<HVHyperConnection>();
    connection->setMode(mode);
    if (!keyHex.empty()) {
        std::vector<uint8_t> key;
        // Two digits make one byte: "0aff" gives 0x0a and 0xff. An odd last digit is ignored, and
        // a pair that does not start as a number makes std::stoi throw.
        for (size_t i = 0; i + 1 < keyHex.size(); i += 2) key.push_back(uint8_t(std::stoi(keyHex.substr(i, 2), nullptr, 16)));
        connection->setStreamKey(YData::dataWithBytes(key.data(), key.size()).get());
    }
    return connection;
}

// The agent started with the scenario and a client connected to it; the client is cancelled
// at the end.
template <class Client = HVPClientImpl> struct Session {
    halvane::test::TestDaemon agent{"hvp-agent"};
    YSmartPtr<YSocketPosix> socket;
    YSmartPtr<Client> client = YMake<Client>();
    YSmartPtr<Events> events = YMake<Events>();

    explicit Session(const std::string& scenario, HVHyperConnection* hubConnection = nullptr, bool authErrors = true)
    {
        agent.writeFile("scenario.json", scenario);
        // The scenario is written first because the agent gets its name on the command line.
        // EXPECT rather than ASSERT, since ASSERT returns from the function and cannot be used in
        // a constructor.
        EXPECT_EQ(agent.start({"/usr/bin/python3", agentFolder() + "/hvp_agent.py", "scenario.json"}, 0), "");
        socket = YSocketPosix::streamSocket(kYSocketFamilyIPv4);
        EXPECT_EQ(socket->connectWithTimeout(YSocketEndpoint::endpointWithString(YStr("127.0.0.1").get(), agent.port()).get(), kBound), 0);
        events->subscribe(client.get(), authErrors);
        client->setStreams(YSocketInputStream::streamWithSocket(socket.get()).get(),
                           YSocketOutputStream::streamWithSocket(socket.get()).get(), hubConnection);
    }
    // Runs before any member is destroyed, so the client is cancelled while its recorder, the
    // socket and the agent still exist.
    ~Session() { client->cancel(); }
    bool agentLogged(const std::string& text) { return agent.waitForText("agent.log", text, kBound); }
};

} // namespace hvp_client_test
