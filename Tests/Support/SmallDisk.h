#pragma once
// A small tmpfs mounted over a folder for as long as the object lives, so that a test meets a
// full or read-only disk for real. Mounting needs root: mounted() is false otherwise, and the
// test skips. The folder is unmounted (lazily, so a file still open does not keep it) at the end.

#include <cstdint>
#include <string>

namespace halvane::test {

class SmallDisk {
public:
    // Creates the folder when missing and mounts `bytes` of tmpfs over it.
    SmallDisk(const std::string& folder, uint64_t bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    // Why mounting failed, for the skip message.
    const std::string& error() const { return error_; }
    // Writes a filler file until the disk refuses more; true when it is then full.
    bool fill();
    // Makes the disk read-only (true) or writable again.
    bool setReadOnly(bool readOnly);

private:
    std::string folder_;
    std::string error_;
    bool mounted_ = false;
};

} // namespace halvane::test
