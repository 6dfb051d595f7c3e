#pragma once
// The SHA-1, SHA-224 and SHA-256 digests (FIPS 180-4), computed by OpenSSL.
//
// An object is made for one size in bits; any size other than 160, 224 or 256 gives an object
// that refuses update (-1) and finish (null). finish does not reset: reset the object before
// feeding it again (until then update answers -1). The data finish returns is the object's own
// buffer, overwritten by its next finish: copy what you keep.

#include "RizuDuvadudova/YObject.h"

#include <cstddef>
#include <cstdint>

class YData;
class YMutableData;

struct evp_md_ctx_st;
struct evp_md_st;

class YSHA : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    explicit YSHA(int32_t sizeInBits);
    ~YSHA() override;
    void* cast(YClassName name) const override;

    static YSmartPtr<YSHA> sha1();
    static YSmartPtr<YSHA> sha224();
    static YSmartPtr<YSHA> sha256();

    int32_t size() const { return size_; }
    // The initial state of the size, nothing fed.
    void reset();
    // 0, or -1 for an object of no supported size, after finish, or when the library fails.
    YResult update(const void* bytes, size_t length);
    YResult updateWithData(const YData* data);
    // The digest (size / 8 bytes), or null.
    YSmartPtr<YMutableData> finish();

    // A new object of the size fed with the data: its digest, or null.
    static YSmartPtr<YMutableData> digestOfData(int32_t sizeInBits, const YData* data);
    static YSmartPtr<YMutableData> sha1OfData(const YData* data);
    static YSmartPtr<YMutableData> sha224OfData(const YData* data);
    static YSmartPtr<YMutableData> sha256OfData(const YData* data);

private:
    int32_t size_;
    int32_t wordCount_;
    uint64_t byteCount_ = 0;
    // Null for an unsupported size.
    const evp_md_st* algorithm_ = nullptr;
    evp_md_ctx_st* state_ = nullptr;
    // Set after finish and after a library failure, until reset.
    bool closed_ = false;
    YSmartPtr<YMutableData> digest_;
};
