/*
 * Takes the grid from a list of entries to running sessions and down again. The constructor
 * filters the entries, start reads the properties, opens the viewer and creates one connection per
 * entry, and establishConnections later attaches the renderers and begins the sessions. A
 * connection and its grid item are tied together by index alone, so reconnectItem puts the new
 * connection in the old one's place. The "action" number in a connection's user info decides which
 * buttons its item offers. Closing the window sets dying_, after which connection events are
 * ignored.
 */
#include "Client/Desktop/Sources/Models/MultiViewer/HVMultiViewerController.h"

#include "Client/Desktop/Sources/Models/MultiViewer/HVMVCocoaViewer.h"
#include "Client/Desktop/Sources/Models/MultiViewer/HVMultiViewerConnection.h"
#include "Client/Desktop/Sources/Models/MultiViewer/MHVMultiViewerDispatcher.h"
#include "Engine/RemoteConnection/HVRemoteConnection.h"
#include "Engine/RemoteConnection/MHVScreenLocking.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YPerform.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

const YClassName HVMultiViewerController::kClassName = "HVMultiViewerController";

namespace {

const char* const kHVMultiViewerControllerTag = "MVController";
const char* const kItemStatusContext = "[Desktop] MultiViewer - item status string";
const char* const kErrorLabelContext = "[Desktop] MultiViewer - error label";

YSmartPtr<YString> controllerText(const char* text)
{
    return YString::stringWithUTF8String(text);
}

} // namespace

// A null type is refused just like an unknown one.
bool HVMultiViewerController::isShownType(const YString* type)
{
    return type && (type->isEqualToString(controllerText("connectionTypeVNC")) ||
                    type->isEqualToString(controllerText("connectionTypeHVP")));
}

// A null list admits nothing, and objects that are not RFBServerSettings are passed over without a
// log line. Refused entries leave no gap: from VNC, another type and HVP, the two admitted ones
// get the indexes 0 and 1.
HVMultiViewerController::HVMultiViewerController(YArray* entries, HVServerList* serverList,
                                                 MHVMultiViewerDispatcher* dispatcher)
    : serverList_(serverList), dispatcher_(dispatcher)
{
    for (uint64_t i = 0; entries && i < entries->count(); ++i) {
        auto* entry = YCastPtr<RFBServerSettings>(entries->objectAtIndex(i));
        if (!entry) continue;
        YSmartPtr<YString> type = entry->connectionType();
        if (isShownType(type)) {
            entries_->addObject(entry);
            continue;
        }
        YLog(kHVMultiViewerControllerTag, this, kYLogLevelDebug, "bad conn type: %s.",
             type ? type->UTF8String() : "(null)");
    }
}

HVMultiViewerController::~HVMultiViewerController()
{
    YLog(kHVMultiViewerControllerTag, this, kYLogLevelDebug, "dtor {%p}.", static_cast<void*>(this));
    for (uint64_t i = 0; i < connections_->count(); ++i)
        if (auto* connection = YCastPtr<HVMultiViewerConnection>(connections_->objectAtIndex(i))) connection->drop();
    // From here on itemOf answers -1, so an event that arrives while the window closes finds no
    // item to update.
    dying_ = true;
    if (viewer_) {
        // The bridge must forget the controller before it closes, or closing could call back into
        // an object that is being destroyed.
        viewer_->forgetController();
        viewer_->close();
    }
    viewer_.reset();
}

void* HVMultiViewerController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    // With two base classes the interface pointer can differ from self(), so the conversion to the
    // interface has to happen before the result becomes void*.
    if (name == MHVMultiViewerConnectionDelegate::kClassName || name == MObject::kClassName)
        return const_cast<MHVMultiViewerConnectionDelegate*>(static_cast<const MHVMultiViewerConnectionDelegate*>(this));
    return YObject::cast(name);
}

// The result is neither in the array nor established; start and reconnectItem see to both, in that
// order.
YSmartPtr<HVMultiViewerConnection> HVMultiViewerController::makeConnection(RFBServerSettings* settings)
{
    YSmartPtr<HVMultiViewerConnection> connection =
        YMake<HVMultiViewerConnection>(this, settings, serverList_.get(), properties_.qualityLevel());
    // Starting as busy keeps all three buttons off in updateToolbarForItem until the first
    // complete screen has arrived.
    connection->userInfo()->setObjectForKey(YNumber::numberWithInt(kActionBusy), controllerText("action"));
    return connection;
}

void HVMultiViewerController::setClassFactory(YClassFactory* factory)
{
    factory_ = factory;
}

bool HVMultiViewerController::start()
{
    YLog(kHVMultiViewerControllerTag, this, kYLogLevelDebug, "starting.");
    // Read first, because the viewer's initial dictionary and the quality level of each new
    // connection are taken from these properties.
    properties_.read(serverList_ ? serverList_->appSettings() : YAppSettings::sharedSettings());
    viewer_ = std::make_unique<HVMVCocoaViewer>(this, factory_.get());
    // The item count goes into a separate dictionary, so "initialItemsCount" does not end up among
    // the properties themselves.
    YSmartPtr<YMutableDictionary> initial = YMutableDictionary::dictionaryWithDictionary(properties_.dictionary());
    initial->setObjectForKey(YNumber::numberWithInt(int32_t(entries_->count())), controllerText("initialItemsCount"));
    // On failure no connection has been created yet and started_ stays false.
    if (!viewer_->activate(initial)) {
        YLog(kHVMultiViewerControllerTag, this, kYLogLevelDebug, "viewer failed to activate.");
        viewer_->close();
        return false;
    }
    // Each entry yields exactly one connection, so index i means the same computer in both arrays
    // and in the grid.
    for (uint64_t i = 0; i < entries_->count(); ++i) {
        auto* entry = YCastPtr<RFBServerSettings>(entries_->objectAtIndex(i));
        YSmartPtr<YString> name = entry->name();
        YLog(kHVMultiViewerControllerTag, this, kYLogLevelDebug, "creating connection to %s.",
             name ? name->UTF8String() : "(null)");
        connections_->addObject(makeConnection(entry));
        setItemTitle(int32_t(i), entry);
        setItemStatus(int32_t(i), "Connecting...", true, false);
    }
    updateItemCount(true);
    // A later turn of the main loop: after start has returned.
    YPerformOnMainThread(YMakeSelector(this, &HVMultiViewerController::establishConnections).get(), false);
    started_ = true;
    return true;
}

void HVMultiViewerController::establishConnections()
{
    YLog(kHVMultiViewerControllerTag, this, kYLogLevelDebug, "establishing connections.");
    // The window may have been closed between start and this turn of the main loop;
    // viewerWantsToClose then has set dying_ and reset viewer_.
    if (dying_ || !viewer_) return;
    for (uint64_t i = 0; i < connections_->count(); ++i) {
        // The smart pointer keeps the connection alive through establish, even if an event in the
        // meantime replaces it in the array.
        YSmartPtr<HVMultiViewerConnection> connection(YCastPtr<HVMultiViewerConnection>(connections_->objectAtIndex(i)));
        establishItem(int32_t(i), connection);
    }
}

void HVMultiViewerController::establishItem(int32_t index, HVMultiViewerConnection* connection)
{
    // The renderer is handed over before the session begins. On a reconnect the index is
    // unchanged, so the new connection draws into the same item.
    if (viewer_) connection->setRenderer(viewer_->rendererForItem(index));
    connection->establish();
}

// Null for an index out of range, so callers need just a null test.
HVMultiViewerConnection* HVMultiViewerController::connectionAt(int32_t index) const
{
    if (index < 0 || uint64_t(index) >= connections_->count()) return nullptr;
    return YCastPtr<HVMultiViewerConnection>(connections_->objectAtIndex(uint64_t(index)));
}

void HVMultiViewerController::setItemTitle(int32_t index, RFBServerSettings* settings)
{
    if (!viewer_ || !settings) return;
    YSmartPtr<YString> title = properties_.titlesByAddress() ? settings->address() : settings->name();
    viewer_->setItemTitle(title, index);
}

// Text, spinner and icon are set together, so no part of an earlier status stays behind. The text
// may be null, for instance when no user name is known.
void HVMultiViewerController::setItemStatus(int32_t index, const YString* text, bool spinner, bool icon)
{
    if (!viewer_) return;
    viewer_->setItemSubtitle(text, index);
    viewer_->setItemSpinnerVisible(spinner, index);
    viewer_->setItemIconVisible(icon, index);
}

void HVMultiViewerController::setItemStatus(int32_t index, const char* text, bool spinner, bool icon)
{
    setItemStatus(index, YLocalizedString(text, kItemStatusContext).get(), spinner, icon);
}

// Changes the stored state alone; updateToolbarForItem reads it, so it has to be called afterwards
// for the buttons to follow.
void HVMultiViewerController::setItemAction(int32_t index, int32_t action)
{
    if (HVMultiViewerConnection* connection = connectionAt(index))
        connection->userInfo()->setObjectForKey(YNumber::numberWithInt(action), controllerText("action"));
}

void HVMultiViewerController::updateToolbarForItem(int32_t index)
{
    HVMultiViewerConnection* connection = connectionAt(index);
    if (!connection || !viewer_) return;
    auto* action = YCastPtr<YNumber>(connection->userInfo()->objectForKey(controllerText("action")));
    HVRemoteConnection* session = connection->remoteConnection();
    // Each right builds on the one before. A connected item with an observe-only session gives
    // true, false, false; a busy or failed item gives false for all three.
    const bool observe = action && action->intValue() == kActionConnected;
    const bool control = observe && session && !session->isObserveOnly();
    MHVScreenLocking* locking = connection->screenLocking();
    const bool curtain = control && locking && locking->isScreenLockingSupported();
    viewer_->setConnectControlsEnabled(observe, control, curtain, index);
}

void HVMultiViewerController::updateItemCount(bool afterStart)
{
    if (!viewer_) return;
    if (connections_->count() == 0) {
        // The longer text fits the moment after start, when an empty grid can mean that the
        // constructor refused all entries.
        const char* text = afterStart ? "No suitable computers. You can only observe over VESK or VNC connections."
                                      : "No computers";
        viewer_->setErrorString(YLocalizedString(text, kErrorLabelContext));
    } else {
        viewer_->setErrorString(nullptr);
    }
    viewer_->setItemCount(int64_t(connections_->count()), false);
}

void HVMultiViewerController::reconnectItem(int32_t index)
{
    HVMultiViewerConnection* old = connectionAt(index);
    if (!old) return;
    YLog(kHVMultiViewerControllerTag, this, kYLogLevelDebug, "reconnecting.");
    setItemStatus(index, "Reconnecting...", true, false);
    HVRemoteConnection* session = old->remoteConnection();
    // Either way the settings are a copy, so clearing the credentials below leaves the old
    // connection's settings alone.
    YSmartPtr<RFBServerSettings> settings = session ? session->settingsCopy() : RFBServerSettings::copyOf(old->settings());
    if (!settings) return;
    // Without this the new session would offer the refused credentials again.
    settings->clearCredentials();
    YSmartPtr<HVMultiViewerConnection> keepOld(old);
    YSmartPtr<HVMultiViewerConnection> connection = makeConnection(settings);
    // The old connection leaves the array before it is dropped, so a late event from it gets -1
    // from itemOf and cannot overwrite the status of its successor. keepOld is needed because the
    // array's reference goes away here.
    connections_->replaceObjectAtIndex(uint64_t(index), connection);
    old->drop();
    establishItem(index, connection);
    updateToolbarForItem(index);
}

// The dispatcher is the app: it opens a regular viewer for an item and forgets the controller once
// its window closes.
void HVMultiViewerController::connectItem(int32_t index, bool observe, bool curtain)
{
    if (dying_) return;
    HVMultiViewerConnection* connection = connectionAt(index);
    if (!connection || !dispatcher_) return;
    YSmartPtr<RFBServerSettings> settings = settingsToKeep(connection);
    if (settings) dispatcher_->connectToServer(settings, observe, curtain);
}

void HVMultiViewerController::viewerWantsToClose()
{
    YLog(kHVMultiViewerControllerTag, this, kYLogLevelDebug, "viewer: want to close.");
    // The dispatcher may release the last reference in removeMultiViewerController; the hold puts
    // off destruction until this method is done.
    YSmartPtr<HVMultiViewerController> hold(this);
    // Set before the viewer goes, so a pending establishConnections returns at once. The
    // connections themselves are dropped later, in the destructor.
    dying_ = true;
    viewer_.reset();
    if (dispatcher_) dispatcher_->removeMultiViewerController(this);
}
