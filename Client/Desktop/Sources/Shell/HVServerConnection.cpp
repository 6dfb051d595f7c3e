#include "Client/Desktop/Sources/Shell/HVServerConnection.h"

#include "Client/Desktop/Sources/Shell/HVPrintable.h"
#include "Client/Desktop/Sources/Models/Settings/HVAppSettingsChanged.h"
#include "Client/Desktop/Sources/Models/Viewer/HVViewerWithActions.h"
#include "Engine/RFB/Session/MHVAppleGestures.h"
#include "Engine/RFB/Session/MHVRemoteConnectionRFB.h"
#include "Engine/Clipboard/HVPasteboardHelper.h"
#include "Engine/RemoteConnection/HVRemoteConnection.h"
#include "Engine/RemoteConnection/HVRemoteConnectionInitArgs.h"
#include "Engine/RemoteConnection/MHVClipboardOperations.h"
#include "Engine/RemoteConnection/MHVScreenLocking.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RDGServerSettings.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/SSHServerSettings.h"
#include "Engine/ViewerScene/MHVPRenderer.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNotificationCenter.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <mutex>

const YClassName HVServerConnection::kClassName = "HVServerConnection";

namespace {

const char* const kHVServerConnectionTag = "ServerConnection";

} // namespace

HVServerConnection::HVServerConnection(MHVServerConnectionDelegate* delegate,
                                       MHVServerConnectionInitDelegate* initDelegate, HVCommonSettings* settings,
                                       HVServerList* serverList)
    : delegates_(delegate, initDelegate), entry_(settings, serverList)
{
    YSmartPtr<YString> name = settings ? settings->name() : nullptr;
    YLog(kHVServerConnectionTag, this, kYLogLevelInfo, "constructor, settings {%p} (%s).", static_cast<void*>(settings),
         HVPrintable(name.get(), "NULL"));
    YNotificationCenter::defaultCenter()->addObserver(
        YMakeSelectorMethod(this, &HVServerConnection::appSettingsChanged), HVAppSettingsChangedName(), nullptr);
    YNotificationCenter::defaultCenter()->addObserver(
        YMakeSelectorMethod(this, &HVServerConnection::localPasteboardModified),
        YStr(HVPasteboardHelper::kLocalPasteboardModifiedNotification).get(), nullptr);
}

HVServerConnection::~HVServerConnection()
{
    YLog(kHVServerConnectionTag, this, kYLogLevelInfo, "destructor.");
    YNotificationCenter::defaultCenter()->removeObserver(this, nullptr, nullptr);
    drop();
}

void* HVServerConnection::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* base = YObject::cast(name)) return base;
    if (name == MObject::kClassName || name == MHVViewerDelegate::kClassName)
        return const_cast<MHVViewerDelegate*>(static_cast<const MHVViewerDelegate*>(this));
    return nullptr;
}

void HVServerConnection::establish(bool shouldCurtain, bool fileTransferOnly)
{
    YLog(kHVServerConnectionTag, this, kYLogLevelInfo, "******** ESTABLISH ********");
    YLog(kHVServerConnectionTag, this, kYLogLevelInfo, "shouldCurtain: %d, FTOnly: %d.", int(shouldCurtain), int(fileTransferOnly));
    // Establishing again (a reconnect) replaces the session that ended.
    if (remoteConnection()) drop();
    setState(kHVServerConnectionEstablishing);
    YSmartPtr<HVRemoteConnectionInitArgs> args = makeInitArgs(fileTransferOnly);
    shouldCurtain_ = shouldCurtain;
    startSession(args);
}

void HVServerConnection::lockScreenForCurtain()
{
    MHVScreenLocking* locking = YCastPtr<MHVScreenLocking>(remoteConnection());
    if (!locking) return;
    locking->setScreenLocked(true, YLocalizedString("Screen locked by Halvane", "Curtain message").get());
}

bool HVServerConnection::startSession(HVRemoteConnectionInitArgs* args)
{
    if (!session_.create(args)) {
        // No protocol takes the entry: the failure takes the error path, with nothing to start.
        YLog(kHVServerConnectionTag, this, kYLogLevelInfo, "no session for this entry.");
        setState(kHVServerConnectionError);
        if (delegates_.connection()) delegates_.connection()->connectionError(this, kYResultFail);
        return false;
    }
    // A player is given its recording before it starts; one that cannot take it fails like a
    // session nothing takes.
    if (isPlayback() && !handOverRecording()) {
        session_.forget();
        setState(kHVServerConnectionError);
        if (delegates_.connection()) delegates_.connection()->connectionError(this, kYResultFail);
        return false;
    }
    // A curtained session asks for the locked screen before it starts.
    if (shouldCurtain_) lockScreenForCurtain();
    shouldCurtain_ = false;
    bindConnection();
    YSmartPtr<YObject> renderer = YClassFactory::sharedFactory()->createInstance(true, MHVPRenderer::kClassName);
    remoteConnection()->setRenderer(YCastPtr<MHVPRenderer>(renderer.get()));
    remoteConnection()->start();
    return true;
}

void HVServerConnection::drop()
{
    if (!remoteConnection()) {
        YLog(kHVServerConnectionTag, this, kYLogLevelDebug, "Die before");
        return;
    }
    YLog(kHVServerConnectionTag, this, kYLogLevelInfo, "******** DROP ********");
    YSmartPtr<HVRemoteConnection> session = session_.release();
    session->cancel();
    // The one list a cancel keeps; without this the session would hold on to this object.
    std::lock_guard<YMutexInline> lock(session->sessionMutex());
    session->onFileClientReady.removeTarget(this);
}

YObject* HVServerConnection::fileManagerWindow() const
{
    return session_.fileTransfer().window();
}

void HVServerConnection::setDeactivated()
{
    YLog(kHVServerConnectionTag, this, kYLogLevelDebug, "setting connection state to deactivated.");
    setState(kHVServerConnectionDeactivated);
    relinquishFocus();
}

void HVServerConnection::framebufferFetched()
{
    if (!viewer_ || hasFetchedFramebuffer_) return;
    viewer_->activate();
    updateKeyboardProfile();
}

void HVServerConnection::attachViewer(HVViewerWithActions* viewer)
{
    YLog(kHVServerConnectionTag, this, kYLogLevelDebug, "attaching viewer {%p}.", static_cast<void*>(viewer));
    viewer_ = viewer;
}

void HVServerConnection::detachViewer()
{
    YLog(kHVServerConnectionTag, this, kYLogLevelDebug, "detaching viewer {%p}.", static_cast<void*>(viewer_));
    viewer_ = nullptr;
}

void HVServerConnection::viewerClosed(YDictionary* windowState)
{
    if (remoteConnection()) remoteConnection()->releaseAllModifiers();
    if (delegates_.connection()) delegates_.connection()->viewerWindowClosed(this, windowState);
}

void HVServerConnection::notifyFirstWindowLoaded()
{
    if (delegates_.connection()) delegates_.connection()->connectionFirstWindowLoaded(this);
}

void HVServerConnection::setObserveMode(bool observe)
{
    YLog(kHVServerConnectionTag, this, kYLogLevelDebug, "setting observeMode to %d.", int(observe));
    if (isObserveOnly_)
        YLog(kHVServerConnectionTag, this, kYLogLevelDebug, "observeMode forced to 1!");
    else
        isObserving_ = observe;
    updateDesktopFlags();
}

void HVServerConnection::updateDesktopFlags()
{
    YLog(kHVServerConnectionTag, this, kYLogLevelDebug, "updating desktop specific flags.");
    if (state_ == kHVServerConnectionDeactivated || !remoteConnection()) return;
    isObserveOnly_ = remoteConnection()->isObserveOnly();
}

void HVServerConnection::setRendererScale(float scale)
{
    YLog(kHVServerConnectionTag, this, kYLogLevelDebug, "renderer view: scale changed: %.3f.", double(scale));
    if (remoteConnection()) remoteConnection()->setServerScale(double(scale));
}

void HVServerConnection::appSettingsChanged(YNotification*)
{
    YLog(kHVServerConnectionTag, this, kYLogLevelDebug, "notification: app settings changed.");
    updateKeyboardProfile();
    if (viewer_) viewer_->appSettingsChanged();
}
