#include "RizuDuvadudova/YNumber.h"

#include "RizuDuvadudova/YString.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

const YClassName YNumber::kClassName = "YNumber";

// ---- shared numbers ----------------------------------------------------------------------

namespace {

// Slot 0 false, 1 true, 2 + n the number n. Each slot holds one reference. The false slot is
// published last (release), so a reader that sees it set (acquire) sees every other slot too.
constexpr int kSharedFalse = 0;
constexpr int kSharedTrue = 1;
constexpr int kSharedDigits = 2;
constexpr int kSharedCount = 12;

std::atomic<YNumber*> gShared[kSharedCount];

void storeShared(int slot, YNumber* number) {
    YNumber* old = gShared[slot].exchange(number, std::memory_order_acq_rel);
    if (old) old->release();
}

void createSharedLocked() {
    YNumber* numbers[kSharedCount];
    numbers[kSharedFalse] = YMake<YNumber>(false).detach();
    numbers[kSharedTrue] = YMake<YNumber>(true).detach();
    for (int32_t n = 0; n < 10; ++n)
        numbers[kSharedDigits + n] = YMake<YNumber>(n).detach();
    for (int slot = 1; slot < kSharedCount; ++slot)
        storeShared(slot, numbers[slot]);
    storeShared(kSharedFalse, numbers[kSharedFalse]);
}

YSmartPtr<YNumber> sharedNumber(int slot) {
    if (YNumber* numberFalse = gShared[kSharedFalse].load(std::memory_order_acquire)) {
        if (slot == kSharedFalse) return YSmartPtr<YNumber>(numberFalse);
        if (YNumber* number = gShared[slot].load(std::memory_order_acquire))
            return YSmartPtr<YNumber>(number);
    }
    std::lock_guard<std::recursive_mutex> lock(YNumber::sharedNumbersMutex());
    if (!gShared[kSharedFalse].load(std::memory_order_acquire)) createSharedLocked();
    return YSmartPtr<YNumber>(gShared[slot].load(std::memory_order_acquire));
}

// Process exit gives the shared numbers back.
struct SharedNumbersReleaser {
    ~SharedNumbersReleaser() { YNumber::releaseSharedNumbers(); }
} gSharedNumbersReleaser;

// ---- saturating conversions --------------------------------------------------------------

// 2^31, 2^63 and 2^64 are exact doubles; comparisons against them decide the range.
constexpr double kTwo31 = 2147483648.0;
constexpr double kTwo63 = 9223372036854775808.0;
constexpr double kTwo64 = 18446744073709551616.0;

int32_t saturateToInt32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= kTwo31) return std::numeric_limits<int32_t>::max();
    if (v < -kTwo31) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

int64_t saturateToInt64(double v) {
    if (std::isnan(v)) return 0;
    if (v >= kTwo63) return std::numeric_limits<int64_t>::max();
    if (v < -kTwo63) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

uint64_t saturateToUInt64(double v) {
    if (std::isnan(v) || v <= -1.0) return 0;
    if (v >= kTwo64) return std::numeric_limits<uint64_t>::max();
    if (v < 0.0) return 0; // (-1, 0) truncates toward zero
    return static_cast<uint64_t>(v);
}

} // namespace

std::recursive_mutex& YNumber::sharedNumbersMutex() {
    // Never destroyed, so numbers made by other static destructors still find it.
    static std::recursive_mutex* mutex = new std::recursive_mutex;
    return *mutex;
}

void YNumber::releaseSharedNumbers() {
    std::lock_guard<std::recursive_mutex> lock(sharedNumbersMutex());
    storeShared(kSharedFalse, nullptr);
    for (int slot = 1; slot < kSharedCount; ++slot)
        storeShared(slot, nullptr);
}

// ---- construction ------------------------------------------------------------------------

YNumber::YNumber(bool value) : kind_(kYNumberKindBool) {
    value_.b = value ? 1 : 0;
}
YNumber::YNumber(int32_t value) : kind_(kYNumberKindInt32) {
    value_.i32 = value;
}
YNumber::YNumber(uint32_t value) {
    setUnsigned32(value);
}
YNumber::YNumber(long value) {
    setSigned64(value);
}
YNumber::YNumber(long long value) {
    setSigned64(value);
}
YNumber::YNumber(unsigned long value) {
    setUnsigned64(value);
}
YNumber::YNumber(unsigned long long value) {
    setUnsigned64(value);
}
YNumber::YNumber(float value) : kind_(kYNumberKindFloat) {
    value_.f = value;
}
YNumber::YNumber(double value) : kind_(kYNumberKindDouble) {
    value_.d = value;
}

void YNumber::setSigned64(int64_t value) {
    if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max()) {
        kind_ = kYNumberKindInt32;
        value_.i32 = static_cast<int32_t>(value);
    } else {
        kind_ = kYNumberKindInt64;
        value_.i64 = value;
    }
}

void YNumber::setUnsigned32(uint32_t value) {
    if (value <= 0x7FFFFFFFu) {
        kind_ = kYNumberKindInt32;
        value_.i32 = static_cast<int32_t>(value);
    } else {
        kind_ = kYNumberKindUInt32;
        value_.u32 = value;
    }
}

// 0xFFFFFFFF itself already counts as a 64-bit value.
void YNumber::setUnsigned64(uint64_t value) {
    if (value < 0xFFFFFFFFull) {
        setUnsigned32(static_cast<uint32_t>(value));
    } else {
        kind_ = kYNumberKindUInt64;
        value_.u64 = value;
    }
}

// ---- makers ------------------------------------------------------------------------------

YSmartPtr<YNumber> YNumber::numberWithBool(bool value) {
    return sharedNumber(value ? kSharedTrue : kSharedFalse);
}
YSmartPtr<YNumber> YNumber::numberTrue() {
    return sharedNumber(kSharedTrue);
}
YSmartPtr<YNumber> YNumber::numberFalse() {
    return sharedNumber(kSharedFalse);
}

YSmartPtr<YNumber> YNumber::numberWithInt(int32_t value) {
    if (static_cast<uint32_t>(value) <= 9) return sharedNumber(kSharedDigits + value);
    return YMake<YNumber>(value);
}

YSmartPtr<YNumber> YNumber::numberWithUnsignedInt(uint32_t value) {
    if (value <= 9) return sharedNumber(kSharedDigits + static_cast<int>(value));
    return YMake<YNumber>(value);
}

YSmartPtr<YNumber> YNumber::numberWithUnsignedChar(uint8_t value) {
    return numberWithUnsignedInt(value);
}

YSmartPtr<YNumber> YNumber::numberWithLong(int64_t value) {
    if (static_cast<uint64_t>(value) <= 9) return sharedNumber(kSharedDigits + static_cast<int>(value));
    return YMake<YNumber>(value);
}

YSmartPtr<YNumber> YNumber::numberWithLongLong(int64_t value) {
    return numberWithLong(value);
}

YSmartPtr<YNumber> YNumber::numberWithUnsignedLongLong(uint64_t value) {
    if (value <= 9) return sharedNumber(kSharedDigits + static_cast<int>(value));
    return YMake<YNumber>(value);
}

YSmartPtr<YNumber> YNumber::numberWithFloat(float value) {
    return YMake<YNumber>(value);
}
YSmartPtr<YNumber> YNumber::numberWithDouble(double value) {
    return YMake<YNumber>(value);
}

// ---- readers -----------------------------------------------------------------------------

bool YNumber::boolValue() const {
    switch (kind_) {
    case kYNumberKindBool:
        return value_.b != 0;
    case kYNumberKindInt32:
        return value_.i32 != 0;
    case kYNumberKindInt64:
        return value_.i64 != 0;
    case kYNumberKindFloat:
        return value_.f != 0.0f;
    case kYNumberKindDouble:
        return value_.d != 0.0;
    case kYNumberKindUInt32:
        return value_.u32 != 0;
    default:
        return value_.u64 != 0;
    }
}

int32_t YNumber::intValue() const {
    switch (kind_) {
    case kYNumberKindBool:
        return value_.b;
    case kYNumberKindInt32:
        return value_.i32;
    case kYNumberKindInt64:
        return static_cast<int32_t>(value_.i64);
    case kYNumberKindFloat:
        return saturateToInt32(value_.f);
    case kYNumberKindDouble:
        return saturateToInt32(value_.d);
    case kYNumberKindUInt32:
        return static_cast<int32_t>(value_.u32);
    default:
        return static_cast<int32_t>(value_.u64);
    }
}

uint32_t YNumber::unsignedIntValue() const {
    switch (kind_) {
    case kYNumberKindBool:
        return value_.b;
    case kYNumberKindInt32:
        return static_cast<uint32_t>(value_.i32);
    case kYNumberKindInt64:
        return static_cast<uint32_t>(value_.i64);
    case kYNumberKindFloat:
        return static_cast<uint32_t>(saturateToInt64(value_.f));
    case kYNumberKindDouble:
        return static_cast<uint32_t>(saturateToInt64(value_.d));
    case kYNumberKindUInt32:
        return value_.u32;
    default:
        return static_cast<uint32_t>(value_.u64);
    }
}

int64_t YNumber::longValue() const {
    switch (kind_) {
    case kYNumberKindBool:
        return value_.b;
    case kYNumberKindInt32:
        return value_.i32;
    case kYNumberKindInt64:
        return value_.i64;
    case kYNumberKindFloat:
        return saturateToInt64(value_.f);
    case kYNumberKindDouble:
        return saturateToInt64(value_.d);
    case kYNumberKindUInt32:
        return value_.u32;
    default:
        return static_cast<int64_t>(value_.u64);
    }
}

uint64_t YNumber::unsignedLongLongValue() const {
    switch (kind_) {
    case kYNumberKindBool:
        return value_.b;
    case kYNumberKindInt32:
        return static_cast<uint64_t>(static_cast<int64_t>(value_.i32));
    case kYNumberKindInt64:
        return static_cast<uint64_t>(value_.i64);
    case kYNumberKindFloat:
        return saturateToUInt64(value_.f);
    case kYNumberKindDouble:
        return saturateToUInt64(value_.d);
    case kYNumberKindUInt32:
        return value_.u32;
    default:
        return value_.u64;
    }
}

float YNumber::floatValue() const {
    switch (kind_) {
    case kYNumberKindBool:
        return value_.b ? 1.0f : 0.0f;
    case kYNumberKindInt32:
        return static_cast<float>(value_.i32);
    case kYNumberKindInt64:
        return static_cast<float>(value_.i64);
    case kYNumberKindFloat:
        return value_.f;
    case kYNumberKindDouble:
        return static_cast<float>(value_.d);
    case kYNumberKindUInt32:
        return static_cast<float>(value_.u32);
    default:
        return static_cast<float>(value_.u64);
    }
}

double YNumber::doubleValue() const {
    switch (kind_) {
    case kYNumberKindBool:
        return value_.b ? 1.0 : 0.0;
    case kYNumberKindInt32:
        return value_.i32;
    case kYNumberKindInt64:
        return static_cast<double>(value_.i64);
    case kYNumberKindFloat:
        return value_.f;
    case kYNumberKindDouble:
        return value_.d;
    case kYNumberKindUInt32:
        return value_.u32;
    default:
        return static_cast<double>(value_.u64);
    }
}

YSmartPtr<YString> YNumber::stringValue() const {
    switch (kind_) {
    case kYNumberKindBool:
        return YString::stringWithUTF8String(value_.b ? "true" : "false");
    case kYNumberKindInt32:
        return YString::stringWithFormat("%d", value_.i32);
    case kYNumberKindInt64:
        return YString::stringWithFormat("%lld", static_cast<long long>(value_.i64));
    case kYNumberKindFloat:
    case kYNumberKindDouble:
        return YString::stringWithFormat("%f", doubleValue());
    case kYNumberKindUInt32:
        return YString::stringWithFormat("%u", value_.u32);
    default:
        return YString::stringWithFormat("%llu", static_cast<unsigned long long>(value_.u64));
    }
}

int32_t YNumber::compare(const YNumber* other) const {
    if (isFloatingPoint() || other->isFloatingPoint()) {
        double d = doubleValue() - other->doubleValue();
        return d < 0 ? -1 : (d > 0 ? 1 : 0);
    }
    int64_t a = longLongValue();
    int64_t b = other->longLongValue();
    return a < b ? -1 : (a > b ? 1 : 0);
}

bool YNumber::isPositive32() const {
    return (kind_ == kYNumberKindInt32 && value_.i32 > 0) || kind_ == kYNumberKindUInt32;
}

bool YNumber::isIntegerKind(YNumberKind kind) {
    return kind == kYNumberKindInt32 || kind == kYNumberKindInt64 || kind == kYNumberKindUInt32 ||
           kind == kYNumberKindUInt64;
}

bool YNumber::isFloatingPointKind(YNumberKind kind) {
    return kind == kYNumberKindFloat || kind == kYNumberKindDouble;
}

// ---- object operations -------------------------------------------------------------------

bool YNumber::isEqual(const YObject* other) const {
    if (!other) return false;
    if (other == this) return true;
    const YNumber* number = YCastPtr<YNumber>(other);
    if (!number) return false;
    if (isInteger() && number->isInteger()) return longLongValue() == number->longLongValue();
    if (kind_ == kYNumberKindBool && number->kind_ == kYNumberKindBool)
        return boolValue() == number->boolValue();
    if (isFloatingPoint() && number->isFloatingPoint()) return doubleValue() == number->doubleValue();
    return false;
}

// Hashes follow equality: integers by their signed 64-bit value, floating numbers by the bits
// of their double value (so 0.5f and 0.5 agree, and -0.0 hashes as 0.0).
uint64_t YNumber::hash() const {
    if (kind_ == kYNumberKindBool) return value_.b;
    if (isInteger()) return static_cast<uint64_t>(longLongValue());
    double d = doubleValue();
    if (d == 0.0) d = 0.0;
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

YSmartPtr<YString> YNumber::description() const {
    return stringValue();
}

YSmartPtr<YObject> YNumber::copy() const {
    switch (kind_) {
    case kYNumberKindBool:
        return YMake<YNumber>(value_.b != 0);
    case kYNumberKindInt32:
        return YMake<YNumber>(value_.i32);
    case kYNumberKindInt64:
        return YMake<YNumber>(value_.i64);
    case kYNumberKindFloat:
        return YMake<YNumber>(value_.f);
    case kYNumberKindDouble:
        return YMake<YNumber>(value_.d);
    case kYNumberKindUInt32:
        return YMake<YNumber>(value_.u32);
    default:
        return YMake<YNumber>(value_.u64);
    }
}

YSmartPtr<YObject> YNumber::mutableCopy() const {
    return copy();
}

void* YNumber::cast(YClassName name) const {
    if (name == kClassName) return self();
    return YObject::cast(name);
}
