#pragma once
// The messages of the printer channel: a type byte, a little-endian u32 request id (a reply
// repeats the id of the message it answers) and a body of little-endian integers, zigzag varints
// and HVP strings. The readers decode the bodies the agent sends, the writers the client's own;
// every failing check prints "Fail %s:%d with %d (%s)" above the default verbosity.

#include "RizuDuvadudova/Common/YReadByteBuffer.h"
#include "RizuDuvadudova/Common/YWriteByteBuffer.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>
#include <vector>

enum HVPPrinterMessageType : uint8_t {
    kHVPPrinterChannelReady = 0,
    kHVPPrinterServerCaps = 1,
    kHVPPrinterList = 2,
    kHVPPrinterDriverStatusRequest = 3,
    kHVPPrinterDriverStatusReply = 4,
    kHVPPrinterInstallDriverRequest = 5,
    kHVPPrinterInstallDriverReply = 6,
    kHVPPrinterJobStart = 10,
    kHVPPrinterJobStartReply = 11,
    kHVPPrinterJobData = 20,
    kHVPPrinterJobDataReply = 21,
    kHVPPrinterJobEnd = 30,
    kHVPPrinterJobEndReply = 31,
    kHVPPrinterError = 100,
};

// Type and request id ahead of every body.
inline constexpr uint64_t kHVPPrinterHeaderLength = 5;

// The capability codes; a count that cannot be read gives no codes, a code that cannot be read
// fails.
YResult HVPPrinterReadCapabilities(YReadByteBuffer* reader, std::vector<uint32_t>* capabilities);
// A signed varint status (driver status and installation replies).
YResult HVPPrinterReadStatus(YReadByteBuffer* reader, int32_t* status);
// Flags, then the name when bit 0 is set and the second string when bit 1 is (null otherwise).
YResult HVPPrinterReadJobStart(YReadByteBuffer* reader, YSmartPtr<YString>* name, YSmartPtr<YString>* second);
// The job number, an unused varint and the counted data (pointing into the reader's bytes).
YResult HVPPrinterReadJobData(YReadByteBuffer* reader, uint32_t* job, const uint8_t** data, uint64_t* length);
// An unused u32, the error code and its text.
YResult HVPPrinterReadError(YReadByteBuffer* reader, int32_t* code, YSmartPtr<YString>* text);

// The header of a client message.
YResult HVPPrinterWriteHeader(YWriteByteBuffer* writer, uint8_t type, uint32_t requestID);
// A printer list: the count of the HVPPrinterDeviceInfo entries, then each one's number, name
// and counted printer data.
YResult HVPPrinterWriteList(YWriteByteBuffer* writer, const YArray* devices);
