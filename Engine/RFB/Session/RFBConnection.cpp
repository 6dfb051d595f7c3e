// The session object: creation, the user interface's operations, the delegate operations and the
// statistics. The thread's start and work (connect, handshake, loop) are in RFBConnectionSession.cpp.

#include "Engine/RFB/Session/RFBConnection.h"

#include "Engine/RFB/Client/RFBClient.h"
#include "Engine/RFB/RFBAppleFileTransferManager.h"
#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "Engine/RFB/Session/HVAppleDrag.h"
#include "Engine/RFB/Decoders/RFBDecoderAppleCursor.h"
#include "Engine/Connectors/HVRemoteConnector.h"
#include "Engine/ServerList/RFBSettings.h"
#include "Engine/ServerList/SSHServerSettings.h"
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "Engine/ViewerScene/MHVPRenderer.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YThread.h"
#include "RizuDuvadudova/YTime.h"
#include "ZoduDideruz/Sockets/YSocketInputStream.h"

namespace {
constexpr const char* kRFBConnectionTag = "RFBConnection";

// A copy of the cursor reduced by the scale (at least 1; 1 copies it as it is).
YSmartPtr<YBitmapGeneric> reducedCursor(const YBitmapGeneric* bitmap, double scale)
{
    YIntSize size = bitmap->size();
    // An empty cursor gives null, and callers then keep the cursor they had.
    if (size.width <= 0 || size.height <= 0) return nullptr;
    // Scales below 1 also end here, so a cursor is never enlarged.
    if (scale <= 1.0) return YCastPtr<YBitmapGeneric>(bitmap->copy().get());
    YSmartPtr<YBitmapGeneric> reduced = YBitmapGeneric::bitmapWithFormat(bitmap->pixelFormat());
    // The division truncates, so a thin cursor could vanish: 3 x 40 at scale 4 would be 0 x 10 and
    // becomes 1 x 10.
    int64_t width = std::max<int64_t>(1, static_cast<int64_t>(size.width / scale));
    int64_t height = std::max<int64_t>(1, static_cast<int64_t>(size.height / scale));
    if (reduced->setSize(width, height) < 0) return nullptr;
    YSmartPtr<YBitmapCanvas> canvas = YBitmapCanvas::create(reduced.get());
    canvas->drawBitmapRect(bitmap, YMakeIntRect(0, 0, size.width, size.height), YMakeIntRect(0, 0, width, height));
    return reduced;
}
} // namespace

const YClassName RFBConnection::kClassName = "RFBConnection";

void RFBConnection::registerClass()
{
    // Registered under the base class's name, so code that asks the factory for an
    // HVRemoteConnection can get this class without knowing it.
    YClassFactory::sharedFactory()->registerImplementation(kClassName, HVRemoteConnection::kClassName,
                                                           &RFBConnection::create, 10);
}

YObject* RFBConnection::create()
{
    return new RFBConnection();
}

RFBConnection::RFBConnection() : appleCursors_(YMake<RFBDecoderAppleCursor>(kYBitmapFormatRGBA32))
{
    YLog(kRFBConnectionTag, this, kYLogLevelInfo, "{%p} create.", static_cast<void*>(this));
    YIntPoint hotspot{0, 0};
    // Starts with the predefined arrow, so there is a cursor with a matching hotspot before the
    // server sends a shape. appleCursors_ is built in the initialiser list because it is needed
    // here.
    YSmartPtr<YBitmapGeneric> arrow = appleCursors_->predefinedCursor(0, &hotspot);
    setCursor(arrow.get(), hotspot, 1.0);
}

RFBConnection::~RFBConnection()
{
    YLog(kRFBConnectionTag, this, kYLogLevelDebug, "{%p} destroy start", static_cast<void*>(this));
    // Does nothing more if the session was cancelled before; otherwise streams and connector are
    // shut down while the members still exist.
    cancel();
    YLog(kRFBConnectionTag, this, kYLogLevelInfo, "{%p} destroy.", static_cast<void*>(this));
}

void* RFBConnection::cast(YClassName name) const
{
    // The result is a bare void pointer, so it must already be the address of the requested type.
    // Each interface is a separate base that can lie at its own offset, hence a static_cast per
    // name. A new interface needs its own branch here.
    if (name == kClassName) return self();
    if (void* base = HVRemoteConnection::cast(name)) return base;
    if (name == MHVRemoteConnectionRFB::kClassName)
        return const_cast<MHVRemoteConnectionRFB*>(static_cast<const MHVRemoteConnectionRFB*>(this));
    if (name == MRFBClientDelegate::kClassName)
        return const_cast<MRFBClientDelegate*>(static_cast<const MRFBClientDelegate*>(this));
    if (name == MHVAppleGestures::kClassName)
        return const_cast<MHVAppleGestures*>(static_cast<const MHVAppleGestures*>(this));
    if (name == MHVClipboardOperations::kClassName)
        return const_cast<MHVClipboardOperations*>(static_cast<const MHVClipboardOperations*>(this));
    if (name == MHVAppleRFBFeatures::kClassName)
        return const_cast<MHVAppleRFBFeatures*>(static_cast<const MHVAppleRFBFeatures*>(this));
    if (name == MHVScreenLocking::kClassName)
        return const_cast<MHVScreenLocking*>(static_cast<const MHVScreenLocking*>(this));
    return nullptr;
}

RFBSettings* RFBConnection::rfbSettings() const
{
    // Null when the settings are of another type; most callers here check for it.
    return YCastPtr<RFBSettings>(static_cast<YObject*>(settings()));
}

int32_t RFBConnection::state() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return stateLocked();
}

int32_t RFBConnection::stateLocked() const
{
    // A pause is not stored in state_ but laid over it, and only while running. With state_ at
    // kStateRunning and a requested pause, the caller sees kStatePauseRequested. Expects the
    // session mutex to be held, as state() does.
    if (state_ != kStateRunning) return state_;
    switch (lifecycle_.pauseState()) {
    case HVSessionLifecycle::PauseState::Requested:
        return kStatePauseRequested;
    case HVSessionLifecycle::PauseState::Paused:
        return kStatePaused;
    case HVSessionLifecycle::PauseState::None:
        break;
    }
    return state_;
}

void RFBConnection::setState(int32_t state)
{
    // A pause holds only the running connection it was asked of.
    state_ = state;
    // Without this, a pause asked of an earlier connection would show up again as soon as state_
    // returned to kStateRunning.
    lifecycle_.clearPause();
}

int64_t RFBConnection::reconnectCount() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return RFBConnectionReconnects::countOf(lifecycle_);
}

double RFBConnection::reconnectDelay() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return lifecycle_.nextDelay();
}

bool RFBConnection::isWaitingToReconnect() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return lifecycle_.isWaitingBeforeAttempt();
}

YSmartPtr<HVGLFrameBufferLayer> RFBConnection::frameBufferLayer() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return updates_.picture().layer();
}

int32_t RFBConnection::keyboardKind() const
{
    // Returns 0 for an Apple server or a host system of "macosx", and 1 otherwise, including when
    // there are no settings.
    RFBSettings* entry = rfbSettings();
    if (!entry) return 1;
    YSmartPtr<YString> host = entry->hostOS();
    if (entry->isAppleServer() || (host && (host->compareCString("macosx", kYStringEncodingUTF8) == 0)))
        return 0;
    return 1;
}

bool RFBConnection::isKeyboardANSI() const
{
    RFBSettings* entry = rfbSettings();
    if (!entry) return false;
    YSmartPtr<YString> type = YCastPtr<YString>(entry->valueForKey(YStr("vnc.keyboardType").get()).get());
    return type && type->isEqualToString(YStr("vnc.keyboardTypeANSI").get());
}

bool RFBConnection::isCancelled() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return cancelledLocked();
}

bool RFBConnection::acceptsSettings(const YObject* settings) const
{
    return YCastPtr<RFBSettings>(const_cast<YObject*>(settings)) != nullptr;
}

void RFBConnection::cancel()
{
    // These locals carry what must be shut down out of the locked block, since the actual
    // cancelling happens after the mutex is released.
    RFBConnectionStreams streams;
    YSmartPtr<HVRemoteConnector> connector;
    YSmartPtr<RFBAppleFileTransferManager> fileTransfer;
    {
        std::lock_guard<YMutexInline> lock(sessionMutex());
        // Only the first caller does the work. A second one returns at once, possibly while the
        // first is still closing the streams.
        if (cancelledLocked()) {
            YLog(kRFBConnectionTag, this, kYLogLevelDebug, "already cancelled");
            return;
        }
        connector = this->connector();
        YLog(kRFBConnectionTag, this, kYLogLevelDebug, "cancelling...");
        // Handlers are dropped before the state changes, so a client event that comes in later
        // finds nobody to notify.
        removeAllCallbacks();
        setState(kStateCancelling);
        lifecycle_.markCancelled();
        streams = streams_;
        fileTransfer = fileTransferManager();
        // The picture is guarded by the session mutex, so it is hidden here and not after the
        // block.
        if (updates_.picture().isShown()) updates_.picture().hide(renderer());
    }
    // Outside the session mutex: a blocked read holds the reader's mutex, and this wakes it. The
    // buffer's writer thread is ended first, and the connector (which closes the socket) last, so
    // that no send is still running on the descriptor when it is closed.
    streams.cancelAll();
    if (fileTransfer) {
        // The mutex is taken again for the file transfers, after the streams have been cancelled
        // and no blocked read can hold things up.
        std::lock_guard<YMutexInline> lock(sessionMutex());
        fileTransfer->cancelAll();
    }
    if (connector) connector->cancel();
    YLog(kRFBConnectionTag, this, kYLogLevelDebug, "cancelled");
}

void RFBConnection::pause()
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    // Only records a request, and only for a running session. Because stateLocked() includes the
    // pause, a second call while one is pending or in effect does nothing.
    if (stateLocked() == kStateRunning) lifecycle_.requestPause();
}

YResult RFBConnection::resume()
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    bool hasPending = false;
    YResult pending = 0;
    switch (lifecycle_.resume(&hasPending, &pending)) {
    case HVSessionLifecycle::PauseState::None:
        // There was no pause to end.
        return kYResultFail;
    case HVSessionLifecycle::PauseState::Requested:
        // The pause had not taken effect yet, so withdrawing the request is enough and no repaint
        // is needed.
        return kYResultOK;
    case HVSessionLifecycle::PauseState::Paused:
        // The picture may have changed on the server during the pause, so the whole of it is asked
        // for again instead of just the next changes.
        updates_.requests().needFullUpdate();
        return kYResultOK;
    }
    return kYResultOK;
}

YSmartPtr<YString> RFBConnection::errorMessage() const
{
    YSmartPtr<RFBClient> client;
    YSmartPtr<YString> kept;
    {
        std::lock_guard<YMutexInline> lock(sessionMutex());
        client = streams_.client();
        kept = streams_.keptServerMessage();
    }
    // The client is asked outside the session mutex; the smart pointer keeps it alive even if the
    // session drops it meanwhile. Its own message wins, and the kept one serves when there is no
    // client or it has none.
    YSmartPtr<YString> message = client ? client->serverMessage() : nullptr;
    return message ? message : kept;
}

bool RFBConnection::isObserveOnly() const
{
    YSmartPtr<RFBClient> client;
    {
        std::lock_guard<YMutexInline> lock(sessionMutex());
        client = streams_.client();
    }
    // False when there is no client yet, or no longer.
    return client && client->isObserveOnly();
}

void RFBConnection::removeAllCallbacks()
{
    // cancel() calls this with the session mutex already held, so that mutex has to be re-entrant.
    // A callback added to this class must also be cleared here, or it could still fire after a
    // cancel.
    std::lock_guard<YMutexInline> lock(sessionMutex());
    needsAuthentication.clear();
    sessionSelectRequested.clear();
    sessionSelectFailed.clear();
    waitingForAccept.clear();
    needsServerApproval.clear();
    onDataRequested.clear();
    onDataSent.clear();
    onPromisesReceived.clear();
    onWaitingForData.clear();
    onDataReceived.clear();
    dragDataReceived.clear();
    localUserClosedConnection.clear();
    displaySleepChanged.clear();
    userInfoReceived.clear();
    onLockStateChanged.clear();
    HVRemoteConnection::removeAllCallbacks();
}

YSmartPtr<YDictionary> RFBConnection::connectionInfo() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    // A paused session gets null as well, because stateLocked() then reports the pause and not
    // kStateRunning.
    if (stateLocked() != kStateRunning) return nullptr;
    YSmartPtr<YMutableDictionary> info = YMutableDictionary::dictionary();
    auto put = [&info](const char* key, YObject* value) { info->setObjectForKey(value, YStr(key).get()); };
    // The counters are the socket's, under whatever streams are layered on it (TLS handshake and
    // record overhead included). A transport with no socket at its bottom (an SSH channel) counts
    // on its own streams.
    YInputStream* in = streams_.countedInput();
    YOutputStream* out = streams_.countedOutput();
    // Looks for a socket stream beneath the layered ones. Both byte counts then come from that one
    // socket, even the one for output.
    YSmartPtr<YSocketInputStream> socketStream = YSocketInputStream::fromStreamChain(in);
    YSmartPtr<YSocket> socket = socketStream ? socketStream->socket() : nullptr;
    if (socket) {
        put("kRemoteConnectionTotalBytesIn", YNumber::numberWithUnsignedLongLong(socket->totalBytesRead()).get());
        put("kRemoteConnectionTotalBytesOut",
            YNumber::numberWithUnsignedLongLong(socket->totalBytesWritten()).get());
    } else {
        if (in) put("kRemoteConnectionTotalBytesIn", YNumber::numberWithUnsignedLongLong(in->bytesRead()).get());
        if (out)
            put("kRemoteConnectionTotalBytesOut", YNumber::numberWithUnsignedLongLong(out->bytesWritten()).get());
    }
    put("kRemoteConnectionEncryption", YStr(streams_.encryptionText(sshHost() != nullptr)).get());
    // How the cloud hub carries a session that goes through it.
    if (YSmartPtr<YString> kind = rfbSettings()->useCloud() ? transportKindName() : nullptr)
        put("kRemoteConnectionCloudConnectionType", kind.get());
    // Without a layer there is no picture to measure, so the size keys are left out instead of
    // being reported as zero.
    if (updates_.picture().layer()) {
        YIntSize size = updates_.picture().size();
        put("kRemoteConnectionPhysWidth", YNumber::numberWithLongLong(size.width).get());
        put("kRemoteConnectionPhysHeight", YNumber::numberWithLongLong(size.height).get());
    }
    return info;
}

void RFBConnection::setSecurityChoice(int32_t securityType, const YString* userName, const YString* password,
                                      bool save)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (RFBSettings* entry = rfbSettings()) {
        // The choice is written to the settings before the waiting session is answered, all under
        // one lock, so the session finds the new credentials when it wakes.
        entry->setSecurityType(securityType);
        switch (securityType) {
        case RFBSettings::kSecurityTypeVNC:
            entry->setVncPassword(password);
            break;
        case RFBSettings::kSecurityTypeApple:
            entry->setAppleUsername(userName, password);
            break;
        case RFBSettings::kSecurityTypeUltraMSLogon:
            entry->setUltraUsername(userName, password);
            break;
        case RFBSettings::kSecurityTypeVeNCryptPlain:
            entry->setPlainUsername(userName, password);
            break;
        // Other security types take no credentials from this call; only the type itself is
        // recorded.
        default:
            break;
        }
        YSmartPtr<YString> type = entry->connectionType();
        if (type && (type->compareCString("connectionTypeVNC", kYStringEncodingUTF8) == 0))
            entry->setNeedStoreAuth(save);
    }
    // Answered even when there are no settings, since the wait for credentials would otherwise go
    // on.
    answerUser(Wait::Credentials);
}

void RFBConnection::rfbClientDidUpdateFramebuffer(RFBClient*, bool complete, YIntRect changed)
{
    // A Lock object instead of a plain guard, because askUser() below is handed it.
    Lock lock(sessionMutex());
    RFBConnectionPicture& picture = updates_.picture();
    // Once the first frame is done, this is the usual path: complete updates are passed to the
    // renderer, partial ones need nothing.
    if (picture.isFirstFrameDone()) {
        if (MHVPRenderer* shownOn = complete ? renderer() : nullptr) shownOn->frameCompleted();
        return;
    }
    // The first full frame after a reconnect ends the series of attempts. The user accepted this
    // session before, so it is not put up for validation again.
    if (complete && lifecycle_.isReconnecting()) {
        picture.setFirstFrameDone(true);
        YLog(kRFBConnectionTag, this, kYLogLevelDebug, "finished reconnect");
        lifecycle_.finishSeries();
        reconnects_.markJustFinished();
        fire(onAutoreconnectFinished);
        return;
    }
    if (complete) {
        // Marked before askUser(), so an update that arrives during the wait takes the short path
        // above and does not ask twice.
        picture.setFirstFrameDone(true);
        lifecycle_.markEstablished();
        askUser(lock, Wait::FrameContinue, [&] { fire(onFramebufferValidated); });
        return;
    }
    YIntSize size = picture.size();
    // Progress is the changed area as a percentage of the picture: 1920 x 108 of 1920 x 1080 gives
    // 10. An empty picture reports nothing, which also avoids dividing by zero.
    int64_t area = size.width * size.height;
    if (area > 0)
        fire(onFramebufferProgress, static_cast<int32_t>(changed.width * changed.height * 100 / area));
}

void RFBConnection::rfbClientDidMoveCursor(RFBClient*, int64_t x, int64_t y)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    RFBSettings* entry = rfbSettings();
    YSmartPtr<YString> type = entry ? entry->serverType() : nullptr;
    // For servers of the type "ultra" the reported position is dropped, and neither the stored
    // pointer nor the listeners change.
    if (type && (type->compareCString("ultra", kYStringEncodingUTF8) == 0)) {
        YLog(kRFBConnectionTag, this, kYLogLevelDebug, "Ignoring ultra cursor update %lld:%lld", static_cast<long long>(x),
             static_cast<long long>(y));
        return;
    }
    // The origin is ignored only while a reconnect has just finished; at other times 0:0 is a real
    // position and passes through.
    if (x == 0 && y == 0 && reconnects_.isJustFinished()) {
        // A server that is new to the connection reports the origin before it knows the pointer.
        YLog(kRFBConnectionTag, this, kYLogLevelDebug, "ignoring first update");
        return;
    }
    const double scale = framebufferScale();
    // Turns server pixels into picture coordinates, cutting off fractions: 301 at scale 2 becomes
    // 150. A scale of zero leaves the values as they are.
    if (scale > 0) {
        x = static_cast<int64_t>(static_cast<double>(x) / scale);
        y = static_cast<int64_t>(static_cast<double>(y) / scale);
    }
    // Stored before the callback, so a handler that reads the position gets the new one.
    setPointerPosition(YIntPoint{x, y});
    fire(onCursorPosition, x, y);
}

double RFBConnection::framebufferScale() const
{
    // Takes no lock itself; the cursor operations call it with the session mutex held.
    return updates_.picture().scale();
}

void RFBConnection::rfbClientDidChangeCursorShape(RFBClient*, YBitmapGeneric* bitmap, int64_t hotspotX,
                                                  int64_t hotspotY, bool scaled)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (!bitmap) return;
    YSmartPtr<YBitmapGeneric> image;
    YIntPoint hotspot{hotspotX, hotspotY};
    const double scale = framebufferScale();
    if (!scaled) {
        // The shape is already in picture size, so the bitmap is only copied and the hotspot kept.
        image = reducedCursor(bitmap, 1.0);
    } else if (scale >= 1.0) {
        image = reducedCursor(bitmap, scale);
        // The hotspot must shrink with the image or clicks would seem off: at scale 2 a 64 x 64
        // cursor with hotspot 10:6 becomes 32 x 32 with 5:3.
        hotspot = YIntPoint{static_cast<int64_t>(hotspotX / scale), static_cast<int64_t>(hotspotY / scale)};
    } else {
        // Below 1 the shape would have to be enlarged, so the predefined arrow replaces it, and
        // the hotspot is overwritten with the arrow's own.
        image = appleCursors_->predefinedCursor(0, &hotspot);
    }
    if (!image) return;
    // The scale is 1.0 because any reduction is already in the bitmap; passing the real scale
    // would apply it twice.
    setCursor(image.get(), hotspot, 1.0);
    fire(onCursorImage, static_cast<YBitmap*>(image.get()), hotspot.x, hotspot.y, 1.0);
}

void RFBConnection::rfbClientDidChangeCursorVisibility(RFBClient*, bool visible)
{
    fire(onCursorVisibility, static_cast<int32_t>(visible));
}

void RFBConnection::rfbClientDidReceiveBell(RFBClient*)
{
    fire(onBell);
}

void RFBConnection::rfbClientDidReceiveTickle(RFBClient*)
{
    // A tickle carries nothing to act on here and changes no session state.
    YLog(kRFBConnectionTag, this, kYLogLevelDebug, "tickle.");
}
