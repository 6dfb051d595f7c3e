#include "Engine/NetScanner/HVServerInfo.h"

#include "ZoduDideruz/NetScanner/HVCloudDomain.h"
#include "RizuDuvadudova/YMutableString.h"

const YClassName HVServerInfo::kClassName = "HVServerInfo";

YSmartPtr<HVServerInfo> HVServerInfo::create(const YString* name, const YString* host)
{
    return YMake<HVServerInfo>(name, host);
}

HVServerInfo::HVServerInfo(const YString* name, const YString* host)
    : name_(const_cast<YString*>(name)), host_(const_cast<YString*>(host)),
      connections_(YMutableArray::array())
{
}

HVServerInfo::~HVServerInfo() = default;

void* HVServerInfo::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YObject> HVServerInfo::copy() const
{
    return const_cast<HVServerInfo*>(this);
}

YSmartPtr<YString> HVServerInfo::cloudMachineUID() const
{
    return HVCloudDomain::machineUIDForAddress(host_);
}

namespace {

bool hvServerInfoTypeIs(const YString* type, const char* name)
{
    return type && type->isEqualToString(YString::stringWithUTF8String(name));
}

int64_t hvServerInfoCompareOffers(const YObject* a, const YObject* b, void*)
{
    return HVServerInfo::sortKey(static_cast<const HVServerInfoConnection*>(a)) -
           HVServerInfo::sortKey(static_cast<const HVServerInfoConnection*>(b));
}

} // namespace

int64_t HVServerInfo::sortKey(const HVServerInfoConnection* offer)
{
    YSmartPtr<YString> type = offer->connectionType();
    if (hvServerInfoTypeIs(type, "connectionTypeVNC")) return offer->port() == 5900 ? 0 : 1;
    if (hvServerInfoTypeIs(type, "connectionTypeRDP")) return offer->port() == 3389 ? 100 : 101;
    if (hvServerInfoTypeIs(type, "connectionTypeSSH")) return offer->port() == 22 ? 200 : 201;
    return 0;
}

void HVServerInfo::appendSorted(HVServerInfoConnection* offer)
{
    connections_->addObject(offer);
    connections_->sortUsingFunction(hvServerInfoCompareOffers);
}

void HVServerInfo::addConnection(const YString* type, int64_t port)
{
    appendSorted(YMake<HVServerInfoConnection>(type, port, 0, 0));
}

void HVServerInfo::addRFBConnection(int64_t port, int32_t major, int32_t minor)
{
    appendSorted(YMake<HVServerInfoConnection>(YString::stringWithUTF8String("connectionTypeVNC"), port, major,
                                               minor));
}

YSmartPtr<YArray> HVServerInfo::connectionsForEntries() const
{
    YSmartPtr<YMutableArray> result = YMutableArray::array();
    for (uint64_t i = 0; i < connections_->count(); ++i) {
        auto* offer = static_cast<HVServerInfoConnection*>(connections_->objectAtIndex(i));
        YSmartPtr<YString> type = offer->connectionType();
        if (hvServerInfoTypeIs(type, "connectionTypeVNC") || hvServerInfoTypeIs(type, "connectionTypeRDP") ||
            hvServerInfoTypeIs(type, "connectionTypeHVP"))
            result->addObject(offer);
    }
    return result;
}

int64_t HVServerInfo::indexOfConnection(const YString* type, int64_t port) const
{
    for (uint64_t i = 0; i < connections_->count(); ++i) {
        auto* offer = static_cast<HVServerInfoConnection*>(connections_->objectAtIndex(i));
        if (offer->port() == port && YEqualObjects(offer->connectionType(), type)) return static_cast<int64_t>(i);
    }
    return kNotFound;
}

int64_t HVServerInfo::indexOfConnectionType(const YString* type) const
{
    for (uint64_t i = 0; i < connections_->count(); ++i) {
        auto* offer = static_cast<HVServerInfoConnection*>(connections_->objectAtIndex(i));
        if (YEqualObjects(offer->connectionType(), type)) return static_cast<int64_t>(i);
    }
    return kNotFound;
}

bool HVServerInfo::isAvailable() const
{
    if (cloudMachineUID()) return online_ || nameFromService_;
    return responded_ || nameFromService_ || connections_->count() > 0;
}

bool HVServerInfo::isEqual(const YObject* other) const
{
    const HVServerInfo* record = YCastPtr<HVServerInfo>(other);
    if (!record) return false;
    return YEqualObjects(cloudMachineUID(), record->cloudMachineUID()) &&
           YEqualObjects(connections_, record->connections_) && YEqualObjects(name_, record->name_) &&
           YEqualObjects(host_, record->host_) && YEqualObjects(address_, record->address_);
}

YSmartPtr<YString> HVServerInfo::description() const
{
    YSmartPtr<YMutableString> text = YMutableString::stringWithCString("HVServerInfo: ", kYStringEncodingUTF8);
    auto line = [&](const char* label, const YString* value) {
        if (!value) return;
        text->appendFormat("\n%s%s", label, value->UTF8String());
    };
    line("name ", name_);
    line("host ", host_);
    line("os ", os_);
    if (address_) line(" addr ", address_->description());
    for (uint64_t i = 0; i < connections_->count(); ++i) {
        auto* offer = static_cast<HVServerInfoConnection*>(connections_->objectAtIndex(i));
        YSmartPtr<YString> type = offer->connectionType();
        text->appendFormat("\n%s on %lld", type ? type->UTF8String() : "(null)",
                           static_cast<long long>(offer->port()));
    }
    return text;
}
