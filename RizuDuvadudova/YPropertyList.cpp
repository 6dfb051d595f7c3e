/*
 * Turns a binary property list held in memory into an object tree, following references from the
 * top object down. The trailer is checked first, because its sizes decide how many entries are
 * allocated and where the offset table is read. readReference, readObject, readContainer and
 * readElements then call one another recursively over one shared table of entries, which keeps
 * each decoded object's result, height and weight. A failure at any depth comes back as a negative
 * result through the callers, and the entry point answers it with null.
 */
#include "RizuDuvadudova/YPropertyList.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YConsole.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDate.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YFileManager.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YSet.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YTRawArray.h"

#include <cstring>
#include <vector>

namespace {

constexpr uint64_t kTrailerSize = 32;
constexpr uint64_t kTopBit = 1ull << 63;

// How far the decoded tree may outgrow its file: every reference counts the whole subtree it
// names, so a few shared containers cannot spell out an exponentially large tree. Files from
// ordinary writers stay far below this (each container is referred to once).
constexpr uint64_t kWeightPerByte = 16;
// A flat extra, so that small files may share objects too: a 42-byte file gets 42 * 16 + 4096 =
// 4768.
constexpr uint64_t kWeightAllowance = 4096;

uint64_t bigEndian(const uint8_t* p, uint32_t width)
{
    uint64_t value = 0;
    for (uint32_t i = 0; i < width; ++i)
        value = value << 8 | p[i]; // wider numbers keep their low 64 bits
    return value;
}

uint64_t saturatingAdd(uint64_t a, uint64_t b)
{
    // Clamped rather than wrapped, because a wrapped weight would look small and pass under
    // maxWeight_.
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

} // namespace

// What is known of one listed object: decoded once, then shared by every reference to it.
struct YPropertyList::Entry {
    // An entry goes from kNew to kBusy while its object is being decoded, then to kDone. Meeting
    // kBusy again means the object is among its own descendants.
    enum State : uint8_t { kNew, kBusy, kDone };

    YSmartPtr<YObject> object;
    uint64_t weight = 1; // objects in the expanded subtree
    int32_t height = 0;  // containers on the deepest path down, this one included
    State state = kNew;
};

YPropertyList::YPropertyList(const uint8_t* bytes, uint64_t length, const Trailer& trailer, Entry* entries)
    : bytes_(bytes), limit_(length - kTrailerSize), trailer_(trailer), entries_(entries),
      maxWeight_(saturatingAdd(length > UINT64_MAX / kWeightPerByte ? UINT64_MAX : length * kWeightPerByte,
                               kWeightAllowance))
{
}

YSmartPtr<YObject> YPropertyList::objectWithBinaryBytes(const void* bytes, uint64_t length)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    // The length test comes first: it guarantees the seven bytes memcmp reads and keeps length -
    // kTrailerSize from going below zero later.
    if (!p || length <= 38 || std::memcmp(p, "bplist0", 7) != 0) return nullptr;
    Trailer trailer;
    if (!readTrailer(p, length, &trailer)) return nullptr;
    YTArray<Entry> entries;
    // readTrailer has bounded objectCount by the size of the offset table, so there is at most one
    // entry per file byte. The table is sized once, because pointers to entries are held across
    // the recursion.
    entries.setCount(trailer.objectCount);
    YPropertyList reader(p, length, trailer, entries.data);
    Entry* root = nullptr;
    // Success can still leave root->object null, for instance when the top object is a UID.
    if (reader.readReference(trailer.topObject, 0, &root) < 0) return nullptr;
    return root->object;
}

YSmartPtr<YObject> YPropertyList::objectWithBinaryData(const YData* data)
{
    if (!data) return nullptr;
    return objectWithBinaryBytes(data->bytes(), data->length());
}

YSmartPtr<YObject> YPropertyList::objectWithContentsOfFile(const YString* path)
{
    if (!path) return nullptr;
    YSmartPtr<YFileManager> manager = YFileManager::defaultManager();
    if (!manager) return nullptr;
    YSmartPtr<YMutableData> data = manager->contentsAtPath(path);
    return objectWithBinaryData(data);
}

bool YPropertyList::readTrailer(const uint8_t* bytes, uint64_t length, Trailer* trailer)
{
    const uint8_t* t = bytes + length - kTrailerSize;
    trailer->offsetWidth = t[6];
    trailer->referenceWidth = t[7];
    trailer->objectCount = bigEndian(t + 8, 8);
    trailer->topObject = bigEndian(t + 16, 8);
    trailer->offsetTableOffset = bigEndian(t + 24, 8);
    const uint64_t objectsEnd = length - kTrailerSize;
    if (trailer->objectCount == 0 || (trailer->objectCount & kTopBit)) return false;
    if ((trailer->offsetTableOffset & kTopBit) || trailer->offsetTableOffset <= 8 ||
        trailer->offsetTableOffset >= objectsEnd)
        return false;
    if (trailer->topObject >= trailer->objectCount) return false;
    // Both widths are divisors, the offset width just below and the reference width in
    // readContainer. Dividing the space instead of multiplying the count avoids overflow: with the
    // table at 10, the trailer at 12 and a width of 200, 2 / 200 = 0 entries fit.
    if (trailer->offsetWidth == 0 || trailer->referenceWidth == 0) return false;
    // The offset table itself must end before the trailer.
    return trailer->objectCount <= (objectsEnd - trailer->offsetTableOffset) / trailer->offsetWidth;
}

uint64_t YPropertyList::readSized(uint64_t offset, uint32_t width) const
{
    return bigEndian(bytes_ + offset, width);
}

YResult YPropertyList::fail(const char* message)
{
    YConsolePrint("%s", message);
    return kYResultFail;
}

YResult YPropertyList::readReference(uint64_t reference, int32_t level, Entry** entry)
{
    if (reference >= trailer_.objectCount) return fail("YPropertyList: out of bounds");
    Entry& e = entries_[reference];
    if (e.state == Entry::kBusy) return fail("YPropertyList: container holds itself");
    if (e.state == Entry::kNew) {
        // The table slot needs no range check, since readTrailer showed that the whole table ends
        // before the trailer; the offset stored in it does.
        const uint64_t offset =
            readSized(trailer_.offsetTableOffset + reference * trailer_.offsetWidth, trailer_.offsetWidth);
        if (!fits(offset, 1)) return fail("YPropertyList: out of bounds");
        // Set before descending, so that a reference back to this object is caught above. After a
        // failure the entry stays kBusy, but by then the whole read is given up.
        e.state = Entry::kBusy;
        if (YResult result = readObject(offset, level, &e); result < 0) return result;
        e.state = Entry::kDone;
    } else if (e.height > kYPropertyListMaxDepth - level) {
        // A finished subtree is not walked again, so its stored height is compared with the levels
        // left here. Height 400, first decoded at level 1, is refused at level 201, where 512 -
        // 201 = 311 remain.
        return fail("YPropertyList: nesting too deep");
    }
    *entry = &e;
    return kYResultOK;
}

YResult YPropertyList::readObject(uint64_t offset, int32_t level, Entry* entry)
{
    const uint8_t marker = bytes_[offset];
    const uint8_t nibble = marker & 0x0F;
    switch (marker >> 4) {
    case 0x0:
        // Success without an object: the entry's pointer stays null and the enclosing container
        // drops the element.
        if (marker == 0x00) return kYResultOK;
        if (marker == 0x08 || marker == 0x09) {
            entry->object = YNumber::numberWithBool(marker == 0x09);
            return kYResultOK;
        }
        break;
    case 0x1:
        return readInteger(offset, nibble, entry);
    case 0x2:
        return readReal(offset, nibble, entry);
    case 0x3:
        if (marker != 0x33) break;
        if (!fits(offset + 1, 8)) return fail("YPropertyList: out of bounds");
        {
            // readSized has already assembled the bytes into an integer, so memcpy only carries
            // the bit pattern over into a double.
            const uint64_t bits = readSized(offset + 1, 8);
            double seconds;
            std::memcpy(&seconds, &bits, sizeof seconds);
            entry->object = YDate::dateWithTimeIntervalSinceReferenceDate(seconds);
        }
        return kYResultOK;
    case 0x4:
    case 0x5:
    case 0x6: {
        uint64_t count = 0, payload = 0;
        if (YResult result = readCount(offset, nibble, &count, &payload); result < 0) return result;
        const bool wide = (marker >> 4) == 0x6;
        // readCount leaves payload at or below limit_, so the subtraction cannot wrap. Wide
        // strings count two-byte units; halving the space avoids doubling the count, which would
        // turn 0x8000000000000001 into 2.
        if (count > (limit_ - payload) / (wide ? 2 : 1)) return fail("YPropertyList: out of bounds");
        const uint8_t* p = bytes_ + payload;
        if ((marker >> 4) == 0x4)
            entry->object = YData::dataWithBytes(p, count);
        else
            entry->object = YString::stringWithBytes(p, wide ? count * 2 : count,
                                                     wide ? kYStringEncodingUTF16BE : kYStringEncodingASCII);
        return kYResultOK; // a string that does not convert is no object
    }
    case 0x8:
        return kYResultOK; // a UID: no object
    case 0xA:
    case 0xC:
    case 0xD:
        return readContainer(offset, marker, level, entry);
    default:
        break;
    }
    return fail("unknown encoding in bin plist");
}

YResult YPropertyList::readCount(uint64_t offset, uint8_t nibble, uint64_t* count, uint64_t* payload) const
{
    if (nibble != 0x0F) {
        *count = nibble;
        *payload = offset + 1;
        return kYResultOK;
    }
    const uint64_t at = offset + 1;
    if (!fits(at, 1)) return fail("YPropertyList: out of bounds");
    const uint8_t marker = bytes_[at];
    if ((marker >> 4) != 0x1 || (marker & 0x0F) > 4) return fail("YPropertyList: bad int");
    // In 5F 10 01 7A the second byte gives width 1, so the count is 1 and the contents start at
    // offset + 3.
    const uint32_t width = 1u << (marker & 0x0F);
    if (!fits(at + 1, width)) return fail("YPropertyList: out of bounds");
    *count = readSized(at + 1, width);
    *payload = at + 1 + width;
    return kYResultOK;
}

YResult YPropertyList::readInteger(uint64_t offset, uint8_t nibble, Entry* entry) const
{
    if (nibble > 4) return fail("int bigger than 16 bytes in bin plist");
    const uint32_t width = 1u << nibble;
    if (!fits(offset + 1, width)) return fail("YPropertyList: out of bounds");
    const uint64_t value = readSized(offset + 1, width); // 16 bytes: the low 8
    // Up to 4 bytes are unsigned, 8 bytes are signed: FF FF FF FF is 4294967295, but eight FF
    // bytes are -1.
    if (nibble <= 2)
        entry->object = YNumber::numberWithUnsignedInt(static_cast<uint32_t>(value));
    else if (nibble == 3)
        entry->object = YNumber::numberWithLong(static_cast<int64_t>(value));
    else
        entry->object = YNumber::numberWithUnsignedLongLong(value);
    return kYResultOK;
}

YResult YPropertyList::readReal(uint64_t offset, uint8_t nibble, Entry* entry) const
{
    if (nibble != 2 && nibble != 3) return fail("float less than 4 or bigger than 8 bytes in bin plist");
    const uint32_t width = 1u << nibble;
    if (!fits(offset + 1, width)) return fail("YPropertyList: out of bounds");
    const uint64_t bits = readSized(offset + 1, width);
    if (nibble == 2) {
        const uint32_t bits32 = static_cast<uint32_t>(bits);
        float value;
        std::memcpy(&value, &bits32, sizeof value);
        entry->object = YNumber::numberWithFloat(value);
    } else {
        double value;
        std::memcpy(&value, &bits, sizeof value);
        entry->object = YNumber::numberWithDouble(value);
    }
    return kYResultOK;
}

YResult YPropertyList::readContainer(uint64_t offset, uint8_t marker, int32_t level, Entry* entry)
{
    // Tested before any element is read, which bounds the recursion: a container may stand at
    // levels 0 to 511.
    if (level >= kYPropertyListMaxDepth) return fail("YPropertyList: nesting too deep");
    uint64_t count = 0, payload = 0;
    if (YResult result = readCount(offset, marker & 0x0F, &count, &payload); result < 0) return result;
    const uint64_t kind = marker >> 4;
    // A dictionary stores all its key references first, then as many value references.
    const uint64_t perElement = kind == 0xD ? 2 : 1;
    // Capping the count by the bytes left also caps what is allocated for it.
    if (count > (limit_ - payload) / trailer_.referenceWidth / perElement)
        return fail("YPropertyList: out of bounds");
    YTArray<YSmartPtr<YObject>> elements;
    elements.setCount(count * perElement);
    entry->height = 1;
    if (YResult result = readElements(payload, count * perElement, kind == 0xD ? count : UINT64_MAX, level,
                                      entry, elements.data);
        result < 0)
        return result;
    if (kind == 0xA) {
        // One allocation for the whole array; elements without an object are skipped.
        std::vector<YObject*> borrowed(elements.begin(), elements.end());
        // borrowed holds plain pointers; elements keeps the objects alive while the array is
        // built.
        entry->object = YArray::arrayWithObjects(borrowed.data(), borrowed.size());
    } else if (kind == 0xC) {
        entry->object = YSet::setWithList(elements);
    } else {
        // Pairs are counted first to size both lists exactly. The index j then moves only for kept
        // pairs, so each key stays beside its value.
        YTArray<YSmartPtr<YObject>> keys, values;
        uint64_t pairs = 0;
        for (uint64_t i = 0; i < count; ++i)
            pairs += elements[i] && elements[count + i];
        keys.setCount(pairs);
        values.setCount(pairs);
        for (uint64_t i = 0, j = 0; i < count; ++i) {
            if (!elements[i] || !elements[count + i]) continue;
            keys[j] = elements[i];
            values[j++] = elements[count + i];
        }
        entry->object = YDictionary::dictionaryWithKeysAndObjects(keys, values);
    }
    return kYResultOK;
}

YResult YPropertyList::readElements(uint64_t payload, uint64_t count, uint64_t firstValue, int32_t level,
                                    Entry* entry, YSmartPtr<YObject>* elements)
{
    const uint32_t width = trailer_.referenceWidth;
    // readContainer has bounded count by the bytes left, so no reference needs its own fits check.
    for (uint64_t i = 0; i < count; ++i) {
        Entry* child = nullptr;
        if (YResult result = readReference(readSized(payload + i * width, width), level + 1, &child);
            result < 0) {
            // An extra line for a failed dictionary value; arrays and sets pass UINT64_MAX, which
            // i never reaches.
            if (i >= firstValue) YConsolePrint("YPropertyList: fail");
            return result;
        }
        elements[i] = child->object;
        entry->weight = saturatingAdd(entry->weight, child->weight);
        // Tested after each child, so growth is stopped early. A shared child adds its full weight
        // per reference: an array naming one number twice weighs 1 + 1 + 1 = 3.
        if (entry->weight > maxWeight_) return fail("YPropertyList: too many objects");
        if (child->height + 1 > entry->height) entry->height = child->height + 1;
    }
    return kYResultOK;
}
