#pragma once
// One file or directory of the shared folder that the server opened, with the information
// classes it answers and sets. Every path stays relative to the shared folder and is resolved
// beneath it; removals never follow a symlink.

#include "RDP/channels/RDPSharedFolder.h"

#include "RizuDuvadudova/YObject.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>

class wStream;
class RDPIRP;

inline constexpr uint32_t FILE_SUPERSEDE = 0;
inline constexpr uint32_t FILE_OPEN = 1;
inline constexpr uint32_t FILE_CREATE = 2;
inline constexpr uint32_t FILE_OPEN_IF = 3;
inline constexpr uint32_t FILE_OVERWRITE = 4;
inline constexpr uint32_t FILE_OVERWRITE_IF = 5;
inline constexpr uint32_t FILE_DIRECTORY_FILE = 0x1;
inline constexpr uint32_t FILE_DELETE_ON_CLOSE = 0x1000;

class RDPDiskFile : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    RDPDiskFile(uint32_t fileId, RDPSharedFolder* folder, std::string relativePath);
    // Closes it; with delete-on-close the file or the directory with all it holds is removed.
    ~RDPDiskFile() override;
    void* cast(YClassName name) const override;

    // Opens or creates the object; 0 or the POSIX error.
    int open(uint32_t desiredAccess, uint32_t createDisposition, uint32_t createOptions);

    // The information classes: each writes Length and the buffer into the reply and answers the
    // NTSTATUS (the reply holds Length 0 on failure).
    uint32_t queryInformation(uint32_t informationClass, RDPIRP* irp);
    // The buffer of length bytes at the request's position.
    uint32_t setInformation(uint32_t informationClass, wStream* buffer, uint32_t length);
    // One entry of the directory per call; path is the decoded search path.
    uint32_t queryDirectory(uint32_t informationClass, bool initialQuery, const std::string& path, RDPIRP* irp);

    uint32_t fileId() const { return fileId_; }
    bool isDirectory() const { return isDirectory_; }
    int descriptor() const { return fd_; }
    const std::string& relativePath() const { return relative_; }
    bool deleteOnClose() const { return deleteOnClose_; }

    // FILETIME of seconds since 1970.
    static uint64_t fileTime(int64_t seconds);
    // The attributes sent for an object of the name and status.
    static uint32_t attributes(const std::string& name, const struct stat& st);

private:
    int openDirectory();
    int statOpen(struct stat* st) const;
    std::string name() const;
    uint32_t setBasic(wStream* buffer, uint32_t length);
    uint32_t rename(wStream* buffer, uint32_t length);
    uint32_t setSize(wStream* buffer, uint32_t length, bool allocation);
    bool nextEntry(std::string* entry);
    void removeOnClose();

    uint32_t fileId_;
    YSmartPtr<RDPSharedFolder> folder_;
    std::string relative_;
    bool isDirectory_ = false;
    int fd_ = -1;
    DIR* dir_ = nullptr;
    std::string pattern_;
    bool hasPattern_ = false;
    bool deleteOnClose_ = false;
};
