// The Apple features of the VNC session around the protocol: the choice between the console and
// a virtual session, the Apple steps of the handshake, the displays the server describes and the
// one the user chose, screen locking, drag and drop, the file copy hooks and the server's notices.
// The geometry the display information brings and server scaling are in
// RFBConnectionGeometry.cpp.

#include "Engine/RFB/Client/RFBClient.h"
#include "Engine/RFB/RFBAppleFileTransferManager.h"
#include "Engine/RFB/Session/HVAppleDrag.h"
#include "Engine/RFB/Session/RFBConnection.h"
#include "Engine/RemoteConnection/HVRemoteConnectionFlags.h"
#include "Engine/ServerList/RFBSettings.h"
#include "Engine/ViewerScene/MHVPRenderer.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YNumber.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"

#include <array>
#include <vector>

namespace {
constexpr const char* kRFBConnectionAppleTag = "RFBConnection";
// These numbers are matched against what the server says it supports. 32 and 34 also stand as
// plain numbers in the list appleHandshakeSteps sends, so a change here has to be made there too.
constexpr int32_t kCommandChangeSessionVisibility = 12;
constexpr int32_t kCommandDragEvent = 14;
constexpr int32_t kCommandSetMode = 10;
constexpr int32_t kCommandDropEvent = 32;
constexpr int32_t kCommandViewerInfo = 33;
constexpr int32_t kCommandFileCopy = 34;
// These are the values sent to the server and kept as the session choice. A negative stored choice
// means that none has been made yet.
constexpr uint8_t kSessionConsole = 0;
constexpr uint8_t kSessionDefault = 1;
constexpr uint8_t kSessionVirtual = 2;

// A null list holds nothing, and an entry without a number under displayId is passed over. The
// number is read unsigned and compared signed, because the entry keeps its display id as a signed
// value.
bool listHoldsId(YArray* displays, int32_t id)
{
    YSmartPtr<YString> key = YString::stringWithUTF8String("displayId");
    for (uint64_t i = 0; displays && i < displays->count(); ++i) {
        YDictionary* entry = YCastPtr<YDictionary>(displays->objectAtIndex(i));
        YNumber* value = entry ? YCastPtr<YNumber>(entry->objectForKey(key.get()).get()) : nullptr;
        if (value && static_cast<int32_t>(value->unsignedIntValue()) == id) return true;
    }
    return false;
}
} // namespace

// Each value is converted to the type the callback list declares, so a caller may pass a plain
// pointer or a derived type.
template <class... Args, class... Values>
void RFBConnection::fireApple(YCallback<HVRemoteConnection*, Args...>& list, Values... values)
{
    // Some callers, such as rfbClientDidReceiveDragEvent, already hold this mutex when they get
    // here, so it has to allow the same thread to take it again.
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (list.isEmpty()) return;
    // Keeps the connection alive through the call, even if a listener lets go of its own
    // reference.
    YSmartPtr<HVRemoteConnection> hold(this);
    list.call(this, static_cast<Args>(values)...);
}

void RFBConnection::resetAppleState()
{
    // The message is carried over with the lock: a session locked with "away" sends that text
    // again when the new connection first reports an unlocked screen.
    apple_.resetForConnect();
    // A lock the user asked for before the first connect is kept for it; a new connection after
    // a drop gets the lock the old one had.
    if (lifecycle_.isReconnecting()) apple_.screenLock().keepForReconnect();
}

// Displays ----------------------------------------------------------------------------------------

void RFBConnection::rfbClientDidReceiveDisplayInfo(RFBClient*, int64_t logicalWidth, int64_t logicalHeight,
                                                   YArray* displays, bool, int64_t physicalWidth,
                                                   int64_t physicalHeight, uint32_t displayId)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    YLog(kRFBConnectionAppleTag, this, kYLogLevelDebug, "received display info.");
    // Runs ahead of the placeholder test, so the entry's list and display id are compared with the
    // server's for every display information that arrives.
    checkDisplayId(displays, displayId);
    // A placeholder the server sends while it has no screen to show changes nothing.
    const bool placeholder = logicalWidth >= kPlaceholderDisplayWidth && logicalHeight == logicalWidth + 4;
    // The height must be exactly the width plus 4. In the tests 6000 x 6004 is a placeholder,
    // while 130 x 96 is a real screen because 96 is not 134.
    if (!placeholder) {
        YSmartPtr<YArray> list(displays);
        // Compared before setDisplays below replaces the old list; afterwards the two would always
        // look equal.
        const bool listChanged = !YObject::equalObjects(apple_.displayList(), list.get());
        if (listChanged && apple_.displayList() && list)
            YLog(kRFBConnectionAppleTag, this, kYLogLevelDebug, "displaylists NOT EQUAL");
        // Must run before the size is read from the renderer below, so that listeners get the
        // rectangle of the new geometry.
        const bool scaled = applyGeometry(logicalWidth, logicalHeight, physicalWidth, physicalHeight) > 0;
        if (listChanged) {
            YLog(kRFBConnectionAppleTag, this, kYLogLevelDebug, "display list changed");
            apple_.setDisplays(list, displayId);
        }
        // Covers a new list that came without a change of geometry. Before the first frame is
        // complete no size is told from here: the handshake's own display information changes the
        // list too, and listeners hear nothing of it.
        if (listChanged && !scaled && stateLocked() > kStateCreated &&
            updates_.picture().isFirstFrameDone()) {
            YIntRect shown = renderer() ? renderer()->desktopRect() : YIntRect{};
            fire(onSizeChanged, shown.width, shown.height);
        }
    }
    // While scaling is active the session asks for no updates. This stands outside the placeholder
    // test, so any display information ends the wait and requests can go on.
    updates_.scale().setActive(false);
}

// The server's current display against the one the entry keeps: a display the user chose that
// the server still offers is asked for again; one that is gone gives way to the server's.
void RFBConnection::checkDisplayId(YArray* displays, uint32_t displayId)
{
    RFBSettings* entry = rfbSettings();
    if (!entry || !displays) return;
    // Holds the old list past setDisplayList, which puts the new one in its place. Only the
    // comparison needs it.
    YSmartPtr<YArray> stored = entry->displayList();
    const bool listChanged = !YObject::equalObjects(stored.get(), displays);
    entry->setDisplayList(displays);
    const int32_t storedId = entry->activeDisplayID();
    const int32_t serverId = static_cast<int32_t>(displayId);
    bool idChanged = false;
    // Two cases from the tests: the entry has 7 and the server offers only 1, so the entry becomes
    // 1 and nothing is sent. The entry has 1 and the server shows 2 but offers both, so 1 is asked
    // for and the entry stays as it is.
    if (serverId != storedId) {
        // The value for all displays stands for no single screen, so it is accepted without being
        // looked up in the list.
        if (storedId == static_cast<int32_t>(RFBSettings::kAllDisplays) || listHoldsId(displays, storedId)) {
            YLog(kRFBConnectionAppleTag, this, kYLogLevelDebug,
                 "apple tells us display id %x, but we have stored another display id %x, setting on remote side",
                 displayId, static_cast<uint32_t>(storedId));
            // A failed request is only logged. The entry keeps the user's display, so the next
            // display information that names another one leads to a new attempt.
            if (YResult r = selectDisplay(storedId); r < 0)
                YLog(kRFBConnectionAppleTag, this, kYLogLevelDebug, "Fail %s:%d with %d (%s)", __FILE__,
                     __LINE__, int(r), YResultMessage(r));
        } else {
            YLog(kRFBConnectionAppleTag, this, kYLogLevelDebug,
                 "we don't have current stored display id, overriding in settings");
            entry->setActiveDisplayID(serverId);
            idChanged = true;
        }
    }
    // Asking the server for the stored display leaves the entry's choice unchanged, so by itself
    // it does not count as a change of settings.
    if ((listChanged || idChanged) && stateLocked() > kStateCreated) fire(onSettingsChanged);
}

YResult RFBConnection::selectDisplay(int32_t displayId)
{
    YSmartPtr<RFBNetworkDest> dest = writer();
    if (!dest) return kYResultNotReady;
    // All displays are asked for with id 0 and the combine flag; a single display goes out with
    // its own id and without the flag.
    if (displayId == static_cast<int32_t>(RFBSettings::kAllDisplays))
        return dest->sendAppleSetDisplayMessage(0, true);
    return dest->sendAppleSetDisplayMessage(static_cast<uint32_t>(displayId), false);
}

// Session selection -------------------------------------------------------------------------------

YResult RFBConnection::selectSession(int32_t command)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    // The user's command is one below the value on the wire: command 0 becomes 1, the default
    // session, and command 1 becomes 2, the virtual one.
    apple_.setSessionChoice(command + 1);
    YLog(kRFBConnectionAppleTag, this, kYLogLevelDebug, "ss command %d", apple_.sessionChoice());
    // Wakes the handshake waiting in selectAppleSession, which reads the choice as soon as it goes
    // on. The choice must therefore be stored first.
    answerUser(Wait::SessionSelect);
    return kYResultOK;
}

// Each round settles on a choice, sends it and reads the server's answer. Only status 0 ends the
// loop with success; a refusal outside a reconnect is told to the user and leads to another round.
// The caller holds the lock, which is given up while messages are sent and read.
YResult RFBConnection::selectAppleSession(Lock& lock, RFBClient* client, YString* consoleUser, bool virtualNotAllowed)
{
    // The name is needed again in later rounds, and the lock is released in between, so a
    // reference is held for the whole loop.
    YSmartPtr<YString> user(consoleUser);
    for (;;) {
        // Tested before the virtual session flag and the listeners, so a reconnect repeats the
        // stored choice, whichever way it was made, and never opens a question.
        if (lifecycle_.isReconnecting()) {
            // The earlier choice stands; asking the user is not possible now.
            if (apple_.sessionChoice() < 0) {
                YLog(kRFBConnectionAppleTag, this, kYLogLevelDebug, "we're in reconnect, session select missing");
                return kResultNeedsUserDuringReconnect;
            }
        } else if (flags() & kHVInitFlagAppleVirtualSession) {
            YLog(kRFBConnectionAppleTag, this, kYLogLevelDebug, "SessionSelect: virtual session forced.");
            apple_.setSessionChoice(kSessionVirtual);
        } else if (!sessionSelectRequested.isEmpty()) {
            RFBSettings* entry = rfbSettings();
            // Tells the listener whether the entry is explicitly set to VNC password security; an
            // entry with no security type set counts as no.
            const bool vncPassword = entry && entry->hasSecurityType() &&
                                     entry->securityType() == RFBSettings::kSecurityTypeVNC;
            if (YResult r = askUser(
                    lock, Wait::SessionSelect,
                    [&] { fire(sessionSelectRequested, user.get(), virtualNotAllowed, vncPassword); });
                r < 0)
                return r;
        } else {
            // With nobody listening there is no one to ask, and waiting for an answer would hold
            // up the handshake.
            apple_.setSessionChoice(kSessionDefault);
        }
        uint8_t choice = static_cast<uint8_t>(apple_.sessionChoice());
        // Only the local copy changes. The stored choice remains the default one, so after a
        // reconnect the same test decides again by what the server allows then.
        if (virtualNotAllowed && choice == kSessionDefault) choice = kSessionConsole;
        if (YResult r = unlocked(lock, [&] { return client->dest()->sendAppleSessionSelectMessage(choice); }); r < 0)
            return r;
        const bool personDecides = choice == kSessionConsole && virtualNotAllowed;
        if (personDecides && !waitingForAccept.isEmpty()) {
            if (lifecycle_.isReconnecting())
                YLog(kRFBConnectionAppleTag, this, kYLogLevelDebug, "warning: waiting for accept in reconnect");
            else
                fire(waitingForAccept);
        }
        // The person at the server's screen takes their time to accept: the server's answer may
        // take the stream's whole time-out, not the silence rule's.
        if (personDecides) streams_.setReadTimeout(kYStreamDefaultTimeout);
        // Starts as a value other than 0, so that only a status really read from the server can
        // count as acceptance.
        int32_t status = -1;
        const YResult acked = unlocked(lock, [&] { return client->processSessionSelectAckMessage(&status); });
        // Put back before the result is looked at, so the shorter limit applies again after a
        // failure and in the next round as well.
        streams_.setReadTimeout(HVServerSilence::kLostAfter);
        if (YResult r = acked; r < 0) {
            YLog(kRFBConnectionAppleTag, this, kYLogLevelDebug, "exception in processSessionSelectAckMessage()");
            return r;
        }
        if (status == 0) return kYResultOK;
        // The user cannot be asked for another choice during a reconnect, so a refusal fails this
        // attempt instead of starting a new round.
        if (lifecycle_.isReconnecting()) {
            YLog(kRFBConnectionAppleTag, this, kYLogLevelDebug, "reconnect: session select error, failing");
            return kResultSessionSelectFailedInReconnect;
        }
        // Waits until the user has answered the failure notice; the next round then puts the
        // question itself again. The tests see "select", "select failed", "select", and then
        // success.
        if (YResult r = askUser(lock, Wait::SessionSelect, [&] { fire(sessionSelectFailed); }); r < 0)
            return r;
    }
}

// The Apple steps of the handshake ----------------------------------------------------------------

YResult RFBConnection::appleHandshakeSteps(Lock& lock, RFBClient* client)
{
    RFBSettings* entry = rfbSettings();
    YSmartPtr<RFBNetworkDest> dest = writer();
    // The messages go out in a fixed order: viewer information, encryption, then mode. Those tied
    // to a command are left out when the server does not support it, and the first failed send
    // ends the handshake steps.
    if (client->isCommandSupported(kCommandViewerInfo)) {
        static constexpr std::array<uint32_t, 8> kValues = {1, 2, 1, 3, 0, 10, 9, 2};
        // The order of the entries does not matter to the receiver: with all three flags set the
        // list ends in 31, 32, 30, 34, and the test server reports 30, 31, 32, 34.
        std::vector<int32_t> commands = {0, 1, 2, 3, 20};
        if (flags() & kHVInitFlagClipboard) commands.push_back(31);
        if (flags() & kHVInitFlagDragAndDrop) commands.push_back(32);
        if (flags() & kHVInitFlagAppleFileTransfer) {
            commands.push_back(30);
            commands.push_back(34);
        }
        if (YResult r = unlocked(lock, [&] { return dest->sendAppleViewerInfoMessage(kValues, commands); }); r < 0) {
            YLog(kRFBConnectionAppleTag, this, kYLogLevelDebug, "exception in sendAppleViewerInfoMessage()");
            return r;
        }
    }
    // A missing mode, or any other than this one, sends no request. The message only asks for
    // encryption; in the tests the stream switches later, once the server has sent its encryption
    // information.
    YSmartPtr<YString> mode = entry->appleEncryptionMode();
    if (mode && mode->compareCString("apple.encryptionMode.allData", kYStringEncodingUTF8) == 0) {
        YLog(kRFBConnectionAppleTag, this, kYLogLevelDebug, "setting encryption mode to ENCRYPT_ALL");
        if (YResult r = unlocked(lock, [&] { return dest->sendAppleSetEncryptionMessage(1, 1); }); r < 0) return r;
    }
    if (client->isCommandSupported(kCommandSetMode)) {
        const uint16_t setMode = (flags() & kHVInitFlagControlMode) ? 2 : 1;
        if (YResult r = unlocked(lock, [&] { return dest->sendAppleSetModeMessage(setMode); }); r < 0) {
            YLog(kRFBConnectionAppleTag, this, kYLogLevelDebug, "exception in sendAppleSetModeMessage()");
            return r;
        }
    }
    // Both commands are needed, since a drag that cannot end in a drop is of no use. dragAllowed
    // reads the flag set here before anything is sent.
    if ((flags() & kHVInitFlagDragAndDrop) && client->isCommandSupported(kCommandDragEvent) &&
        client->isCommandSupported(kCommandDropEvent)) {
        YLog(kRFBConnectionAppleTag, this, kYLogLevelDebug, "setting DnD to enabled.");
        entry->setDraggingAvailable(true);
    }
    // What was known of the lock belongs to the earlier connection. A lock requested before
    // connecting survives this and is settled when the server first reports its state.
    apple_.screenLock().forgetState();
    return kYResultOK;
}

void RFBConnection::makeFileTransferManager(RFBClient* client)
{
    RFBSettings* entry = rfbSettings();
    if (!(flags() & kHVInitFlagAppleFileTransfer) || !entry) return;
    // Dropped before the server's abilities are checked, so a reconnect to a server without file
    // copy does not keep a manager tied to the old connection's writer.
    apple_.setFileTransfer(nullptr);
    if (entry->isAppleServer() && client->isCommandSupported(kCommandFileCopy)) {
        YSmartPtr<YObject> made =
            YClassFactory::sharedFactory()->createInstance(true, RFBAppleFileTransferManager::kClassName);
        // The factory makes the object by class name. If it gives nothing usable the pointer stays
        // null, and file transfer is reported as unavailable below.
        apple_.setFileTransfer(YCastPtr<RFBAppleFileTransferManager>(made.get()));
        if (apple_.fileTransfer()) apple_.fileTransfer()->setUp(writer().get(), entry->name().get());
    }
    // Written in both cases, so a value left from an earlier connection is corrected too.
    entry->setFileTransferAvailable(apple_.fileTransfer() != nullptr);
}

// Lets the manager continue only when the writer has nothing left to send, so file data does not
// pile up in front of other messages. Unlike the methods below, it takes no lock itself.
void RFBConnection::drainFileTransfer()
{
    const YSmartPtr<RFBAppleFileTransferManager>& fileTransfer = apple_.fileTransfer();
    if (fileTransfer && writer() && writer()->isOutputDrained()) fileTransfer->outputDrained();
}

// Returns a counted reference, so the caller can go on using the manager after the lock is
// released, even if a reconnect replaces it meanwhile.
YSmartPtr<RFBAppleFileTransferManager> RFBConnection::fileTransferManager() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return apple_.fileTransfer();
}

bool RFBConnection::isFileTransferReady() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    // Having a manager is not enough: it must also have sessions.
    return apple_.fileTransfer() && apple_.fileTransfer()->hasSessions();
}

// Screen locking ---------------------------------------------------------------------------------

bool RFBConnection::isScreenLockingSupported() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    // Without a reader, as before the first connect, the answer is no, although lockScreen still
    // accepts a request then.
    return reader() && reader()->isCommandSupported(kCommandChangeSessionVisibility);
}

bool RFBConnection::isScreenLockStateKnown() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return apple_.screenLock().isStateKnown();
}

bool RFBConnection::isScreenLocked() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return apple_.screenLock().isLocked();
}

// The result is not passed on; a caller that needs to know whether the request was refused calls
// lockScreen.
void RFBConnection::setScreenLocked(bool locked, const YString* message)
{
    lockScreen(locked, message);
}

YResult RFBConnection::sendLockState(bool locked)
{
    YSmartPtr<RFBNetworkDest> dest = writer();
    if (!dest) return kYResultNotReady;
    // Hiding the session locks it; showing it unlocks.
    return dest->sendAppleChangeSessionVisibilityMessage(locked ? 0 : 1, apple_.screenLock().message());
}

YResult RFBConnection::lockScreen(bool locked, const YString* message)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    // Refused only when a connected server is known to lack the command. Before there is a reader
    // this cannot be known, so the request is kept.
    if (reader() && !reader()->isCommandSupported(kCommandChangeSessionVisibility)) return kYResultFail;
    // A running session sends at once, and asking for the state it already has sends nothing: two
    // lock requests in a row give one message. Before the session runs the request waits for the
    // server's first lock state. All of these count as success.
    switch (apple_.screenLock().request(locked, message, stateLocked() == kStateRunning)) {
    case RFBConnectionScreenLock::Request::AlreadyThere:
        YLog(kRFBConnectionAppleTag, this, kYLogLevelDebug, "screen is already locked or unlocked");
        return kYResultOK;
    case RFBConnectionScreenLock::Request::SendNow:
        YLog(kRFBConnectionAppleTag, this, kYLogLevelDebug, "applying locked or unlocked state");
        return sendLockState(locked);
    case RFBConnectionScreenLock::Request::Delayed:
        break;
    }
    YLog(kRFBConnectionAppleTag, this, kYLogLevelDebug, "delaying locked or unlocked state");
    return kYResultOK;
}

void RFBConnection::rfbClientDidReceiveLockState(RFBClient*, bool locked)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    bool resend = false;
    // A false result means that a waiting request differs from the server's state, so the request
    // is sent and listeners are not told of the outdated state. With a lock waiting, server state
    // 0 sends the lock; server state 1 sends nothing and is reported.
    if (!apple_.screenLock().takeServerState(locked, &resend)) {
        YLog(kRFBConnectionAppleTag, this, kYLogLevelDebug, "lock state pending, reapplying %d", resend ? 1 : 0);
        if (YResult r = sendLockState(resend); r < 0)
            YLog(kRFBConnectionAppleTag, this, kYLogLevelDebug, "Fail %s:%d with %d (%s)", __FILE__, __LINE__, r,
                 YResultMessage(r));
        return;
    }
    if (!onLockStateChanged.isEmpty()) {
        YSmartPtr<HVRemoteConnection> hold(this);
        onLockStateChanged.call(locked);
    }
}

// Drag and drop ----------------------------------------------------------------------------------

HVAppleDrag* RFBConnection::dragObject() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    // The pointer is not counted: the connection owns the object, and the caller must not keep it
    // longer than the connection does.
    return apple_.drag().get();
}

// Has three results, and callers treat them differently: reconnecting is passed on by each of
// them, while plain failure is in some cases turned into success. It takes no lock; callers
// already hold it.
YResult RFBConnection::dragAllowed() const
{
    // Comes first because the entry may still say that dragging is available from the connection
    // that was lost.
    if (lifecycle_.isReconnecting()) return kResultReconnecting;
    RFBSettings* entry = rfbSettings();
    return entry && entry->isDraggingAvailable() && writer() ? kYResultOK : kYResultFail;
}

YResult RFBConnection::startDrag()
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    YResult allowed = dragAllowed();
    if (allowed == kResultReconnecting) return allowed;
    // A drag in a session without the feature quietly does nothing, while drop below returns the
    // failure because the user's data would not arrive.
    if (allowed < 0) return kYResultOK;
    return writer()->sendAppleDragEventMessage(apple_.drag()->startDragSession());
}

YResult RFBConnection::drop()
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (YResult allowed = dragAllowed(); allowed < 0) return allowed;
    // Starts a new session, whose id goes out with the data. The clipboard's file paths stay here
    // until the server's file request asks for them.
    const uint32_t id = apple_.drag()->startDropSession();
    YSmartPtr<YData> scrap = apple_.drag()->clipboard()->appleScrapData();
    return writer()->sendAppleDropEventMessage(id, scrap.get());
}

YResult RFBConnection::dropWithoutData()
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    YResult allowed = dragAllowed();
    if (allowed == kResultReconnecting) return allowed;
    if (allowed < 0) return kYResultOK;
    // Uses the current session id and does not start a new one, so the message belongs to the drag
    // or drop already under way.
    return writer()->sendAppleDropEventMessage(apple_.drag()->sessionId(), nullptr);
}

YResult RFBConnection::retrieveFiles(YObject* serverItems, YObject* localFolder)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    YResult allowed = dragAllowed();
    if (allowed == kResultReconnecting) return allowed;
    // Without the feature or a manager nothing is fetched and the call still succeeds;
    // downloadDraggedFiles reports that case as not ready.
    if (allowed == kYResultOK && apple_.fileTransfer())
        apple_.fileTransfer()->retrieveItems(YCastPtr<YArray>(serverItems), YCastPtr<YString>(localFolder));
    return kYResultOK;
}

YResult RFBConnection::downloadDraggedFiles(const YArray* remotePaths, const YString* localFolder)
{
    {
        // The lock covers only the checks. The block ends before the base class takes over, so the
        // mutex is not held by this method during the download.
        std::lock_guard<YMutexInline> lock(sessionMutex());
        YResult allowed = dragAllowed();
        if (allowed == kResultReconnecting) return allowed;
        if (allowed < 0 || !apple_.fileTransfer()) {
            YLog(kRFBConnectionAppleTag, this, kYLogLevelInfo, "dragged files cannot be downloaded: no file transfer.");
            return kYResultNotReady;
        }
    }
    return MHVAppleRFBFeatures::downloadDraggedFiles(remotePaths, localFolder);
}

void RFBConnection::rfbClientDidReceiveDragEvent(RFBClient*, uint32_t pasteboardSessionId, YData* scrap)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    // A reference of its own keeps the drag object alive while listeners work with it.
    YSmartPtr<HVAppleDrag> drag = apple_.drag();
    // A reply the drag object does not accept ends here and reaches no listener.
    if (!drag || drag->processServerDragReply(pasteboardSessionId, scrap) < 0) return;
    fireApple(dragDataReceived, drag.get());
}

// File copy ---------------------------------------------------------------------------------------

void RFBConnection::rfbClientDidReceiveFileRequest(RFBClient*, YObject* request)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    // Only what the user dropped here goes out: the names a server put into a drag reply are
    // never read back as local files.
    YSmartPtr<YMutableArray> dropped = apple_.drag() ? apple_.drag()->clipboard()->filePaths() : nullptr;
    if (!apple_.fileTransfer() || !dropped || dropped->count() == 0) {
        YLog(kRFBConnectionAppleTag, this, kYLogLevelInfo, "file request without dropped files, ignored.");
        return;
    }
    // The request is the server's folder to copy into, such as /Users/ann/Desktop; which files go
    // there is decided here alone.
    apple_.fileTransfer()->sendItems(dropped.get(), YCastPtr<YString>(request));
}

void RFBConnection::rfbClientDidReceiveFileTransferMessage(RFBClient*, int32_t sessionId, int32_t command,
                                                           YData* payload)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    // Messages that arrive when there is no manager are dropped. The session id and command are
    // converted to the unsigned types routeCommand takes, the command to 16 bits.
    if (apple_.fileTransfer())
        apple_.fileTransfer()->routeCommand(static_cast<uint32_t>(sessionId), static_cast<uint16_t>(command),
                                            payload);
}

// Notices -----------------------------------------------------------------------------------------

void RFBConnection::rfbClientDidReceiveLocalUserClosedConnection(RFBClient*)
{
    fireApple(localUserClosedConnection);
}

void RFBConnection::rfbClientDidChangeDisplaySleep(RFBClient*, bool sleeping)
{
    // The flag is checked before the listeners, so a session opened with it gets neither the sleep
    // nor the wake notice.
    if (flags() & kHVInitFlagNoSleepNotification) return;
    fireApple(displaySleepChanged, sleeping);
}

void RFBConnection::rfbClientDidReceiveUserInfo(RFBClient*, YString* name, YBitmapGeneric* image)
{
    // The cast to the base class gives the type the callback declares. The picture may be absent:
    // in the tests a size of 0 x 0 arrives as a name with no image.
    fireApple(userInfoReceived, name, static_cast<YBitmap*>(image));
}
