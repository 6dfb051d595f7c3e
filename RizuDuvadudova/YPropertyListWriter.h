#pragma once
// Writer of binary property lists ("bplist00") for trees of strings, numbers, dates, data, arrays,
// sets and dictionaries, in the shortest forms the format has (an unsigned number that fits the
// signed 64-bit range is written as a plain integer). With uniqueValues, strings and data with
// equal contents, and numbers and dates whose encodings are bit for bit the same, are written once:
// 0.0 and -0.0, -2^63 and the unsigned 2^63, or a float and a double never stand in for each
// other. Containers are written once per occurrence and never shared with an equal one, since
// equal containers can hold different values. A null root, an object of another class, nesting deeper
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
    // A number or date as it is encoded: the marker byte and the payload bits.
    struct ValueKey {
        uint8_t marker;
        uint64_t bits;
        bool operator==(const ValueKey& other) const { return marker == other.marker && bits == other.bits; }
    };
    struct ValueKeyHash {
        size_t operator()(const ValueKey& key) const { return std::hash<uint64_t>()(key.bits) ^ key.marker; }
    };

    static bool valueKeyOf(const YObject* object, ValueKey* key);
    // The index of an equal value listed already.
    bool lookupValue(const YObject* object, uint64_t* index);
    void rememberValue(const YObject* object, uint64_t index);
    YResult collectObjects(YObject* object, bool uniqueValues, int32_t depth);
    YResult collectChildren(YObject* object, bool uniqueValues, int32_t depth);
    YResult writeObjectAt(uint64_t index);
    YResult writeNumber(const YNumber* number);
    YResult writeString(const YString* string);
    YResult writeContainer(const YObject* object);
    YResult writeMarker(uint8_t kind, uint64_t count);
    YResult writeInteger(uint64_t value);
    YResult writeUInt128(uint64_t value);
    // Kind of the number and bits of its payload, as written.
    static uint8_t numberMarker(const YNumber* number, uint64_t* bits);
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
    // Strings and data by their contents.
    IndexTable contents_;
    std::unordered_map<ValueKey, uint64_t, ValueKeyHash> encodedValues_;
    // Every listed or merged object by identity: what each reference names.
    std::unordered_map<const YObject*, uint64_t> identities_;
    YSmartPtr<YMutableArray> objects_;
    uint32_t referenceWidth_ = 1;
    uint8_t buffer_[4096];
    uint64_t buffered_ = 0;
};
