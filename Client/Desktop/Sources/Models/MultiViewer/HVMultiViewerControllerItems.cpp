// The user's actions on items (open in a regular viewer, remove, scale, select, double-click,
// drop more computers) and the changes of the multi-viewer's settings.

#include "Client/Desktop/Sources/Models/MultiViewer/HVMultiViewerController.h"

#include "Client/Desktop/Sources/Models/MultiViewer/HVMVCocoaViewer.h"
#include "Client/Desktop/Sources/Models/MultiViewer/HVMultiViewerConnection.h"
#include "Client/Desktop/Sources/Models/MultiViewer/MHVMultiViewerDispatcher.h"
#include "Engine/RemoteConnection/HVRemoteConnection.h"
#include "Engine/ServerList/HVCloudSettings.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include <cstring>

namespace {

const char* const kHVMultiViewerControllerItemsTag = "MVController";

YSmartPtr<YString> itemText(const char* text)
{
    return YString::stringWithUTF8String(text);
}

const char* printable(const YString* text)
{
    return text ? text->UTF8String() : "(null)";
}

} // namespace

YSmartPtr<RFBServerSettings> HVMultiViewerController::settingsToKeep(HVMultiViewerConnection* connection) const
{
    HVRemoteConnection* session = connection->remoteConnection();
    YSmartPtr<RFBServerSettings> settings =
        session ? session->settingsCopy() : RFBServerSettings::copyOf(connection->settings());
    if (!settings) return nullptr;
    YSmartPtr<HVCommonSettings> stored = serverList_ ? serverList_->storedServerWithUID(settings->serverUid()) : nullptr;
    auto* entry = YCastPtr<RFBServerSettings>(stored.get());
    for (const char* key : HVMultiViewerConnection::kQualityKeys) {
        YSmartPtr<YString> name = itemText(key);
        YSmartPtr<YObject> own = entry ? entry->valueForKey(name) : nullptr;
        settings->setValueForKey(own, name);
    }
    return settings;
}

void HVMultiViewerController::itemObserve(int32_t index)
{
    YLog(kHVMultiViewerControllerItemsTag, this, kYLogLevelDebug, "viewer: observe %d.", index);
    connectItem(index, true, false);
}

void HVMultiViewerController::itemControl(int32_t index)
{
    YLog(kHVMultiViewerControllerItemsTag, this, kYLogLevelDebug, "viewer: control %d.", index);
    connectItem(index, false, false);
}

void HVMultiViewerController::itemCurtain(int32_t index)
{
    YLog(kHVMultiViewerControllerItemsTag, this, kYLogLevelDebug, "viewer: curtain %d.", index);
    connectItem(index, false, true);
}

void HVMultiViewerController::itemRemoved(int32_t index)
{
    YLog(kHVMultiViewerControllerItemsTag, this, kYLogLevelDebug, "viewer: item removed %d.", index);
    if (dying_ || index < 0) return;
    HVMultiViewerConnection* connection = connectionAt(index);
    if (!connection) return;
    connection->drop();
    connections_->removeObjectAtIndex(uint64_t(index));
    updateItemCount(false);
}

void HVMultiViewerController::itemScaleChanged(int32_t index, float scale)
{
    YLog(kHVMultiViewerControllerItemsTag, this, kYLogLevelDebug, "viewer: item scale changed %d.", index);
    if (dying_) return;
    if (HVMultiViewerConnection* connection = connectionAt(index)) connection->setServerScale(scale);
}

void HVMultiViewerController::itemSelectionChanged(int32_t index)
{
    YLog(kHVMultiViewerControllerItemsTag, this, kYLogLevelDebug, "viewer: selection changed %d.", index);
    if (dying_ || !viewer_) return;
    if (index < 0) {
        viewer_->setConnectControlsEnabled(false, false, false, -1);
        viewer_->setRemoveEnabled(false);
        return;
    }
    updateToolbarForItem(index);
    viewer_->setRemoveEnabled(true);
}

void HVMultiViewerController::itemDoubleClicked(int32_t index)
{
    YLog(kHVMultiViewerControllerItemsTag, this, kYLogLevelDebug, "viewer: item double-clicked %d.", index);
    if (dying_) return;
    HVMultiViewerConnection* connection = connectionAt(index);
    if (!connection) return;
    auto* action = YCastPtr<YNumber>(connection->userInfo()->objectForKey(itemText("action")));
    const int32_t state = action ? action->intValue() : kActionBusy;
    if (state == kActionFailed) return reconnectItem(index);
    // A connected tile opens in a viewer of its own, as the toolbar's Connect in Control Mode.
    if (state == kActionConnected) itemControl(index);
}

YSmartPtr<RFBServerSettings> HVMultiViewerController::droppedSettings(const YString* uid) const
{
    YSmartPtr<HVCommonSettings> found = serverList_ ? serverList_->serverWithUID(uid) : nullptr;
    if (!found) {
        YLog(kHVMultiViewerControllerItemsTag, this, kYLogLevelWarn, "common settings not found: %s!", printable(uid));
        return nullptr;
    }
    YSmartPtr<RFBServerSettings> settings(YCastPtr<RFBServerSettings>(found.get()));
    if (auto* cloud = YCastPtr<HVCloudSettings>(found.get())) settings = cloud->defaultSubsetting();
    if (!settings)
        YLog(kHVMultiViewerControllerItemsTag, this, kYLogLevelWarn, "settings not found: %s!", printable(uid));
    return settings;
}

void HVMultiViewerController::serversDropped(YArray* uids)
{
    YLog(kHVMultiViewerControllerItemsTag, this, kYLogLevelDebug, "viewer: servers dropped.");
    if (dying_ || !viewer_) return;
    YSmartPtr<YMutableArray> shown = YMutableArray::array();
    for (uint64_t i = 0; i < connections_->count(); ++i) {
        auto* connection = YCastPtr<HVMultiViewerConnection>(connections_->objectAtIndex(i));
        if (YSmartPtr<YString> uid = connection->settings() ? connection->settings()->serverUid() : nullptr)
            shown->addObject(uid);
    }
    for (uint64_t i = 0; uids && i < uids->count(); ++i) {
        auto* uid = YCastPtr<YString>(uids->objectAtIndex(i));
        if (!uid || shown->containsObject(uid)) continue;
        YSmartPtr<RFBServerSettings> settings = droppedSettings(uid);
        if (!settings) continue;
        YSmartPtr<YString> type = settings->connectionType();
        if (!isShownType(type)) {
            YLog(kHVMultiViewerControllerItemsTag, this, kYLogLevelDebug, "bad conn type: %s.", printable(type));
            continue;
        }
        YSmartPtr<HVMultiViewerConnection> connection = makeConnection(settings);
        connections_->addObject(connection);
        shown->addObject(uid);
        const int32_t index = int32_t(connections_->count() - 1);
        viewer_->setItemCount(int64_t(connections_->count()), true);
        setItemTitle(index, settings);
        setItemStatus(index, "Connecting...", true, false);
        establishItem(index, connection);
    }
    updateItemCount(false);
}

void HVMultiViewerController::setProperty(const YString* key, YObject* value)
{
    YLog(kHVMultiViewerControllerItemsTag, this, kYLogLevelDebug, "viewer: set property %s.", printable(key));
    if (dying_ || !key) return;
    auto* number = YCastPtr<YNumber>(value);
    YSmartPtr<YAppSettings> app = serverList_ ? serverList_->appSettings() : YAppSettings::sharedSettings();
    properties_.store(key, value, app);
    const std::string name = key->UTF8String();
    if (number && name == "multiViewerServerTitleType") {
        for (uint64_t i = 0; i < connections_->count(); ++i) {
            auto* connection = YCastPtr<HVMultiViewerConnection>(connections_->objectAtIndex(i));
            if (HVRemoteConnection* session = connection->remoteConnection())
                setItemTitle(int32_t(i), session->settingsCopy());
        }
    } else if (number && name == "multiViewerImageQuality") {
        for (uint64_t i = 0; i < connections_->count(); ++i)
            YCastPtr<HVMultiViewerConnection>(connections_->objectAtIndex(i))->setQualityLevel(number->intValue());
    }
    if (app) app->synchronize();
}
