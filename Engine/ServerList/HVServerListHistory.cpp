#include "Engine/ServerList/HVServerListHistory.h"

#include "RizuDuvadudova/YData.h"
#include "ZoduDideruz/AppServices/YFileStorage.h"

#include <string>

namespace {

constexpr uint64_t kHVServerListHistoryLength = 10;

// "<prefix><uid>.png" of the shot storage.
YSmartPtr<YString> hvServerListShotName(const char* prefix, const YString* uid)
{
    return YString::stringWithUTF8String((std::string(prefix) + uid->UTF8String() + ".png").c_str());
}

} // namespace

HVServerListHistory::HVServerListHistory() : recentServers_(YMutableArray::array()) {}

void HVServerListHistory::open(const YArray* recentServers, const YString* screenshotsFolder)
{
    recentServers_ = recentServers ? YMutableArray::arrayWithArray(recentServers) : YMutableArray::array();
    shotStorage_ = nullptr;
    if (!screenshotsFolder) return;
    shotStorage_ = YMake<YFileStorage>();
    shotStorage_->setFolder(screenshotsFolder);
}

HVServerListHistory::~HVServerListHistory() = default;

void HVServerListHistory::moveToFront(YMutableArray* array, const YString* text)
{
    for (uint64_t i = array->count(); i-- > 0;) {
        const YString* element = YCastPtr<YString>(array->objectAtIndex(i));
        if (element && element->isEqualToString(text)) array->removeObjectAtIndex(i);
    }
    array->insertObjectAtIndex(const_cast<YString*>(text), 0);
    while (array->count() > kHVServerListHistoryLength)
        array->removeObjectAtIndex(array->count() - 1);
}

bool HVServerListHistory::pruneRecentServers(const std::function<bool(const YString*)>& keep)
{
    bool removed = false;
    for (uint64_t i = recentServers_->count(); i-- > 0;) {
        const YString* uid = YCastPtr<YString>(recentServers_->objectAtIndex(i));
        if (uid && keep(uid)) continue;
        recentServers_->removeObjectAtIndex(i);
        removed = true;
    }
    return removed;
}

YResult HVServerListHistory::saveThumbnail(const YData* pngData, const YString* uid)
{
    if (!shotStorage_) return kYResultInvalidArguments;
    return shotStorage_->setDataForKey(pngData, hvServerListShotName("thumb_", uid));
}

YSmartPtr<YString> HVServerListHistory::thumbnailPath(const YString* uid) const
{
    if (!shotStorage_) return nullptr;
    return shotStorage_->existingPathForKey(hvServerListShotName("thumb_", uid));
}

void HVServerListHistory::deleteThumbnails(const YString* uid)
{
    if (!shotStorage_) return;
    shotStorage_->removeDataForKey(hvServerListShotName("thumb_", uid));
    shotStorage_->removeDataForKey(hvServerListShotName("screen_", uid));
}
