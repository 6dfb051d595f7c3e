#pragma once
// What the connection dialog remembers between a credential request and its answer: the user name
// to propose in the next request (the last one answered with a name) and whether the RDP request
// shown is the gateway's, whose answer goes back under an action of its own.

#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVRolesInitDialogWindowControllerCredentials {
public:
    // Null before a name was answered.
    YString* oldUsername() const { return oldUsername_.get(); }
    // Keeps a copy of the answered name; an empty one (a type without fields) is no name to propose.
    void keepUsername(const YString* username);
    void setRDPGateway(bool gateway) { rdpGateway_ = gateway; }
    // The RDP credentials' answer: 10 for the gateway's, 8 for the server's.
    int32_t rdpAnswerAction() const { return rdpGateway_ ? 10 : 8; }

private:
    YSmartPtr<YString> oldUsername_;
    bool rdpGateway_ = false;
};
