#pragma once
// A server's demand for credentials (a 401), with the protection space it applies to. The digest
// and basic forms compute the "Authorization" answer.

#include "ZoduDideruz/HTTPProto/Connection/YHTTPProtectionSpace.h"

class YHTTPAuthChallenge : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    explicit YHTTPAuthChallenge(YHTTPProtectionSpace* space) : space_(space) {}

    void* cast(YClassName name) const override;

    YSmartPtr<YHTTPProtectionSpace> protectionSpace() const { return space_; }

private:
    YSmartPtr<YHTTPProtectionSpace> space_;
};
