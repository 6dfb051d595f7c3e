/*
 * Computes MD5 through OpenSSL, either in steps with init, update and final or in one call with
 * digest. The steps share a context that remembers a failure, so a caller can check the result of
 * final alone. hexDigestOfString builds on digest and turns the 16 bytes into text.
 */
#include "ZoduDideruz/Digest/YMD5.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YMutableString.h"
#include "RizuDuvadudova/YResult.h"
#include "ZoduDideruz/Digest/YDigestProvider.h"

#include <openssl/evp.h>

#include <cstring>

const YClassName YMD5::kClassName = "YMD5";

void* YMD5::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YMD5Context::~YMD5Context()
{
    // Frees the state of a context that never reached final; after final the pointer is null,
    // which OpenSSL accepts.
    EVP_MD_CTX_free(state);
}

void YMD5::init(YMD5Context* context)
{
    // A context started again before final reuses its state, so nothing leaks.
    if (!context->state) context->state = EVP_MD_CTX_new();
    context->failed =
        !context->state || EVP_DigestInit_ex(context->state, YDigestProvider::md5(), nullptr) != 1;
}

void YMD5::update(YMD5Context* context, const void* bytes, size_t length)
{
    // An update without a preceding init is recorded as a failure too.
    if (context->failed || !context->state) {
        context->failed = true;
        return;
    }
    if (length == 0) return;
    if (EVP_DigestUpdate(context->state, bytes, length) != 1) context->failed = true;
}

YResult YMD5::final(YMD5Context* context, uint8_t* output)
{
    bool ok = context->state && !context->failed && EVP_DigestFinal_ex(context->state, output, nullptr) == 1;
    // On failure the output is zeroed, so the caller never reads uninitialized bytes as a digest.
    if (!ok) std::memset(output, 0, kYMD5DigestLength);
    // Releasing the state here means that the context needs another init before its next use.
    EVP_MD_CTX_free(context->state);
    context->state = nullptr;
    context->failed = false;
    return ok ? kYResultOK : kYResultFail;
}

YResult YMD5::digest(const void* bytes, size_t length, uint8_t* output)
{
    YMD5Context context;
    init(&context);
    update(&context, bytes, length);
    return final(&context, output);
}

YSmartPtr<YMutableString> YMD5::hexDigestOfString(const YString* text, bool upperCase)
{
    if (!text) return nullptr;
    // The digest covers the UTF-8 bytes, not the UTF-16 units of the string.
    YSmartPtr<YData> bytes = text->dataUsingEncoding(kYStringEncodingUTF8);
    if (!bytes) return nullptr;
    uint8_t digestBytes[kYMD5DigestLength];
    if (digest(bytes->bytes(), bytes->length(), digestBytes) != kYResultOK) return nullptr;
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    char hex[2 * kYMD5DigestLength];
    // The high half of each byte comes first: 0x3F becomes "3F" or "3f".
    for (size_t i = 0; i < kYMD5DigestLength; ++i) {
        hex[2 * i] = digits[digestBytes[i] >> 4];
        hex[2 * i + 1] = digits[digestBytes[i] & 15];
    }
    return YMutableString::stringWithBytes(hex, sizeof hex, kYStringEncodingASCII);
}
