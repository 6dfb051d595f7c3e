#pragma once
// A file client for tests that only opens its channel ("FILE") and tells how that went: the
// session and the dispatcher tests register it where the file-transfer module will register its
// own.

#include "Engine/HVP/Client/HVPClientModule.h"
#include "Engine/HVP/MHVPFileClient.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <mutex>

namespace hvp_session_test {

class FileChannelClient : public HVPClientModule, public MHVPFileClient {
    Y_IMPLEMENTS_INTERFACES()
public:
    // The name is an array of its own, so it compares equal by pointer in every file of a program.
    static inline const char kClassNameText[] = "HVPTestFileChannelClient";
    static inline const YClassName kClassName = kClassNameText;
    YClassName className() const override { return kClassName; }
    static YObject* create() { return new FileChannelClient(); }
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        if (name == MHVPFileClient::kClassName) return const_cast<MHVPFileClient*>(static_cast<const MHVPFileClient*>(this));
        return HVPClientModule::cast(name);
    }
    void start(HVPTransportSrc* source, HVPTransportDest* destination) override
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        openChannel(source, destination, YData::dataWithBytes("FILE", 4).get(), &channel_);
    }
    void stop() override
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        closeChannel(channel_);
    }
    bool hasJobInProgress() override { return false; }
    void channelOpened(HVPTransportDest* destination, uint64_t channel, int64_t result) override
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        if (result < 0) {
            errorCallback.call(this, int32_t(result), YStr("file channel refused").get());
            return;
        }
        takeChannelStreamLocked(destination, channel);
        onStarted.call(this);
    }
    void channelClosed() override {}
    YResult handleMessage(const uint8_t*, uint64_t) override { return 0; }
};

} // namespace hvp_session_test
