#pragma once
// The messages of the HVP "FILE" channel. Every message is a type byte, the id as a varint (the
// job's, or the session's, in both directions) and the body of its type. Each message is a
// small record: decode reads the body from a reader positioned after the envelope, encode
// appends the body, type gives the number. Decoders never read past the message: a field or a
// length that runs past its end fails with -10, a varuint32 above 4294967295 or a negative
// varuint64 with -4; nothing is allocated by a count before its bytes are there.

#include "Engine/HVP/FT/HVPFileDirEntry.h"
#include "Engine/HVP/FT/HVPFileClientShare.h"
#include "RizuDuvadudova/Common/YReadByteBuffer.h"
#include "RizuDuvadudova/Common/YWriteByteBuffer.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>
#include <vector>

enum HVPFileMessageType : uint8_t {
    kHVPFileClientCaps = 1,
    kHVPFileServerCaps = 2,
    kHVPFileStatus = 3,
    kHVPFileOpenFile = 10,
    kHVPFileOpenFileReply = 11,
    kHVPFileReadFile = 12,
    kHVPFileReadFileReply = 13,
    kHVPFileWriteFile = 14,
    kHVPFileWriteFileReply = 15,
    kHVPFileCloseFile = 18,
    kHVPFileGetIcon = 19,
    kHVPFileGetIconReply = 20,
    kHVPFileOpenDirectory = 30,
    kHVPFileOpenDirectoryReply = 31,
    kHVPFileReadDirectory = 32,
    kHVPFileReadDirectoryReply = 33,
    kHVPFileCloseDirectory = 34,
    kHVPFileCreateDirectory = 36,
    kHVPFileDeleteItem = 40,
    kHVPFileMoveItem = 42,
    kHVPFilePathStats = 43,
    kHVPFilePathStatsReply = 44,
    kHVPFileGetShares = 50,
    kHVPFileGetSharesReply = 51,
    kHVPFileStartSendSession = 60,
    kHVPFileStartReceiveSession = 61,
    kHVPFileSessionFinish = 62,
    kHVPFileSessionCancel = 64,
    kHVPFileSessionStatistics = 65,
    kHVPFileSessionCreateItem = 66,
    kHVPFileSessionFileData = 67,
    kHVPFileSessionLevelUp = 68,
};

// The attribute key of a backup date, which the attribute block carries beside the file
// manager's own dates (this platform keeps no backup date).
inline constexpr char kHVPFileAttributeBackupDate[] = "kYFileManagerBackupDate";

// The envelope: reads the type byte and the id; writes both.
YResult HVPFileReadEnvelope(YReadByteBuffer* reader, uint8_t* type, int64_t* id);
YResult HVPFileWriteEnvelope(YWriteByteBuffer* writer, uint8_t type, int64_t id);
// The whole message: envelope and body.
template <class Message> YResult HVPFileWriteMessage(YWriteByteBuffer* writer, int64_t id, const Message& message)
{
    YResult result = HVPFileWriteEnvelope(writer, message.type(), id);
    return result < 0 ? result : message.encode(writer);
}

// The attribute block of a created item: the dates (milliseconds since 2001 on the wire) and
// POSIX permissions whose presence bits are set, as a dictionary of attribute keys.
YResult HVPFileReadAttributeBlock(YReadByteBuffer* reader, YSmartPtr<YDictionary>* attributes);
YResult HVPFileWriteAttributeBlock(YWriteByteBuffer* writer, const YDictionary* attributes);

#define HVP_FILE_MESSAGE(Name, Type)                                                                         \
    static constexpr uint8_t kType = Type;                                                                   \
    uint8_t type() const { return kType; }                                                                   \
    YResult decode(YReadByteBuffer* reader);                                                                 \
    YResult encode(YWriteByteBuffer* writer) const;

struct HVPFileMsgClientCaps {
    HVP_FILE_MESSAGE(HVPFileMsgClientCaps, kHVPFileClientCaps)
    uint32_t flags = 1;
};

struct HVPFileMsgServerCaps {
    HVP_FILE_MESSAGE(HVPFileMsgServerCaps, kHVPFileServerCaps)
    uint32_t flags = 0;
    std::vector<uint8_t> values;
    // The character code of the remote computer's path separator; 0 when not sent.
    uint16_t capability = 0;
};

struct HVPFileMsgStatus {
    HVP_FILE_MESSAGE(HVPFileMsgStatus, kHVPFileStatus)
    int64_t result = 0;
    YSmartPtr<YString> firstText;
    YSmartPtr<YString> secondText;
};

struct HVPFileMsgOpenFile {
    HVP_FILE_MESSAGE(HVPFileMsgOpenFile, kHVPFileOpenFile)
    uint8_t disposition = 0;
    uint8_t access = 0;
    YSmartPtr<YString> path;
};

struct HVPFileMsgOpenFileReply {
    HVP_FILE_MESSAGE(HVPFileMsgOpenFileReply, kHVPFileOpenFileReply)
    int32_t result = 0;
    uint32_t handle = 0;
    uint64_t size = 0;
};

struct HVPFileMsgReadFile {
    HVP_FILE_MESSAGE(HVPFileMsgReadFile, kHVPFileReadFile)
    uint32_t handle = 0;
    uint64_t offset = 0;
    uint64_t length = 0;
};

// The data points into the message being decoded (or, to encode, at the caller's bytes).
struct HVPFileMsgReadFileReply {
    HVP_FILE_MESSAGE(HVPFileMsgReadFileReply, kHVPFileReadFileReply)
    int32_t result = 0;
    const uint8_t* data = nullptr;
    uint64_t length = 0;
};

struct HVPFileMsgWriteFile {
    HVP_FILE_MESSAGE(HVPFileMsgWriteFile, kHVPFileWriteFile)
    uint32_t handle = 0;
    uint64_t offset = 0;
    const uint8_t* data = nullptr;
    uint64_t length = 0;
};

struct HVPFileMsgWriteFileReply {
    HVP_FILE_MESSAGE(HVPFileMsgWriteFileReply, kHVPFileWriteFileReply)
    int32_t result = 0;
    uint64_t written = 0;
};

struct HVPFileMsgCloseFile {
    HVP_FILE_MESSAGE(HVPFileMsgCloseFile, kHVPFileCloseFile)
    uint32_t handle = 0;
};

struct HVPFileMsgGetIcon {
    HVP_FILE_MESSAGE(HVPFileMsgGetIcon, kHVPFileGetIcon)
    YSmartPtr<YString> path;
};

struct HVPFileMsgGetIconReply {
    HVP_FILE_MESSAGE(HVPFileMsgGetIconReply, kHVPFileGetIconReply)
    bool hasCacheId = false;
    uint64_t cacheId = 0;
    bool hasData = false;
    const uint8_t* data = nullptr;
    uint64_t length = 0;
};

struct HVPFileMsgOpenDirectory {
    HVP_FILE_MESSAGE(HVPFileMsgOpenDirectory, kHVPFileOpenDirectory)
    YSmartPtr<YString> path;
};

struct HVPFileMsgOpenDirectoryReply {
    HVP_FILE_MESSAGE(HVPFileMsgOpenDirectoryReply, kHVPFileOpenDirectoryReply)
    int32_t result = 0;
    uint32_t handle = 0;
};

struct HVPFileMsgReadDirectory {
    HVP_FILE_MESSAGE(HVPFileMsgReadDirectory, kHVPFileReadDirectory)
    uint32_t handle = 0;
    uint32_t maximum = 0;
};

// Decoded only: its encoder answers -7 ("Not implemented").
struct HVPFileMsgReadDirectoryReply {
    HVP_FILE_MESSAGE(HVPFileMsgReadDirectoryReply, kHVPFileReadDirectoryReply)
    int32_t result = 0;
    // HVPFileDirEntry objects; empty when the body ends after the result.
    YSmartPtr<YMutableArray> entries;
};

// One entry record of the read-directory reply (its own buffer).
YResult HVPFileReadDirEntry(YReadByteBuffer* reader, YSmartPtr<HVPFileDirEntry>* entry);
YResult HVPFileWriteDirEntry(YWriteByteBuffer* writer, const HVPFileDirEntry* entry);

struct HVPFileMsgCloseDirectory {
    HVP_FILE_MESSAGE(HVPFileMsgCloseDirectory, kHVPFileCloseDirectory)
    uint32_t handle = 0;
};

struct HVPFileMsgCreateDirectory {
    HVP_FILE_MESSAGE(HVPFileMsgCreateDirectory, kHVPFileCreateDirectory)
    YSmartPtr<YString> path;
    bool withIntermediates = false;
};

struct HVPFileMsgDeleteItem {
    HVP_FILE_MESSAGE(HVPFileMsgDeleteItem, kHVPFileDeleteItem)
    YSmartPtr<YString> path;
};

struct HVPFileMsgMoveItem {
    HVP_FILE_MESSAGE(HVPFileMsgMoveItem, kHVPFileMoveItem)
    YSmartPtr<YString> source;
    YSmartPtr<YString> destination;
};

struct HVPFileMsgPathStats {
    HVP_FILE_MESSAGE(HVPFileMsgPathStats, kHVPFilePathStats)
    YSmartPtr<YString> path;
};

struct HVPFileMsgPathStatsReply {
    HVP_FILE_MESSAGE(HVPFileMsgPathStatsReply, kHVPFilePathStatsReply)
    uint64_t bytes = 0;
    uint64_t files = 0;
    uint64_t forks = 0;
    uint64_t folders = 0;
    uint64_t symbolicLinks = 0;
    int64_t final = 0;
};

struct HVPFileMsgGetShares {
    HVP_FILE_MESSAGE(HVPFileMsgGetShares, kHVPFileGetShares)
};

struct HVPFileMsgGetSharesReply {
    HVP_FILE_MESSAGE(HVPFileMsgGetSharesReply, kHVPFileGetSharesReply)
    // HVPFileClientShare objects.
    YSmartPtr<YMutableArray> shares;
};

struct HVPFileMsgStartSendSession {
    HVP_FILE_MESSAGE(HVPFileMsgStartSendSession, kHVPFileStartSendSession)
    YSmartPtr<YString> folder;
};

struct HVPFileMsgStartReceiveSession {
    HVP_FILE_MESSAGE(HVPFileMsgStartReceiveSession, kHVPFileStartReceiveSession)
    // YString paths; an absent string is kept as an empty one.
    YSmartPtr<YMutableArray> paths;
};

struct HVPFileMsgSessionFinish {
    HVP_FILE_MESSAGE(HVPFileMsgSessionFinish, kHVPFileSessionFinish)
};

struct HVPFileMsgSessionCancel {
    HVP_FILE_MESSAGE(HVPFileMsgSessionCancel, kHVPFileSessionCancel)
};

struct HVPFileMsgSessionStatistics {
    HVP_FILE_MESSAGE(HVPFileMsgSessionStatistics, kHVPFileSessionStatistics)
    uint64_t bytes = 0;
    uint64_t files = 0;
    uint64_t forks = 0;
    uint64_t folders = 0;
    uint64_t symbolicLinks = 0;
};

struct HVPFileMsgSessionCreateItem {
    HVP_FILE_MESSAGE(HVPFileMsgSessionCreateItem, kHVPFileSessionCreateItem)
    enum Kind : uint8_t { kFile = 0, kLink = 1, kFolder = 2 };
    uint8_t kind = kFile;
    YSmartPtr<YString> name;
    int64_t size = 0;               // kind 0 only
    YSmartPtr<YString> linkTarget;  // kind 1 only
    YSmartPtr<YDictionary> attributes;
};

struct HVPFileMsgSessionFileData {
    HVP_FILE_MESSAGE(HVPFileMsgSessionFileData, kHVPFileSessionFileData)
    const uint8_t* data = nullptr;
    uint64_t length = 0;
};

struct HVPFileMsgSessionLevelUp {
    HVP_FILE_MESSAGE(HVPFileMsgSessionLevelUp, kHVPFileSessionLevelUp)
};

#undef HVP_FILE_MESSAGE
