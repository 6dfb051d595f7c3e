#pragma once
// The Basic scheme: "Basic " and the Base64 text of user ":" password.

#include "ZoduDideruz/HTTPProto/Connection/YHTTPAuthChallenge.h"
#include "ZoduDideruz/HTTPProto/Connection/YHTTPCredential.h"

class YHTTPBasicAuthChallenge : public YHTTPAuthChallenge {
    Y_DECLARE_CLASS_NAME()
public:
    explicit YHTTPBasicAuthChallenge(YHTTPProtectionSpace* space) : YHTTPAuthChallenge(space) {}

    void* cast(YClassName name) const override;

    // 0 with the value, or -1 (headerOut untouched) when the user or password is missing.
    YResult authorizationHeader(const YHTTPCredential* credential, YSmartPtr<YString>* headerOut) const;
};
