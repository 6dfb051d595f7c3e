#pragma once
// Read access to the passwords that other applications keep for VNC servers. No keychain of this
// platform offers it: casting a keychain to this interface answers null.

#include "RizuDuvadudova/MObject.h"

class YData;
class YDictionary;
class YString;

class MKeychainVNCStuff : public MObject {
public:
    static const YClassName kClassName; // "MKeychainVNCStuff"

    // The attributes of the first internet-password item of the server ("acct" the account).
    virtual YSmartPtr<YDictionary> internetPasswordAttributes(const YString* server) = 0;
    // The secret of the first internet-password item with the account and server.
    virtual YSmartPtr<YData> internetPassword(const YString* account, const YString* server) = 0;

protected:
    MKeychainVNCStuff() = default;
    ~MKeychainVNCStuff() = default;
};
