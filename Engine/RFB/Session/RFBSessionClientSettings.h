#pragma once
// The protocol reader's view of a VNC entry: the few values it reads and marks during the
// handshake, kept in the session's own settings copy.

#include "Engine/RFB/Client/MRFBClientSettings.h"
#include "RizuDuvadudova/YObject.h"

class RFBSettings;

class RFBSessionClientSettings : public YObject, public MRFBClientSettings {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    // Retains the settings.
    explicit RFBSessionClientSettings(RFBSettings* settings);
    ~RFBSessionClientSettings() override;
    void* cast(YClassName name) const override;

    YSmartPtr<YString> serverType() const override;
    void setServerType(const YString* type) override;
    void setHostOS(const YString* hostOS) override;
    void setSupportedEncodings(std::span<const int32_t> encodings) override;
    void setAppleDisplayTypeSupported(bool supported) override;
    void setAppleServer10_4(bool isServer10_4) override;

private:
    YSmartPtr<RFBSettings> settings_;
};
