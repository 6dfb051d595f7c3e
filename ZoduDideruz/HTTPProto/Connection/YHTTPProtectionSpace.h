#pragma once
// Where a credential applies: host, port, protocol, realm and authentication method. Equal spaces
// are equal in all five, so a space serves as a dictionary key.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

class YHTTPProtectionSpace : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YHTTPProtectionSpace(const YString* host, int32_t port, const YString* protocol, const YString* realm,
                         const YString* authenticationMethod);

    void* cast(YClassName name) const override;
    bool isEqual(const YObject* other) const override;
    uint64_t hash() const override;
    YSmartPtr<YString> description() const override;

    YSmartPtr<YString> host() const { return host_; }
    int32_t port() const { return port_; }
    YSmartPtr<YString> protocol() const { return protocol_; }
    YSmartPtr<YString> realm() const { return realm_; }
    YSmartPtr<YString> authenticationMethod() const { return authenticationMethod_; }

private:
    YSmartPtr<YString> host_;
    int32_t port_;
    YSmartPtr<YString> protocol_;
    YSmartPtr<YString> realm_;
    YSmartPtr<YString> authenticationMethod_;
};
