#pragma once
// The values of a VNC server entry that the protocol reader reads and marks during the handshake,
// as typed operations. The entry's settings object implements it (the reader keeps no copy);
// the keys behind them are "serverType", "hostOS", "supportedEncodings",
// "apple.displayTypeSupported" and "apple.appleServer10_4".

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>
#include <span>

class MRFBClientSettings : public MObject {
public:
    static const YClassName kClassName; // "MRFBClientSettings"

    // "apple", "realvnc", "serverType.auto" ...; null when unset.
    virtual YSmartPtr<YString> serverType() const = 0;
    virtual void setServerType(const YString* type) = 0;
    virtual void setHostOS(const YString* hostOS) = 0;
    // The encodings the server kind is known to support, in order of preference.
    virtual void setSupportedEncodings(std::span<const int32_t> encodings) = 0;
    virtual void setAppleDisplayTypeSupported(bool supported) = 0;
    virtual void setAppleServer10_4(bool isServer10_4) = 0;

protected:
    MRFBClientSettings() = default;
    ~MRFBClientSettings() = default;
};
