#pragma once
// What lies under a set of paths: regular files (and other non-folder items), folders, symbolic
// links, and the sum of the sizes of the files.

#include <cstdint>

struct HVPFilePathStats {
    uint64_t files = 0;
    uint64_t folders = 0;
    uint64_t symbolicLinks = 0;
    uint64_t bytes = 0;

    bool operator==(const HVPFilePathStats&) const = default;
};
