#pragma once
// The one log form of outside parameters (URL properties, command parameters): every value whose
// key names a secret is replaced by a mask, at any depth, so that a log line (and the crash
// reports that carry the log's last lines) never holds a password, a token or an access code.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

class HVSecretMasking {
public:
    static constexpr const char* kMask = "*****";

    // Whether the key contains "password", "token" or "accesscode", ignoring ASCII case and the
    // separators "-" and "_".
    static bool isSecretKey(const YString* key);
    // "{key = value; ...}" with the keys in code-unit order and secrets masked; arrays as
    // "(a, b)"; other objects by their own description. "(null)" for no object.
    static YSmartPtr<YString> maskedDescription(const YObject* object);

    HVSecretMasking() = delete;
};
