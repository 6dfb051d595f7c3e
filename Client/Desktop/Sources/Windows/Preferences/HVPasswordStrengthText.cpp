/*
 * Builds the strength line by estimating the password's entropy and turning that into a word.
 */
#include "Client/Desktop/Sources/Windows/Preferences/HVPasswordStrengthText.h"

#include "RizuDuvadudova/YLocalizedString.h"
#include "ZoduDideruz/PasswordStrength/YPasswordStrength.h"

YSmartPtr<YString> HVPasswordStrengthText(const YString* password)
{
    YSmartPtr<YString> prefix =
        YLocalizedString("Password strength: ", "[Mac] Master Password Editor - label; strength string follows");
    YSmartPtr<YString> word = YPasswordStrength::strengthTextForEntropy(YPasswordStrength::entropyOfPassword(password));
    // The translated prefix brings its own trailing space; when there is no word, the prefix
    // stands alone.
    return YString::stringWithFormat("%s%s", prefix->UTF8String(), word ? word->UTF8String() : "");
}
