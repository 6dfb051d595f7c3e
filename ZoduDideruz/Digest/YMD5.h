#pragma once
// The MD5 digest (RFC 1321), computed by OpenSSL.
//
// A context is fed with YMD5::init, update and final; it is used by one thread at a time. Its
// digest state is released by final and by its destructor, so a context that is dropped without
// final leaks nothing.

#include "RizuDuvadudova/YObject.h"

#include <cstddef>
#include <cstdint>

class YMutableString;
class YString;

struct evp_md_ctx_st;

inline constexpr size_t kYMD5DigestLength = 16;

struct YMD5Context {
    YMD5Context() = default;
    ~YMD5Context();
    YMD5Context(const YMD5Context&) = delete;
    YMD5Context& operator=(const YMD5Context&) = delete;

    // The running digest; null before init and after final.
    evp_md_ctx_st* state = nullptr;
    // Whether the last step failed (memory or library error): final then writes zeros and fails.
    bool failed = false;
};

class YMD5 : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // The context is left to init.
    YMD5() = default;
    void* cast(YClassName name) const override;

    // The digest of the bytes into a 16-byte buffer. 0, or -1 when the digest library fails.
    static YResult digest(const void* bytes, size_t length, uint8_t* output);
    // 32 hexadecimal digits of the MD5 of the string's UTF-8 bytes, upper or lower case; null
    // for a null string.
    static YSmartPtr<YMutableString> hexDigestOfString(const YString* text, bool upperCase);

    // Starts (or restarts) the context.
    static void init(YMD5Context* context);
    static void update(YMD5Context* context, const void* bytes, size_t length);
    // Writes the digest and clears the context. 0, or -1 (the output then holds zeros) when the
    // context was never initialised or a step failed.
    static YResult final(YMD5Context* context, uint8_t* output);

    static void init(YMD5* md5) { init(&md5->context_); }
    static void update(YMD5* md5, const void* bytes, size_t length) { update(&md5->context_, bytes, length); }
    static YResult final(YMD5* md5, uint8_t* output) { return final(&md5->context_, output); }

private:
    YMD5Context context_;
};
