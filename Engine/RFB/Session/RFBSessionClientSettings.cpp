/*
 * Passes each handshake value through to the RFBSettings object it holds, so what the protocol
 * reader marks ends up in that object. With null settings the setters do nothing and the server
 * type reads as null.
 */
#include "Engine/RFB/Session/RFBSessionClientSettings.h"

#include "Engine/ServerList/RFBSettings.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YNumber.h"

const YClassName RFBSessionClientSettings::kClassName = "RFBSessionClientSettings";

RFBSessionClientSettings::RFBSessionClientSettings(RFBSettings* settings) : settings_(settings) {}

RFBSessionClientSettings::~RFBSessionClientSettings() = default;

void* RFBSessionClientSettings::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* base = YObject::cast(name)) return base;
    // The interface is the second base, so its part of the object lies at another address than the
    // object itself. The static_cast adjusts the pointer before it becomes void*; returning self()
    // here would give callers a wrong one.
    if (name == MRFBClientSettings::kClassName)
        return const_cast<MRFBClientSettings*>(static_cast<const MRFBClientSettings*>(this));
    return nullptr;
}

YSmartPtr<YString> RFBSessionClientSettings::serverType() const
{
    return settings_ ? settings_->serverType() : nullptr;
}

void RFBSessionClientSettings::setServerType(const YString* type)
{
    if (settings_) settings_->setServerType(type);
}

void RFBSessionClientSettings::setHostOS(const YString* hostOS)
{
    if (settings_) settings_->setHostOS(hostOS);
}

void RFBSessionClientSettings::setSupportedEncodings(std::span<const int32_t> encodings)
{
    if (!settings_) return;
    // The encodings are boxed in the order given, signed values included. An empty span still
    // passes on an empty list.
    YSmartPtr<YMutableArray> list = YMutableArray::arrayWithCapacity(encodings.size());
    for (int32_t encoding : encodings)
        list->addObject(YNumber::numberWithInt(encoding).get());
    settings_->setSupportedEncodings(list.get());
}

void RFBSessionClientSettings::setAppleDisplayTypeSupported(bool supported)
{
    if (settings_) settings_->setDisplayTypeSupported(supported);
}

void RFBSessionClientSettings::setAppleServer10_4(bool isServer10_4)
{
    if (settings_) settings_->setAppleServer10_4(isServer10_4);
}
