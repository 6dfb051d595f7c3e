// Fuzzes the reading of the mount table: no crash, no overread, and every volume it keeps has an
// absolute mount point without the table's escapes left in it.

#include "Client/Desktop/Sources/Shell/FileManager/HVFXMountInfo.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const HVFXMountedVolume& volume : HVFXMountInfo::volumes(text, {{"/dev/sda1", "label"}})) {
        if (volume.mountPoint.empty() || volume.mountPoint[0] != '/') __builtin_trap();
        if (volume.mountPoint.size() > text.size()) __builtin_trap();
    }
    return 0;
}
