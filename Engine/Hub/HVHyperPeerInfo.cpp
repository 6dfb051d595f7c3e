#include "Engine/Hub/HVHyperPeerInfo.h"

#include "RizuDuvadudova/YStringShortcuts.h"

const YClassName HVHyperPeerInfo::kClassName = "HVHyperPeerInfo";

namespace {

YSmartPtr<YSocketAddress> hvHyperPeerInfoAddress(const YString* text)
{
    return text ? YSocketAddress::addressWithString(text) : nullptr;
}

YSmartPtr<YString> hvHyperPeerInfoText(const YDictionary* record, const char* key)
{
    return YCast<YString>(record->objectForKey(YStr(key)).get());
}

} // namespace

HVHyperPeerInfo::HVHyperPeerInfo(const YString* proto, const YString* externalAddress,
                                 const YString* internalAddress, const YString* machineUID,
                                 const YString* hubVersion, const YArray* udpProtocols, const YString* clientInfo)
    : proto_(const_cast<YString*>(proto)), externalAddress_(hvHyperPeerInfoAddress(externalAddress)),
      internalAddress_(hvHyperPeerInfoAddress(internalAddress)), machineUID_(const_cast<YString*>(machineUID)),
      udpProtocols_(const_cast<YArray*>(udpProtocols)), clientInfo_(const_cast<YString*>(clientInfo))
{
    if (!hubVersion) return;
    YSmartPtr<YArray> parts = hubVersion->componentsSeparatedByString(YStr("."));
    if (!parts || parts->count() != 2) return;
    YSmartPtr<YString> major = parts->stringAtIndex(0), minor = parts->stringAtIndex(1);
    versionMajor_ = major ? major->intValue() : 0;
    versionMinor_ = minor ? minor->intValue() : 0;
}

YSmartPtr<HVHyperPeerInfo> HVHyperPeerInfo::peerInfoWithRecord(const YDictionary* record)
{
    if (!record) return nullptr;
    return YMake<HVHyperPeerInfo>(hvHyperPeerInfoText(record, "proto"), hvHyperPeerInfoText(record, "external_ip"),
                                  hvHyperPeerInfoText(record, "internal_ip"),
                                  hvHyperPeerInfoText(record, "machineuid"),
                                  hvHyperPeerInfoText(record, "hyperversion"),
                                  YCast<YArray>(record->objectForKey(YStr("udp_protocols")).get()),
                                  hvHyperPeerInfoText(record, "clientinfo"));
}

void* HVHyperPeerInfo::cast(YClassName name) const
{
    return name == kClassName ? self() : YObject::cast(name);
}

YSmartPtr<YString> HVHyperPeerInfo::description() const
{
    return YString::stringWithFormat("<HVHyperPeerInfo proto %Y external %Y internal %Y machine %Y version %d.%d "
                                     "udp %Y>",
                                     proto_.get(), externalAddress_.get(), internalAddress_.get(), machineUID_.get(),
                                     versionMajor_, versionMinor_, udpProtocols_.get());
}

bool HVHyperPeerInfo::supportsUDPProtocol(const char* name) const
{
    if (!udpProtocols_) return false;
    YSmartPtr<YString> wanted = YStr(name);
    for (uint64_t i = 0; i < udpProtocols_->count(); ++i) {
        YSmartPtr<YString> entry = udpProtocols_->stringAtIndex(i);
        if (entry && entry->isEqualToString(wanted)) return true;
    }
    return false;
}
