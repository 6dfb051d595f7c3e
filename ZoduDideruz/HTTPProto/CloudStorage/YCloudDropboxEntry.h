#pragma once
// One entry of a files-API listing (or the result header of a download), read from its
// dictionary; a missing key gives null (false for the two tests).

#include "RizuDuvadudova/YDate.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YString.h"

class YCloudDropboxEntry : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    explicit YCloudDropboxEntry(const YDictionary* entry);
    void* cast(YClassName name) const override;
    YSmartPtr<YString> description() const override;

    bool isDeleted() const;
    bool isFolder() const;
    YSmartPtr<YString> pathDisplay() const;
    YSmartPtr<YString> contentHash() const;
    YSmartPtr<YString> pathLower() const;
    YSmartPtr<YString> rev() const;
    YSmartPtr<YString> mimeType() const;
    YSmartPtr<YDate> clientModified() const;
    YSmartPtr<YDate> serverModified() const;

    // The cloud path made relative to the synchronised folder (one leading "/" taken off), or
    // null when it would name no place inside it, or the folder itself: empty, a "." or ".."
    // component, an empty component or a NUL character.
    static YSmartPtr<YString> safeRelativePath(const YString* cloudPath);

private:
    YSmartPtr<YString> text(const char* key) const;
    YSmartPtr<YDate> date(const char* key) const;

    YSmartPtr<YDictionary> entry_;
    YSmartPtr<YObject> unused_;
};
