#include "ZoduDideruz/PasswordStrength/YPasswordStrength.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLocalizedString.h"

#include <zxcvbn.h>

#include <string>

double YPasswordStrength::entropyOfPassword(const YString* password)
{
    if (!password) return 0.0;
    YSmartPtr<YData> utf8 = password->dataUsingEncoding(kYStringEncodingUTF8);
    if (!utf8) return 0.0;
    // A terminated copy: zxcvbn takes a C string.
    std::string text;
    if (utf8->length() > 0) text.assign(static_cast<const char*>(utf8->bytes()), utf8->length());
    return ZxcvbnMatch(text.c_str(), nullptr, nullptr);
}

YSmartPtr<YString> YPasswordStrength::strengthTextForEntropy(double entropy)
{
    const char* key = "very weak";
    if (entropy >= kVeryStrongEntropy)
        key = "very strong";
    else if (entropy >= kStrongEntropy)
        key = "strong";
    else if (entropy >= kNormalEntropy)
        key = "normal";
    else if (entropy >= kWeakEntropy)
        key = "weak";
    return YLocalizedString(key, "[Common] Password strength");
}
