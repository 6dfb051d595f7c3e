#pragma once
// Walks one folder entry by entry ("." and ".." never appear). `nextObject` gives each entry's
// name as a YString; the details describe the entry last returned and are fetched on demand.
// Made by YFileManager::openEnumeratorAtPath.

#include "RizuDuvadudova/YEnumerator.h"

#include <cstdint>

class YMutableDictionary;
class YString;

class YDirectoryEnumerator : public YEnumerator {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    // The entry's own size (a link's own size), kept once known; -1 when it cannot be read.
    virtual int64_t fileSize() = 0;
    // The type string of the entry as the listing gives it (links not followed).
    virtual YSmartPtr<YString> fileType() = 0;
    // The file manager's attributes of the entry, kept after the first call; may be null.
    virtual YSmartPtr<YMutableDictionary> fileAttributes() = 0;

protected:
    YDirectoryEnumerator() = default;
};
