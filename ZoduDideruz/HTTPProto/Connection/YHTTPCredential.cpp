#include "ZoduDideruz/HTTPProto/Connection/YHTTPCredential.h"

const YClassName YHTTPCredential::kClassName = "YHTTPCredential";

YHTTPCredential::YHTTPCredential(const YString* user, const YString* password)
    : user_(const_cast<YString*>(user)), password_(const_cast<YString*>(password))
{
}

YSmartPtr<YHTTPCredential> YHTTPCredential::credentialWithUser(const YString* user, const YString* password)
{
    return YMake<YHTTPCredential>(user, password);
}

void* YHTTPCredential::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YString> YHTTPCredential::description() const
{
    return YString::stringWithFormat("<YHTTPCredential user: %s password: <hidden>>",
                                     user_ ? user_->UTF8String() : "(null)");
}
