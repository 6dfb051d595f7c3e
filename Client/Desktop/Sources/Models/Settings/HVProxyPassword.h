#pragma once
// The password of the custom SOCKS proxy: the keychain item whose account and service are
// "Halvane Proxy" (written by the network settings), else a value older versions left under the
// settings key "proxyPassword". The one reader of it, for start-up and the settings alike.

#include "RizuDuvadudova/YString.h"

class YAppSettings;
class YKeychain;

class HVProxyPassword {
public:
    static constexpr const char* kKeychainName = "Halvane Proxy";

    // Null keychain or settings: the shared ones. Null when neither holds a password.
    static YSmartPtr<YString> storedPassword(YKeychain* keychain = nullptr, YAppSettings* settings = nullptr);
};
