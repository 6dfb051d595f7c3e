#pragma once
// Walks a whole tree below a folder, depth first: `nextObject` gives each item's path relative to
// the folder ("a", "a/b", ...), and `fileAttributes` that item's attributes. Folders are entered
// after they are given; links are given but never followed. Folders that cannot be read are
// given but not entered.

#include "RizuDuvadudova/YEnumerator.h"

#include <vector>

class YDirectoryEnumerator;
class YFileManager;
class YMutableDictionary;
class YString;

class YFileManagerEnumerator : public YEnumerator {
    Y_DECLARE_CLASS_NAME()
public:
    // Walks below `basePath`, whose own entries `top` lists.
    YFileManagerEnumerator(YFileManager* manager, const YString* basePath, YDirectoryEnumerator* top);
    ~YFileManagerEnumerator() override;

    void* cast(YClassName name) const override;

    YSmartPtr<YObject> nextObject() override;
    // The attributes of the item last given; null before the first or when they cannot be read.
    YSmartPtr<YMutableDictionary> fileAttributes() const;

private:
    struct Level {
        YSmartPtr<YDirectoryEnumerator> enumerator;
        YSmartPtr<YString> relativePath;
    };

    YSmartPtr<YFileManager> manager_;
    std::vector<Level> levels_;
    YSmartPtr<YString> basePath_;
    YSmartPtr<YMutableDictionary> attributes_;
    // The folder just given, entered at the next call.
    YSmartPtr<YString> pendingFolder_;

    void enterPendingFolder();
};
