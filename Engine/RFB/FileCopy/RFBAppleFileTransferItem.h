#pragma once
// The payloads of the Apple file copy messages: dates in their 48-bit form, the NewItem record,
// the path requests, SessionInfo and EndStatus, built and read with bounds checks. All integers
// are big-endian.

#include "RizuDuvadudova/YResult.h"

#include <cstdint>
#include <string>
#include <vector>

namespace RFBAppleFileTransferItem {

// Seconds between 1904-01-01 and 1970-01-01.
inline constexpr int64_t kSecondsFrom1904To1970 = 2082844800;
inline constexpr size_t kNewItemFixedLength = 104;
inline constexpr size_t kSessionInfoLength = 52;
inline constexpr uint16_t kTypeFile = 1;
inline constexpr uint16_t kTypeFolder = 2;
inline constexpr uint16_t kTypeLink = 3;

// A date: whole seconds since 1970, or none.
struct Date {
    bool present = false;
    int64_t unixSeconds = 0;
};

struct NewItem {
    uint8_t type = 0;
    uint8_t finderInfo[16] = {};
    uint8_t extendedFinderInfo[16] = {};
    uint64_t size = 0;
    Date creation, modification, attributeModification, access, backup;
    uint32_t level = 0;
    uint16_t permissions = 0777;
    uint32_t encodingHint = 0;
    std::string name;
    std::string target;
};

struct SessionInfo {
    uint64_t totalSize = 0;
    uint64_t paddedSize = 0;
    uint64_t fileCount = 0;
    uint64_t forkCount = 0;
    uint64_t folderCount = 0;
    uint32_t allocationSize = 0;
};

// The last component of a path, trailing slashes aside ("/" stays "/").
std::string lastPathComponent(const std::string& path);

void appendU16(std::vector<uint8_t>* out, uint32_t value);
void appendU32(std::vector<uint8_t>* out, uint32_t value);
void appendU64(std::vector<uint8_t>* out, uint64_t value);
uint16_t readU16(const uint8_t* p);
uint32_t readU32(const uint8_t* p);
uint64_t readU64(const uint8_t* p);

// Eight bytes: the high 16 and low 32 bits of the seconds since 1904, then a zero fraction;
// no date (or one before 1904) is eight zero bytes.
void appendDate(std::vector<uint8_t>* out, Date date);
Date readDate(const uint8_t* p);

std::vector<uint8_t> encodeNewItem(const NewItem& item);
// -1 for a payload shorter than its fixed part, or a name or target that runs past it.
YResult decodeNewItem(const uint8_t* bytes, size_t length, NewItem* item);

// StartFileSend (first value 1) and StartFileReceive (0): -5 for a path beyond 65535 bytes.
YResult encodePathRequest(uint32_t firstValue, const std::string& path, std::vector<uint8_t>* out);
std::vector<uint8_t> encodeSessionInfo(const SessionInfo& info);
YResult decodeSessionInfo(const uint8_t* bytes, size_t length, SessionInfo* info);
// EndStatus: the code and the name the server gave the item; -1 when cut short.
YResult decodeEndStatus(const uint8_t* bytes, size_t length, uint16_t* code, std::string* name);

} // namespace RFBAppleFileTransferItem
