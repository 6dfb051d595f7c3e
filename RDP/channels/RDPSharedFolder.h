#pragma once
// The folder a redirected drive shares, and the one place where the server's paths become paths
// of this machine. Every path is resolved beneath the folder's own descriptor (openat2 with
// RESOLVE_BENEATH): "..", absolute paths and symlinks that lead out of the folder are refused
// with EACCES, so the server can reach nothing but the folder's contents. The machine's root
// folder holds everything: there symlinks resolve as everywhere else (absolute ones too).

#include "RizuDuvadudova/YObject.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>

class RDPSharedFolder : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // Opens the folder; null when it is not a directory that can be opened.
    static YSmartPtr<RDPSharedFolder> openFolder(const std::string& path);

    ~RDPSharedFolder() override;
    void* cast(YClassName name) const override;

    // The server's path (UTF-16 little-endian bytes, "\" or "/" separated, from the drive's root)
    // as a path relative to the folder, "/" separated, without empty or "." components ("" is the
    // folder itself). 0, or EINVAL for a zero unit before the last unit or ill-formed UTF-16,
    // EACCES for a ".." component or a path that names a drive.
    static int relativePath(const uint8_t* bytes, uint64_t length, std::string* out);
    // The UTF-16 little-endian text as UTF-8 (one trailing zero unit dropped); false when it holds
    // another zero unit or is ill-formed.
    static bool decodeText(const uint8_t* bytes, uint64_t length, std::string* out);

    // A descriptor of the relative path opened beneath the folder, or -errno.
    int openBeneath(const std::string& relative, int flags, mode_t mode = 0) const;
    // stat of the path beneath the folder (symlinks followed only while they stay inside).
    int statBeneath(const std::string& relative, struct stat* st) const;
    // The directory that holds the path, opened beneath the folder, and the last component's
    // name; -EACCES for the folder itself.
    int openParent(const std::string& relative, std::string* name) const;

    int descriptor() const { return descriptor_; }
    const std::string& path() const { return path_; }

    RDPSharedFolder() = default;

private:
    std::string path_;
    int descriptor_ = -1;
    bool isRoot_ = false;
};

// The POSIX error as the NTSTATUS of a file request.
uint32_t RDPSharedFolderStatus(int error);
