/*
 * Reads the bodies of printer messages and writes the client's header and printer list. Each
 * function moves the reader or writer forward in wire order, so the steps inside one cannot be
 * swapped. A failed check returns at once, and outputs or bytes handled before it stay as they
 * are.
 */
#include "Engine/HVP/Protocol/Printer/HVPPrinter.h"

#include "Engine/HVP/Protocol/HVPFixedWidth.h"
#include "Engine/HVP/Protocol/HVPString.h"
#include "Engine/HVP/Protocol/Printer/HVPPrinterDeviceInfo.h"

#include "ZoduDideruz/Media/YMediaCodingFailure.h"

namespace {
constexpr const char* kHVPPrinterSource = "Engine/HVP/Protocol/Printer/HVPPrinter";
}

YResult HVPPrinterReadCapabilities(YReadByteBuffer* reader, std::vector<uint32_t>* capabilities)
{
    capabilities->clear();
    uint32_t count = 0;
    // An unreadable count is a success with an empty list. A count of 3 followed by two codes
    // fails at the third, with two codes already stored.
    if (reader->readVarUInt32(&count) < 0) return kYResultOK;
    for (uint32_t index = 0; index < count; ++index) {
        uint32_t code = 0;
        Y_MEDIA_CHECK(kHVPPrinterSource, reader->readVarUInt32(&code));
        capabilities->push_back(code);
    }
    return kYResultOK;
}

YResult HVPPrinterReadStatus(YReadByteBuffer* reader, int32_t* status)
{
    int64_t value = 0;
    Y_MEDIA_CHECK(kHVPPrinterSource, reader->readVarInt(&value));
    *status = static_cast<int32_t>(value);
    return kYResultOK;
}

YResult HVPPrinterReadJobStart(YReadByteBuffer* reader, YSmartPtr<YString>* name, YSmartPtr<YString>* second)
{
    uint32_t flags = 0;
    Y_MEDIA_CHECK(kHVPPrinterSource, reader->readVarUInt32(&flags));
    // Flags 3 reads both strings, name first; flags 2 reads the second alone. An output whose bit
    // is clear is not touched, so it is null only if the caller passed it in empty.
    if (flags & 1) Y_MEDIA_CHECK(kHVPPrinterSource, HVPReadString(reader, name));
    if (flags & 2) Y_MEDIA_CHECK(kHVPPrinterSource, HVPReadString(reader, second));
    return kYResultOK;
}

YResult HVPPrinterReadJobData(YReadByteBuffer* reader, uint32_t* job, const uint8_t** data, uint64_t* length)
{
    Y_MEDIA_CHECK(kHVPPrinterSource, HVPReadLittleEndian(reader, job));
    // Read only to move the reader on to the data block.
    int64_t unused = 0;
    Y_MEDIA_CHECK(kHVPPrinterSource, reader->readVarInt(&unused));
    Y_MEDIA_CHECK(kHVPPrinterSource, reader->readDataBlock(data, length));
    return kYResultOK;
}

YResult HVPPrinterReadError(YReadByteBuffer* reader, int32_t* code, YSmartPtr<YString>* text)
{
    uint32_t unused = 0;
    Y_MEDIA_CHECK(kHVPPrinterSource, HVPReadLittleEndian(reader, &unused));
    Y_MEDIA_CHECK(kHVPPrinterSource, HVPReadLittleEndian(reader, code));
    Y_MEDIA_CHECK(kHVPPrinterSource, HVPReadString(reader, text));
    return kYResultOK;
}

YResult HVPPrinterWriteHeader(YWriteByteBuffer* writer, uint8_t type, uint32_t requestID)
{
    // The argument types set the widths: one byte and four bytes make the 5 of
    // kHVPPrinterHeaderLength.
    Y_MEDIA_CHECK(kHVPPrinterSource, HVPWriteLittleEndian(writer, type));
    Y_MEDIA_CHECK(kHVPPrinterSource, HVPWriteLittleEndian(writer, requestID));
    return kYResultOK;
}

YResult HVPPrinterWriteList(YWriteByteBuffer* writer, const YArray* devices)
{
    // The entries are gathered first because the count goes ahead of them and must match what
    // follows: three objects with one of another class give a count of 2. A null array gives 0.
    // The pointers are borrowed from the array.
    std::vector<HVPPrinterDeviceInfo*> entries;
    for (uint64_t index = 0; devices && index < devices->count(); ++index)
        if (HVPPrinterDeviceInfo* device = YCastPtr<HVPPrinterDeviceInfo>(devices->objectAtIndex(index))) entries.push_back(device);
    Y_MEDIA_CHECK(kHVPPrinterSource, HVPWriteLittleEndian(writer, static_cast<uint32_t>(entries.size())));
    for (HVPPrinterDeviceInfo* device : entries) {
        Y_MEDIA_CHECK(kHVPPrinterSource, HVPWriteLittleEndian(writer, device->number()));
        Y_MEDIA_CHECK(kHVPPrinterSource, HVPWriteString(writer, device->name()));
        Y_MEDIA_CHECK(kHVPPrinterSource, writer->writeDataBlock(device->data()));
    }
    return kYResultOK;
}
