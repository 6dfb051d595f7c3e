#pragma once
// Test support: a drdynvc channel carried by a real static channel manager over a plain instance
// context. Server PDUs go in as whole static channel messages, the client's PDUs are taken from
// what the manager sends; a plugin that records every call it gets; and the PDUs built by hand.

#include "RDP/channels/HVWTSListenerCallback.h"
#include "RDP/channels/HVWTSPlugin.h"
#include "RDP/channels/HVWTSVirtualChannel.h"
#include "RDP/channels/HVWTSVirtualChannelCallback.h"
#include "RDP/channels/HVWTSVirtualChannelManager.h"
#include "RDP/channels/RDPDRDynVCPlugin.h"
#include "RDP/channels/RDPDynVC.h"
#include "RDP/channels/RDPChanMan.h"
#include "RDP/core/RdpChannels.h"
#include "RDP/core/RdpConnectionTestSupport.h"

#include "RizuDuvadudova/YStringShortcuts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace halvane::test::rdp {

using Bytes = std::vector<uint8_t>;

// Records, in order, every call a dynamic plugin gets; listens to one name.
class RecordingWTSPlugin : public YObject,
                           public HVWTSPlugin,
                           public HVWTSListenerCallback,
                           public HVWTSVirtualChannelCallback {
    Y_IMPLEMENTS_INTERFACES()
public:
    explicit RecordingWTSPlugin(std::string listensTo) : listensTo_(std::move(listensTo)) {}
    YClassName className() const override { return "RecordingWTSPlugin"; }
    void* cast(YClassName name) const override
    {
        if (name == HVWTSPlugin::kClassName) return const_cast<HVWTSPlugin*>(static_cast<const HVWTSPlugin*>(this));
        return YObject::cast(name);
    }

    YSmartPtr<YString> GetName() override { return note("GetName"), YStr("recording"); }
    uint32_t Initialize(HVWTSVirtualChannelManager* manager) override
    {
        note("Initialize");
        this->manager = manager;
        return manager->CreateListener(listensTo_.c_str(), 0, this, nullptr);
    }
    uint32_t Connected() override { return 0; }
    uint32_t Disconnected() override { return 0; }
    uint32_t Terminated() override { return note("Terminated"), 0; }
    uint32_t OnNewChannelConnection(HVWTSVirtualChannel* channel, uint8_t* data, int32_t* accept,
                                    HVWTSVirtualChannelCallback** callback) override
    {
        note("OnNewChannelConnection " + std::to_string(channel->GetChannelId()) + (data ? " data" : ""));
        this->channel = channel;
        *accept = acceptFlag;
        *callback = this;
        return 0;
    }
    uint32_t OnDataReceived(uint32_t size, const uint8_t* bytes) override
    {
        note("OnDataReceived " + std::to_string(size));
        std::lock_guard<std::mutex> lock(mutex_);
        messages.emplace_back(bytes, bytes + size);
        return dataStatus;
    }
    uint32_t OnOpen() override { return note("OnOpen"), 0; }
    uint32_t OnClose() override { return note("OnClose"), 0; }

    std::vector<std::string> calls() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }

    int32_t acceptFlag = 1;
    uint32_t dataStatus = 0;
    HVWTSVirtualChannelManager* manager = nullptr;
    HVWTSVirtualChannel* channel = nullptr;
    std::vector<Bytes> messages;

private:
    void note(const std::string& call)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(call);
    }
    std::string listensTo_;
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
};

// What the static manager sent on the drdynvc channel, PDU by PDU.
inline std::vector<Bytes>& rdpDynVCTestSentPDUs()
{
    static std::vector<Bytes> sent;
    return sent;
}

inline bool rdpDynVCTestSender(rdpInstance*, uint16_t, const uint8_t* data, uint64_t length)
{
    rdpDynVCTestSentPDUs().emplace_back(data, data + length);
    return true;
}

// The PDUs of a server, by hand.
inline Bytes rdpDynVCCreatePDU(uint32_t id, const std::string& name, uint8_t cbChId = 0)
{
    Bytes pdu{uint8_t(0x10 | cbChId)};
    for (uint32_t i = 0; i < (cbChId == 0 ? 1u : cbChId == 1 ? 2u : 4u); ++i) pdu.push_back(uint8_t(id >> (8 * i)));
    pdu.insert(pdu.end(), name.begin(), name.end());
    pdu.push_back(0);
    return pdu;
}
inline Bytes rdpDynVCDataPDU(uint8_t id, const Bytes& body)
{
    Bytes pdu{0x30, id};
    pdu.insert(pdu.end(), body.begin(), body.end());
    return pdu;
}

class RDPDynVCTest : public RdpConnectionTest {
protected:
    void SetUp() override
    {
        RdpConnectionTest::SetUp();
        rdpDynVCTestSentPDUs().clear();
        instance->channelSender = rdpDynVCTestSender;
        chanMan = YMake<RDPChanMan>();
    }
    void TearDown() override
    {
        chanMan->close(instance.get());
        RdpConnectionTest::TearDown();
    }
    // Registers drdynvc with these plugins and connects it, as the server's answer does.
    void connect(std::vector<YSmartPtr<HVWTSPlugin>> plugins)
    {
        plugin = YMake<RDPDRDynVCPlugin>(instance.get(), std::move(plugins));
        ASSERT_EQ(chanMan->loadPlugin(settings, plugin.get()), 0);
        for (uint32_t i = 0; i < settings->staticChannelCount; ++i) settings->staticChannels[i].channelId = 1004 + i;
        chanMan->postConnect(instance.get());
        ASSERT_NE(plugin->dynVC(), nullptr);
    }
    // One server PDU in; what the client answered since the last call.
    std::vector<Bytes> feed(const Bytes& pdu)
    {
        chanMan->receiveData(instance.get(), 1004, pdu.data(), pdu.size(), kChannelFlagFirst | kChannelFlagLast,
                             pdu.size());
        return sent();
    }
    std::vector<Bytes> sent()
    {
        chanMan->checkFileDescriptor(instance.get());
        std::vector<Bytes> out;
        out.swap(rdpDynVCTestSentPDUs());
        return out;
    }
    // Opens a channel of that name with id 5 through the plugin that listens to it.
    void openChannel(const std::string& name, uint8_t id = 5)
    {
        const std::vector<Bytes> answer = feed(rdpDynVCCreatePDU(id, name));
        ASSERT_EQ(answer.size(), 1u);
        ASSERT_EQ(answer[0], (Bytes{0x10, id, 0, 0, 0, 0}));
    }

    YSmartPtr<RDPChanMan> chanMan;
    YSmartPtr<RDPDRDynVCPlugin> plugin;
};

} // namespace halvane::test::rdp
