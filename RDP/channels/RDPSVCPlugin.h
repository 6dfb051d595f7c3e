#pragma once
// The base of every static virtual channel plugin. It reassembles the chunks the server sends on
// its channel into whole messages and, unless the plugin says otherwise, runs a thread of its own
// ("RDPSVCPlugin") that takes received messages and events from a queue, so that a slow channel
// never holds up the session thread. Plugins send with svc_plugin_send and push events for the
// session with svc_plugin_send_event.

#include "RDP/encoding/HrdpEvent.h"
#include "RDP/portability/wStream.h"

#include "RizuDuvadudova/YCondition.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>
#include <deque>

class RDPChanMan;
class YThread;

class RDPSVCPlugin : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // The largest whole message a channel takes: the total announced in the first chunk sizes the
    // buffer, so a larger one is refused before anything is allocated.
    static constexpr uint64_t kMaximumMessageBytes = 32ull << 20;

    ~RDPSVCPlugin() override;
    void* cast(YClassName name) const override;

    // The plugin's own behaviour. onDataReceived gets a whole message (position at its start);
    // onEvent owns the event and frees it.
    virtual void onConnected() {}
    virtual void onDataReceived(wStream* stream) { (void)stream; }
    virtual void onEvent(RDP_EVENT* event) { hrdp_event_free(event); }
    virtual void onInterval() {}
    virtual void onTerminated() {}
    // A received message was lost to broken chunk framing (refused as too long, a chunk past its
    // total, cut short, or a chunk with no message begun). Most channels carry on with the next
    // message; one whose messages depend on each other ends the session here.
    virtual void onFramingLost() {}
    virtual bool wantsThread() const { return true; }
    virtual YSmartPtr<YString> channelName() const = 0;
    virtual uint32_t channelOptions() const = 0;

    // The wait of the plugin thread between passes in milliseconds; 0 or less waits for work.
    void setInterval(int32_t milliseconds);
    RDPChanMan* manager() const;
    uint32_t openHandle() const;

    // The manager's side.
    void attach(RDPChanMan* manager);
    void setOpenHandle(uint32_t handle);
    // The channel opened: onConnected at once, or on the plugin's thread.
    void startConnected();
    // One received chunk with its channel flags and the announced total.
    void receiveChunk(const uint8_t* data, uint64_t length, uint32_t flags, uint64_t totalLength);
    // An event from the session for this plugin (owned from here on).
    void deliverEvent(RDP_EVENT* event);
    // Ends the thread, closes the channel, frees what is queued and calls onTerminated.
    void terminate();

protected:
    RDPSVCPlugin();

private:
    struct QueuedItem {
        YSmartPtr<wStream> stream;
        RDP_EVENT* event;
    };

    void threadBody();
    void queueItem(YSmartPtr<wStream> stream, RDP_EVENT* event);
    void deliverMessage(YSmartPtr<wStream> stream);
    // Adds one chunk to the message being put together; the message once whole. False when the
    // chunk broke the framing and a message was lost.
    bool assembleChunk(const uint8_t* data, uint64_t length, uint32_t flags, uint64_t totalLength,
                       YSmartPtr<wStream>* finished);
    bool takeItem(QueuedItem* item);
    void dropQueue();

    mutable YMutexInline mutex_;
    YConditionInline condition_;
    RDPChanMan* manager_ = nullptr; // the manager outlives its plugins' use of it
    uint32_t openHandle_ = 0;
    std::deque<QueuedItem> queue_;
    bool queueMade_ = false;
    YSmartPtr<wStream> assembling_;
    uint64_t assemblingTotal_ = 0;
    YSmartPtr<YThread> thread_;
    int32_t intervalMilliseconds_ = 0;
};

// Queues the stream's bytes from its start to its position for the channel; the stream is
// released once written, or at once when the write is refused. A CHANNEL_RC_ code.
int32_t svc_plugin_send(RDPSVCPlugin* plugin, YSmartPtr<wStream> stream);
// The same, the bytes going as consecutive writes of pieceBytes each (the last may be shorter).
int32_t svc_plugin_send_pieces(RDPSVCPlugin* plugin, YSmartPtr<wStream> stream, uint64_t pieceBytes);
// Hands an event to the session (owned from here on; freed when refused). A CHANNEL_RC_ code.
int32_t svc_plugin_send_event(RDPSVCPlugin* plugin, RDP_EVENT* event);
