#pragma once
// The client core's authentication: a copy of the credentials the user gave, the answer to the
// agent's challenge computed from them (a token for type 9, login and secret otherwise), and the
// token the agent hands back for the next login. Guarded by the client's mutex.

#include "Engine/HVP/Client/HVPClientAuthCredentials.h"
#include "Engine/HVP/Client/HVPClientAuthDH2.h"
#include "Engine/HVP/Protocol/HVP.h"

#include "RizuDuvadudova/YData.h"

#include <cstdint>

class HVPClientImplAuth {
public:
    static constexpr int32_t kTokenType = 9;

    // Whether credentials of the type can be sent: 0, 2, 3, 5, 6, 8 and 9.
    static bool isKnownType(int32_t type);
    // Keeps a copy of the credentials, and answers their type.
    int32_t setCredentials(const HVPClientAuthCredentials* credentials);
    // The response to the challenge; a failed computation leaves it empty (the agent is still
    // answered).
    void respond(const HVPC_AuthChallenge& challenge, HVPC_AuthResponse* response);
    // Keeps the result's token, when it has one.
    void keepToken(const HVPC_AuthResult& result);
    YSmartPtr<YData> token() const { return token_; }

private:
    YSmartPtr<HVPClientAuthCredentials> credentials_;
    YSmartPtr<HVPClientAuthDH2> authenticator_;
    YSmartPtr<YData> token_;
};
