#pragma once
// What the VNC session's security handshake keeps: the security type chosen on the running
// connection (Apple's types 30 and 32 encrypt the input events), what its VeNCrypt negotiation
// agreed on, and the user's answers about the server's identity. The session runs the handshake;
// its mutex guards this.

#include "Engine/RFB/Session/RFBConnectionServerApproval.h"
#include "Engine/RFB/Session/RFBConnectionVeNCrypt.h"

#include <cstdint>

class RFBConnectionSecurityState {
public:
    // -1 before a type was chosen.
    int32_t chosenType() const { return chosenType_; }
    void setChosenType(int32_t type) { chosenType_ = type; }
    // Whether the chosen type encrypts the key and pointer events.
    bool isInputEncrypted() const;

    RFBConnectionVeNCrypt& veNCrypt() { return veNCrypt_; }
    const RFBConnectionVeNCrypt& veNCrypt() const { return veNCrypt_; }
    RFBConnectionServerApproval& approval() { return approval_; }
    const RFBConnectionServerApproval& approval() const { return approval_; }

private:
    int32_t chosenType_ = -1;
    RFBConnectionVeNCrypt veNCrypt_;
    RFBConnectionServerApproval approval_;
};
