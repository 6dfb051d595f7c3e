#pragma once
// Helpers of the cloud road's tests: a test-only HVP client that the class factory finds ahead of
// the real one, so that a session runs over the hub streams without an HVP agent (its hello does
// nothing, its in-place relay hands back the hub streams); the fake cloud service's answer to
// "clientconnect"; and a recorder of the cloud gateway's events.

#include "Engine/Connectors/HVConnectorGS.h"
#include "Engine/Hub/HVHyperConnection.h"
#include "Engine/Connectors/MHVCloudTunnelClient.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <mutex>
#include <string>
#include <vector>

namespace halvane::test::cloud {

// "hello <encrypt>", "relay <port> <in place>", "cancel" as they come.
class HubRelayTestClient : public YObject, public MHVCloudTunnelClient {
    Y_IMPLEMENTS_INTERFACES()
public:
    static inline const YClassName kClassName = "HubRelayTestClient";
    YClassName className() const override { return kClassName; }
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        if (name == MHVCloudTunnelClient::kClassName)
            return static_cast<MHVCloudTunnelClient*>(const_cast<HubRelayTestClient*>(this));
        return YObject::cast(name);
    }

    // Ahead of the HVP client's own registration (priority 1), once per program.
    static void registerOnce()
    {
        static std::once_flag once;
        std::call_once(once, [] {
            YClassFactory::sharedFactory()->registerImplementation(
                kClassName, "HVPClient", [] { return static_cast<YObject*>(new HubRelayTestClient()); }, 0);
        });
    }

    void setStreams(YInputStream* input, YOutputStream* output, HVHyperConnection* hub) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        input_ = input;
        output_ = output;
        hub_ = hub;
    }
    YResult handshake(bool encrypt) override
    {
        note(std::string("hello ") + (encrypt ? "1" : "0"));
        return kYResultOK;
    }
    YResult startRelay(uint16_t port, bool inPlace, YSmartPtr<YInputStream>* input,
                       YSmartPtr<YOutputStream>* output) override
    {
        note("relay " + std::to_string(port) + " " + (inPlace ? "1" : "0"));
        std::lock_guard<std::mutex> lock(mutex_);
        if (!inPlace || !input_ || !output_) return kYResultFail;
        if (input) *input = input_;
        if (output) *output = output_;
        return kYResultOK;
    }
    void cancel() override { note("cancel"); }
    YSmartPtr<HVHyperConnection> hubConnection() override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return hub_;
    }

    YSmartPtr<YInputStream> input()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return input_;
    }
    YSmartPtr<YOutputStream> output()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return output_;
    }
    std::vector<std::string> calls()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }

private:
    void note(const std::string& call)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(call);
    }

    std::mutex mutex_;
    YSmartPtr<YInputStream> input_;
    YSmartPtr<YOutputStream> output_;
    YSmartPtr<HVHyperConnection> hub_;
    std::vector<std::string> calls_;
};

// The fake cloud service's script: "clientconnect" answered with one tunnel of these entries and
// the one-time token ("" leaves it out), after the faults given.
// `extra`: further reply entries as JSON members ("\"crypt\":\"aes128_cbc\""; data as {"data": "HEX"}).
inline std::string clientConnectScript(const std::vector<std::string>& entries, const std::string& token,
                                       const std::vector<std::string>& faults = {}, const std::string& extra = "")
{
    std::string list;
    for (const std::string& entry : entries)
        list += std::string(list.empty() ? "" : ",") + "\"" + entry + "\"";
    std::string reply = entries.empty() ? "" : "\"tunnels\":[{\"entries\":[" + list + "]}]";
    if (!token.empty()) reply += std::string(reply.empty() ? "" : ",") + "\"token\":\"" + token + "\"";
    if (!extra.empty()) reply += std::string(reply.empty() ? "" : ",") + extra;
    std::string faultList;
    for (const std::string& fault : faults)
        faultList += std::string(faultList.empty() ? "" : ",") + "\"" + fault + "\"";
    return "{\"faults\":{\"clientconnect\":[" + faultList + "]},\"reply\":{\"clientconnect\":{" + reply +
           "}}}";
}

// The gateway's events as lines ("connected", "failed <code>"), from any thread.
class GatewayRecorder : public YObject {
public:
    void attach(HVConnectorGS* gateway)
    {
        gateway->connected.addSynchronous(this, &GatewayRecorder::connect);
        gateway->failed.addSynchronous(this, &GatewayRecorder::fail);
    }
    void connect(HVConnectorGS*, YInputStream* in, YOutputStream* out)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back("connected");
        input_ = in;
        output_ = out;
    }
    void fail(HVConnectorGS*, int32_t code)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back("failed " + std::to_string(code));
    }
    std::vector<std::string> events()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }
    YSmartPtr<YInputStream> input()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return input_;
    }
    YSmartPtr<YOutputStream> output()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return output_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> events_;
    YSmartPtr<YInputStream> input_;
    YSmartPtr<YOutputStream> output_;
};

} // namespace halvane::test::cloud
