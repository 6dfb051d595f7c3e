#pragma once
// Where the client core's asynchronous login stands (its state, see HVPClientImpl) and what it
// tells the agent on the way: the session kind asked for the authentication types, and the
// features and configuration URL of the client information. Guarded by the client's mutex.

#include "Engine/HVP/Protocol/HVP.h"

#include "RizuDuvadudova/YString.h"

#include <cstdint>
#include <vector>

class HVPClientImplLoginState {
public:
    static constexpr int32_t kDefaultSessionKind = 100;

    int32_t state() const { return state_; }
    void setState(int32_t state) { state_ = state; }
    // The login asked for by connectAsync; a null URL is sent empty.
    void begin(int32_t sessionKind, YString* configURL);
    void setFeatures(const std::vector<int64_t>& features) { features_ = features; }

    // The request for the authentication types of the session kind.
    HVPC_AuthTypesRequest authTypesRequest() const;
    // The client information: this device's system, the features and the configuration URL.
    HVPC_ClientInfo clientInfo() const;

private:
    int32_t state_ = 0;
    int32_t sessionKind_ = kDefaultSessionKind;
    YSmartPtr<YString> configURL_;
    std::vector<int64_t> features_;
};
