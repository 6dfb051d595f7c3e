#pragma once
// The multitouch channel "Microsoft::Windows::RDS::Input": touch contacts go to the server as
// touch frames, built by a worker thread ("RDPEIPlugin") whenever a contact changes. Callers of
// the touch interface may use any thread; contact points change only under the plugin's lock,
// under which the worker builds and sends its frames. Log tag "RDPEI".

#include "RDP/channels/HVWTSPlugin.h"

#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YCondition.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class HVWTSVirtualChannel;
class RDPEIChannelCallback;
class RDPEIClientContext;
class RDPEIListenerCallback;
class YThread;
class wStream;

struct RDPINPUT_CONTACT_DATA {
    uint32_t contactId;
    uint32_t fieldsPresent;
    int32_t x;
    int32_t y;
    uint32_t contactFlags;
    int32_t contactRectLeft;
    int32_t contactRectTop;
    int32_t contactRectRight;
    int32_t contactRectBottom;
    uint32_t orientation;
    uint32_t pressure;
};

class RDPEIPlugin : public YObject, public HVWTSPlugin {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    static constexpr const char* kChannelName = "Microsoft::Windows::RDS::Input";
    static constexpr uint16_t kMaxTouchContacts = 10;
    static constexpr uint32_t kContactFlagDown = 0x01;
    static constexpr uint32_t kContactFlagUpdate = 0x02;
    static constexpr uint32_t kContactFlagUp = 0x04;
    static constexpr uint32_t kContactFlagsBegin = 0x19; // DOWN | INRANGE | INCONTACT
    static constexpr uint32_t kContactFlagsUpdate = 0x1A; // UPDATE | INRANGE | INCONTACT
    static constexpr uint32_t kFieldContactRect = 0x0001;
    static constexpr uint32_t kFieldOrientation = 0x0002;
    static constexpr uint32_t kFieldPressure = 0x0004;

    static void registerClass();
    static YObject* create();

    RDPEIPlugin();
    ~RDPEIPlugin() override;
    void* cast(YClassName name) const override;

    // HVWTSPlugin.
    YSmartPtr<YString> GetName() override;
    uint32_t Initialize(HVWTSVirtualChannelManager* manager) override;
    uint32_t Connected() override { return 0; }
    uint32_t Disconnected() override { return 0; }
    uint32_t Terminated() override;

    // The touch interface handed to the input side.
    RDPEIClientContext* context() const { return context_.get(); }
    int32_t touchBegin(int32_t externalId, int32_t x, int32_t y);
    int32_t touchUpdate(int32_t externalId, int32_t x, int32_t y);
    int32_t touchEnd(int32_t externalId, int32_t x, int32_t y);

    // The server's PDUs (session thread); always 0.
    uint32_t receivePDU(uint32_t size, const uint8_t* bytes);
    void channelOpened(RDPEIChannelCallback* callback);
    void channelClosing(RDPEIChannelCallback* callback);
    // Called without arguments once the client has answered the server's ready message.
    YCallback<> onReady;

private:
    struct ContactPoint {
        int32_t lastX = 0;
        int32_t lastY = 0;
        bool dirty = false;
        bool active = false;
        uint32_t state = 0;
        int32_t contactId = 0;
        int32_t externalId = 0;
        RDPINPUT_CONTACT_DATA data{};
    };
    static constexpr uint32_t kStateEngaged = 1;
    static constexpr uint32_t kStateOutOfRange = 3;

    void workerBody();
    bool hasDirtyPoint() const;
    void addContact(const RDPINPUT_CONTACT_DATA& contact);
    void buildAndSendFrame();
    uint32_t sendTouchEvent();
    ContactPoint* activePoint(int32_t externalId);
    void sendReady();

    mutable YMutexInline mutex_;
    YConditionInline condition_;
    YSmartPtr<RDPEIListenerCallback> listener_;
    YSmartPtr<RDPEIClientContext> context_;
    YSmartPtr<RDPEIChannelCallback> channelCallback_; // the open channel's, under the lock
    ContactPoint points_[kMaxTouchContacts];
    uint32_t frameContactCount_ = 0;
    uint64_t frameOffset_ = 0;
    RDPINPUT_CONTACT_DATA frameContacts_[kMaxTouchContacts]{};
    uint64_t previousFrameTime_ = 0;
    uint64_t currentFrameTime_ = 0;
    YSmartPtr<wStream> frameBuffer_;
    YSmartPtr<YThread> thread_;
    bool running_ = false;
};
