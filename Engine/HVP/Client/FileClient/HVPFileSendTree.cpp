#include "Engine/HVP/Client/FileClient/HVPFileSendTree.h"

#include "Engine/HVP/Protocol/File/HVPFileProto.h"
#include "RizuDuvadudova/YDate.h"
#include "RizuDuvadudova/YFileAttributes.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YResultPosix.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/Common/YWriteByteBuffer.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

double secondsOf(const timespec& time)
{
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

std::string lastComponent(const std::string& path)
{
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const size_t slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

// The folder's entry names, sorted, without "." and "..".
YResult listFolder(const std::string& path, std::vector<std::string>* names)
{
    DIR* folder = ::opendir(path.c_str());
    if (!folder) return YResultPosix::lastError();
    while (dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names->push_back(name);
    }
    ::closedir(folder);
    std::sort(names->begin(), names->end());
    return 0;
}

} // namespace

HVPFileSendTree::HVPFileSendTree(int64_t id, Sink sink) : id_(id), sink_(std::move(sink)) {}

template <class Message> YResult HVPFileSendTree::send(const Message& message)
{
    YWriteByteBuffer coded;
    YResult result = HVPFileWriteMessage(&coded, id_, message);
    return result < 0 ? result : sink_(coded.bytes(), coded.length());
}

YSmartPtr<YDictionary> HVPFileSendTree::attributesOf(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return nullptr;
    YSmartPtr<YMutableDictionary> out = YMutableDictionary::dictionary();
    out->setObjectForKey(YNumber::numberWithUnsignedInt(info.st_mode & 07777).get(),
                         YFileAttributeString(kYFilePosixPermissions).get());
    out->setObjectForKey(YDate::dateWithTimeIntervalSince1970(secondsOf(info.st_mtim)).get(),
                         YFileAttributeString(kYFileManagerFileModificationDate).get());
    out->setObjectForKey(YDate::dateWithTimeIntervalSince1970(secondsOf(info.st_atim)).get(),
                         YFileAttributeString(kYFileManagerAccessDate).get());
    return out;
}

YResult HVPFileSendTree::sendItem(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return YResultPosix::lastError();
    const std::string name = lastComponent(path);
    if (S_ISLNK(info.st_mode)) return sendLink(path, name);
    if (S_ISDIR(info.st_mode)) return sendFolder(path, name);
    if (S_ISREG(info.st_mode)) return sendFile(path, name);
    return 0;
}

YResult HVPFileSendTree::sendLink(const std::string& path, const std::string& name)
{
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return YResultPosix::lastError();
    target.resize(static_cast<size_t>(length));
    HVPFileMsgSessionCreateItem item;
    item.kind = HVPFileMsgSessionCreateItem::kLink;
    item.name = YStr(name.c_str());
    item.linkTarget = YStr(target.c_str());
    item.attributes = attributesOf(path);
    return send(item);
}

YResult HVPFileSendTree::sendFolder(const std::string& path, const std::string& name)
{
    HVPFileMsgSessionCreateItem item;
    item.kind = HVPFileMsgSessionCreateItem::kFolder;
    item.name = YStr(name.c_str());
    item.attributes = attributesOf(path);
    YResult result = send(item);
    std::vector<std::string> names;
    if (result == 0) result = listFolder(path, &names);
    for (size_t i = 0; result == 0 && i < names.size(); ++i) result = sendItem(path + "/" + names[i]);
    return result < 0 ? result : send(HVPFileMsgSessionLevelUp{});
}

YResult HVPFileSendTree::sendFile(const std::string& path, const std::string& name)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return YResultPosix::lastError();
    struct stat info {};
    YResult result = ::fstat(fd, &info) == 0 ? 0 : YResultPosix::lastError();
    HVPFileMsgSessionCreateItem item;
    item.kind = HVPFileMsgSessionCreateItem::kFile;
    item.name = YStr(name.c_str());
    item.size = info.st_size;
    item.attributes = attributesOf(path);
    if (result == 0) result = send(item);
    buffer_.resize(kChunkSize);
    uint64_t sent = 0;
    const uint64_t size = static_cast<uint64_t>(info.st_size);
    while (result == 0 && sent < size) {
        const ssize_t got = ::read(fd, buffer_.data(), std::min<uint64_t>(kChunkSize, size - sent));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            result = YResultPosix::lastError();
            break;
        }
        // Shorter than it was when announced.
        if (got == 0) {
            result = kYResultFail;
            break;
        }
        HVPFileMsgSessionFileData data;
        data.data = buffer_.data();
        data.length = static_cast<uint64_t>(got);
        result = send(data);
        sent += static_cast<uint64_t>(got);
    }
    ::close(fd);
    return result;
}
