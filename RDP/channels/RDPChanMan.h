#pragma once
// The static virtual channel manager of one connect attempt. Plugins register their channels
// before the connection (which fills the stack's channel list), the manager routes received
// chunks and the session's events to the plugin that owns a channel, and it queues the plugins'
// writes and events until the session thread sends them. Its entry points follow the virtual
// channel client interface and answer its CHANNEL_RC_ codes. Log tag "RDPChanMan".

#include "RDP/channels/RDPSVCPlugin.h"
#include "RDP/encoding/HrdpEvent.h"

#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"

#include <cstdint>
#include <deque>
#include <vector>

class rdpInstance;
struct rdpClientSettings;

inline constexpr int32_t CHANNEL_RC_OK = 0;
inline constexpr int32_t CHANNEL_RC_ALREADY_CONNECTED = 3;
inline constexpr int32_t CHANNEL_RC_NOT_CONNECTED = 4;
inline constexpr int32_t CHANNEL_RC_TOO_MANY_CHANNELS = 5;
inline constexpr int32_t CHANNEL_RC_BAD_CHANNEL = 6;
inline constexpr int32_t CHANNEL_RC_BAD_CHANNEL_HANDLE = 7;
inline constexpr int32_t CHANNEL_RC_NOT_OPEN = 10;
inline constexpr int32_t CHANNEL_RC_UNKNOWN_CHANNEL_NAME = 13;
inline constexpr int32_t CHANNEL_RC_ALREADY_OPEN = 14;
inline constexpr int32_t CHANNEL_RC_NOT_IN_VIRTUALCHANNELENTRY = 15;
inline constexpr int32_t CHANNEL_RC_NULL_DATA = 16;
inline constexpr int32_t CHANNEL_RC_ZERO_LENGTH = 17;

inline constexpr uint32_t kChannelOptionInitialized = 0x80000000;
inline constexpr uint32_t kChannelOptionEncryptRdp = 0x40000000;

class RDPChanMan : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int kTableSize = 30;
    static constexpr int kMaximumChannels = 29;
    // What the stack's channel list takes; further channels stay in the manager only.
    static constexpr uint32_t kStackChannelLimit = 16;

    enum ChannelState : int32_t { kChannelClosed = 0, kChannelInitialised = 1, kChannelOpen = 2 };
    struct ChannelEntry {
        char name[8];
        uint32_t handle;
        uint32_t options;
        int32_t state;
    };

    RDPChanMan();
    ~RDPChanMan() override;
    void* cast(YClassName name) const override;

    // Appends the plugin and registers its channel; 0, or 1 when the channel was refused.
    int32_t loadPlugin(rdpClientSettings* settings, RDPSVCPlugin* plugin);
    int32_t initChannel(const char* name, uint32_t options, uint32_t version);
    int32_t pre_connect(rdpInstance* instance);
    int32_t postConnect(rdpInstance* instance);
    int32_t openChannel(RDPSVCPlugin* plugin);
    int32_t closeChannel(uint32_t openHandle);
    int32_t write(uint32_t openHandle, const uint8_t* data, uint64_t length, YSmartPtr<wStream> stream);
    // Queues the bytes as consecutive writes of pieceBytes each (the last one may be shorter),
    // all or none: one message cut into PDUs that share one buffer. The stream goes after the
    // last piece is written.
    int32_t writeInPieces(uint32_t openHandle, const uint8_t* data, uint64_t length, uint64_t pieceBytes,
                          YSmartPtr<wStream> stream);
    int32_t pushEvent(uint32_t openHandle, RDP_EVENT* event);
    // An event of the session for the plugin of its class's channel; 1 (event freed) when none.
    int32_t sendEvent(RDP_EVENT* event);
    // One received chunk of the channel with that id; 1 when no plugin owns it.
    int32_t receiveData(rdpInstance* instance, uint16_t channelId, const uint8_t* data, uint64_t length,
                        uint32_t flags, uint64_t totalLength);
    // Sends the queued writes; true when events for the session are waiting too.
    bool checkFileDescriptor(rdpInstance* instance);
    // The oldest event pushed for the session (the caller frees it), or null.
    RDP_EVENT* nextEvent();
    void close(rdpInstance* instance);

    int32_t pluginCount() const;
    YSmartPtr<RDPSVCPlugin> pluginAtIndex(int32_t index) const;
    YSmartPtr<RDPSVCPlugin> pluginWithOpenHandle(uint32_t handle) const;
    YSmartPtr<RDPSVCPlugin> pluginWithName(const char* name) const;
    // A copy of the entry of that name; false when there is none.
    bool channelWithName(const char* name, ChannelEntry* entry) const;
    int32_t channelCount() const;
    bool isConnected() const;

private:
    struct QueuedWrite {
        const uint8_t* data;
        uint64_t length;
        // The buffer the bytes lie in; pieces of one buffer hold it on their last write only.
        YSmartPtr<wStream> stream;
        int32_t channelIndex;
    };

    ChannelEntry* entryWithName(const char* name);
    ChannelEntry* entryWithHandle(uint32_t handle);
    // The refusal of a write to that handle (logged), or CHANNEL_RC_OK.
    int32_t checkWrite(ChannelEntry* entry, const uint8_t* data, uint64_t length);
    void sendQueuedWrites(rdpInstance* instance);
    // Moves every queued write into the batch (emptied first); false when there were none.
    bool takeWrites(std::vector<QueuedWrite>* batch);

    mutable YMutexInline mutex_;
    std::vector<YSmartPtr<RDPSVCPlugin>> plugins_;
    ChannelEntry channels_[kTableSize] = {};
    int32_t channelCount_ = 0;
    uint32_t nextHandle_ = 1;
    bool mayRegister_ = false;
    rdpClientSettings* registeringSettings_ = nullptr;
    bool connected_ = false;
    std::vector<QueuedWrite> writes_;
    std::deque<RDP_EVENT*> events_;
};
