#pragma once
// Reader of binary property lists ("bplist00"): strings, numbers, dates, data, arrays, sets and
// dictionaries, as the server list, the cloud messages and the settings file store them.
//
// The bytes come from outside, so everything the file claims is checked against the buffer: the
// offset table, every offset, count, length and reference must lie before the trailer; a
// container may not hold itself or an ancestor, nor nest deeper than kYPropertyListMaxDepth; and
// the tree the references spell out may not grow far beyond the size of the file (an object that
// is referred to many times is decoded once and shared, but a file whose shared containers would
// expand into a huge tree is refused). Any failure gives null, never a partial tree.
//
// An element that decodes to no object (the null marker, a UID, a string whose bytes do not
// convert) is left out of its array or set, and a dictionary pair whose key or value is such an
// element is dropped. Decoding failures print one line on the console.

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class YData;
class YString;

// The deepest nesting of containers that the property-list readers and writers accept.
inline constexpr int32_t kYPropertyListMaxDepth = 512;

class YPropertyList {
public:
    // The last 32 bytes of the file.
    struct Trailer {
        uint8_t offsetWidth = 0;
        uint8_t referenceWidth = 0;
        uint64_t objectCount = 0;
        uint64_t topObject = 0;
        uint64_t offsetTableOffset = 0;
    };

    // A new object tree, or null when the bytes are no valid binary property list.
    static YSmartPtr<YObject> objectWithBinaryBytes(const void* bytes, uint64_t length);
    static YSmartPtr<YObject> objectWithBinaryData(const YData* data);
    // The whole file through the default file manager; null when it cannot be read.
    static YSmartPtr<YObject> objectWithContentsOfFile(const YString* path);

private:
    struct Entry;

    YPropertyList(const uint8_t* bytes, uint64_t length, const Trailer& trailer, Entry* entries);

    static bool readTrailer(const uint8_t* bytes, uint64_t length, Trailer* trailer);
    // The object a reference names, decoded at most once; `level` counts the enclosing containers.
    YResult readReference(uint64_t reference, int32_t level, Entry** entry);
    // Decodes the object at an offset into the entry's object (left null for no object).
    YResult readObject(uint64_t offset, int32_t level, Entry* entry);
    // The count of a data, string or container object at `offset` with the marker's low nibble;
    // `payload` is where its contents start.
    YResult readCount(uint64_t offset, uint8_t nibble, uint64_t* count, uint64_t* payload) const;
    YResult readInteger(uint64_t offset, uint8_t nibble, Entry* entry) const;
    YResult readReal(uint64_t offset, uint8_t nibble, Entry* entry) const;
    YResult readContainer(uint64_t offset, uint8_t marker, int32_t level, Entry* entry);
    // The references of a container, decoded; `elements` gets one slot per reference. References
    // from `firstValue` on are a dictionary's values.
    YResult readElements(uint64_t payload, uint64_t count, uint64_t firstValue, int32_t level, Entry* entry,
                         YSmartPtr<YObject>* elements);
    // True when `length` bytes from `offset` lie before the trailer.
    bool fits(uint64_t offset, uint64_t length) const
    {
        return offset <= limit_ && length <= limit_ - offset;
    }
    uint64_t readSized(uint64_t offset, uint32_t width) const;
    static YResult fail(const char* message);

    const uint8_t* bytes_;
    uint64_t limit_; // where the trailer starts
    Trailer trailer_;
    Entry* entries_;
    uint64_t maxWeight_;
};
