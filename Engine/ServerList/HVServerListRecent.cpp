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

} // namespace

void HVServerList::openHistory(const YArray* recentServers, const YString* screenshotsFolderPath)
{
    history_.open(recentServers, screenshotsFolderPath);
}

void HVServerList::addRecentServer(const YString* uid)
{
    if (!uid || (!storedServerWithUID(uid) && !subsettingWithUID(uid))) return;
    history_.moveToFront(history_.recentServers(), uid);
    onRecentServersChanged.call(this, history_.recentServers());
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
    HVServerListHistory::moveToFront(history, text);
    store->setObjectForKey(history, YString::stringWithUTF8String("qcHistory"));
    store->synchronize();
    onQuickConnectHistoryChanged.call(this);
}

YResult HVServerList::saveThumbnail(const YData* pngData, const HVCommonSettings* settings)
{
    if (!pngData || !history_.keepsThumbnails()) {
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
    return history_.saveThumbnail(pngData, uid);
}

YSmartPtr<YString> HVServerList::thumbnailPathForUID(const YString* uid) const
{
    if (!uid || !isUsableUID(uid)) return nullptr;
    return history_.thumbnailPath(uid);
}

void HVServerList::deleteThumbnails(const HVCommonSettings* settings)
{
    YSmartPtr<YString> uid = settings ? settings->serverUid() : nullptr;
    if (!uid || !isUsableUID(uid)) return;
    history_.deleteThumbnails(uid);
}

void HVServerList::pruneRecentServers(bool notify)
{
    // A subsetting's UID stays while its computer is away: the next machine list may bring it back.
    bool removed = history_.pruneRecentServers(
        [this](const YString* uid) { return storedServerWithUID(uid) || isSubsettingUID(uid); });
    if (removed && notify) onRecentServersChanged.call(this, history_.recentServers());
}
