/*
 * Keeps the account's machine list current over a shared session. A "machinelist" request comes
 * first, and its answer starts a chain of long polls that each finished or timed-out poll renews
 * while the scanner is started and signed in. Session changes either reload or cancel everything
 * and announce an empty list. Machine edits, group edits and chat run beside the poll as pending
 * requests. Each answer is checked against the requests still held, so a late one from a cancelled
 * request is ignored.
 */
#include "Engine/NetScanner/HVNetScannerInet.h"

#include "RizuDuvadudova/YArrayIterator.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YDate.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNotificationCenter.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

const YClassName HVNetScannerInet::kClassName = "HVNetScannerInet";

namespace {

constexpr const char* kHVNetScannerInetTag = "HVNetScannerInet";
// The service holds a long poll open for up to this long before it answers "timeout".
constexpr double kHVNetScannerInetPollTimeout = 300.0;

// A message without a name matches nothing.
bool hvNetScannerInetNameIs(const HVGSMessage* message, const char* name)
{
    YSmartPtr<YString> text = message->name();
    return text && text->isEqualToString(YStr(name));
}

} // namespace

YSmartPtr<HVNetScannerInet> HVNetScannerInet::create(HVServerList* owner)
{
    return YMake<HVNetScannerInet>(owner, HVGSConnection::sharedConnection().get());
}

// An instance made through the class factory has no owner list, unlike one from create().
YObject* HVNetScannerInet::createInstance()
{
    return new HVNetScannerInet(nullptr, HVGSConnection::sharedConnection().get());
}

void HVNetScannerInet::registerClass()
{
    YClassFactory::sharedFactory()->registerClass(kClassName, createInstance);
}

// Starts from the session's present state, so the first notification is compared with what was
// true at construction. Without a session it counts as not connected.
HVNetScannerInet::HVNetScannerInet(HVServerList* owner, HVGSConnection* session)
    : owner_(owner), session_(session),
      lastConnectionState_(session ? session->connectionState() : kHVGSConnectionStateNoConnection),
      updateTimestamp_(wallClockNow()), pendingRequests_(YMutableArray::array())
{
    YNotificationCenter::defaultCenter()->addObserver(
        YMakeSelectorMethod(this, &HVNetScannerInet::handleSessionStateChange).get(),
        YStr(kHVGSConnectionChangeStateNotification).get(), nullptr);
}

HVNetScannerInet::~HVNetScannerInet()
{
    // Unregistered before the requests go, so a session change can no longer reach an object that
    // is being destroyed.
    YNotificationCenter::defaultCenter()->removeObserver(this, nullptr, nullptr);
    cancelRequests();
}

void* HVNetScannerInet::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* found = YObject::cast(name)) return found;
    // The cast to MHVChatDelegate must come before the conversion to void*, which keeps no type:
    // with several bases that part of the object may lie at another address than the object
    // itself.
    if (name == MHVChatDelegate::kClassName || name == MObject::kClassName)
        return const_cast<MHVChatDelegate*>(static_cast<const MHVChatDelegate*>(this));
    return nullptr;
}

double HVNetScannerInet::wallClockNow()
{
    return YDate::date()->timeIntervalSince1970();
}

void HVNetScannerInet::start()
{
    // A second start must not reload, as that would cancel the running poll and fetch the whole
    // list again.
    if (started_) return;
    // Set before reload(), which stops short of any request while it is false.
    started_ = true;
    reload();
}

// Calls none of the list or state handlers itself, so listeners are not told of an empty list
// here.
void HVNetScannerInet::stop()
{
    started_ = false;
    cancelRequests();
}

bool HVNetScannerInet::isConnected() const
{
    return session_ && session_->isConnected();
}

bool HVNetScannerInet::isLoggedIn() const
{
    return isSignedIn();
}

bool HVNetScannerInet::isSignedIn() const
{
    return isConnected() && session_->loginState() == kHVGSLoginStateLoggedIn;
}

int32_t HVNetScannerInet::cloudState() const
{
    if (!session_) return kCloudStateWaiting;
    return cloudStateFor(session_->connectionState(), session_->loginState(), machineListReceived_);
}

// The login state matters only while connected or connecting; otherwise the connection state
// decides alone. Connected and logged in gives kCloudStateLoadingList until the first list
// arrives, then kCloudStateListed.
int32_t HVNetScannerInet::cloudStateFor(HVGSConnectionState connection, HVGSLoginState login, bool listReceived)
{
    switch (connection) {
    case kHVGSConnectionStateConnected:
        if (login == kHVGSLoginStateNoLogin) return kCloudStateNoLogin;
        if (login == kHVGSLoginStateWrongLogin) return kCloudStateWrongLogin;
        if (login == kHVGSLoginStateLoggedIn) return listReceived ? kCloudStateListed : kCloudStateLoadingList;
        if (login == kHVGSLoginStateLoggingOut) return kCloudStateLoggingOut;
        // Any login state not named above counts as logging in.
        return kCloudStateLoggingIn;
    case kHVGSConnectionStateConnecting:
        return login == kHVGSLoginStateLoggingIn ? kCloudStateConnectingLogin : kCloudStateConnecting;
    case kHVGSConnectionStateUpgradeRequired:
        return kCloudStateUpgradeRequired;
    case kHVGSConnectionStateServerError:
        return kCloudStateServerError;
    case kHVGSConnectionStateSSLError:
        return kCloudStateSSLError;
    case kHVGSConnectionStateProxyError:
        return kCloudStateProxyError;
    default:
        return kCloudStateWaiting;
    }
}

// Includes the listed and waiting states, but not plain kCloudStateConnecting, although that one
// shares its text with kCloudStateConnectingLogin.
bool HVNetScannerInet::isCloudBusyCode(int32_t code)
{
    return code == kCloudStateLoadingList || code == kCloudStateListed || code == kCloudStateConnectingLogin ||
           code == kCloudStateWaiting;
}

// Returns null for a code without a text of its own, so callers have to allow for that.
YSmartPtr<YString> HVNetScannerInet::cloudStateText(int32_t code)
{
    const char* const comment = "Cloud account state in the sidebar";
    switch (code) {
    case kCloudStateWrongLogin:
        return YLocalizedString("Wrong login", comment);
    case kCloudStateLoadingList:
    case kCloudStateConnectingLogin:
    case kCloudStateConnecting:
        return YLocalizedString("Connecting...", comment);
    case kCloudStateLoggingOut:
        return YLocalizedString("Logging out...", comment);
    case kCloudStateUpgradeRequired:
        return YLocalizedString("Update required", comment);
    case kCloudStateServerError:
        return YLocalizedString("Server error", comment);
    case kCloudStateSSLError:
        return YLocalizedString("SSL error", comment);
    case kCloudStateProxyError:
        return YLocalizedString("Proxy error", comment);
    case kCloudStateWaiting:
        return YLocalizedString("Waiting for network...", comment);
    default:
        return nullptr;
    }
}

void HVNetScannerInet::handleSessionStateChange(YNotification*)
{
    // The handlers called below may drop the last outside reference to this object.
    YSmartPtr<HVNetScannerInet> keep = this;
    if (!session_) return;
    const HVGSConnectionState state = session_->connectionState();
    // A null state name must not reach %s, hence the question marks.
    YLog(kHVNetScannerInetTag, this, kYLogLevelDebug, "GS conn state: %s, login state: %s.",
         session_->connectionStateName() ? session_->connectionStateName() : "?",
         session_->loginStateName() ? session_->loginStateName() : "?");
    if (isSignedIn()) {
        // Comes before onStateChanged, so its handlers no longer see the old list counted as
        // received. If the scanner is not started, reload() only cancels.
        reload();
        onStateChanged.call();
    } else if (!(state == kHVGSConnectionStateConnecting && lastConnectionState_ == kHVGSConnectionStateNoConnection)) {
        // Reached on any change without a sign-in, save the step from no connection to connecting.
        // That step has no list to take back, so only the remembered state moves on.
        cancelRequests();
        announceNoList();
        onStateChanged.call();
    }
    // Also updated when the change was skipped above, since the next notification is judged
    // against it.
    lastConnectionState_ = state;
}

// The false flag tells this placeholder from a list the service really sent, which may be empty
// too.
void HVNetScannerInet::announceNoList()
{
    onMachines.call(this, false, YMutableArray::array().get());
}

void HVNetScannerInet::reload()
{
    // Cancels even when not started, so an old answer cannot arrive after the reload.
    cancelRequests();
    if (!started_) return;
    if (!isSignedIn()) {
        announceNoList();
        return;
    }
    // Keeping the sign-in (the owner's keychain item) comes with the server list's cloud
    // operations; the session holds it meanwhile.
    announceNoList();
    YLog(kHVNetScannerInetTag, this, kYLogLevelDebug, "requesting machine list");
    machineListRequest_ = session_->newMessage(YStr("machinelist"), nullptr, false);
    // Handlers are attached and the member set before send(), because the handlers accept only the
    // message held in machineListRequest_.
    machineListRequest_->finishedHandlers.add(this, &HVNetScannerInet::handleMachineList);
    machineListRequest_->refusedHandlers.add(this, &HVNetScannerInet::refuseMachineList);
    machineListRequest_->send();
}

void HVNetScannerInet::cancelRequests()
{
    // Loops over the addresses of the members, so that the members themselves are cleared and not
    // copies of them.
    for (YSmartPtr<HVGSMessage>* message : {&machineListRequest_, &updateRequest_}) {
        if (*message) (*message)->cancel();
        *message = nullptr;
    }
    // Edits and chat under way are dropped too: after a reload takePending() no longer finds them,
    // so a late answer is neither logged nor passed on.
    for (YSmartPtr<HVGSMessage> message : YForEach<HVGSMessage>(pendingRequests_)) message->cancel();
    pendingRequests_->removeAllObjects();
    // Puts cloudState() back to loading until the next list arrives.
    machineListReceived_ = false;
}

void HVNetScannerInet::refuseMachineList(HVGSMessage* message, YDictionary*)
{
    if (message != machineListRequest_.get()) return;
    // Cleared before the session is failed, so a cancelRequests() that follows from it does not
    // cancel a message already refused.
    machineListRequest_ = nullptr;
    YLog(kHVNetScannerInetTag, this, kYLogLevelDebug, "bad machine list, status %d", message->status());
    session_->failWithServerError();
}

void HVNetScannerInet::handleMachineList(HVGSMessage* message, YDictionary* reply)
{
    if (message != machineListRequest_.get()) return;
    YSmartPtr<HVNetScannerInet> keep = this;
    machineListRequest_ = nullptr;
    YLog(kHVNetScannerInetTag, this, kYLogLevelDebug, "didReceiveMachineList");
    // Set before any handler runs, so one that asks for cloudState() already gets the listed
    // state.
    machineListReceived_ = true;
    // Groups go out first, so a handler for the machines already has the groups of the same reply.
    takeGroups(reply, true);
    onMachines.call(this, true, machinesFromRecords(reply->arrayForKey(YStr("machines"))).get());
    onStateChanged.call();
    // A handler may have stopped us or signed out.
    if (started_ && isSignedIn()) requestMachineListUpdate(true);
}

// "groups" with the "lastGroupsUpdate" stamp: taken always from a machine list, from a push
// only when the stamp changed.
void HVNetScannerInet::takeGroups(YDictionary* reply, bool always)
{
    YSmartPtr<YArray> groups = reply->arrayForKey(YStr("groups"));
    if (!groups) return;
    YSmartPtr<YNumber> stamp = reply->numberForKey(YStr("lastGroupsUpdate"));
    // Tests for a difference, not for a newer value: with 7 stored, a push stamped 7 is dropped,
    // while 8 or 6 is taken. A push without a stamp is dropped as well.
    if (!always && (!stamp || stamp->longLongValue() == lastGroupsUpdate_)) return;
    if (stamp) lastGroupsUpdate_ = stamp->longLongValue();
    // A machine list without a stamp passes its groups on with the stamp stored before.
    onGroups.call(groups, lastGroupsUpdate_);
}

// With true the poll carries the present time; with false it repeats the stamp of the poll before,
// which is what a timeout on our side needs, since no answer came for that stamp.
void HVNetScannerInet::requestMachineListUpdate(bool newTimestamp)
{
    if (newTimestamp) updateTimestamp_ = wallClockNow();
    YSmartPtr<YMutableDictionary> body = YMutableDictionary::dictionary();
    // Seconds since 1970, as a double.
    body->setObjectForKey(YNumber::numberWithDouble(updateTimestamp_), YStr("ts").get());
    YSmartPtr<HVGSMessage> poll = session_->newMessage(YStr("machinelistupdate"), body, true);
    poll->setTimeout(kHVNetScannerInetPollTimeout);
    poll->finishedHandlers.add(this, &HVNetScannerInet::handleMachineListUpdate);
    poll->refusedHandlers.add(this, &HVNetScannerInet::refuseMachineListUpdate);
    poll->timeoutHandlers.add(this, &HVNetScannerInet::handleUpdateTimeout);
    if (updateRequest_) updateRequest_->cancel();
    // Stored before send(), since the three handlers ignore a message that is not the current
    // poll.
    updateRequest_ = poll;
    poll->send();
}

void HVNetScannerInet::refuseMachineListUpdate(HVGSMessage* message, YDictionary*)
{
    if (message != updateRequest_.get()) return;
    updateRequest_ = nullptr;
    YLog(kHVNetScannerInetTag, this, kYLogLevelDebug, "bad machine list update, status %d", message->status());
    // No new poll: the session reconnects, and the next sign-in starts over.
    session_->failWithServerError();
}

void HVNetScannerInet::handleMachineListUpdate(HVGSMessage* message, YDictionary* reply)
{
    if (message != updateRequest_.get()) return;
    YSmartPtr<HVNetScannerInet> keep = this;
    // Cleared before the push is handled, so the check afterwards can tell whether a handler has
    // started a new request meanwhile.
    updateRequest_ = nullptr;
    handlePush(reply);
    // A handler that reloaded has set machineListRequest_, and the answer to that starts the next
    // poll. Polling here too would run ahead of the list.
    if (started_ && isSignedIn() && !updateRequest_ && !machineListRequest_) requestMachineListUpdate(true);
}

// Sorts a finished poll by its "msgtype". A missing or unknown type changes nothing, and the
// caller still goes on to the next poll.
void HVNetScannerInet::handlePush(YDictionary* reply)
{
    YSmartPtr<YString> type = reply->stringForKey(YStr("msgtype"));
    if (!type) return;
    if (type->isEqualToString(YStr("machinelistupdate"))) {
        takeMachineListUpdate(reply);
    } else if (type->isEqualToString(YStr("timeout"))) {
        // The service closed the poll without news.
    } else if (type->isEqualToString(YStr("chat"))) {
        onChatMessage.call(reply);
    } else if (type->isEqualToString(YStr("badges_update"))) {
        YSmartPtr<YDictionary> counters = reply->dictionaryForKey(YStr("counters"));
        if (!counters) {
            YLog(kHVNetScannerInetTag, this, kYLogLevelDebug, "badges update without counters");
            return;
        }
        // The chat model takes the counters as a chat query.
        YSmartPtr<YMutableDictionary> query = YMutableDictionary::dictionary();
        // Counters {a: 2} become {tag: "iq", content: [{query: "set-unread-counts", counts: {a:
        // 2}}]}, so badges and chat messages share one handler.
        query->setObjectForKey(YStr("set-unread-counts"), YStr("query").get());
        query->setObjectForKey(counters, YStr("counts").get());
        YSmartPtr<YMutableDictionary> packet = YMutableDictionary::dictionary();
        packet->setObjectForKey(YStr("iq"), YStr("tag").get());
        packet->setObjectForKey(YMutableArray::arrayWithObject(query).get(), YStr("content").get());
        onChatMessage.call(packet);
    } else {
        YLog(kHVNetScannerInetTag, this, kYLogLevelDebug, "unknown message %s in ml update", YUTF8OrEmpty(type));
    }
}

void HVNetScannerInet::takeMachineListUpdate(YDictionary* reply)
{
    YLog(kHVNetScannerInetTag, this, kYLogLevelDebug, "got machinelistupdate");
    // Taken before the machines are checked, so a push that brings only groups still updates them.
    takeGroups(reply, false);
    YSmartPtr<YArray> machines = reply->arrayForKey(YStr("machines"));
    if (!machines) {
        YLog(kHVNetScannerInetTag, this, kYLogLevelDebug, "wrong machinelistupdate");
        return;
    }
    onMachines.call(this, true, machinesFromRecords(machines).get());
}

void HVNetScannerInet::handleUpdateTimeout(HVGSMessage* message)
{
    if (message != updateRequest_.get()) return;
    // The poll is still open at this point, unlike in the finished and refused handlers, so it has
    // to be cancelled. A "timeout" answer from the service takes the other way, through
    // handlePush(), and renews the stamp.
    message->cancel();
    updateRequest_ = nullptr;
    YLog(kHVNetScannerInetTag, this, kYLogLevelDebug, "didTimeoutMachineListUpdate");
    if (started_ && isSignedIn()) requestMachineListUpdate(false);
}

void HVNetScannerInet::performLogout()
{
    YLog(kHVNetScannerInetTag, this, kYLogLevelDebug, "performLogout");
    if (session_) session_->logout();
    // Empties the list at once, without waiting for the session to report the change, and also
    // when there is no session.
    announceNoList();
}

YResult HVNetScannerInet::removeMachines(const YArray* machineUIDs)
{
    // Read once, so the log lines and the result agree.
    const bool signedIn = isSignedIn();
    for (YSmartPtr<YString> uid : YForEach<YString>(machineUIDs))
        YLog(kHVNetScannerInetTag, this, kYLogLevelDebug, signedIn ? "scheduling removal of %s" : "scheduling removal of %s: : not logged in",
             YUTF8OrEmpty(uid));
    // Nothing is kept for later: after a sign-in the caller has to ask again. The two update
    // methods below do the same.
    if (!signedIn) return kNotLoggedIn;
    YSmartPtr<YMutableDictionary> body = YMutableDictionary::dictionary();
    if (machineUIDs) body->setObjectForKey(const_cast<YArray*>(machineUIDs), YStr("machineuids").get());
    sendPending("removemachine", body);
    // Says only that the request was sent; whether the service accepted it shows up later in
    // logPendingOutcome().
    return kYResultOK;
}

YResult HVNetScannerInet::updateUserGroups(const YArray* groups)
{
    if (!isSignedIn()) {
        YLog(kHVNetScannerInetTag, this, kYLogLevelDebug, "scheduling user groups update: not logged in");
        return kNotLoggedIn;
    }
    YLog(kHVNetScannerInetTag, this, kYLogLevelDebug, "scheduling user groups update %s", YDescriptionText(groups).c_str());
    YSmartPtr<YMutableDictionary> body = YMutableDictionary::dictionary();
    // Null groups are sent as an empty array, so the key is always there. In updateMachine() null
    // leaves the key out instead.
    body->setObjectForKey(groups ? const_cast<YArray*>(groups) : YMutableArray::array().get(), YStr("groups").get());
    sendPending("/updateusergroup", body);
    return kYResultOK;
}

YResult HVNetScannerInet::updateMachine(const YString* machineUID, const YString* name, const YArray* groups)
{
    if (!isSignedIn()) {
        YLog(kHVNetScannerInetTag, this, kYLogLevelDebug, "scheduling machine update: not logged in");
        return kNotLoggedIn;
    }
    YLog(kHVNetScannerInetTag, this, kYLogLevelDebug, "scheduling machine update %s %s", YUTF8OrEmpty(name),
         groups ? YDescriptionText(groups).c_str() : "");
    YSmartPtr<YMutableDictionary> body = YMutableDictionary::dictionary();
    // Each null argument is left out of the body, so a rename alone sends no "groups".
    if (machineUID) body->setObjectForKey(const_cast<YString*>(machineUID), YStr("uid").get());
    if (name) body->setObjectForKey(const_cast<YString*>(name), YStr("name").get());
    if (groups) body->setObjectForKey(const_cast<YArray*>(groups), YStr("groups").get());
    sendPending("/updatemachine", body);
    return kYResultOK;
}

int32_t HVNetScannerInet::sendChat(const YDictionary* message)
{
    if (!message) return -1;
    YSmartPtr<YMutableDictionary> body = YMutableDictionary::dictionary();
    body->setObjectForKey(YStr("send"), YStr("action").get());
    body->addEntriesFromDictionary(message);
    sendPending("chat", body);
    return 0;
}

void HVNetScannerInet::sendPending(const char* name, YDictionary* body)
{
    YSmartPtr<HVGSMessage> message = session_->newMessage(YStr(name), body, false);
    message->finishedHandlers.add(this, &HVNetScannerInet::pendingFinished);
    message->refusedHandlers.add(this, &HVNetScannerInet::pendingRefused);
    // Recorded before send(), because the handlers act only on messages that takePending() finds
    // here.
    pendingRequests_->addObject(message);
    message->send();
}

// Compares by identity and removes the entry, so each request is settled once. False means the
// request was cancelled or already settled.
bool HVNetScannerInet::takePending(HVGSMessage* message)
{
    for (uint64_t i = 0; i < pendingRequests_->count(); ++i) {
        if (pendingRequests_->objectAtIndex(i) != message) continue;
        pendingRequests_->removeObjectAtIndex(i);
        return true;
    }
    return false;
}

// Chat matches none of the names, so it leaves no line here.
void HVNetScannerInet::logPendingOutcome(HVGSMessage* message, bool ok) const
{
    const char* line = nullptr;
    if (hvNetScannerInetNameIs(message, "removemachine")) line = ok ? "remove machine OK" : "remove machine failed";
    else if (hvNetScannerInetNameIs(message, "/updateusergroup")) line = ok ? "update user groups OK" : "update user  groups failed";
    else if (hvNetScannerInetNameIs(message, "/updatemachine")) line = ok ? "update machine OK" : "update machine failed";
    if (line) YLog(kHVNetScannerInetTag, this, kYLogLevelDebug, "%s", line);
}

void HVNetScannerInet::pendingFinished(HVGSMessage* message, YDictionary* reply)
{
    // takePending() gives up the array's reference, which may be the last, and the message is
    // still needed after it.
    YSmartPtr<HVGSMessage> keep = message;
    if (!takePending(message)) return;
    logPendingOutcome(message, true);
    if (hvNetScannerInetNameIs(message, "chat")) onChatMessage.call(reply);
}

// Refused removals, groups and machines leave their outcome in the log only; a chat reply still
// reaches the chat model, which reads its status.
void HVNetScannerInet::pendingRefused(HVGSMessage* message, YDictionary* reply)
{
    YSmartPtr<HVGSMessage> keep = message;
    if (!takePending(message)) return;
    logPendingOutcome(message, false);
    // A refusal can come without a reply, and then there is nothing to hand to the chat handler.
    if (reply && hvNetScannerInetNameIs(message, "chat")) onChatMessage.call(reply);
}
