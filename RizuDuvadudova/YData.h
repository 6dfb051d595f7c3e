#pragma once
// An immutable run of bytes: owned (copied in, or handed over) or borrowed from the caller.
// Empty data never holds a pointer.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YRange.h"

#include <cstdint>

// Search option of `YData::rangeOfBytes`: match only at the start or the end of the range.
inline constexpr uint32_t kYDataSearchAnchored = 2;

class YInputStream;

class YData : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // Empty data.
    YData();
    // Copies when `copy` is true; otherwise refers to the bytes and frees them (YFree) on
    // destruction only when `freeWhenDone` is true. A null pointer or zero length gives empty
    // data (bytes handed over with a zero length are freed at once).
    YData(const void* bytes, uint64_t length, bool copy, bool freeWhenDone);
    ~YData() override;

    // A copy of the bytes; null only when memory runs out.
    static YSmartPtr<YData> dataWithBytes(const void* bytes, uint64_t length);
    // Refers to the caller's bytes, which must outlive the data unless `freeWhenDone` hands them
    // over (they must then come from YMalloc).
    static YSmartPtr<YData> dataWithBytesNoCopy(void* bytes, uint64_t length, bool freeWhenDone);
    // Takes the bytes over (freed with YFree).
    static YSmartPtr<YData> dataWithBytesNoCopy(void* bytes, uint64_t length);
    // The whole file, read through a file handle; null when it cannot be opened or a read fails
    // before the end (an empty file gives empty data).
    static YSmartPtr<YData> dataWithContentsOfFile(const YString* path);

    // Every byte up to the end of the stream, read in pieces of 2048 bytes; null when the stream
    // gives anything but success or its end (a time-out, a cancel, a failure).
    static YSmartPtr<YData> dataWithContentsOfStream(YInputStream* stream);

    bool isEqual(const YObject* other) const override;
    uint64_t hash() const override;
    YSmartPtr<YString> description() const override;
    YSmartPtr<YObject> copy() const override;
    YSmartPtr<YObject> mutableCopy() const override;
    void* cast(YClassName name) const override;
    // There is no platform data object here: null, like nativeObject.
    void* nsData() const { return nativeObject(); }

    const void* bytes() const { return bytes_; }
    uint64_t length() const { return length_; }
    // Copies min(length, data length) bytes; nothing for a null buffer.
    void getBytes(void* buffer, uint64_t length) const;
    // A copy of the bytes in the range; null when the range does not lie inside the data.
    YSmartPtr<YData> subdataWithRange(YRange range) const;

    // The first occurrence of the pattern inside the search range, or {YNotFound, 0}. With
    // kYDataSearchAnchored the pattern counts only at the range's start or, failing that, its end.
    // A range reaching past the data, or an empty pattern, finds nothing.
    YRange rangeOfBytes(const void* pattern, uint64_t patternLength, uint32_t options, YRange range) const;
    YRange rangeOfBytes(const void* pattern, uint64_t patternLength, uint32_t options) const;
    YRange rangeOfData(const YData* pattern, uint32_t options, YRange range) const;

    // Two lower-case hex digits per byte, no separators.
    YSmartPtr<YString> hexString() const;

protected:
    uint8_t* bytes_ = nullptr;
    uint64_t length_ = 0;
    bool noFree_ = false;
};
