/*
 * Turns the messages of the file channel into bytes and back. The bodies carry no field names, so
 * decode and encode of a message must handle the same fields in the same order and width. A caller
 * reads the envelope, picks the message by its type byte and passes the same reader to its decode,
 * which stops at the first failing field and leaves the earlier ones filled in. Directory entries,
 * shares and attribute blocks have their own byte length and are read through an inner reader.
 * Decoded byte runs are pointers into the reader's buffer, which must outlive their use.
 */
#include "Engine/HVP/Protocol/File/HVPFileProto.h"

#include "Engine/HVP/Protocol/HVPFixedWidth.h"
#include "Engine/HVP/Protocol/HVPString.h"
#include "RizuDuvadudova/YConsole.h"
#include "RizuDuvadudova/YDate.h"
#include "RizuDuvadudova/YFileAttributes.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YResult.h"

#include <algorithm>
#include <cmath>

namespace {

// The failure lines name the protocol header and the line of the failing field.
const char* const kHVPFileProtoSource = "Engine/HVP/Protocol/File/HVPFileProto";

// Hands the result back unchanged, so a caller can log and return in one statement. Only negative
// results are logged, and only at a verbosity above 2.
YResult fileProtoFailure(YResult result, int line)
{
    if (result < 0 && YLibraryVerbosity() > 2)
        YConsolePrint("Fail %s:%d with %d (%s)", kHVPFileProtoSource, line, result, YResultMessage(result));
    return result;
}

// Each step returns from the calling function with its failure, logged with the line.
#define HVP_FILE_TRY(step)                                                                                   \
    do {                                                                                                     \
        YResult hvpFileStep = (step);                                                                        \
        if (hvpFileStep < 0) return fileProtoFailure(hvpFileStep, __LINE__);                                 \
    } while (0)

// The pointer type selects the width: one byte here, four bytes in readI32 and readU32. These are
// fixed-width fields and cannot be swapped for varints without changing the wire format.
YResult readU8(YReadByteBuffer* reader, uint8_t* value)
{
    return HVPReadLittleEndian(reader, value);
}

YResult readI32(YReadByteBuffer* reader, int32_t* value)
{
    return HVPReadLittleEndian(reader, value);
}

YResult readU32(YReadByteBuffer* reader, uint32_t* value)
{
    return HVPReadLittleEndian(reader, value);
}

YResult readVarInt(YReadByteBuffer* reader, int64_t* value)
{
    return reader->readVarInt(value);
}

// A varint byte count, then that many bytes (pointing into the message).
YResult readCountedBytes(YReadByteBuffer* reader, const uint8_t** data, uint64_t* length)
{
    // Kept so that a count running past the end can be undone: with a count of 5 and 3 bytes left,
    // the reader goes back to where the count began.
    const uint64_t start = reader->position;
    uint64_t count = 0;
    YResult result = reader->readVarUInt64(&count);
    // Returned without logging; the HVP_FILE_TRY around the call logs it with the line of the
    // field concerned.
    if (result < 0) return result;
    // Compared with what is left instead of added to the position, because a huge 64-bit count
    // could wrap the sum and pass the test.
    if (count > reader->remaining()) {
        reader->position = start;
        return kYResultInsufficientData;
    }
    *data = reader->bytes + reader->position;
    *length = count;
    reader->position += count;
    return kYResultOK;
}

// A length of 0 writes just the count and accepts null data. A null pointer with a non-zero length
// is refused, but only after the count has gone into the writer, so the writer's contents are not
// a usable message after a failure.
YResult writeCountedBytes(YWriteByteBuffer* writer, const uint8_t* data, uint64_t length)
{
    YResult result = writer->writeVarInt(static_cast<int64_t>(length));
    if (result < 0 || length == 0) return result;
    return data ? writer->writeBytes(data, length) : kYResultInvalidArguments;
}

// A string that must be there to be written: an absent one goes as the empty string.
YResult writeString(YWriteByteBuffer* writer, const YString* text)
{
    return HVPWriteString(writer, text);
}

// Clears the target first, so a message that is decoded again cannot keep a string from its
// earlier contents.
YResult readString(YReadByteBuffer* reader, YSmartPtr<YString>* text)
{
    *text = nullptr;
    return HVPReadString(reader, text);
}

// The index in this table is the presence bit of the date: creation is bit 0, modification bit 1,
// and so on to backup at bit 4. The order is therefore part of the wire format, and a sixth date
// would collide with the permissions bit.
const char* const kAttributeDateKeys[] = {
    kYFileManagerFileCreationDate, kYFileManagerFileModificationDate, kYFileManagerAttributeModificationDate,
    kYFileManagerAccessDate,       kHVPFileAttributeBackupDate,
};
// Value 32, the first bit after the five dates.
constexpr uint32_t kAttributePermissionsBit = 1u << 5;
// The farthest date sent, in milliseconds either side of 2001 (about 31,000 years): within it a
// date read from the wire is written back as the same millisecond; past it a double no longer
// holds the millisecond, and a date read back would be written as another.
constexpr double kLargestMilliseconds = 1e15;

// Truncated toward zero, but a value read from whole milliseconds (which the double may hold a
// hair below) stays that value.
double wholeMilliseconds(double seconds)
{
    const double milliseconds = seconds * 1000.0;
    const double nearest = std::round(milliseconds);
    return std::fabs(milliseconds - nearest) < 1e-6 * std::max(1.0, std::fabs(nearest)) ? nearest : std::trunc(milliseconds);
}

} // namespace

// On success the reader stands at the first byte of the body, where the message's decode has to
// start. If the id fails, the type has already been stored.
YResult HVPFileReadEnvelope(YReadByteBuffer* reader, uint8_t* type, int64_t* id)
{
    HVP_FILE_TRY(readU8(reader, type));
    HVP_FILE_TRY(readVarInt(reader, id));
    return kYResultOK;
}

// HVPFileWriteMessage calls this just before the message's encode. Nothing is taken back if the id
// fails after the type byte.
YResult HVPFileWriteEnvelope(YWriteByteBuffer* writer, uint8_t type, int64_t id)
{
    HVP_FILE_TRY(writer->writeBytes(&type, 1));
    HVP_FILE_TRY(writer->writeVarInt(id));
    return kYResultOK;
}

// Reads the presence bits, then one varint for each known bit set, from the lowest up. Bits of 34
// (2 + 32) mean a modification date followed by permissions. Bits above 5 are ignored and their
// values stay unread, so the block needs a reader of its own, as HVPFileMsgSessionCreateItem gives
// it.
YResult HVPFileReadAttributeBlock(YReadByteBuffer* reader, YSmartPtr<YDictionary>* attributes)
{
    uint32_t bits = 0;
    HVP_FILE_TRY(reader->readVarUInt32(&bits));
    // Filled on the side and handed over at the end, so a block that fails halfway leaves the
    // caller's dictionary as it was.
    YSmartPtr<YMutableDictionary> read = YMutableDictionary::dictionary();
    for (uint32_t bit = 0; bit < std::size(kAttributeDateKeys); ++bit) {
        if (!(bits & (1u << bit))) continue;
        int64_t milliseconds = 0;
        HVP_FILE_TRY(readVarInt(reader, &milliseconds));
        // Dividing as a double keeps the fraction: 1500 milliseconds become 1.5 seconds.
        const double seconds = static_cast<double>(milliseconds) / 1000.0;
        read->setObjectForKey(YDate::dateWithTimeIntervalSinceReferenceDate(seconds).get(),
                              YFileAttributeString(kAttributeDateKeys[bit]).get());
    }
    if (bits & kAttributePermissionsBit) {
        uint32_t permissions = 0;
        HVP_FILE_TRY(reader->readVarUInt32(&permissions));
        read->setObjectForKey(YNumber::numberWithUnsignedInt(permissions).get(),
                              YFileAttributeString(kYFilePosixPermissions).get());
    }
    *attributes = read;
    return kYResultOK;
}

// Works in two passes because the presence bits come before the values: the first collects the
// dates and sets their bits, the second writes the values in the order HVPFileReadAttributeBlock
// expects.
YResult HVPFileWriteAttributeBlock(YWriteByteBuffer* writer, const YDictionary* attributes)
{
    uint32_t bits = 0;
    int64_t dates[std::size(kAttributeDateKeys)] = {};
    // Without a dictionary the loop does not run and the block is just presence bits of 0.
    for (uint32_t bit = 0; attributes && bit < std::size(kAttributeDateKeys); ++bit) {
        YSmartPtr<YDate> date = attributes->objectForKeyAs<YDate>(YFileAttributeString(kAttributeDateKeys[bit]).get());
        if (!date) continue;
        const double milliseconds = wholeMilliseconds(date->timeIntervalSinceReferenceDate());
        // A date that is not finite or lies too far out is left out and does not fail the block.
        // The test must come before the cast below, since converting a double outside the range of
        // int64_t is undefined.
        if (!std::isfinite(milliseconds) || std::fabs(milliseconds) > kLargestMilliseconds) continue;
        bits |= 1u << bit;
        dates[bit] = static_cast<int64_t>(milliseconds);
    }
    YSmartPtr<YNumber> permissions =
        attributes ? attributes->numberForKey(YFileAttributeString(kYFilePosixPermissions).get()) : nullptr;
    const uint32_t mode = permissions ? permissions->unsignedIntValue() : 0;
    // A mode of 0 counts as no permissions: neither the bit nor a value is written, and the other
    // side gets no permissions key.
    if (mode != 0) bits |= kAttributePermissionsBit;
    HVP_FILE_TRY(writer->writeVarInt(bits));
    for (uint32_t bit = 0; bit < std::size(kAttributeDateKeys); ++bit)
        if (bits & (1u << bit)) HVP_FILE_TRY(writer->writeVarInt(dates[bit]));
    // Must use the same condition as the permissions bit above; a value without its bit, or the
    // reverse, would break the block for the reader.
    if (mode != 0) HVP_FILE_TRY(writer->writeVarInt(mode));
    return kYResultOK;
}

// Capabilities and status --------------------------------------------------------------------

YResult HVPFileMsgClientCaps::decode(YReadByteBuffer* reader)
{
    // The flags take four fixed bytes, not a varint, and the encoder matches that.
    HVP_FILE_TRY(readU32(reader, &flags));
    return kYResultOK;
}

YResult HVPFileMsgClientCaps::encode(YWriteByteBuffer* writer) const
{
    HVP_FILE_TRY(HVPWriteLittleEndian(writer, flags));
    return kYResultOK;
}

// The trailing capability is optional, so a body that ends after the values still decodes.
YResult HVPFileMsgServerCaps::decode(YReadByteBuffer* reader)
{
    HVP_FILE_TRY(readU32(reader, &flags));
    int64_t count = 0;
    HVP_FILE_TRY(readVarInt(reader, &count));
    // Emptied because the loop below appends, and a message decoded twice would otherwise hold
    // both lists.
    values.clear();
    // A negative count gives no values. A count larger than the body fails at the first value that
    // is missing, and no memory is reserved for it beforehand.
    for (int64_t i = 0; i < count; ++i) {
        int64_t value = 0;
        HVP_FILE_TRY(readVarInt(reader, &value));
        // Keeps only the low eight bits: a value of 300 is stored as 44.
        values.push_back(static_cast<uint8_t>(value));
    }
    capability = 0;
    if (reader->remaining() > 0) {
        int64_t value = 0;
        HVP_FILE_TRY(readVarInt(reader, &value));
        capability = static_cast<uint16_t>(value);
    }
    return kYResultOK;
}

YResult HVPFileMsgServerCaps::encode(YWriteByteBuffer* writer) const
{
    HVP_FILE_TRY(HVPWriteLittleEndian(writer, flags));
    HVP_FILE_TRY(writer->writeVarInt(static_cast<int64_t>(values.size())));
    for (uint8_t value : values) HVP_FILE_TRY(writer->writeVarInt(value));
    // Written even when it is 0, which decodes to the same value as leaving it out.
    HVP_FILE_TRY(writer->writeVarInt(capability));
    return kYResultOK;
}

YResult HVPFileMsgStatus::decode(YReadByteBuffer* reader)
{
    HVP_FILE_TRY(readVarInt(reader, &result));
    int64_t bits = 0;
    HVP_FILE_TRY(readVarInt(reader, &bits));
    // Both texts are cleared before the presence bits are looked at, so a text that is not sent
    // ends up null.
    firstText = secondText = nullptr;
    if (bits & 1) HVP_FILE_TRY(readString(reader, &firstText));
    if (bits & 2) HVP_FILE_TRY(readString(reader, &secondText));
    return kYResultOK;
}

YResult HVPFileMsgStatus::encode(YWriteByteBuffer* writer) const
{
    HVP_FILE_TRY(writer->writeVarInt(result));
    // The pointer decides presence, not the length: an empty string is announced and sent, a null
    // one is not. With only the second text set the bits are 2.
    HVP_FILE_TRY(writer->writeVarInt((firstText ? 1 : 0) | (secondText ? 2 : 0)));
    if (firstText) HVP_FILE_TRY(writeString(writer, firstText.get()));
    if (secondText) HVP_FILE_TRY(writeString(writer, secondText.get()));
    return kYResultOK;
}

// Files --------------------------------------------------------------------------------------

YResult HVPFileMsgOpenFile::decode(YReadByteBuffer* reader)
{
    // Disposition and access have the same width, so swapping them here or in encode would not be
    // noticed by any length check.
    HVP_FILE_TRY(readU8(reader, &disposition));
    HVP_FILE_TRY(readU8(reader, &access));
    HVP_FILE_TRY(readString(reader, &path));
    return kYResultOK;
}

YResult HVPFileMsgOpenFile::encode(YWriteByteBuffer* writer) const
{
    HVP_FILE_TRY(writer->writeBytes(&disposition, 1));
    HVP_FILE_TRY(writer->writeBytes(&access, 1));
    HVP_FILE_TRY(writeString(writer, path.get()));
    return kYResultOK;
}

YResult HVPFileMsgOpenFileReply::decode(YReadByteBuffer* reader)
{
    HVP_FILE_TRY(readI32(reader, &result));
    HVP_FILE_TRY(readU32(reader, &handle));
    HVP_FILE_TRY(reader->readVarUInt64(&size));
    return kYResultOK;
}

YResult HVPFileMsgOpenFileReply::encode(YWriteByteBuffer* writer) const
{
    HVP_FILE_TRY(HVPWriteLittleEndian(writer, result));
    HVP_FILE_TRY(HVPWriteLittleEndian(writer, handle));
    // The writer takes a signed value, so the size has to stay below 2^63; above that it would go
    // out negative, which readVarUInt64 refuses. The same holds for the other unsigned fields cast
    // this way.
    HVP_FILE_TRY(writer->writeVarInt(static_cast<int64_t>(size)));
    return kYResultOK;
}

YResult HVPFileMsgReadFile::decode(YReadByteBuffer* reader)
{
    HVP_FILE_TRY(readU32(reader, &handle));
    HVP_FILE_TRY(reader->readVarUInt64(&offset));
    HVP_FILE_TRY(reader->readVarUInt64(&length));
    return kYResultOK;
}

YResult HVPFileMsgReadFile::encode(YWriteByteBuffer* writer) const
{
    HVP_FILE_TRY(HVPWriteLittleEndian(writer, handle));
    HVP_FILE_TRY(writer->writeVarInt(static_cast<int64_t>(offset)));
    HVP_FILE_TRY(writer->writeVarInt(static_cast<int64_t>(length)));
    return kYResultOK;
}

YResult HVPFileMsgReadFileReply::decode(YReadByteBuffer* reader)
{
    HVP_FILE_TRY(readI32(reader, &result));
    // Read whatever the result says, so a reply that reports an error must still carry a byte
    // count, 0 at the least.
    HVP_FILE_TRY(readCountedBytes(reader, &data, &length));
    return kYResultOK;
}

YResult HVPFileMsgReadFileReply::encode(YWriteByteBuffer* writer) const
{
    HVP_FILE_TRY(HVPWriteLittleEndian(writer, result));
    HVP_FILE_TRY(writeCountedBytes(writer, data, length));
    return kYResultOK;
}

YResult HVPFileMsgWriteFile::decode(YReadByteBuffer* reader)
{
    HVP_FILE_TRY(readU32(reader, &handle));
    HVP_FILE_TRY(reader->readVarUInt64(&offset));
    // Nothing is copied here: the bytes have to be written out or copied before the message buffer
    // is released or reused.
    HVP_FILE_TRY(readCountedBytes(reader, &data, &length));
    return kYResultOK;
}

YResult HVPFileMsgWriteFile::encode(YWriteByteBuffer* writer) const
{
    HVP_FILE_TRY(HVPWriteLittleEndian(writer, handle));
    HVP_FILE_TRY(writer->writeVarInt(static_cast<int64_t>(offset)));
    HVP_FILE_TRY(writeCountedBytes(writer, data, length));
    return kYResultOK;
}

YResult HVPFileMsgWriteFileReply::decode(YReadByteBuffer* reader)
{
    HVP_FILE_TRY(readI32(reader, &result));
    HVP_FILE_TRY(reader->readVarUInt64(&written));
    return kYResultOK;
}

YResult HVPFileMsgWriteFileReply::encode(YWriteByteBuffer* writer) const
{
    HVP_FILE_TRY(HVPWriteLittleEndian(writer, result));
    HVP_FILE_TRY(writer->writeVarInt(static_cast<int64_t>(written)));
    return kYResultOK;
}

YResult HVPFileMsgCloseFile::decode(YReadByteBuffer* reader)
{
    HVP_FILE_TRY(readU32(reader, &handle));
    return kYResultOK;
}

YResult HVPFileMsgCloseFile::encode(YWriteByteBuffer* writer) const
{
    HVP_FILE_TRY(HVPWriteLittleEndian(writer, handle));
    return kYResultOK;
}

YResult HVPFileMsgGetIcon::decode(YReadByteBuffer* reader)
{
    HVP_FILE_TRY(readString(reader, &path));
    return kYResultOK;
}

YResult HVPFileMsgGetIcon::encode(YWriteByteBuffer* writer) const
{
    HVP_FILE_TRY(writeString(writer, path.get()));
    return kYResultOK;
}

// Bit 1 announces a cache id and bit 2 icon bytes; with bits of 3 both follow, the cache id first.
YResult HVPFileMsgGetIconReply::decode(YReadByteBuffer* reader)
{
    uint32_t bits = 0;
    HVP_FILE_TRY(reader->readVarUInt32(&bits));
    hasCacheId = bits & 1;
    hasData = bits & 2;
    // Reset so that a reused message does not keep an old cache id or a pointer into an earlier
    // buffer.
    cacheId = 0;
    data = nullptr;
    length = 0;
    if (hasCacheId) HVP_FILE_TRY(reader->readVarUInt64(&cacheId));
    if (hasData) HVP_FILE_TRY(readCountedBytes(reader, &data, &length));
    return kYResultOK;
}

YResult HVPFileMsgGetIconReply::encode(YWriteByteBuffer* writer) const
{
    HVP_FILE_TRY(writer->writeVarInt((hasCacheId ? 1 : 0) | (hasData ? 2 : 0)));
    if (hasCacheId) HVP_FILE_TRY(writer->writeVarInt(static_cast<int64_t>(cacheId)));
    // Icon data of length 0 still writes a count of 0, which keeps it distinct from a reply
    // without data.
    if (hasData) HVP_FILE_TRY(writeCountedBytes(writer, data, length));
    return kYResultOK;
}

// Folders ------------------------------------------------------------------------------------

YResult HVPFileMsgOpenDirectory::decode(YReadByteBuffer* reader)
{
    HVP_FILE_TRY(readString(reader, &path));
    return kYResultOK;
}

YResult HVPFileMsgOpenDirectory::encode(YWriteByteBuffer* writer) const
{
    HVP_FILE_TRY(writeString(writer, path.get()));
    return kYResultOK;
}

YResult HVPFileMsgOpenDirectoryReply::decode(YReadByteBuffer* reader)
{
    HVP_FILE_TRY(readI32(reader, &result));
    HVP_FILE_TRY(readU32(reader, &handle));
    return kYResultOK;
}

YResult HVPFileMsgOpenDirectoryReply::encode(YWriteByteBuffer* writer) const
{
    HVP_FILE_TRY(HVPWriteLittleEndian(writer, result));
    HVP_FILE_TRY(HVPWriteLittleEndian(writer, handle));
    return kYResultOK;
}

YResult HVPFileMsgReadDirectory::decode(YReadByteBuffer* reader)
{
    HVP_FILE_TRY(readU32(reader, &handle));
    // A varint, unlike the fixed four-byte handle before it.
    HVP_FILE_TRY(reader->readVarUInt32(&maximum));
    return kYResultOK;
}

YResult HVPFileMsgReadDirectory::encode(YWriteByteBuffer* writer) const
{
    HVP_FILE_TRY(HVPWriteLittleEndian(writer, handle));
    HVP_FILE_TRY(writer->writeVarInt(maximum));
    return kYResultOK;
}

// Reads the presence bits, the type, the name and then the optional parts. Bits of 5 mean that a
// size and a link target type follow. The caller's pointer is set only when the whole entry has
// been read.
YResult HVPFileReadDirEntry(YReadByteBuffer* reader, YSmartPtr<HVPFileDirEntry>* entry)
{
    uint32_t bits = 0;
    HVP_FILE_TRY(reader->readVarUInt32(&bits));
    YSmartPtr<HVPFileDirEntry> read = YMake<HVPFileDirEntry>();
    HVP_FILE_TRY(readU8(reader, &read->type));
    HVP_FILE_TRY(readString(reader, &read->name));
    // Without bit 1 the size keeps the value a new HVPFileDirEntry starts with.
    if (bits & 1) HVP_FILE_TRY(readVarInt(reader, &read->size));
    // Carried by the bit alone; no bytes follow for it.
    read->isHidden = bits & 2;
    if (bits & 4) {
        HVP_FILE_TRY(readU8(reader, &read->linkTargetType));
        read->hasLinkTargetType = true;
    }
    *entry = read;
    return kYResultOK;
}

YResult HVPFileWriteDirEntry(YWriteByteBuffer* writer, const HVPFileDirEntry* entry)
{
    // A negative size means there is none to send, while 0 is a real size. A hidden, empty file
    // without a link target type gives 1 + 2 = 3.
    const uint32_t bits = (entry->size >= 0 ? 1 : 0) | (entry->isHidden ? 2 : 0) | (entry->hasLinkTargetType ? 4 : 0);
    HVP_FILE_TRY(writer->writeVarInt(bits));
    HVP_FILE_TRY(writer->writeBytes(&entry->type, 1));
    HVP_FILE_TRY(writeString(writer, entry->name.get()));
    if (bits & 1) HVP_FILE_TRY(writer->writeVarInt(entry->size));
    if (bits & 4) HVP_FILE_TRY(writer->writeBytes(&entry->linkTargetType, 1));
    return kYResultOK;
}

YResult HVPFileMsgReadDirectoryReply::decode(YReadByteBuffer* reader)
{
    HVP_FILE_TRY(readI32(reader, &result));
    // A new array on each decode, made before the early return, so entries is not null once the
    // result has been read. If a later record fails, the entries before it stay in the array.
    entries = YMutableArray::array();
    if (reader->remaining() == 0) return kYResultOK;
    uint32_t count = 0;
    // This count is four fixed bytes, whereas HVPFileMsgGetSharesReply sends its count as a
    // varint.
    HVP_FILE_TRY(readU32(reader, &count));
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* record = nullptr;
        uint64_t recordLength = 0;
        HVP_FILE_TRY(readCountedBytes(reader, &record, &recordLength));
        // An entry has at least its presence bits and type, so an empty record is refused before
        // it is parsed.
        if (recordLength == 0) return fileProtoFailure(kYResultInsufficientData, __LINE__);
        // The outer reader is already past the record. An entry can therefore not read into the
        // next one, and extra bytes at its end are skipped.
        YReadByteBuffer inner(record, recordLength);
        YSmartPtr<HVPFileDirEntry> entry;
        // At high verbosity a bad entry gives two log lines, one for the field inside
        // HVPFileReadDirEntry and one for this step.
        HVP_FILE_TRY(HVPFileReadDirEntry(&inner, &entry));
        entries->addObject(entry.get());
    }
    return kYResultOK;
}

YResult HVPFileMsgReadDirectoryReply::encode(YWriteByteBuffer*) const
{
    return fileProtoFailure(kYResultNotImplemented, __LINE__);
}

YResult HVPFileMsgCloseDirectory::decode(YReadByteBuffer* reader)
{
    HVP_FILE_TRY(readU32(reader, &handle));
    return kYResultOK;
}

YResult HVPFileMsgCloseDirectory::encode(YWriteByteBuffer* writer) const
{
    HVP_FILE_TRY(HVPWriteLittleEndian(writer, handle));
    return kYResultOK;
}

YResult HVPFileMsgCreateDirectory::decode(YReadByteBuffer* reader)
{
    HVP_FILE_TRY(readString(reader, &path));
    uint8_t flag = 0;
    HVP_FILE_TRY(readU8(reader, &flag));
    // Any non-zero byte counts as true, while encode writes exactly 1.
    withIntermediates = flag != 0;
    return kYResultOK;
}

YResult HVPFileMsgCreateDirectory::encode(YWriteByteBuffer* writer) const
{
    const uint8_t flag = withIntermediates ? 1 : 0;
    HVP_FILE_TRY(writeString(writer, path.get()));
    HVP_FILE_TRY(writer->writeBytes(&flag, 1));
    return kYResultOK;
}

YResult HVPFileMsgDeleteItem::decode(YReadByteBuffer* reader)
{
    HVP_FILE_TRY(readString(reader, &path));
    return kYResultOK;
}

YResult HVPFileMsgDeleteItem::encode(YWriteByteBuffer* writer) const
{
    HVP_FILE_TRY(writeString(writer, path.get()));
    return kYResultOK;
}

YResult HVPFileMsgMoveItem::decode(YReadByteBuffer* reader)
{
    // Source comes before destination. Both are plain strings, so a swap on one side would decode
    // without an error and reverse the move.
    HVP_FILE_TRY(readString(reader, &source));
    HVP_FILE_TRY(readString(reader, &destination));
    return kYResultOK;
}

YResult HVPFileMsgMoveItem::encode(YWriteByteBuffer* writer) const
{
    HVP_FILE_TRY(writeString(writer, source.get()));
    HVP_FILE_TRY(writeString(writer, destination.get()));
    return kYResultOK;
}

YResult HVPFileMsgPathStats::decode(YReadByteBuffer* reader)
{
    HVP_FILE_TRY(readString(reader, &path));
    return kYResultOK;
}

YResult HVPFileMsgPathStats::encode(YWriteByteBuffer* writer) const
{
    HVP_FILE_TRY(writeString(writer, path.get()));
    return kYResultOK;
}

YResult HVPFileMsgPathStatsReply::decode(YReadByteBuffer* reader)
{
    // The order of this list is the wire order, and it must match the list in encode. The counters
    // are taken by address so that the loop fills the fields themselves.
    for (uint64_t* counter : {&bytes, &files, &forks, &folders, &symbolicLinks})
        HVP_FILE_TRY(reader->readVarUInt64(counter));
    HVP_FILE_TRY(readVarInt(reader, &final));
    return kYResultOK;
}

YResult HVPFileMsgPathStatsReply::encode(YWriteByteBuffer* writer) const
{
    for (uint64_t counter : {bytes, files, forks, folders, symbolicLinks})
        HVP_FILE_TRY(writer->writeVarInt(static_cast<int64_t>(counter)));
    HVP_FILE_TRY(writer->writeVarInt(final));
    return kYResultOK;
}

// Shares -------------------------------------------------------------------------------------

YResult HVPFileMsgGetShares::decode(YReadByteBuffer*)
{
    return kYResultOK;
}

YResult HVPFileMsgGetShares::encode(YWriteByteBuffer*) const
{
    return kYResultOK;
}

namespace {

// Reads name, path, flags and native path, the order writeShare uses. The share is handed over
// only when all four have been read.
YResult readShare(YReadByteBuffer* reader, YSmartPtr<HVPFileClientShare>* share)
{
    YSmartPtr<HVPFileClientShare> read = YMake<HVPFileClientShare>();
    HVP_FILE_TRY(readString(reader, &read->name));
    HVP_FILE_TRY(readString(reader, &read->path));
    HVP_FILE_TRY(readU32(reader, &read->flags));
    HVP_FILE_TRY(readString(reader, &read->nativePath));
    *share = read;
    return kYResultOK;
}

YResult writeShare(YWriteByteBuffer* writer, const HVPFileClientShare* share)
{
    HVP_FILE_TRY(writeString(writer, share->name.get()));
    HVP_FILE_TRY(writeString(writer, share->path.get()));
    HVP_FILE_TRY(HVPWriteLittleEndian(writer, share->flags));
    HVP_FILE_TRY(writeString(writer, share->nativePath.get()));
    return kYResultOK;
}

} // namespace

YResult HVPFileMsgGetSharesReply::decode(YReadByteBuffer* reader)
{
    uint32_t count = 0;
    HVP_FILE_TRY(reader->readVarUInt32(&count));
    shares = YMutableArray::array();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t recordLength = 0;
        HVP_FILE_TRY(reader->readVarUInt32(&recordLength));
        // Checked before the inner reader is made, since that reader trusts the length it is
        // given.
        if (recordLength > reader->remaining()) return fileProtoFailure(kYResultInsufficientData, __LINE__);
        YReadByteBuffer inner(reader->bytes + reader->position, recordLength);
        // Moved by the stated length and not by what readShare uses, so the next record is found
        // even when this one has extra bytes at its end.
        reader->position += recordLength;
        YSmartPtr<HVPFileClientShare> share;
        HVP_FILE_TRY(readShare(&inner, &share));
        shares->addObject(share.get());
    }
    return kYResultOK;
}

YResult HVPFileMsgGetSharesReply::encode(YWriteByteBuffer* writer) const
{
    // A missing array is sent as a count of 0.
    const uint64_t count = shares ? shares->count() : 0;
    HVP_FILE_TRY(writer->writeVarInt(static_cast<int64_t>(count)));
    for (uint64_t i = 0; i < count; ++i) {
        YSmartPtr<HVPFileClientShare> share = shares->objectAtIndexAs<HVPFileClientShare>(i);
        // The count is already written, so leaving out an element that does not come back as a
        // share would make the count wrong; the message fails instead.
        if (!share) return fileProtoFailure(kYResultInvalidArguments, __LINE__);
        // The length goes before the record and is known only once the share is encoded, hence the
        // separate buffer.
        YSmartPtr<YWriteByteBuffer> record = YMake<YWriteByteBuffer>();
        HVP_FILE_TRY(writeShare(record.get(), share.get()));
        HVP_FILE_TRY(writer->writeVarInt(static_cast<int64_t>(record->length())));
        HVP_FILE_TRY(writer->writeBytes(record->bytes(), record->length()));
    }
    return kYResultOK;
}

// Sessions -----------------------------------------------------------------------------------

YResult HVPFileMsgStartSendSession::decode(YReadByteBuffer* reader)
{
    HVP_FILE_TRY(readString(reader, &folder));
    return kYResultOK;
}

YResult HVPFileMsgStartSendSession::encode(YWriteByteBuffer* writer) const
{
    HVP_FILE_TRY(writeString(writer, folder.get()));
    return kYResultOK;
}

YResult HVPFileMsgStartReceiveSession::decode(YReadByteBuffer* reader)
{
    int64_t count = 0;
    HVP_FILE_TRY(readVarInt(reader, &count));
    paths = YMutableArray::array();
    // A negative count gives an empty list, and one that is too large fails at the first missing
    // path.
    for (int64_t i = 0; i < count; ++i) {
        YSmartPtr<YString> path;
        HVP_FILE_TRY(readString(reader, &path));
        // An absent string still takes its place in the array, so the number and positions of the
        // paths match what was sent.
        paths->addObject(path ? path.get() : YString::string().get());
    }
    return kYResultOK;
}

YResult HVPFileMsgStartReceiveSession::encode(YWriteByteBuffer* writer) const
{
    const uint64_t count = paths ? paths->count() : 0;
    HVP_FILE_TRY(writer->writeVarInt(static_cast<int64_t>(count)));
    for (uint64_t i = 0; i < count; ++i) HVP_FILE_TRY(writeString(writer, paths->stringAtIndex(i).get()));
    return kYResultOK;
}

// Finish, cancel and level-up have empty bodies and differ only in the type byte of the envelope.
YResult HVPFileMsgSessionFinish::decode(YReadByteBuffer*)
{
    return kYResultOK;
}

YResult HVPFileMsgSessionFinish::encode(YWriteByteBuffer*) const
{
    return kYResultOK;
}

YResult HVPFileMsgSessionCancel::decode(YReadByteBuffer*)
{
    return kYResultOK;
}

YResult HVPFileMsgSessionCancel::encode(YWriteByteBuffer*) const
{
    return kYResultOK;
}

YResult HVPFileMsgSessionStatistics::decode(YReadByteBuffer* reader)
{
    // The same five counters in the same order as HVPFileMsgPathStatsReply, but with no final
    // field after them.
    for (uint64_t* counter : {&bytes, &files, &forks, &folders, &symbolicLinks})
        HVP_FILE_TRY(reader->readVarUInt64(counter));
    return kYResultOK;
}

YResult HVPFileMsgSessionStatistics::encode(YWriteByteBuffer* writer) const
{
    for (uint64_t counter : {bytes, files, forks, folders, symbolicLinks})
        HVP_FILE_TRY(writer->writeVarInt(static_cast<int64_t>(counter)));
    return kYResultOK;
}

// The kind decides what follows the name: a size for a file, a target for a link, and nothing for
// a folder or an unknown kind. The attribute block comes last in each case.
YResult HVPFileMsgSessionCreateItem::decode(YReadByteBuffer* reader)
{
    HVP_FILE_TRY(readU8(reader, &kind));
    HVP_FILE_TRY(readString(reader, &name));
    // Cleared because only one kind fills each of them; a folder decoded into a used message must
    // not keep an old size or target.
    size = 0;
    linkTarget = nullptr;
    if (kind == kFile) HVP_FILE_TRY(readVarInt(reader, &size));
    if (kind == kLink) HVP_FILE_TRY(readString(reader, &linkTarget));
    const uint8_t* block = nullptr;
    uint64_t blockLength = 0;
    HVP_FILE_TRY(readCountedBytes(reader, &block, &blockLength));
    YReadByteBuffer inner(block, blockLength);
    // The block cannot be empty, as its presence bits are always read; an item without attributes
    // sends bits of 0. The inner reader keeps the block's unknown bits and their values away from
    // the rest of the message.
    HVP_FILE_TRY(HVPFileReadAttributeBlock(&inner, &attributes));
    return kYResultOK;
}

YResult HVPFileMsgSessionCreateItem::encode(YWriteByteBuffer* writer) const
{
    HVP_FILE_TRY(writer->writeBytes(&kind, 1));
    HVP_FILE_TRY(writeString(writer, name.get()));
    if (kind == kFile) HVP_FILE_TRY(writer->writeVarInt(size));
    if (kind == kLink) HVP_FILE_TRY(writeString(writer, linkTarget.get()));
    // Encoded into its own buffer first, because its byte count has to be written before it.
    YSmartPtr<YWriteByteBuffer> block = YMake<YWriteByteBuffer>();
    HVP_FILE_TRY(HVPFileWriteAttributeBlock(block.get(), attributes.get()));
    HVP_FILE_TRY(writeCountedBytes(writer, block->bytes(), block->length()));
    return kYResultOK;
}

// The body has no item name or offset, so only the id in the envelope and the order of the
// messages can tell where these bytes belong.
YResult HVPFileMsgSessionFileData::decode(YReadByteBuffer* reader)
{
    HVP_FILE_TRY(readCountedBytes(reader, &data, &length));
    return kYResultOK;
}

YResult HVPFileMsgSessionFileData::encode(YWriteByteBuffer* writer) const
{
    HVP_FILE_TRY(writeCountedBytes(writer, data, length));
    return kYResultOK;
}

YResult HVPFileMsgSessionLevelUp::decode(YReadByteBuffer*)
{
    return kYResultOK;
}

YResult HVPFileMsgSessionLevelUp::encode(YWriteByteBuffer*) const
{
    return kYResultOK;
}
