#pragma once
// The directory enumerator over opendir/readdir.

#include "RizuDuvadudova/YDirectoryEnumerator.h"

#include <dirent.h>

class YFileManager;

class YDirectoryEnumeratorPosix : public YDirectoryEnumerator {
    Y_DECLARE_CLASS_NAME()
public:
    explicit YDirectoryEnumeratorPosix(YFileManager* manager);
    ~YDirectoryEnumeratorPosix() override;

    void* cast(YClassName name) const override;

    // Opens the folder and keeps the path: 0 or the errno result.
    YResult openAtPath(const YString* path);

    // Names that are not valid UTF-8 are skipped (with a debug line).
    YSmartPtr<YObject> nextObject() override;
    int64_t fileSize() override;
    YSmartPtr<YString> fileType() override;
    YSmartPtr<YMutableDictionary> fileAttributes() override;

private:
    YSmartPtr<YString> entryPath() const;

    YSmartPtr<YString> path_;
    YSmartPtr<YFileManager> manager_;
    DIR* stream_ = nullptr;
    unsigned char entryType_ = DT_UNKNOWN;
    YSmartPtr<YString> name_;
    YSmartPtr<YMutableDictionary> attributes_;
    int64_t size_ = -1;
};
