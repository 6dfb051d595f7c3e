#pragma once
// The kind of a file-system item as the file operations and the file channel name it (one byte).

#include <cstdint>

class YString;

enum HVPFileItemType : uint8_t {
    kHVPFileItemTypeUnknown = 0,
    kHVPFileItemTypeDirectory = 1,
    kHVPFileItemTypeRegular = 2,
    kHVPFileItemTypeSymbolicLink = 3,
    kHVPFileItemTypeSocket = 4,
    kHVPFileItemTypeCharacterDevice = 5,
    kHVPFileItemTypeBlockDevice = 6,
    kHVPFileItemTypeFIFO = 7,
};

// The item type of one of the file manager's type strings (kYFileManagerFileType...); unknown
// for null or any other text.
HVPFileItemType HVPFileItemTypeForFileType(const YString* fileType);
