#pragma once
// The operations the RDP session registers on its instance; the stack calls them on the session's
// thread, inside connect or inside a pump.

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class MRDPOps : public MObject {
public:
    static const YClassName kClassName; // "MRDPOps"

    // Fills the settings record from the entry and registers channels, before any network
    // activity; negative is failure.
    virtual int32_t prepareSession(YObject* parameters, double timeoutSeconds) = 0;
    // Builds the drawing surface once the connection is active; negative is failure.
    virtual int32_t sessionReady() = 0;
    // Asks for credentials (the texts may be replaced); false ends the attempt.
    virtual bool askCredentials(YSmartPtr<YString>* username, YSmartPtr<YString>* password,
                                YSmartPtr<YString>* domain) = 0;
    // Whether a certificate the system did not trust is accepted; gateway 1 for the RD gateway's.
    // The certificate is a TLS one, the bytes of standard security's server key (which nothing
    // vouches for), or empty data when the session would not be encrypted at all.
    virtual bool acceptServerCertificate(YObject* endpoint, YObject* certificate, int32_t gateway) = 0;
    // Static virtual channel data (first chunk 0x01, last 0x02).
    virtual int32_t deliverChannelData(uint16_t channelId, const uint8_t* data, uint64_t length,
                                       uint32_t flags, uint64_t totalLength) = 0;

protected:
    MRDPOps() = default;
    ~MRDPOps() = default;
};
