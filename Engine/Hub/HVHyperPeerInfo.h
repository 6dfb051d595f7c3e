#pragma once
// What the cloud hub tells a side about the other one ("peerinfo"): how it reached the hub, its
// addresses, machine, hub protocol version and UDP transports. Addresses are numeric only: a
// name or anything else gives none, so nothing here ever asks a resolver.

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YObject.h"
#include "ZoduDideruz/Sockets/YSocketAddress.h"

#include <cstdint>

class HVHyperPeerInfo : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // The version is "major.minor", each part read as an integer; any other text (three parts,
    // none, no text) gives 0.0.
    HVHyperPeerInfo(const YString* proto, const YString* externalAddress, const YString* internalAddress,
                    const YString* machineUID, const YString* hubVersion, const YArray* udpProtocols,
                    const YString* clientInfo);
    // The record inside a "peerinfo" message: texts and an array where the keys hold them, other
    // values read as missing.
    static YSmartPtr<HVHyperPeerInfo> peerInfoWithRecord(const YDictionary* record);

    void* cast(YClassName name) const override;
    YSmartPtr<YString> description() const override;

    YSmartPtr<YString> proto() const { return proto_; }
    YSmartPtr<YSocketAddress> externalAddress() const { return externalAddress_; }
    YSmartPtr<YSocketAddress> internalAddress() const { return internalAddress_; }
    YSmartPtr<YString> machineUID() const { return machineUID_; }
    YSmartPtr<YArray> udpProtocols() const { return udpProtocols_; }
    int32_t versionMajor() const { return versionMajor_; }
    int32_t versionMinor() const { return versionMinor_; }
    YSmartPtr<YString> clientInfo() const { return clientInfo_; }
    // Whether "udp_protocols" names the transport ("yudp").
    bool supportsUDPProtocol(const char* name) const;

private:
    YSmartPtr<YString> proto_;
    YSmartPtr<YSocketAddress> externalAddress_;
    YSmartPtr<YSocketAddress> internalAddress_;
    YSmartPtr<YString> machineUID_;
    YSmartPtr<YArray> udpProtocols_;
    int32_t versionMajor_ = 0;
    int32_t versionMinor_ = 0;
    YSmartPtr<YString> clientInfo_;
};
