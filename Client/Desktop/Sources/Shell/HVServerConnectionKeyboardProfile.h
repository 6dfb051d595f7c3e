#pragma once
// The keyboard profile of a server connection: chosen from the server's system and protocol once
// the session is authenticated, and the keyboard mode the key mapper gives it, taken again when
// the application settings change.

#include "RizuDuvadudova/YSmartPtr.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVCommonSettings;
class HVKeyMapper;

class HVServerConnectionKeyboardProfile {
public:
    // "macVESK", "macSS", "winVESK", "winRDP" or "other" for an entry.
    static YSmartPtr<YString> profileForSettings(const HVCommonSettings* settings);
    // The profile of the session's settings (null: none yet).
    void choose(const HVCommonSettings* settings) { profile_ = profileForSettings(settings); }
    YString* profile() const { return profile_.get(); }
    // The mapper's mode for the profile; the smart mode until there is one.
    void takeMode(HVKeyMapper* mapper);
    int32_t mode() const { return mode_; }

private:
    YSmartPtr<YString> profile_;
    int32_t mode_ = 0;
};
