/*
 * Walks the entries of one folder and answers questions about the entry returned last. Opening
 * sets the folder and its path; each step forward then clears the previous entry's details before
 * it reads the next name. Size and attributes are looked up only when asked for and kept until the
 * next step. Once the walk has ended there is no current entry, so the detail queries have nothing
 * to report.
 */
#include "RizuDuvadudova/Platform/Linux/YDirectoryEnumeratorPosix.h"

#include "RizuDuvadudova/Platform/Linux/YFileManagerPosix.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YResultPosix.h"
#include "RizuDuvadudova/YString.h"

#include <cstring>
#include <sys/stat.h>

const YClassName YDirectoryEnumeratorPosix::kClassName = "YDirectoryEnumeratorPosix";

namespace {

const char* const kYDirectoryEnumeratorPosixTag = "YDirectoryEnumeratorPosix";

// The names are shared constants, so the caller has nothing to free. DT_UNKNOWN falls to the
// default case.
const char* typeNameOfEntry(unsigned char type)
{
    switch (type) {
    case DT_FIFO:
        return kYFileManagerFileTypeFIFO;
    case DT_CHR:
        return kYFileManagerFileTypeCharacterSpecial;
    case DT_DIR:
        return kYFileManagerFileTypeDirectory;
    case DT_BLK:
        return kYFileManagerFileTypeBlockSpecial;
    case DT_REG:
        return kYFileManagerFileTypeRegular;
    case DT_LNK:
        return kYFileManagerFileTypeSymbolicLink;
    case DT_SOCK:
        return kYFileManagerFileTypeSocket;
    default:
        return kYFileManagerFileTypeUnknown;
    }
}

} // namespace

YDirectoryEnumeratorPosix::YDirectoryEnumeratorPosix(YFileManager* manager) : manager_(manager) {}

YDirectoryEnumeratorPosix::~YDirectoryEnumeratorPosix()
{
    if (stream_ && ::closedir(stream_) != 0)
        YLog(kYDirectoryEnumeratorPosixTag, this, kYLogLevelWarn, "closedir() error: %s.", YResultMessage(YResultPosix::lastError()));
}

void* YDirectoryEnumeratorPosix::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YDirectoryEnumerator::cast(name);
}

YResult YDirectoryEnumeratorPosix::openAtPath(const YString* path)
{
    if (!path || path->length() == 0) return kYResultInvalidArguments;
    // The new folder is opened before the old one is closed, so a failed call leaves the earlier
    // walk and its path as they were.
    DIR* stream = ::opendir(path->fileSystemRepresentation());
    if (!stream) return YResultPosix::lastError();
    if (stream_) ::closedir(stream_);
    stream_ = stream;
    // The smart pointer holds a non-const type, hence the cast; the caller's string object itself
    // is kept.
    path_ = const_cast<YString*>(path);
    return kYResultOK;
}

YSmartPtr<YObject> YDirectoryEnumeratorPosix::nextObject()
{
    attributes_ = nullptr;
    name_ = nullptr;
    // The value -1 means not looked up yet. A real size of 0 therefore counts as known and is not
    // read again.
    size_ = -1;
    entryType_ = DT_UNKNOWN;
    if (!stream_) return nullptr;
    while (dirent* entry = ::readdir(stream_)) {
        // readdir may list the folder itself and its parent, which are not items in it; a
        // recursive caller would loop on them.
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        YSmartPtr<YString> name =
            YFileManagerPosix::stringWithFileSystemRepresentation(entry->d_name, std::strlen(entry->d_name));
        if (!name) {
            YLog(kYDirectoryEnumeratorPosixTag, this, kYLogLevelDebug, "skipping a name that is not UTF-8 in %s.",
                 path_->UTF8String());
            continue;
        }
        entryType_ = entry->d_type;
        name_ = name;
        return name;
    }
    return nullptr;
}

// Null until a step has produced a name, and null again after the end; the methods that need a
// path rely on this.
YSmartPtr<YString> YDirectoryEnumeratorPosix::entryPath() const
{
    if (!path_ || !name_) return nullptr;
    return path_->stringByAppendingPathComponent(name_.get());
}

int64_t YDirectoryEnumeratorPosix::fileSize()
{
    if (size_ >= 0) return size_;
    YSmartPtr<YString> path = entryPath();
    struct stat info {};
    // lstat describes a link itself, not its target: a link with the text "a/b" usually has size
    // 3. A failure answers -1 and is not remembered, so the next call tries again.
    if (!path || ::lstat(path->fileSystemRepresentation(), &info) != 0) return -1;
    size_ = info.st_size;
    return size_;
}

YSmartPtr<YString> YDirectoryEnumeratorPosix::fileType()
{
    if (!name_) return nullptr;
    // Some file systems give no type in the listing: then the entry itself says.
    if (entryType_ == DT_UNKNOWN) {
        // Looking at the entry without following links agrees with the listing, which reports a
        // link as a link. If this fails too, the unknown type is answered below.
        YSmartPtr<YString> path = entryPath();
        struct stat info {};
        if (path && ::lstat(path->fileSystemRepresentation(), &info) == 0)
            return YFileAttributeString(YFileTypeNameOfMode(info.st_mode));
    }
    return YFileAttributeString(typeNameOfEntry(entryType_));
}

YSmartPtr<YMutableDictionary> YDirectoryEnumeratorPosix::fileAttributes()
{
    if (attributes_) return attributes_;
    YSmartPtr<YString> path = entryPath();
    if (!path || !manager_) return nullptr;
    // A null answer is not remembered as a result, so a later call asks the manager again.
    attributes_ = manager_->attributesOfItemAtPath(path.get(), nullptr);
    return attributes_;
}
