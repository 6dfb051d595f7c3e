// Decodes arbitrary bytes as the body of every FILE channel message: nothing is read past the
// input, and a message that decodes writes back and decodes again to the same bytes.
#include "Engine/HVP/Protocol/File/HVPFileProto.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Checks one message type. The input itself is not compared with the first encoding, because
// decoding may normalize it: a server capability of 70000 is kept as 4464, so the bytes written
// back differ. From that first encoding on, another round trip must change nothing.
template <class Message> void HVPFileProtoFuzzOne(const uint8_t* data, size_t size)
{
    Message message;
    YReadByteBuffer reader(data, size);
    if (message.decode(&reader) < 0) return;
    if (reader.position > size) __builtin_trap();
    YWriteByteBuffer again;
    // A refusal to encode ends the check quietly, since the read-directory reply decodes but its
    // encode returns an error.
    if (message.encode(&again) < 0) return;
    Message second;
    YReadByteBuffer back(again.bytes(), again.length());
    // The message's own output has to decode and be used up to its last byte; a remainder would
    // mean that encode writes something decode does not read.
    if (second.decode(&back) < 0 || back.position != again.length()) __builtin_trap();
    YWriteByteBuffer third;
    // The lengths are compared first, so memcmp runs only on buffers of equal length.
    if (second.encode(&third) < 0 || third.length() != again.length() ||
        std::memcmp(third.bytes(), again.bytes(), again.length()) != 0)
        __builtin_trap();
}

template <class... Messages> void HVPFileProtoFuzzAll(const uint8_t* data, size_t size)
{
    (HVPFileProtoFuzzOne<Messages>(data, size), ...);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YReadByteBuffer envelope(data, size);
    uint8_t type = 0;
    int64_t id = 0;
    // The result, type and id are ignored: this call only exercises the envelope reader. The
    // bodies below start again at byte 0 of the same input.
    HVPFileReadEnvelope(&envelope, &type, &id);
    HVPFileProtoFuzzAll<HVPFileMsgClientCaps, HVPFileMsgServerCaps, HVPFileMsgStatus, HVPFileMsgOpenFile,
                        HVPFileMsgOpenFileReply, HVPFileMsgReadFile, HVPFileMsgReadFileReply, HVPFileMsgWriteFile,
                        HVPFileMsgWriteFileReply, HVPFileMsgCloseFile, HVPFileMsgGetIcon, HVPFileMsgGetIconReply,
                        HVPFileMsgOpenDirectory, HVPFileMsgOpenDirectoryReply, HVPFileMsgReadDirectory,
                        HVPFileMsgReadDirectoryReply, HVPFileMsgCloseDirectory, HVPFileMsgCreateDirectory,
                        HVPFileMsgDeleteItem, HVPFileMsgMoveItem, HVPFileMsgPathStats, HVPFileMsgPathStatsReply,
                        HVPFileMsgGetShares, HVPFileMsgGetSharesReply, HVPFileMsgStartSendSession,
                        HVPFileMsgStartReceiveSession, HVPFileMsgSessionFinish, HVPFileMsgSessionCancel,
                        HVPFileMsgSessionStatistics, HVPFileMsgSessionCreateItem, HVPFileMsgSessionFileData,
                        HVPFileMsgSessionLevelUp>(data, size);
    return 0;
}
