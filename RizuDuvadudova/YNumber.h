#pragma once
// The boxed number of the whole system. A number remembers which of seven kinds of value it
// holds; the makers pick the narrowest integer kind that holds the value, and false, true and
// 0 to 9 are shared objects (never compare numbers by pointer: the shared set can be renewed).

#include "RizuDuvadudova/YObject.h"

#include <cstdint>
#include <mutex>

using YNumberKind = int32_t;
inline constexpr YNumberKind kYNumberKindBool = 0;
inline constexpr YNumberKind kYNumberKindInt32 = 1;
inline constexpr YNumberKind kYNumberKindInt64 = 2;
inline constexpr YNumberKind kYNumberKindFloat = 3;
inline constexpr YNumberKind kYNumberKindDouble = 4;
inline constexpr YNumberKind kYNumberKindUInt32 = 5;
inline constexpr YNumberKind kYNumberKindUInt64 = 6;

class YNumber : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // In-place construction follows the makers' kind rules but never shares.
    explicit YNumber(bool value);
    explicit YNumber(int32_t value);
    explicit YNumber(uint32_t value);
    explicit YNumber(long value);
    explicit YNumber(long long value);
    explicit YNumber(unsigned long value);
    explicit YNumber(unsigned long long value);
    explicit YNumber(float value);
    explicit YNumber(double value);

    // Makers: false, true and 0 to 9 come back as the shared numbers, retained once more.
    static YSmartPtr<YNumber> numberWithBool(bool value);
    static YSmartPtr<YNumber> numberTrue();
    static YSmartPtr<YNumber> numberFalse();
    static YSmartPtr<YNumber> numberWithInt(int32_t value);
    static YSmartPtr<YNumber> numberWithUnsignedInt(uint32_t value);
    static YSmartPtr<YNumber> numberWithUnsignedChar(uint8_t value);
    static YSmartPtr<YNumber> numberWithLong(int64_t value);
    static YSmartPtr<YNumber> numberWithLongLong(int64_t value);
    static YSmartPtr<YNumber> numberWithUnsignedLongLong(uint64_t value);
    static YSmartPtr<YNumber> numberWithFloat(float value);
    static YSmartPtr<YNumber> numberWithDouble(double value);

    // Drops the shared numbers; the next maker that needs one makes a fresh set. Called at
    // shut-down, when no other thread still makes numbers.
    static void releaseSharedNumbers();
    // Serialises creation and release of the shared numbers.
    static std::recursive_mutex& sharedNumbersMutex();

    // Readers. Floating values outside an integer reader's range saturate; NaN reads as 0.
    bool boolValue() const;
    int32_t intValue() const;
    uint32_t unsignedIntValue() const;
    int64_t longValue() const;
    int64_t longLongValue() const { return longValue(); }
    uint64_t unsignedLongLongValue() const;
    float floatValue() const;
    double doubleValue() const;
    // "true"/"false", "%d", "%lld", "%f", "%u" or "%llu" by kind.
    YSmartPtr<YString> stringValue() const;
    // -1, 0 or 1; by doubleValue when either side is floating (NaN gives 0), else by
    // longLongValue as signed 64-bit.
    int32_t compare(const YNumber* other) const;

    YNumberKind kind() const { return kind_; }
    bool isInteger() const { return isIntegerKind(kind_); }
    bool isFloatingPoint() const { return isFloatingPointKind(kind_); }
    bool isInt32() const { return kind_ == kYNumberKindInt32; }
    bool isPositive32() const;
    static bool isIntegerKind(YNumberKind kind);
    static bool isFloatingPointKind(YNumberKind kind);

    // Integer kinds equal each other by longLongValue, floating kinds by doubleValue (NaN equals
    // nothing), booleans only booleans. Equal numbers hash equal.
    bool isEqual(const YObject* other) const override;
    uint64_t hash() const override;
    YSmartPtr<YString> description() const override;
    // A new, unshared number of the same value (a boolean stays boolean).
    YSmartPtr<YObject> copy() const override;
    YSmartPtr<YObject> mutableCopy() const override;
    void* cast(YClassName name) const override;

private:
    void setSigned64(int64_t value);
    void setUnsigned64(uint64_t value);
    void setUnsigned32(uint32_t value);

    union {
        uint8_t b;
        int32_t i32;
        int64_t i64;
        float f;
        double d;
        uint32_t u32;
        uint64_t u64;
    } value_{};
    YNumberKind kind_ = kYNumberKindInt32;
};
