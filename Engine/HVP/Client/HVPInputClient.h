#pragma once
// The input channel ("INPUT"): the user's pointer, wheel, keys and text and a few commands go
// out, the agent's capabilities and errors come back. Nothing is sent before the agent's
// capabilities arrived (or after stop): those sends answer -120.

#include "Engine/HVP/Client/HVPClientModule.h"
#include "Engine/HVP/Protocol/Input/HVPInputMessageServerCaps.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVPInputClient : public HVPClientModule {
    Y_DECLARE_CLASS_NAME()
public:
    // Input goes ahead of the bulk channels.
    static constexpr int32_t kStreamPriority = 9;

    HVPInputClient();
    void* cast(YClassName name) const override;

    // Fired with the client when the agent's capabilities arrive.
    YCallback<HVPInputClient*> startedCallback;

    void start(HVPTransportSrc* source, HVPTransportDest* destination);
    void stop();

    YResult sendMouse(int32_t buttons, bool flag, double time, double x, double y, double dx, double dy);
    YResult sendWheel(double time, double x, double y, float horizontal, float vertical);
    YResult sendKeyboard(int32_t key, bool down, double time);
    YResult sendUnicode(YString* text, double time);
    YResult sendSetDisplay(int32_t display);
    virtual YResult sendShortcut(YString* name);
    // The names of the shortcuts the agent performs, once started; else null.
    YSmartPtr<YArray> serverShortcuts();
    bool isStarted();

    void channelOpened(HVPTransportDest* destination, uint64_t channel, int64_t result) override;
    void channelClosed() override;
    YResult handleMessage(const uint8_t* bytes, uint64_t length) override;
    // The agent's capabilities and input answers are short: 1 MiB is far more than they need.
    int64_t messageLimit() const override { return 1024 * 1024; }

private:
    // -120 unless started, else the message sent.
    YResult sendIfStarted(MDataCoding* message);

    YSmartPtr<HVPInputMessageServerCaps> serverCaps_;
    bool started_ = false;
};
