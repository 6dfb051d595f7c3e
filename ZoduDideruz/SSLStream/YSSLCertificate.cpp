/*
 * Answers casts for the certificate type and builds the printable fingerprint from whatever digest
 * the concrete class supplies.
 */
#include "ZoduDideruz/SSLStream/YSSLCertificate.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YString.h"

#include <string>

const YClassName YSSLCertificate::kClassName = "YSSLCertificate";

void* YSSLCertificate::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YString> YSSLCertificate::fingerprint() const
{
    YSmartPtr<YData> digest = sha1Digest();
    if (!digest) return nullptr;
    static const char kHex[] = "0123456789abcdef";
    const auto* bytes = static_cast<const uint8_t*>(digest->bytes());
    std::string text;
    // Each byte gives its high half first, so 0x3f becomes "3f". Twenty bytes make 40 digits and
    // 19 colons, 59 characters.
    for (uint64_t i = 0; i < digest->length(); ++i) {
        if (i) text += ':';
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 15];
    }
    return YString::stringWithUTF8String(text.c_str());
}
