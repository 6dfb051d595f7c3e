#pragma once
// A boxed plain value: a copy of the raw bytes of a record (or of a pointer) with the tag of its
// type, so that geometry can travel in containers.

#include "RizuDuvadudova/YIntRect.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YRange.h"
#include "RizuDuvadudova/YRect.h"

#include <cstdint>
#include <string>
#include <vector>

class YValue : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // Copies length bytes and the type string (null is taken as the empty string).
    YValue(const void* bytes, uint64_t length, const char* type);

    // Null when bytes is null but length is not 0.
    static YSmartPtr<YValue> valueWithBytes(const void* bytes, uint64_t length, const char* type);
    // Copies as many bytes as the type string measures; a string that does not measure gives a
    // value of no bytes.
    static YSmartPtr<YValue> valueWithBytesOfType(const void* bytes, const char* type);
    static YSmartPtr<YValue> valueWithPointer(const void* pointer);
    static YSmartPtr<YValue> valueWithRange(uint64_t location, uint64_t length);
    static YSmartPtr<YValue> valueWithPoint(double x, double y);
    static YSmartPtr<YValue> valueWithSize(double width, double height);
    static YSmartPtr<YValue> valueWithRect(YRect rect);
    static YSmartPtr<YValue> valueWithIntPoint(int64_t x, int64_t y);
    static YSmartPtr<YValue> valueWithIntSize(int64_t width, int64_t height);
    static YSmartPtr<YValue> valueWithIntRect(YIntRect rect);

    // The readers do not check the type string: the caller asks for what it stored. Bytes the
    // value does not hold read as zero.
    void* pointerValue() const;
    YRange rangeValue() const;
    YPoint pointValue() const;
    YSize sizeValue() const;
    YRect rectValue() const;
    YIntPoint intPointValue() const;
    YIntSize intSizeValue() const;
    YIntRect intRectValue() const;
    const char* objCType() const { return type_.c_str(); }
    // Copies every stored byte to the destination.
    void getValue(void* destination) const;
    uint64_t byteCount() const { return bytes_.size(); }

    // The byte size of a type encoding, -1 when it does not parse or characters are left over.
    static int64_t sizeOfObjCType(const char* type);

    bool isEqual(const YObject* other) const override;
    uint64_t hash() const override;
    YSmartPtr<YString> description() const override;
    YSmartPtr<YObject> copy() const override;
    void* cast(YClassName name) const override;

private:
    template <class T> T read() const;

    std::vector<uint8_t> bytes_;
    std::string type_;
};
