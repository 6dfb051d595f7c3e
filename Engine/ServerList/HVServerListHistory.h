#pragma once
// The small per-user records the server list keeps beside its entries: the recent servers' UIDs
// and the thumbnails of the entries' last remote screens in the screenshots folder.

#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YSmartPtr.h"
#include "RizuDuvadudova/YString.h"

#include <functional>

class YArray;
class YData;
class YFileStorage;

class HVServerListHistory {
public:
    HVServerListHistory();
    ~HVServerListHistory();
    // Takes the recent servers kept so far and the screenshots folder, which may be null: no
    // thumbnail is then kept.
    void open(const YArray* recentServers, const YString* screenshotsFolder);

    YMutableArray* recentServers() const { return recentServers_; }
    // The text goes to the front of the array, once, and the array keeps at most 10.
    static void moveToFront(YMutableArray* array, const YString* text);
    // Drops the UIDs that are not to be kept; true when one went.
    bool pruneRecentServers(const std::function<bool(const YString*)>& keep);

    bool keepsThumbnails() const { return shotStorage_ != nullptr; }
    // "thumb_<uid>.png"; the UID is a usable one.
    YResult saveThumbnail(const YData* pngData, const YString* uid);
    YSmartPtr<YString> thumbnailPath(const YString* uid) const;
    // The UID's "thumb_" and "screen_" files.
    void deleteThumbnails(const YString* uid);

private:
    YSmartPtr<YMutableArray> recentServers_;
    YSmartPtr<YFileStorage> shotStorage_;
};
