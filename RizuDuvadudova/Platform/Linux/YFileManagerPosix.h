#pragma once
// The file manager over POSIX and Linux calls (lstat/statx, fts, extended attributes).

#include "RizuDuvadudova/YFileManager.h"

#include <cstdint>

class YFileManagerPosix : public YFileManager {
    Y_DECLARE_CLASS_NAME()
public:
    YFileManagerPosix() = default;
    void* cast(YClassName name) const override;

    // Registers this class as the "YFileManager" implementation of the shared factory.
    static void registerClass();
    static YObject* create();

    // The name bytes as a string; null when they are not valid UTF-8.
    static YSmartPtr<YString> stringWithFileSystemRepresentation(const char* bytes, uint64_t length);
    // "kYFilePosixPermissions" of the attributes, 0777 without.
    static uint32_t permissionsFromAttributes(const YDictionary* attributes);

    YResult createDirectoryAtPath(const YString* path, bool withIntermediateDirectories,
                                  const YDictionary* attributes) override;
    bool fileExistsAtPath(const YString* path, bool* isDirectory) override;
    bool isSymbolicLinkAtPath(const YString* path) override;
    YSmartPtr<YMutableDictionary> attributesOfItemAtPath(const YString* path,
                                                         YSmartPtr<YError>* error) override;
    YResult setAttributesOfItemAtPath(const YDictionary* attributes, const YString* path) override;
    YResult removeItemAtPath(const YString* path) override;
    YSmartPtr<YMutableArray> contentsOfDirectoryAtPath(const YString* path,
                                                       YSmartPtr<YError>* error) override;
    YResult openEnumeratorAtPath(const YString* path, YSmartPtr<YDirectoryEnumerator>& enumerator) override;
    YResult copyItemAtPath(const YString* source, const YString* destination) override;
    YResult moveItemAtPath(const YString* source, const YString* destination) override;
    YResult createSymbolicLinkAtPath(const YString* path, const YString* destination) override;
    YResult destinationOfSymbolicLinkAtPath(const YString* path, YSmartPtr<YString>& destination) override;

private:
    YResult createDirectoryWithIntermediates(const YString* path, uint32_t permissions);
    YResult setOneAttribute(const YString* key, YObject* value, const char* path, YResult& remembered);
    YResult removeTree(const char* path);
};
