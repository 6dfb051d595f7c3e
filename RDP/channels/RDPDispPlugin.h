#pragma once
// The display control channel "Microsoft::Windows::RDS::DisplayControl": it takes the server's
// limits and sends monitor layouts, so the remote desktop follows the local view while the
// session runs. Everything happens on the session thread. Log tag "RDPDisp".

#include "RDP/channels/HVWTSPlugin.h"
#include "RDP/channels/RDPDispMonitorLayout.h"

#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class HVWTSVirtualChannel;
class RDPDispListenerCallback;

class RDPDispPlugin : public YObject, public HVWTSPlugin {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    static constexpr const char* kChannelName = "Microsoft::Windows::RDS::DisplayControl";
    static constexpr uint32_t kMinimumSize = 200;
    static constexpr uint32_t kMaximumSize = 8192;

    static void registerClass();
    static YObject* create();

    RDPDispPlugin();
    ~RDPDispPlugin() override;
    void* cast(YClassName name) const override;

    // HVWTSPlugin.
    YSmartPtr<YString> GetName() override;
    uint32_t Initialize(HVWTSVirtualChannelManager* manager) override;
    uint32_t Connected() override { return 0; }
    uint32_t Disconnected() override { return 0; }
    uint32_t Terminated() override { return 0; }

    // Sends the first monitors, as many as the server takes, each brought into the sizes it
    // takes (written back into the records). 0 when written to the channel, -1 otherwise.
    int32_t sendMonitorLayout(uint32_t count, DISPLAY_CONTROL_MONITOR_LAYOUT* monitors);

    // The server's limits (16, 8192 and 8192 until it sends its own).
    uint32_t maxNumMonitors() const { return maxNumMonitors_; }
    uint32_t maxMonitorAreaFactorA() const { return maxMonitorAreaFactorA_; }
    uint32_t maxMonitorAreaFactorB() const { return maxMonitorAreaFactorB_; }
    void setCapabilities(uint32_t maxNumMonitors, uint32_t factorA, uint32_t factorB);

    // Fired when the server's capabilities arrive.
    YCallback<> onCapabilities;

private:
    HVWTSVirtualChannel* openChannel() const;

    YSmartPtr<RDPDispListenerCallback> listener_;
    uint32_t maxNumMonitors_ = 16;
    uint32_t maxMonitorAreaFactorA_ = 8192;
    uint32_t maxMonitorAreaFactorB_ = 8192;
};
