/*
 * Encodes a tree of objects as a binary property list in two passes. collectObjects first walks
 * the tree and numbers each object by its place in objects_, while identities_ maps object
 * addresses to those numbers. writeObject then writes the objects in that order, each container as
 * a row of numbers looked up in identities_, and ends with the offset table and the trailer. The
 * walk must finish first, because the object count sets the width of every reference. All bytes
 * pass through writeBytes, whose byteCount_ supplies the offsets; the static entry points differ
 * mainly in the stream they put underneath.
 */
#include "RizuDuvadudova/YPropertyListWriter.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YConsole.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDataOutputStream.h"
#include "RizuDuvadudova/YDate.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YFileOutputStream.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YPropertyList.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YSet.h"
#include "RizuDuvadudova/YString.h"

#include <cstring>

const YClassName YPropertyListWriter::kClassName = "YPropertyListWriter";

namespace {

// Offsets and the byte counter are 32-bit signed quantities: output stops short of 2 GiB.
constexpr int64_t kMaxOutput = INT32_MAX;
// Every listed object takes at least a marker byte and an offset byte.
constexpr uint64_t kMaxObjects = static_cast<uint64_t>(kMaxOutput) / 2;

bool isValue(const YObject* object)
{
    return YCastPtr<YNumber>(object) || YCastPtr<YData>(object) || YCastPtr<YDate>(object) ||
           YCastPtr<YString>(object);
}

bool isContainer(const YObject* object)
{
    return YCastPtr<YArray>(object) || YCastPtr<YSet>(object) || YCastPtr<YDictionary>(object);
}

} // namespace

YPropertyListWriter::YPropertyListWriter(YOutputStream* stream) : stream_(stream) {}

YPropertyListWriter::~YPropertyListWriter() = default;

void* YPropertyListWriter::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YData> YPropertyListWriter::binaryDataWithObject(const YObject* object)
{
    return binaryDataWithObject(object, true);
}

YSmartPtr<YData> YPropertyListWriter::binaryDataWithObject(const YObject* object, bool uniqueValues)
{
    YSmartPtr<YMutableData> data = YMutableData::data();
    auto stream = YMake<YDataOutputStream>(data);
    if (writeToStream(object, stream, uniqueValues) < 0) return nullptr;
    return data;
}

YResult YPropertyListWriter::writeToFile(const YObject* object, const YString* path)
{
    if (!path) return kYResultFail;
    // Encoding first means a tree that cannot be written never truncates the file.
    YSmartPtr<YData> data = binaryDataWithObject(object);
    if (!data) return kYResultFail;
    auto stream = YMake<YFileOutputStream>();
    if (stream->openFile(path) < 0) return kYResultFail;
    return stream->write(data->bytes(), data->length());
}

YResult YPropertyListWriter::writeToStream(const YObject* object, YOutputStream* stream, bool uniqueValues)
{
    if (!stream) return kYResultFail;
    auto writer = YMake<YPropertyListWriter>(stream);
    return writer->writeObject(object, uniqueValues);
}

YResult YPropertyListWriter::appendToData(const YObject* object, YMutableData* data)
{
    if (!data) return kYResultFail;
    const uint64_t length = data->length();
    auto stream = YMake<YDataOutputStream>(data);
    const YResult result = writeToStream(object, stream, true);
    // Full buffers may have reached the data before the failure showed, so the length taken at the
    // start is put back.
    if (result < 0) data->setLength(length);
    return result;
}

YResult YPropertyListWriter::writeObject(const YObject* root, bool uniqueValues)
{
    // Offsets count from the start of this encoding, not of the stream, so a list appended behind
    // other data still holds offsets relative to its own header.
    byteCount_ = 0;
    buffered_ = 0;
    offsets_.reset();
    contents_.removeAll();
    encodedValues_.clear();
    identities_.clear();
    objects_ = YMutableArray::array();
    std::memset(trailer_, 0, sizeof trailer_);
    if (!root) return kYResultFail;

    if (YResult result = writeBytes("bplist00", 8); result < 0) return result;
    if (YResult result = collectObjects(const_cast<YObject*>(root), uniqueValues, 0); result < 0)
        return result;

    const uint64_t count = objects_->count();
    referenceWidth_ = referenceSize(count);
    trailer_[7] = static_cast<uint8_t>(referenceWidth_);
    for (int i = 0; i < 8; ++i)
        trailer_[8 + i] = static_cast<uint8_t>(count >> (56 - 8 * i)); // the top index stays 0
    for (uint64_t i = 0; i < count; ++i)
        if (YResult result = writeObjectAt(i); result < 0) return result;

    // Objects end here, so each recorded offset is below table: with table at 65536 the largest
    // possible offset is 65535, which two bytes hold, and from 65537 on four are used.
    const uint64_t table = static_cast<uint64_t>(byteCount_);
    const uint32_t offsetWidth = table < 256 ? 1 : table < 65537 ? 2 : 4;
    trailer_[6] = static_cast<uint8_t>(offsetWidth);
    for (int i = 0; i < 8; ++i)
        trailer_[24 + i] = static_cast<uint8_t>(table >> (56 - 8 * i));
    for (uint32_t offset : offsets_)
        if (YResult result = writeSizedInteger(offset, offsetWidth); result < 0) return result;
    if (YResult result = writeBytes(trailer_, sizeof trailer_); result < 0) return result;
    // The trailer still sits in the buffer, with whatever small pieces came before it; without
    // this call the stream would never get them.
    return flush();
}

// Lists the object in pre-order, so the root gets index 0 and a container comes before its
// children. depth is the number of containers around the object: the root has 0, and a container
// is accepted up to depth kYPropertyListMaxDepth - 1.
YResult YPropertyListWriter::collectObjects(YObject* object, bool uniqueValues, int32_t depth)
{
    if (!object) return kYResultFail;
    const bool value = isValue(object);
    if (!value && !isContainer(object)) {
        YConsolePrint("YPropertyListWriter: unsupported data type %s", object->className());
        return kYResultFail;
    }
    if (value && uniqueValues) {
        // The same value is listed already: every reference names that one.
        uint64_t listed = 0;
        if (lookupValue(object, &listed)) {
            // The duplicate is not listed, but its own address needs an entry, because
            // writeReference looks up the element pointer it finds in the container.
            identities_[object] = listed;
            return kYResultOK;
        }
    }
    const uint64_t index = objects_->count();
    if (index >= kMaxObjects) return kYResultFail;
    objects_->addObject(object);
    if (!value) {
        // Nesting is checked before the children are visited, so a container that holds itself
        // fails here instead of recursing without end.
        if (depth >= kYPropertyListMaxDepth) return kYResultFail;
        if (YResult result = collectChildren(object, uniqueValues, depth + 1); result < 0) return result;
    } else if (uniqueValues) {
        rememberValue(object, index);
    }
    // For a container this runs after its children. When the same object is listed again, the
    // later index replaces the earlier one, and references to it name the later copy.
    identities_[object] = index;
    return kYResultOK;
}

// Gives numbers and dates a key made of what will be written. -1 and the unsigned 2^64-1 have the
// same 64 bits, but markers 0x10 and 0x14 keep them apart. For strings and data it returns false,
// and lookupValue and rememberValue turn to contents_ instead.
bool YPropertyListWriter::valueKeyOf(const YObject* object, ValueKey* key)
{
    if (const YNumber* number = YCastPtr<YNumber>(object)) {
        key->marker = numberMarker(number, &key->bits);
        return true;
    }
    if (const YDate* date = YCastPtr<YDate>(object)) {
        const double seconds = date->timeIntervalSinceReferenceDate();
        key->marker = 0x33;
        // Copying the bits instead of comparing doubles lets a NaN match an identical NaN and
        // keeps 0.0 apart from -0.0.
        std::memcpy(&key->bits, &seconds, sizeof seconds);
        return true;
    }
    return false;
}

bool YPropertyListWriter::lookupValue(const YObject* object, uint64_t* index)
{
    ValueKey key{};
    if (!valueKeyOf(object, &key)) return contents_.lookup(object, *index);
    auto found = encodedValues_.find(key);
    if (found == encodedValues_.end()) return false;
    *index = found->second;
    return true;
}

void YPropertyListWriter::rememberValue(const YObject* object, uint64_t index)
{
    ValueKey key{};
    if (valueKeyOf(object, &key))
        encodedValues_.emplace(key, index);
    else
        contents_.setValueForKey(index, const_cast<YObject*>(object));
}

YResult YPropertyListWriter::collectChildren(YObject* object, bool uniqueValues, int32_t depth)
{
    YResult result = kYResultOK;
    if (const YDictionary* dictionary = YCastPtr<YDictionary>(object)) {
        // All keys are numbered before any value. The callback cannot stop forEach, so the check
        // on result keeps the first error and skips the remaining cells.
        dictionary->table().forEach([&](const YDictionary::Table::Cell& cell) {
            if (result >= 0) result = collectObjects(cell.key, uniqueValues, depth);
        });
        dictionary->table().forEach([&](const YDictionary::Table::Cell& cell) {
            if (result >= 0) result = collectObjects(cell.value, uniqueValues, depth);
        });
    } else if (const YArray* array = YCastPtr<YArray>(object)) {
        for (uint64_t i = 0; i < array->count() && result >= 0; ++i)
            result = collectObjects(array->objectAtIndex(i), uniqueValues, depth);
    } else if (const YSet* set = YCastPtr<YSet>(object)) {
        set->table().forEach([&](const YSet::Table::Cell& cell) {
            if (result >= 0) result = collectObjects(cell.object, uniqueValues, depth);
        });
    }
    return result;
}

YResult YPropertyListWriter::writeObjectAt(uint64_t index)
{
    // byteCount_ includes bytes still in the buffer, so it is the object's true position; the
    // output limit keeps it within 32 bits.
    if (!offsets_.append(static_cast<uint32_t>(byteCount_))) return kYResultFail;
    const YObject* object = objects_->objectAtIndex(index);
    if (const YNumber* number = YCastPtr<YNumber>(object)) return writeNumber(number);
    if (const YData* data = YCastPtr<YData>(object)) {
        if (YResult result = writeMarker(0x4, data->length()); result < 0) return result;
        return writeBytes(data->bytes(), data->length());
    }
    if (const YDate* date = YCastPtr<YDate>(object)) {
        ValueKey key{};
        valueKeyOf(date, &key);
        if (YResult result = writeBytes(&key.marker, 1); result < 0) return result;
        return writeSizedInteger(key.bits, 8);
    }
    if (const YString* string = YCastPtr<YString>(object)) return writeString(string);
    return writeContainer(object);
}

// Integers get 0x10 here whatever their size; writeInteger picks the final marker. Because of that
// an Int64 and a UInt64 of equal value give the same key and can merge.
uint8_t YPropertyListWriter::numberMarker(const YNumber* number, uint64_t* bits)
{
    *bits = 0;
    switch (number->kind()) {
    case kYNumberKindBool:
        return number->boolValue() ? 0x09 : 0x08;
    case kYNumberKindFloat: {
        const float value = number->floatValue();
        uint32_t bits32;
        std::memcpy(&bits32, &value, sizeof bits32);
        *bits = bits32;
        return 0x22;
    }
    case kYNumberKindDouble: {
        const double value = number->doubleValue();
        std::memcpy(bits, &value, sizeof value);
        return 0x23;
    }
    case kYNumberKindUInt64:
        *bits = number->unsignedLongLongValue();
        // Only values beyond the signed range need the 16-byte form.
        return *bits > uint64_t(INT64_MAX) ? 0x14 : 0x10;
    // Negative numbers are sign-extended to 64 bits: -1 becomes 0xFFFFFFFFFFFFFFFF, which
    // writeInteger puts out in the eight-byte form.
    default:
        *bits = static_cast<uint64_t>(number->longValue());
        return 0x10;
    }
}

YResult YPropertyListWriter::writeNumber(const YNumber* number)
{
    uint64_t bits = 0;
    const uint8_t marker = numberMarker(number, &bits);
    switch (marker) {
    case 0x08:
    case 0x09:
        return writeBytes(&marker, 1);
    case 0x14:
        return writeUInt128(bits);
    case 0x22:
    case 0x23:
        if (YResult result = writeBytes(&marker, 1); result < 0) return result;
        return writeSizedInteger(bits, marker == 0x22 ? 4 : 8);
    default:
        return writeInteger(bits);
    }
}

YResult YPropertyListWriter::writeString(const YString* string)
{
    if (string->length() == 0) return writeMarker(0x5, 0);
    if (YSmartPtr<YData> ascii = string->dataUsingEncoding(kYStringEncodingASCII)) {
        if (YResult result = writeMarker(0x5, ascii->length()); result < 0) return result;
        return writeBytes(ascii->bytes(), ascii->length());
    }
    // Reached when the text has no ASCII form. The count below is in 16-bit units, so a character
    // outside the basic plane counts as 2 and takes 4 bytes.
    YSmartPtr<YData> units = string->dataUsingEncoding(kYStringEncodingUTF16BE);
    if (!units) return kYResultFail;
    if (YResult result = writeMarker(0x6, units->length() / 2); result < 0) return result;
    return writeBytes(units->bytes(), units->length());
}

// Writes the element count and then one reference for each element, never the elements themselves.
// An element that was not collected has no entry in identities_ and fails the write.
YResult YPropertyListWriter::writeContainer(const YObject* object)
{
    YResult result = kYResultOK;
    if (const YDictionary* dictionary = YCastPtr<YDictionary>(object)) {
        result = writeMarker(0xD, static_cast<uint64_t>(dictionary->count()));
        dictionary->table().forEach([&](const YDictionary::Table::Cell& cell) {
            if (result >= 0) result = writeReference(cell.key);
        });
        dictionary->table().forEach([&](const YDictionary::Table::Cell& cell) {
            if (result >= 0) result = writeReference(cell.value);
        });
    } else if (const YArray* array = YCastPtr<YArray>(object)) {
        result = writeMarker(0xA, array->count());
        for (uint64_t i = 0; i < array->count() && result >= 0; ++i)
            result = writeReference(array->objectAtIndex(i));
    } else if (const YSet* set = YCastPtr<YSet>(object)) {
        result = writeMarker(0xC, static_cast<uint64_t>(set->count()));
        set->table().forEach([&](const YSet::Table::Cell& cell) {
            if (result >= 0) result = writeReference(cell.object);
        });
    } else {
        YConsolePrint("YPropertyListWriter: unsupported data type %s", object->className());
        result = kYResultFail;
    }
    return result;
}

// Puts the kind in the high four bits and a count up to 14 in the low four; 15 there means that an
// integer object with the count follows. For an array, 14 gives AE and 15 gives AF 10 0F.
YResult YPropertyListWriter::writeMarker(uint8_t kind, uint64_t count)
{
    const uint8_t marker = static_cast<uint8_t>(kind << 4 | (count < 15 ? count : 0x0F));
    if (YResult result = writeBytes(&marker, 1); result < 0) return result;
    return count < 15 ? kYResultOK : writeInteger(count);
}

YResult YPropertyListWriter::writeInteger(uint64_t value)
{
    uint8_t marker;
    uint32_t width;
    // Readers take the one-, two- and four-byte forms as unsigned, so negative values have to end
    // here, where their high bits lead them.
    if (value >> 32) {
        marker = 0x13, width = 8;
    } else if (value <= 0xFF) {
        marker = 0x10, width = 1;
    } else if (value > 0xFFFF) {
        marker = 0x12, width = 4;
    } else {
        marker = 0x11, width = 2;
    }
    if (YResult result = writeBytes(&marker, 1); result < 0) return result;
    return writeSizedInteger(value, width);
}

YResult YPropertyListWriter::writeUInt128(uint64_t value)
{
    static const uint8_t kHigh[9] = {0x14, 0, 0, 0, 0, 0, 0, 0, 0};
    if (YResult result = writeBytes(kHigh, sizeof kHigh); result < 0) return result;
    return writeSizedInteger(value, 8);
}

YResult YPropertyListWriter::writeReference(const YObject* element)
{
    auto found = identities_.find(element);
    if (found == identities_.end()) return kYResultFail;
    return writeSizedInteger(found->second, referenceWidth_);
}

YResult YPropertyListWriter::writeSizedInteger(uint64_t value, uint32_t width)
{
    // Takes a width up to 8, most significant byte first, and drops higher bits without notice.
    // 300 in width 2: shift 8 gives 01, shift 0 gives 2C.
    uint8_t bytes[8];
    for (uint32_t i = 0; i < width; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * (width - 1 - i)));
    return writeBytes(bytes, width);
}

uint32_t YPropertyListWriter::referenceSize(uint64_t count)
{
    // The widths follow the count, not the highest index: 256 objects already take two bytes,
    // though index 255 would fit in one. At 65536 the highest index, 65535, still fits in two.
    if (count < 256) return 1;
    if (count < 65537) return 2;
    if (count < (1ull << 32)) return 4;
    return 8;
}

YResult YPropertyListWriter::writeBytes(const void* bytes, uint64_t length)
{
    if (length == 0) return kYResultOK;
    // Compared as a subtraction so that a huge length cannot overflow the sum; byteCount_ never
    // passes kMaxOutput, so the difference is not negative.
    if (length > static_cast<uint64_t>(kMaxOutput - byteCount_)) return kYResultFail;
    byteCount_ += static_cast<int64_t>(length);
    // Small pieces gather in the buffer so a stream over a channel sees few, large writes.
    if (buffered_ + length > sizeof buffer_) {
        // Older bytes must go out before a large block is handed straight to the stream, or the
        // order would break. With 4090 buffered, 10 more bytes cause a flush and then start the
        // buffer anew.
        if (YResult result = flush(); result < 0) return result;
        if (length >= sizeof buffer_) return stream_->write(bytes, length);
    }
    std::memcpy(buffer_ + buffered_, bytes, length);
    buffered_ += length;
    return kYResultOK;
}

YResult YPropertyListWriter::flush()
{
    if (buffered_ == 0) return kYResultOK;
    const YResult result = stream_->write(buffer_, buffered_);
    buffered_ = 0;
    return result < 0 ? result : kYResultOK;
}
