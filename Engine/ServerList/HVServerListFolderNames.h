#pragma once
// The names of the server list's files by the UID they carry: the names the list itself read or
// wrote, and the servers folder's names, listed once and kept up to date by the list's own
// writes. A change the list did not make (a file the cloud brought or took, another store)
// makes the folder be listed again when next asked.

#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YSmartPtr.h"
#include "RizuDuvadudova/YString.h"

#include <string>
#include <unordered_map>

class YArray;
class YCloudFileStorage;

class HVServerListFolderNames {
public:
    HVServerListFolderNames();

    // The folder as just listed (null: it could not be).
    void folderListed(const YArray* names);
    void folderChanged();
    // The name the UID's file has, else the folder's first file carrying the UID, else null.
    YSmartPtr<YString> nameForUID(const YString* uid, YCloudFileStorage* store);
    void remember(const YString* uid, const YString* name);
    void forget(const YString* uid);
    // A file the list wrote into the folder.
    void written(const YString* uid, const YString* name);

private:
    const std::unordered_map<std::u16string, YSmartPtr<YString>>& folderIndex(YCloudFileStorage* store);

    YSmartPtr<YMutableDictionary> known_;
    bool folderIndexed_ = false;
    std::unordered_map<std::u16string, YSmartPtr<YString>> folderIndex_;
};
