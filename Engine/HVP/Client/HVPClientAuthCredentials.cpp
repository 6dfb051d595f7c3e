/*
 * Copies credentials field by field into a fresh object, which both the generic copy and the typed
 * one return; a field added to the class must be added here too, or copies lose it.
 */
#include "Engine/HVP/Client/HVPClientAuthCredentials.h"

const YClassName HVPClientAuthCredentials::kClassName = "HVPClientAuthCredentials";

void* HVPClientAuthCredentials::cast(YClassName name) const
{
    return name == kClassName ? self() : YObject::cast(name);
}

YSmartPtr<YObject> HVPClientAuthCredentials::copy() const
{
    return credentialsCopy();
}

YSmartPtr<HVPClientAuthCredentials> HVPClientAuthCredentials::credentialsCopy() const
{
    YSmartPtr<HVPClientAuthCredentials> copied = YMake<HVPClientAuthCredentials>();
    copied->type = type;
    copied->login = login;
    copied->secret = secret;
    copied->token = token;
    copied->needStoreAuth = needStoreAuth;
    return copied;
}
