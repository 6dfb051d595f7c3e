/*
 * Provides the parts of the SSH connector that need no implementation: creation through the class
 * factory, the cast by class name and the wording of the host key question. The object create()
 * returns is of whatever class was registered under kClassName.
 */
#include "Engine/Connectors/HVConnectorSSH.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YString.h"

const YClassName HVConnectorSSH::kClassName = "HVConnectorSSH";

YSmartPtr<HVConnectorSSH> HVConnectorSSH::create()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    return factory ? YCast<HVConnectorSSH>(factory->createInstance(true, kClassName, 0)) : nullptr;
}

void* HVConnectorSSH::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YString> HVConnectorSSH::hostKeyQuestion(const YString* host, int32_t port, const YString* keyType,
                                                   const YString* fingerprint)
{
    // Null strings are replaced before formatting, since %s needs a valid pointer: a missing key
    // type reads "unknown", a missing host or fingerprint becomes empty text.
    return YString::stringWithFormat("The authenticity of host '%s' (port %d) can't be established.\n"
                                     "%s key fingerprint is %s.\n"
                                     "This key is not known by any other names.",
                                     host ? host->UTF8String() : "", int(port),
                                     keyType ? keyType->UTF8String() : "unknown",
                                     fingerprint ? fingerprint->UTF8String() : "");
}
