#pragma once
// One file per key in one folder. The key (any text: an entry UID with an extension, a thumbnail
// name) is escaped into the file name; the file holds the bytes stored for the key. No index and
// no cache: every call goes to the file system. Used from one thread at a time.
//
// Escaping, one UTF-16 code unit at a time: a unit is copied when it is not a surrogate half and
// its low byte is an ASCII letter or digit (so U+0141 stays whole); the plain escaping also
// copies " ", "-", "." and "_". Every other unit becomes "%" and two lower-case hex digits below
// 0x100 ("%09", "%e9"), else "%u" and four ("%u0416"), so no two keys share a name and every
// name is valid UTF-8. Files are written under the plain name; the strict name (where the four
// extra characters are escaped too) is looked at second when a file is found.
//
// Keys that are empty or made only of dots would name the folder or its parents: reads give
// none and writes and removals return -5. Only a regular file or a symbolic link itself is ever
// removed, never a folder. A write goes to a temporary file in the folder (its name starts with
// "%t", which no key escapes to) and is renamed over the plain name, so a failed write leaves the
// old file whole; only then is a file under the strict name removed.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

class YData;
class YDate;

class YFileStorage : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YFileStorage() = default;
    void* cast(YClassName name) const override;

    // Keeps the path; creates the folder for the user alone with its missing parents when nothing
    // is there, and narrows an existing one others may use (the file manager's result).
    YResult setFolder(const YString* folder);
    YSmartPtr<YString> folder() const { return folder_; }

    static YSmartPtr<YString> fileNameForKey(const YString* key, bool strict);
    // Null without a folder or for a refused key.
    YSmartPtr<YString> pathForKey(const YString* key, bool strict) const;
    // The plain path when an item is there, else the strict path when one is there, else none.
    YSmartPtr<YString> existingPathForKey(const YString* key) const;

    // The whole file; none when the key has no file or it cannot be read.
    YSmartPtr<YData> dataForKey(const YString* key) const;
    // 0 when every byte is stored; -5 for a refused key or no folder, -1 for no data, -503 when a
    // folder (or a link to one) is at the plain path, or the code of the failing file call.
    YResult setDataForKey(const YData* data, const YString* key);
    // 0, also when the key has no file; -5 for a refused key; -8 when a folder (or a link to one,
    // or another kind of item) is there, which stays; or the code of the failing unlink.
    YResult removeDataForKey(const YString* key);
    YSmartPtr<YDate> modificationDateForKey(const YString* key) const;

    // Empty, or only dots.
    static bool isRefusedKey(const YString* key);

private:
    YSmartPtr<YString> folder_;
};
