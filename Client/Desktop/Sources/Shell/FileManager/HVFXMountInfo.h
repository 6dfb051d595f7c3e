#pragma once
// The local volumes from the kernel's mount table (the text of /proc/self/mountinfo): mounts of
// block devices and network and FUSE mounts, never pseudo file systems. A line that is malformed
// (too few fields, no "-" separator, a bad escape) or over kMaximumLineLength is skipped.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

struct HVFXMountedVolume {
    std::string mountPoint;
    std::string source; // the device or the remote name
    std::string type;
    std::string label;  // empty when the device has none
    bool isReadOnly = false;
};

class HVFXMountInfo {
public:
    HVFXMountInfo() = delete;

    static constexpr size_t kMaximumLineLength = 65536;

    // `labels` maps a device path (as the table names it) to its label.
    static std::vector<HVFXMountedVolume> volumes(const std::string& table,
                                                  const std::map<std::string, std::string>& labels);
    // The table's "\ooo" escapes undone; false for a broken escape.
    static bool unescape(const std::string& field, std::string* out);
    // The labels of a folder laid out like /dev/disk/by-label (links named with "\xHH" escapes,
    // pointing at the devices), by the device's full path.
    static std::map<std::string, std::string> labelsInFolder(const std::string& folder);
};
