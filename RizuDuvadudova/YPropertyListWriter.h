#pragma once
// Writer of binary property lists ("bplist00") for trees of strings, numbers, dates, data, arrays,
// sets and dictionaries, in the shortest forms the format has. Equal strings, numbers, dates and
// data are written once (numbers merge only when isEqual holds and the merge keeps the value: an
// unsigned 64-bit number above the signed range never stands in for a negative one, nor 0.0 for
// -0.0); containers are written once per occurrence. A null root, an object of another class, nesting deeper
// than kYPropertyListMaxDepth (which also stops a container that holds itself) and output of 2 GiB or more
// fail with -1; a failing stream write ends the write with its result.
//
// A writer is made over a stream for exactly one writeObject and released after it.

#include "RizuDuvadudova/YHashTable.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YTRawArray.h"

#include <cstdint>
#include <unordered_map>

class YData;
class YMutableArray;
class YMutableData;
class YNumber;
class YOutputStream;
class YString;

class YPropertyListWriter : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    explicit YPropertyListWriter(YOutputStream* stream);
    ~YPropertyListWriter() override;
    void* cast(YClassName name) const override;

    // The encoded object, or null when writing failed.
    static YSmartPtr<YData> binaryDataWithObject(const YObject* object);
    static YSmartPtr<YData> binaryDataWithObject(const YObject* object, bool uniqueValues);
    // Encodes the object, then writes the file (created or truncated): a tree that cannot be
    // written leaves an existing file untouched. -1 when the file cannot be opened.
    static YResult writeToFile(const YObject* object, const YString* path);
    static YResult writeToStream(const YObject* object, YOutputStream* stream, bool uniqueValues);
    // Appends the encoding to the data; on failure the data keeps its earlier length.
    static YResult appendToData(const YObject* object, YMutableData* data);

    YResult writeObject(const YObject* root, bool uniqueValues);

private:
    using IndexTable = YTDictionary<YSmartPtr<YObject>, uint64_t>;

    // Where an object's index is kept: by isEqual, apart for numbers whose value isEqual would confuse.
    IndexTable& tableFor(const YObject* object);
    bool lookupIndex(const YObject* object, uint64_t* index);
    YResult collectObjects(YObject* object, bool uniqueValues, int32_t depth);
    YResult collectChildren(YObject* object, bool uniqueValues, int32_t depth);
    YResult writeObjectAt(uint64_t index);
    YResult writeNumber(const YNumber* number);
    YResult writeString(const YString* string);
    YResult writeContainer(const YObject* object);
    YResult writeMarker(uint8_t kind, uint64_t count);
    YResult writeInteger(uint64_t value);
    YResult writeUInt128(uint64_t value);
    YResult writeFloat(float value);
    YResult writeDouble(double value);
    YResult writeReference(const YObject* element);
    YResult writeSizedInteger(uint64_t value, uint32_t width);
    static uint32_t referenceSize(uint64_t count);
    YResult writeBytes(const void* bytes, uint64_t length);
    // Hands the buffered bytes to the stream.
    YResult flush();

    uint8_t trailer_[32] = {};
    YSmartPtr<YOutputStream> stream_;
    int64_t byteCount_ = 0;
    YTRawArray<uint32_t> offsets_{YTRawArray<uint32_t>::kGrowable};
    IndexTable indexTable_;
    IndexTable separateNumbers_;
    // Every listed or merged object by identity, for elements that equal nothing (NaN inside).
    std::unordered_map<const YObject*, uint64_t> identities_;
    YSmartPtr<YMutableArray> objects_;
    uint32_t referenceWidth_ = 1;
    uint8_t buffer_[4096];
    uint64_t buffered_ = 0;
};
