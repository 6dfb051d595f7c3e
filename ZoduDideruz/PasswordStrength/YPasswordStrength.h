#pragma once
// The rating shown under the password fields of the master-password and cloud-keychain
// dialogs: zxcvbn's entropy estimate of the password and the word for it.

#include "RizuDuvadudova/YString.h"

class YPasswordStrength {
public:
    // Lower bounds (bits) of "weak", "normal", "strong" and "very strong"; below the first the
    // password is "very weak".
    static constexpr double kWeakEntropy = 28.0;
    static constexpr double kNormalEntropy = 35.0;
    static constexpr double kStrongEntropy = 59.0;
    static constexpr double kVeryStrongEntropy = 127.0;

    // zxcvbn's entropy in bits of the password's UTF-8 text, without a user dictionary; 0 for null.
    // zxcvbn reads text up to a NUL, so a password with NUL characters is rated by the part before
    // the first one (an underestimate, never a read past the text).
    static double entropyOfPassword(const YString* password);
    // The localised word for the entropy.
    static YSmartPtr<YString> strengthTextForEntropy(double entropy);
};
