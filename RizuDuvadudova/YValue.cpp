/*
 * Keeps a private copy of raw bytes together with a type encoding string that says what they are.
 * The typed makers store a struct's memory as it stands under its own encoding, and the typed
 * readers copy it back without looking at that encoding, so callers must ask for the kind they
 * stored. Equality and description do use the encoding, while the hash uses the bytes alone. No
 * method here changes a value once it is built.
 */
#include "RizuDuvadudova/YValue.h"

#include "RizuDuvadudova/YMutableString.h"
#include "RizuDuvadudova/YString.h"

#include <algorithm>
#include <cstring>

const YClassName YValue::kClassName = "YValue";

// The bytes are copied, so the caller's memory may go away afterwards. A null type becomes an
// empty string, and a null pointer or zero length leaves the value empty.
YValue::YValue(const void* bytes, uint64_t length, const char* type) : type_(type ? type : "") {
    if (bytes && length) {
        const uint8_t* begin = static_cast<const uint8_t*>(bytes);
        bytes_.assign(begin, begin + length);
    }
}

// ---- makers ------------------------------------------------------------------------------

YSmartPtr<YValue> YValue::valueWithBytes(const void* bytes, uint64_t length, const char* type) {
    // A null pointer is refused only if it claims a length; null with length 0 makes an empty
    // value.
    if (!bytes && length) return nullptr;
    return YMake<YValue>(bytes, length, type);
}

YSmartPtr<YValue> YValue::valueWithBytesOfType(const void* bytes, const char* type) {
    // The length comes from the encoding, so `bytes` must point to at least that much memory. An
    // encoding that doesn't parse, or a null pointer, gives an empty value that still carries the
    // type, not a null result.
    int64_t size = sizeOfObjCType(type);
    if (size < 0 || !bytes) size = 0;
    return YMake<YValue>(bytes, static_cast<uint64_t>(size), type);
}

YSmartPtr<YValue> YValue::valueWithPointer(const void* pointer) {
    // What is stored is the pointer itself, hence the address of the parameter. The memory it
    // points to is neither copied nor owned.
    return YMake<YValue>(&pointer, sizeof pointer, "^v");
}

YSmartPtr<YValue> YValue::valueWithRange(uint64_t location, uint64_t length) {
    YRange range = YMakeRange(location, length);
    return YMake<YValue>(&range, sizeof range, YRangeTypeEncoding());
}

YSmartPtr<YValue> YValue::valueWithPoint(double x, double y) {
    YPoint point = YMakePoint(x, y);
    return YMake<YValue>(&point, sizeof point, YPointTypeEncoding());
}

YSmartPtr<YValue> YValue::valueWithSize(double width, double height) {
    YSize size = YMakeSize(width, height);
    return YMake<YValue>(&size, sizeof size, YSizeTypeEncoding());
}

YSmartPtr<YValue> YValue::valueWithRect(YRect rect) {
    return YMake<YValue>(&rect, sizeof rect, YRectTypeEncoding());
}

YSmartPtr<YValue> YValue::valueWithIntPoint(int64_t x, int64_t y) {
    YIntPoint point = YMakeIntPoint(x, y);
    return YMake<YValue>(&point, sizeof point, YIntPointTypeEncoding());
}

YSmartPtr<YValue> YValue::valueWithIntSize(int64_t width, int64_t height) {
    YIntSize size = YMakeIntSize(width, height);
    return YMake<YValue>(&size, sizeof size, YIntSizeTypeEncoding());
}

YSmartPtr<YValue> YValue::valueWithIntRect(YIntRect rect) {
    return YMake<YValue>(&rect, sizeof rect, YIntRectTypeEncoding());
}

// ---- readers -----------------------------------------------------------------------------

template <class T> T YValue::read() const {
    // Starts from zeros and copies no more than both sides hold. A value with fewer bytes than T
    // leaves the rest zero, one with more is cut, and an empty one reads as all zeros. memcpy also
    // avoids any demand on alignment.
    T result{};
    if (!bytes_.empty()) std::memcpy(&result, bytes_.data(), std::min(sizeof result, bytes_.size()));
    return result;
}

void* YValue::pointerValue() const {
    return read<void*>();
}
YRange YValue::rangeValue() const {
    return read<YRange>();
}
YPoint YValue::pointValue() const {
    return read<YPoint>();
}
YSize YValue::sizeValue() const {
    return read<YSize>();
}
YRect YValue::rectValue() const {
    return read<YRect>();
}
YIntPoint YValue::intPointValue() const {
    return read<YIntPoint>();
}
YIntSize YValue::intSizeValue() const {
    return read<YIntSize>();
}
YIntRect YValue::intRectValue() const {
    return read<YIntRect>();
}

void YValue::getValue(void* destination) const {
    // Writes as many bytes as are stored, so the destination must have room for all of them. An
    // empty value leaves it untouched.
    if (destination && !bytes_.empty()) std::memcpy(destination, bytes_.data(), bytes_.size());
}

// ---- type encodings ----------------------------------------------------------------------

namespace {

// Deeper nesting than any real record is refused rather than recursed into.
constexpr int kMaxEncodingDepth = 64;

bool isNameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool isNameCharacter(char c) {
    return isNameStart(c) || (c >= '0' && c <= '9');
}

// Declared ahead because structures and their fields measure each other recursively.
int64_t measureEncoding(const char*& p, int depth);

// "{name=fields}", p on the opening brace.
int64_t measureStructure(const char*& p, int depth) {
    ++p;
    // The name is required and can't start with a digit, so "{=dd}" is refused.
    if (!isNameStart(*p)) return -1;
    while (isNameCharacter(*p))
        ++p;
    if (*p++ != '=') return -1;
    // Field sizes are simply added, with no padding for alignment: "{p=dd}" gives 16 and "{p=ci}"
    // gives 5. A structure without fields gives 0.
    int64_t total = 0;
    while (*p != '}') {
        if (*p == '\0') return -1;
        int64_t field = measureEncoding(p, depth + 1);
        if (field < 0) return -1;
        total += field;
    }
    ++p;
    return total;
}

// Reads one complete encoding at p and moves p past it; -1 when it does not parse.
int64_t measureEncoding(const char*& p, int depth) {
    // Pointers and structures both add a level, so a long run of "^" is stopped as well as deep
    // braces.
    if (depth > kMaxEncodingDepth) return -1;
    switch (*p) {
    case 'c':
    case 'C':
    case 'B':
        ++p;
        return 1;
    case 's':
    case 'S':
        ++p;
        return 2;
    case 'i':
    case 'I':
    case 'f':
        ++p;
        return 4;
    case 'l':
    case 'L':
    case 'q':
    case 'Q':
    case 'd':
    case '*':
        ++p;
        return 8;
    // Zero bytes, but still a valid encoding, which is what lets "^v" parse.
    case 'v':
        ++p;
        return 0;
    case '^':
        ++p;
        // The target has to parse, and p moves past it, but its size is ignored: a pointer takes 8
        // bytes whatever it points to.
        return measureEncoding(p, depth + 1) < 0 ? -1 : 8;
    case '{':
        return measureStructure(p, depth);
    default:
        return -1;
    }
}

} // namespace

int64_t YValue::sizeOfObjCType(const char* type) {
    if (!type) return -1;
    const char* p = type;
    int64_t size = measureEncoding(p, 0);
    // The string must be exactly one encoding. "ii" is refused because an "i" is left over after
    // the first is read.
    if (size < 0 || *p != '\0') return -1;
    return size;
}

// ---- object operations -------------------------------------------------------------------

bool YValue::isEqual(const YObject* other) const {
    if (other == this) return true;
    const YValue* value = YCastPtr<YValue>(other);
    // Both bytes and encoding must match. Being a byte comparison, it treats points holding 0.0
    // and -0.0 as different.
    return value && value->bytes_ == bytes_ && value->type_ == type_;
}

// Leaves the type out, which is allowed: equal values have equal bytes and so equal hashes, and
// values differing only in type merely collide.
uint64_t YValue::hash() const {
    uint64_t n = bytes_.size();
    if (n == 0) return 0;
    // Short values are packed with the first byte lowest, so the bytes 01 02 give 0x0201.
    if (n < 8) {
        uint64_t packed = 0;
        for (uint64_t i = 0; i < n; ++i)
            packed |= static_cast<uint64_t>(bytes_[i]) << (8 * i);
        return packed;
    }
    uint64_t result = n;
    // At most 16 words, or 128 bytes, are mixed in, and bytes after the last whole word are
    // skipped: 12 bytes give 12 XOR the first word. Values that differ only in the skipped bytes
    // share a hash and are told apart by isEqual.
    uint64_t words = std::min<uint64_t>(16, n / 8);
    for (uint64_t i = 0; i < words; ++i) {
        uint64_t word;
        std::memcpy(&word, bytes_.data() + 8 * i, sizeof word);
        result ^= word;
    }
    return result;
}

namespace {

// The formatter's %d shows the low 32 bits of a 64-bit field as a signed number.
int32_t low32(int64_t v) {
    return static_cast<int32_t>(v);
}
// The unsigned counterpart: 0xFFFFFFFFFFFFFFFF shows as -1 and 0x100000000 as 0.
int32_t low32(uint64_t v) {
    return static_cast<int32_t>(v);
}

} // namespace

YSmartPtr<YString> YValue::description() const {
    YSmartPtr<YMutableString> text = YMutableString::stringWithCString("<YValue: ", kYStringEncodingUTF8);
    if (!text) return nullptr;
    const char* type = type_.c_str();
    // The encoding text picks the branch, so a value made from raw bytes with the same encoding
    // reads the same as one from the typed maker. If it holds too few bytes, the missing fields
    // show as zero.
    if (type_ == YRangeTypeEncoding()) {
        YRange r = rangeValue();
        text->appendFormat("YRange %d.%d", low32(r.location), low32(r.length));
    } else if (type_ == YPointTypeEncoding()) {
        YPoint p = pointValue();
        text->appendFormat("YPoint %f.%f", p.x, p.y);
    } else if (type_ == YSizeTypeEncoding()) {
        YSize s = sizeValue();
        text->appendFormat("YSize %f.%f", s.width, s.height);
    } else if (type_ == YRectTypeEncoding()) {
        YRect r = rectValue();
        text->appendFormat("YRect %f.%f %f.%f", r.x, r.y, r.width, r.height);
    } else if (type_ == YIntPointTypeEncoding()) {
        YIntPoint p = intPointValue();
        text->appendFormat("YIntPoint %d.%d", low32(p.x), low32(p.y));
    } else if (type_ == YIntSizeTypeEncoding()) {
        YIntSize s = intSizeValue();
        text->appendFormat("YIntSize %d.%d", low32(s.width), low32(s.height));
    } else if (type_ == YIntRectTypeEncoding()) {
        YIntRect r = intRectValue();
        text->appendFormat("YIntRect %d.%d %d.%d", low32(r.x), low32(r.y), low32(r.width), low32(r.height));
    } else if (type_ == "^v") {
        // Eight digits is the minimum width; longer addresses are shown in full.
        text->appendFormat("ptr 0x%08llx",
                           static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(pointerValue())));
    } else {
        // Any other encoding shows just its text and the byte count, not the content.
        text->appendFormat("type %s size %d", type, static_cast<int32_t>(bytes_.size()));
    }
    text->appendFormat(">");
    return text;
}

// Builds a separate object with its own bytes. An empty value copies as empty, since the
// constructor ignores the pointer when the length is 0.
YSmartPtr<YObject> YValue::copy() const {
    return YMake<YValue>(bytes_.data(), bytes_.size(), type_.c_str());
}

void* YValue::cast(YClassName name) const {
    if (name == kClassName) return self();
    // Other names go on to the base class, so a YValue can also be asked for as a YObject.
    return YObject::cast(name);
}
