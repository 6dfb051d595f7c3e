#pragma once
// What the user gave for logging in to an agent: the authentication type, a login and a secret
// (a password or access code), or for type 9 the token of an earlier login. The client keeps a
// copy; needStoreAuth is the user interface's business.

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVPClientAuthCredentials : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;
    YSmartPtr<YObject> copy() const override;
    YSmartPtr<HVPClientAuthCredentials> credentialsCopy() const;

    int32_t type = 0;
    YSmartPtr<YString> login;
    YSmartPtr<YString> secret;
    YSmartPtr<YData> token;
    bool needStoreAuth = false;
};
