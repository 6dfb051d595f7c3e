#pragma once
// A 16-byte globally unique identifier. Its text form is 36 upper-case hex digits in 8-4-4-4-12
// groups; the first three groups print their bytes in reverse (bytes 3 2 1 0, 5 4, 7 6, then
// 8 to 15), the usual memory layout of a GUID record.

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class YData;

class YGUID : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // All 16 bytes zero.
    YGUID() = default;
    explicit YGUID(const uint8_t bytes[16]);

    // 16 bytes from the kernel's random generator; null (with a warning) when it fails. There is
    // no weaker fallback: GUIDs name things that must not collide or be guessed.
    static YSmartPtr<YGUID> guid();
    // The 16 bytes in memory order.
    static YSmartPtr<YGUID> guidWithBytes(const uint8_t first[8], const uint8_t last[8]);
    // Bytes 0 to 11 zero, bytes 12 to 15 the value most significant byte first.
    static YSmartPtr<YGUID> guidWithInt(uint32_t value);
    // The text form without braces; blanks around it are ignored, hex digits of either case.
    // Null when it does not parse (also for text in braces).
    static YSmartPtr<YGUID> guidWithString(const YString* text);

    const uint8_t* bytes() const { return bytes_; }
    YSmartPtr<YData> data() const;
    // Without braces.
    YSmartPtr<YString> string() const;

    bool isEqual(const YObject* other) const override;
    uint64_t hash() const override;
    // With braces.
    YSmartPtr<YString> description() const override;
    YSmartPtr<YObject> copy() const override;
    void* cast(YClassName name) const override;

private:
    YSmartPtr<YString> text(bool braces) const;

    uint8_t bytes_[16] = {};
};
