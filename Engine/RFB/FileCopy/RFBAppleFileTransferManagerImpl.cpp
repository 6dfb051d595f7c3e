/*
 * Turns requests to copy files into sessions, one for each accepted path, and keeps them in a list
 * until they end. A new session is put on the list, announced as starting and only then started.
 * Commands from the server go down to a session by its id; the session's reports come back up, are
 * dropped if the id is no longer listed, and otherwise go out as notifications. A final report
 * also takes the session off the list. One recursive mutex covers the list and the id counter,
 * since these calls nest. setUp belongs before the first request, because a session receives the
 * writer when it is created.
 */
#include "Engine/RFB/FileCopy/RFBAppleFileTransferManagerImpl.h"

#include "Engine/RFB/FileCopy/RFBAppleFileTransferItem.h"
#include "Engine/RFB/FileCopy/RFBAppleFileTransferSession.h"
#include "Engine/RFB/RFBNetworkDest.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNotificationCenter.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YSelectorMethod.h"

const YClassName RFBAppleFileTransferManagerImpl::kClassName = "RFBAppleFileTransferManagerImpl";

namespace {
constexpr const char* kAFTManagerTag = "AFTManager";

YSmartPtr<YString> managerText(const char* text)
{
    return YString::stringWithUTF8String(text);
}

// A null value leaves its key out: with no server name set, for instance, the notification simply
// has no "serverName".
void managerSet(YMutableDictionary* keys, const char* key, YObject* value)
{
    if (value) keys->setObjectForKey(value, managerText(key).get());
}
} // namespace

// Ties create to the base class's name, so that callers can ask the factory for the interface
// without knowing this class.
void RFBAppleFileTransferManagerImpl::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, RFBAppleFileTransferManager::kClassName,
                                                           &RFBAppleFileTransferManagerImpl::create, 10);
}

YObject* RFBAppleFileTransferManagerImpl::create()
{
    return new RFBAppleFileTransferManagerImpl();
}

RFBAppleFileTransferManagerImpl::RFBAppleFileTransferManagerImpl()
{
    YLog(kAFTManagerTag, this, kYLogLevelDebug, "manager created {%p}.", static_cast<void*>(this));
}

RFBAppleFileTransferManagerImpl::~RFBAppleFileTransferManagerImpl()
{
    // Unsubscribing comes first, so that no stop request is delivered to this object while its
    // sessions are being cancelled. Without an earlier setUp there is nothing to remove.
    if (observing_) YNotificationCenter::defaultCenter()->removeObserver(this, nullptr, nullptr);
    cancelAll();
    YLog(kAFTManagerTag, this, kYLogLevelDebug, "manager destroyed {%p}.", static_cast<void*>(this));
}

void* RFBAppleFileTransferManagerImpl::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return RFBAppleFileTransferManager::cast(name);
}

// May be called again: the writer and the name are replaced, while sessions already on the list
// are not told of the new writer.
void RFBAppleFileTransferManagerImpl::setUp(RFBNetworkDest* writer, const YString* serverName)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    writer_ = writer;
    serverName_ = serverName ? YSmartPtr<YString>(const_cast<YString*>(serverName)) : nullptr;
    // The flag keeps a second setUp from registering the same method twice, which would handle
    // each stop request twice.
    if (!observing_) {
        YNotificationCenter::defaultCenter()->addObserver(
            YMakeSelectorMethod(this, &RFBAppleFileTransferManagerImpl::supervisorWantsToStopSession).get(),
            managerText(kStopNotification).get(), nullptr);
        observing_ = true;
    }
}

// The count holds only for the moment of the call; once the lock is released another thread may
// add or remove a session.
uint64_t RFBAppleFileTransferManagerImpl::sessionCount() const
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return sessions_.size();
}

bool RFBAppleFileTransferManagerImpl::hasSessions() const
{
    return sessionCount() > 0;
}

// Ids only count up and are not given out again when a session goes, so a late command for an old
// session cannot reach a newer one. The session goes to the end of the list, and that position
// decides when outputDrained reaches it. It also receives a plain pointer to this manager, which
// is why cancelAll detaches it before letting go.
YSmartPtr<RFBAppleFileTransferSession> RFBAppleFileTransferManagerImpl::createSession()
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    YLog(kAFTManagerTag, this, kYLogLevelDebug, "creating session with ID %d.", int(nextSessionId_));
    YSmartPtr<RFBAppleFileTransferSession> session =
        YMake<RFBAppleFileTransferSession>(nextSessionId_++, this, writer_.get());
    sessions_.push_back(session);
    return session;
}

// The result is a counted reference, so the caller can go on using the session even if it is taken
// off the list meanwhile. Null means the id is not listed.
YSmartPtr<RFBAppleFileTransferSession> RFBAppleFileTransferManagerImpl::findSession(uint32_t sessionId)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    for (const YSmartPtr<RFBAppleFileTransferSession>& session : sessions_)
        if (session->sessionId() == sessionId) return session;
    YLog(kAFTManagerTag, this, kYLogLevelDebug, "session with ID %d not found!", int(sessionId));
    return nullptr;
}

bool RFBAppleFileTransferManagerImpl::removeSession(uint32_t sessionId)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    for (auto it = sessions_.begin(); it != sessions_.end(); ++it) {
        if ((*it)->sessionId() != sessionId) continue;
        YLog(kAFTManagerTag, this, kYLogLevelDebug, "destroying session with ID %d.", int(sessionId));
        // Erasing invalidates the iterator, so the loop must not go on; ids are unique, so there
        // is no second match to look for.
        sessions_.erase(it);
        return true;
    }
    return false;
}

void RFBAppleFileTransferManagerImpl::post(uint32_t sessionId, int32_t state, YDictionary* keys)
{
    // The entries are copied, so the caller's dictionary stays as it was. The id and state are set
    // after the copy and therefore win over entries with the same keys.
    YSmartPtr<YMutableDictionary> info =
        keys ? YMutableDictionary::dictionaryWithDictionary(keys) : YMutableDictionary::dictionary();
    managerSet(info.get(), "sessionID", YNumber::numberWithLongLong(sessionId).get());
    managerSet(info.get(), "state", YNumber::numberWithInt(state).get());
    // The sender is the manager's address as a number, not the manager itself. A notification
    // delivered after the manager is gone thus holds no reference to it, and observers have to
    // compare the value.
    YSmartPtr<YNumber> sender = YNumber::numberWithLongLong(managerId());
    YNotificationCenter::defaultCenter()->postNotificationNameOnMainThread(managerText(kStateNotification).get(),
                                                                          sender.get(), info.get());
}

void RFBAppleFileTransferManagerImpl::sendItems(const YArray* localPaths, const YString* serverFolder)
{
    YLog(kAFTManagerTag, this, kYLogLevelDebug, "sending files to server.");
    if (!localPaths) return;
    // Held over the whole loop, so that no other thread can put a session between two of these:
    // three paths given to a new manager get ids 0, 1 and 2.
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    for (uint64_t i = 0; i < localPaths->count(); ++i) {
        YString* path = YCastPtr<YString>(localPaths->objectAtIndex(i));
        // Skipped entries use up no id: "a", "" and "b" become sessions 0 and 1.
        if (!path || path->length() == 0) continue;
        YSmartPtr<RFBAppleFileTransferSession> session = createSession();
        YSmartPtr<YMutableDictionary> keys = YMutableDictionary::dictionary();
        managerSet(keys.get(), "revealPath", path);
        // Trailing slashes do not count, so "/Users/ann/docs/" is shown as "docs".
        managerSet(keys.get(), "name", managerText(RFBAppleFileTransferItem::lastPathComponent(path->UTF8String()).c_str()).get());
        managerSet(keys.get(), "serverName", serverName_.get());
        managerSet(keys.get(), "isTransmitter", YNumber::numberWithBool(true).get());
        // Posted before the start, because a session may report its size or its end as soon as it
        // runs, and the supervisor has to hear of state 0 first.
        post(session->sessionId(), kStarting, keys.get());
        session->startAsTransmitter(path, serverFolder);
    }
}

void RFBAppleFileTransferManagerImpl::retrieveItems(const YArray* serverPaths, const YString* localFolder)
{
    YLog(kAFTManagerTag, this, kYLogLevelDebug, "retrieving files from server.");
    if (!serverPaths || !localFolder) return;
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    for (uint64_t i = 0; i < serverPaths->count(); ++i) {
        YString* path = YCastPtr<YString>(serverPaths->objectAtIndex(i));
        if (!path) continue;
        // The last component names the container and the result: none of "", "." or "..".
        const std::string name = RFBAppleFileTransferItem::lastPathComponent(path->UTF8String());
        // "/" needs its own test because lastPathComponent gives it back for the root. With "..",
        // the path built below would point at the parent of the local folder.
        if (name.empty() || name == "." || name == ".." || name == "/") {
            YLog(kAFTManagerTag, this, kYLogLevelInfo, "refusing to retrieve %@.", path);
            continue;
        }
        // This is the expected place; sessionFinished can replace it with the path the session
        // reports at the end.
        const std::string reveal = std::string(localFolder->UTF8String()) + "/" + name;
        YSmartPtr<RFBAppleFileTransferSession> session = createSession();
        YSmartPtr<YMutableDictionary> keys = YMutableDictionary::dictionary();
        managerSet(keys.get(), "revealPath", managerText(reveal.c_str()).get());
        managerSet(keys.get(), "name", managerText(name.c_str()).get());
        managerSet(keys.get(), "serverName", serverName_.get());
        managerSet(keys.get(), "isTransmitter", YNumber::numberWithBool(false).get());
        post(session->sessionId(), kStarting, keys.get());
        // As with startAsTransmitter, the local side comes first. Both arguments are strings, so
        // the compiler would not notice a swap.
        session->startAsReceiver(localFolder, path);
    }
}

// A command for an unknown id is dropped. The session may finish inside handleCommand and call
// back into sessionFinished, which takes the mutex again on this thread and erases the session;
// the local reference keeps it alive until handleCommand returns.
void RFBAppleFileTransferManagerImpl::routeCommand(uint32_t sessionId, uint16_t command, const YData* payload)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    if (YSmartPtr<RFBAppleFileTransferSession> session = findSession(sessionId)) session->handleCommand(command, payload);
}

void RFBAppleFileTransferManagerImpl::outputDrained()
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    // Only the front of the list is told, whichever way it copies. The next one gets its turn once
    // the front has been removed, so list order is sending order.
    if (!sessions_.empty()) sessions_.front()->markReady();
}

void RFBAppleFileTransferManagerImpl::cancelAll()
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    if (!sessions_.empty()) YLog(kAFTManagerTag, this, kYLogLevelDebug, "cancelling all operations.");
    // The front is fetched anew each time instead of iterating, since removeSession changes the
    // list. The loop ends because each round removes one session.
    while (!sessions_.empty()) {
        YSmartPtr<RFBAppleFileTransferSession> session = sessions_.front();
        YSmartPtr<YMutableDictionary> keys = YMutableDictionary::dictionary();
        managerSet(keys.get(), "errorCode", YNumber::numberWithUnsignedInt(0).get());
        post(session->sessionId(), kStopped, keys.get());
        // Detached before the abort: state 3 is already posted, and a session still able to report
        // its stop would have it posted twice.
        session->detachFromManager();
        session->abort();
        removeSession(session->sessionId());
    }
}

void RFBAppleFileTransferManagerImpl::supervisorWantsToStopSession(YNotification* notification)
{
    YDictionary* info = notification ? notification->userInfo() : nullptr;
    YNumber* manager = info ? YCastPtr<YNumber>(info->objectForKey(managerText("managerID").get()).get()) : nullptr;
    YNumber* session = info ? YCastPtr<YNumber>(info->objectForKey(managerText("sessionID").get()).get()) : nullptr;
    if (!manager || !session) return;
    YLog(kAFTManagerTag, this, kYLogLevelDebug, "supervisorWantsToStopSession: managerID %lld ( out are %lld ), sessionID %d.",
         (long long)manager->longLongValue(), (long long)managerId(), int(session->unsignedIntValue()));
    // The observer is registered without a sender, so requests meant for the managers of other
    // connections arrive here too.
    if (manager->longLongValue() != managerId()) return;
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    YSmartPtr<RFBAppleFileTransferSession> found;
    for (const YSmartPtr<RFBAppleFileTransferSession>& candidate : sessions_)
        if (candidate->sessionId() == session->unsignedIntValue()) found = candidate;
    if (!found) return;
    YLog(kAFTManagerTag, this, kYLogLevelDebug, "stopping session with ID %d.", int(found->sessionId()));
    // Unlike in cancelAll the session stays attached: its own sessionStopped report posts state 3
    // and takes it off the list. The local reference outlasts that removal.
    found->abort();
}

// From the sessions ----------------------------------------------------------------------------

void RFBAppleFileTransferManagerImpl::sessionCalculatingSize(uint32_t sessionId)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    // The lookup keeps a late report from following the final state of a session that is already
    // gone.
    if (findSession(sessionId)) post(sessionId, kCalculatingSize, nullptr);
}

void RFBAppleFileTransferManagerImpl::sessionSizeKnown(uint32_t sessionId, uint64_t totalSize)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    if (!findSession(sessionId)) return;
    YSmartPtr<YMutableDictionary> keys = YMutableDictionary::dictionary();
    // The total is sent only here. Later progress has the same state but just "bytesSent", so the
    // supervisor has to remember the size.
    managerSet(keys.get(), "transmissionSize", YNumber::numberWithUnsignedLongLong(totalSize).get());
    managerSet(keys.get(), "bytesSent", YNumber::numberWithUnsignedLongLong(0).get());
    post(sessionId, kTransferring, keys.get());
}

void RFBAppleFileTransferManagerImpl::sessionProgress(uint32_t sessionId, uint64_t bytesDone)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    if (!findSession(sessionId)) return;
    YSmartPtr<YMutableDictionary> keys = YMutableDictionary::dictionary();
    managerSet(keys.get(), "bytesSent", YNumber::numberWithUnsignedLongLong(bytesDone).get());
    post(sessionId, kTransferring, keys.get());
}

void RFBAppleFileTransferManagerImpl::sessionStopped(uint32_t sessionId, uint16_t errorCode)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    if (!findSession(sessionId)) return;
    YSmartPtr<YMutableDictionary> keys = YMutableDictionary::dictionary();
    managerSet(keys.get(), "errorCode", YNumber::numberWithUnsignedInt(errorCode).get());
    post(sessionId, kStopped, keys.get());
    // Removal comes last and closes the session for good: any later report with this id fails the
    // lookup above.
    removeSession(sessionId);
}

void RFBAppleFileTransferManagerImpl::sessionFinished(uint32_t sessionId, uint16_t errorCode, const YString* name,
                                                      const YString* revealPath)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    if (!findSession(sessionId)) return;
    YSmartPtr<YMutableDictionary> keys = YMutableDictionary::dictionary();
    managerSet(keys.get(), "errorCode", YNumber::numberWithUnsignedInt(errorCode).get());
    // Empty values are left out, so they do not replace the name and path sent with state 0.
    if (name && name->length() > 0) managerSet(keys.get(), "name", const_cast<YString*>(name));
    if (revealPath && revealPath->length() > 0) managerSet(keys.get(), "revealPath", const_cast<YString*>(revealPath));
    post(sessionId, kFinished, keys.get());
    removeSession(sessionId);
}
