#include "Engine/RFB/FileCopy/RFBAppleFileTransferItem.h"

#include <algorithm>
#include <cstring>

namespace RFBAppleFileTransferItem {

namespace {
constexpr uint64_t kMaximumDateSeconds = (uint64_t(1) << 48) - 1;
}

std::string lastPathComponent(const std::string& path)
{
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const size_t slash = trimmed.rfind('/');
    return slash == std::string::npos || trimmed == "/" ? trimmed : trimmed.substr(slash + 1);
}

void appendU16(std::vector<uint8_t>* out, uint32_t value)
{
    out->push_back(uint8_t(value >> 8));
    out->push_back(uint8_t(value));
}

void appendU32(std::vector<uint8_t>* out, uint32_t value)
{
    appendU16(out, value >> 16);
    appendU16(out, value);
}

void appendU64(std::vector<uint8_t>* out, uint64_t value)
{
    appendU32(out, uint32_t(value >> 32));
    appendU32(out, uint32_t(value));
}

uint16_t readU16(const uint8_t* p)
{
    return uint16_t((p[0] << 8) | p[1]);
}

uint32_t readU32(const uint8_t* p)
{
    return (uint32_t(readU16(p)) << 16) | readU16(p + 2);
}

uint64_t readU64(const uint8_t* p)
{
    return (uint64_t(readU32(p)) << 32) | readU32(p + 4);
}

void appendDate(std::vector<uint8_t>* out, Date date)
{
    const int64_t since1904 = date.unixSeconds + kSecondsFrom1904To1970;
    if (!date.present || since1904 <= 0) {
        out->insert(out->end(), 8, 0);
        return;
    }
    const uint64_t seconds = std::min<uint64_t>(uint64_t(since1904), kMaximumDateSeconds);
    appendU16(out, uint32_t(seconds >> 32));
    appendU32(out, uint32_t(seconds));
    appendU16(out, 0);
}

Date readDate(const uint8_t* p)
{
    static const uint8_t kNone[8] = {};
    if (std::memcmp(p, kNone, 8) == 0) return {};
    const uint64_t seconds = (uint64_t(readU16(p)) << 32) | readU32(p + 2);
    return Date{true, int64_t(seconds) - kSecondsFrom1904To1970};
}

std::vector<uint8_t> encodeNewItem(const NewItem& item)
{
    std::vector<uint8_t> out;
    out.push_back(item.type);
    out.push_back(0);
    out.insert(out.end(), item.finderInfo, item.finderInfo + 16);
    out.insert(out.end(), item.extendedFinderInfo, item.extendedFinderInfo + 16);
    out.insert(out.end(), 8, 0);
    appendU64(&out, item.size);
    appendDate(&out, item.creation);
    appendDate(&out, item.modification);
    appendDate(&out, item.attributeModification);
    appendDate(&out, item.access);
    appendDate(&out, item.backup);
    appendU32(&out, item.level);
    appendU16(&out, item.permissions);
    appendU32(&out, item.encodingHint);
    appendU16(&out, uint32_t(item.name.size()));
    appendU16(&out, item.target.empty() ? 0 : uint32_t(item.target.size() - 1));
    out.insert(out.end(), item.name.begin(), item.name.end());
    out.push_back(0);
    out.insert(out.end(), item.target.begin(), item.target.end());
    return out;
}

YResult decodeNewItem(const uint8_t* bytes, size_t length, NewItem* item)
{
    if (length < kNewItemFixedLength) return kYResultFail;
    item->type = bytes[0];
    std::memcpy(item->finderInfo, bytes + 2, 16);
    std::memcpy(item->extendedFinderInfo, bytes + 18, 16);
    item->size = readU64(bytes + 42);
    item->creation = readDate(bytes + 50);
    item->modification = readDate(bytes + 58);
    item->attributeModification = readDate(bytes + 66);
    item->access = readDate(bytes + 74);
    item->backup = readDate(bytes + 82);
    item->level = readU32(bytes + 90);
    item->permissions = readU16(bytes + 94);
    item->encodingHint = readU32(bytes + 96);
    const size_t nameLength = readU16(bytes + 100);
    const size_t targetField = readU16(bytes + 102);
    if (nameLength > length - kNewItemFixedLength) return kYResultFail;
    item->name.assign(reinterpret_cast<const char*>(bytes + kNewItemFixedLength), nameLength);
    item->target.clear();
    if (item->type != kTypeLink) return kYResultOK;
    // The name's terminating zero, then the target.
    const size_t targetStart = kNewItemFixedLength + nameLength + 1;
    const size_t targetLength = targetField + 1;
    if (targetStart > length || targetLength > length - targetStart) return kYResultFail;
    item->target.assign(reinterpret_cast<const char*>(bytes + targetStart), targetLength);
    // A sender that counts the target's terminating zero leaves it at the end.
    while (!item->target.empty() && item->target.back() == '\0')
        item->target.pop_back();
    return kYResultOK;
}

YResult encodePathRequest(uint32_t firstValue, const std::string& path, std::vector<uint8_t>* out)
{
    if (path.size() > 0xFFFF) return kYResultInvalidArguments;
    out->clear();
    appendU32(out, firstValue);
    appendU32(out, 0);
    appendU16(out, uint32_t(path.size()));
    out->insert(out->end(), path.begin(), path.end());
    out->push_back(0);
    return kYResultOK;
}

std::vector<uint8_t> encodeSessionInfo(const SessionInfo& info)
{
    std::vector<uint8_t> out;
    appendU32(&out, 1);
    appendU32(&out, 0);
    appendU64(&out, info.totalSize);
    appendU64(&out, info.paddedSize);
    appendU64(&out, info.fileCount);
    appendU64(&out, info.forkCount);
    appendU64(&out, info.folderCount);
    appendU32(&out, info.allocationSize);
    return out;
}

YResult decodeSessionInfo(const uint8_t* bytes, size_t length, SessionInfo* info)
{
    if (length < kSessionInfoLength) return kYResultFail;
    info->totalSize = readU64(bytes + 8);
    info->paddedSize = readU64(bytes + 16);
    info->fileCount = readU64(bytes + 24);
    info->forkCount = readU64(bytes + 32);
    info->folderCount = readU64(bytes + 40);
    info->allocationSize = readU32(bytes + 48);
    return kYResultOK;
}

YResult decodeEndStatus(const uint8_t* bytes, size_t length, uint16_t* code, std::string* name)
{
    if (length < 4) return kYResultFail;
    *code = readU16(bytes);
    const size_t nameLength = readU16(bytes + 2);
    if (nameLength > length - 4) return kYResultFail;
    name->assign(reinterpret_cast<const char*>(bytes + 4), nameLength);
    return kYResultOK;
}

} // namespace RFBAppleFileTransferItem
