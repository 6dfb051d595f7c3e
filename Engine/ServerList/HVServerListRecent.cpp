// The small per-user records kept beside the entries: recent servers, the quick-connect history
// and the thumbnails of the entries' last remote screens.

#include "Engine/ServerList/HVServerList.h"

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
    if (!uid || !storedServerWithUID(uid)) return;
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

YResult HVServerList::saveThumbnail(const YData* pngData, const HVCommonSettings* settings)
{
    YSmartPtr<YString> uid = settings ? settings->serverUid() : nullptr;
    if (!uid || !isUsableUID(uid) || !pngData || !shotStorage_) {
        YLog(kHVServerListRecentTag, this, kYLogLevelDebug, "not saving thumbnail because cloud setting is gone (internet offline?)");
        return kYResultInvalidArguments;
    }
    std::string name = "thumb_" + std::string(uid->UTF8String()) + ".png";
    return shotStorage_->setDataForKey(pngData, YString::stringWithUTF8String(name.c_str()));
}
