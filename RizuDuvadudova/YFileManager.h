#pragma once
// The one service for files and folders: whole files, directories, attributes, removal, copying,
// links and listings. Paths are strings handed to the system as UTF-8. The back end is made by
// the class factory under "YFileManager"; `defaultManager` is its one shared instance.

#include "RizuDuvadudova/YFileAttributes.h"
#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class YClassFactory;
class YData;
class YDictionary;
class YDirectoryEnumerator;
class YError;
class YFileHandle;
class YFileManagerEnumerator;
class YMutableArray;
class YMutableData;
class YMutableDictionary;
class YString;

class YFileManager : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    // The shared instance of the registered implementation; null when none is registered.
    static YSmartPtr<YFileManager> defaultManager();
    static YSmartPtr<YFileManager> sharedManagerWithFactory(YClassFactory* factory);

    // The whole file; empty data for an empty file; null when it cannot be read whole or is over
    // 2 GiB.
    virtual YSmartPtr<YMutableData> contentsAtPath(const YString* path);
    // Replaces the file as a whole: the data goes to a temporary file in the same folder, which is
    // flushed to disk and renamed over the target, keeping an old file's permission bits. On any
    // failure the old file stays as it was. No data: -1 (nothing changes).
    virtual YResult createFileAtPath(const YString* path, const YData* data);
    // Permissions from "kYFilePosixPermissions" of the attributes (0777 without). -5 for a path
    // without components; -1 when a prefix exists but is no directory.
    virtual YResult createDirectoryAtPath(const YString* path, bool withIntermediateDirectories,
                                          const YDictionary* attributes) = 0;
    // A folder for the user alone: made 0700 (and the first missing parent with it); an existing
    // one that others may read or enter is narrowed to the owner's own rights. A link to a folder
    // is left as it is. -1 when the path is no folder.
    YResult createPrivateDirectoryAtPath(const YString* path);
    // Follows links. `isDirectory` may be null.
    virtual bool fileExistsAtPath(const YString* path, bool* isDirectory) = 0;
    // Whether the item itself is a symbolic link.
    virtual bool isSymbolicLinkAtPath(const YString* path);
    // The item's own attributes (links not followed); null, with a YError of the errno result in
    // `error` when given, on failure.
    virtual YSmartPtr<YMutableDictionary> attributesOfItemAtPath(const YString* path,
                                                                 YSmartPtr<YError>* error) = 0;
    // Applies every known key in the dictionary's order; the last failing system call's result,
    // -5 as soon as a date key holds no date or an extended attribute is malformed.
    virtual YResult setAttributesOfItemAtPath(const YDictionary* attributes, const YString* path);
    // A file, link or whole tree; -506 when nothing is there.
    virtual YResult removeItemAtPath(const YString* path) = 0;
    // Entry names ("." and ".." left out) in listing order; null on failure.
    virtual YSmartPtr<YMutableArray> contentsOfDirectoryAtPath(const YString* path,
                                                               YSmartPtr<YError>* error) = 0;
    virtual YSmartPtr<YDirectoryEnumerator> enumeratorAtPath(const YString* path);
    // `enumerator` is replaced only on success.
    virtual YResult openEnumeratorAtPath(const YString* path,
                                         YSmartPtr<YDirectoryEnumerator>& enumerator) = 0;
    // Every item below the folder, depth first, as paths relative to it with their attributes.
    virtual YSmartPtr<YFileManagerEnumerator> recursiveEnumeratorAtPath(const YString* path);
    // Copies a file, link or tree, keeping modes, times and extended attributes; links stay links.
    virtual YResult copyItemAtPath(const YString* source, const YString* destination);
    virtual YResult moveItemAtPath(const YString* source, const YString* destination);
    // Makes `path` a symbolic link whose text is `destination`.
    virtual YResult createSymbolicLinkAtPath(const YString* path, const YString* destination);
    // The link's text as stored, whatever its length.
    virtual YResult destinationOfSymbolicLinkAtPath(const YString* path, YSmartPtr<YString>& destination);
    virtual YResult unlockItemAtPath(const YString* path);
    virtual YResult fileHandleForReadingAtPath(const YString* path, YSmartPtr<YFileHandle>& handle);
    virtual YResult fileHandleForWritingAtPath(const YString* path, YSmartPtr<YFileHandle>& handle);
    virtual YResult fileHandleForAppendingAtPath(const YString* path, YSmartPtr<YFileHandle>& handle);
    // Sandbox bookmarks do not exist on this platform: -1.
    virtual YResult startAccessingSandboxBookmark(const YData* bookmark, YSmartPtr<YString>& path);
    virtual YResult stopAccessingSandboxBookmark(const YData* bookmark);
    virtual YResult pathForSandboxBookmark(const YData* bookmark, YSmartPtr<YString>& path);
    virtual YResult sandboxBookmarkDataForPath(const YString* path, YSmartPtr<YData>& bookmark);

protected:
    YFileManager() = default;
};
