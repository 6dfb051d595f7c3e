#include "ZoduDideruz/SSH/YSSHCheckPrivateKeyText.h"

#include "RizuDuvadudova/YResult.h"

YResult YSSHCheckPrivateKeyText(const YString* text)
{
    static const char* const kHeaders[] = {
        "-----BEGIN RSA PRIVATE KEY-----",
        "-----BEGIN ENCRYPTED PRIVATE KEY-----",
        "-----BEGIN PRIVATE KEY-----",
        "-----BEGIN OPENSSH PRIVATE KEY-----",
    };
    if (!text) return kYResultFail;
    for (const char* header : kHeaders) {
        YSmartPtr<YString> line = YString::stringWithUTF8String(header);
        if (text->rangeOfStringWithOptions(line.get(), kYStringCaseInsensitive).location != YNotFound)
            return kYResultOK;
    }
    return kYResultFail;
}
