// The small per-user records kept beside the entries: recent servers, the quick-connect history
// and the thumbnails of the entries' last remote screens.

#include "Engine/ServerList/HVServerList.h"

#include "Engine/ServerList/HVCloudSettings.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YResult.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/AppServices/YFileStorage.h"

#include <string>

namespace {

const char* const kHVServerListRecentTag = "ServerList";
constexpr uint64_t kHistoryLength = 10;

// Moves the text to the front of the array, once, and cuts the array to its length.
void moveToFront(YMutableArray* array, const YString* text)
{
    for (uint64_t i = array->count(); i-- > 0;) {
        const YString* element = YCastPtr<YString>(array->objectAtIndex(i));
        if (element && element->isEqualToString(text)) array->removeObjectAtIndex(i);
    }
    array->insertObjectAtIndex(const_cast<YString*>(text), 0);
    while (array->count() > kHistoryLength)
        array->removeObjectAtIndex(array->count() - 1);
}

} // namespace

void HVServerList::addRecentServer(const YString* uid)
{
    if (!uid || (!storedServerWithUID(uid) && !subsettingWithUID(uid))) return;
    moveToFront(recentServers_, uid);
    onRecentServersChanged.call(this, recentServers_);
}

YSmartPtr<YMutableArray> HVServerList::quickConnectHistory() const
{
    YSmartPtr<YAppSettings> store = appSettings();
    YSmartPtr<YArray> stored =
        store ? YCast<YArray>(store->objectForKey(YString::stringWithUTF8String("qcHistory"))) : nullptr;
    return stored ? YMutableArray::arrayWithArray(stored) : YMutableArray::array();
}

void HVServerList::addQuickConnectEntry(const YString* text)
{
    YSmartPtr<YAppSettings> store = appSettings();
    if (!text || !store) return;
    YSmartPtr<YMutableArray> history = quickConnectHistory();
    moveToFront(history, text);
    store->setObjectForKey(history, YString::stringWithUTF8String("qcHistory"));
    store->synchronize();
    onQuickConnectHistoryChanged.call(this);
}

namespace {

// "<prefix><uid>.png" of the shot storage.
YSmartPtr<YString> hvServerListShotName(const char* prefix, const YString* uid)
{
    return YString::stringWithUTF8String((std::string(prefix) + uid->UTF8String() + ".png").c_str());
}

} // namespace

YResult HVServerList::saveThumbnail(const YData* pngData, const HVCommonSettings* settings)
{
    if (!pngData || !shotStorage_) {
        YLog(kHVServerListRecentTag, this, kYLogLevelDebug, "not saving an empty thumbnail");
        return kYResultInvalidArguments;
    }
    YSmartPtr<YString> uid = settings ? settings->serverUid() : nullptr;
    // A subsetting's screen is its computer's: it goes under the cloud entry's UID.
    if (settings && settings->dictionary()->boolForKey(YStr("settings.isSubsetting"))) {
        YSmartPtr<HVCloudSettings> entry = cloudServerWithMachineUID(settings->agentMachineUID());
        uid = entry ? entry->serverUid() : nullptr;
    }
    if (!uid || !isUsableUID(uid)) {
        YLog(kHVServerListRecentTag, this, kYLogLevelDebug, "not saving thumbnail because cloud setting is gone (internet offline?)");
        return kYResultInvalidArguments;
    }
    return shotStorage_->setDataForKey(pngData, hvServerListShotName("thumb_", uid));
}

YSmartPtr<YString> HVServerList::thumbnailPathForUID(const YString* uid) const
{
    if (!uid || !isUsableUID(uid) || !shotStorage_) return nullptr;
    return shotStorage_->existingPathForKey(hvServerListShotName("thumb_", uid));
}

void HVServerList::deleteThumbnails(const HVCommonSettings* settings)
{
    YSmartPtr<YString> uid = settings ? settings->serverUid() : nullptr;
    if (!uid || !isUsableUID(uid) || !shotStorage_) return;
    shotStorage_->removeDataForKey(hvServerListShotName("thumb_", uid));
    shotStorage_->removeDataForKey(hvServerListShotName("screen_", uid));
}

void HVServerList::pruneRecentServers(bool notify)
{
    bool removed = false;
    for (uint64_t i = recentServers_->count(); i-- > 0;) {
        const YString* uid = YCastPtr<YString>(recentServers_->objectAtIndex(i));
        // A subsetting's UID stays while its computer is away: the next machine list may bring it back.
        if (uid && (storedServerWithUID(uid) || isSubsettingUID(uid))) continue;
        recentServers_->removeObjectAtIndex(i);
        removed = true;
    }
    if (removed && notify) onRecentServersChanged.call(this, recentServers_);
}
