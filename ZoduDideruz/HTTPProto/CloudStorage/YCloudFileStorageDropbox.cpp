#include "ZoduDideruz/HTTPProto/CloudStorage/YCloudFileStorageDropbox.h"

#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/AppServices/YFileReplacement.h"
#include "ZoduDideruz/HTTPProto/GS/HVGSConnection.h"

#include "RizuDuvadudova/YFileManager.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNotificationCenter.h"
#include "RizuDuvadudova/YNumber.h"

const YClassName YCloudFileStorageDropbox::kClassName = "YCloudFileStorageDropbox";

namespace {

constexpr const char* kYCloudFileStorageDropboxTag = "YCloudFileStorageDropbox";
constexpr uint32_t kYCloudFileStorageDropboxFileMode = 0600;
constexpr double kYCloudFileStorageDropboxRestartDelay = 5.0;
constexpr double kYCloudFileStorageDropboxLongPollTimeout = 300.0;
constexpr int32_t kYCloudFileStorageDropboxStatusSuccess = -30000;
constexpr int32_t kYCloudFileStorageDropboxStatusAlreadyRemoved = -40001;
constexpr int32_t kYCloudFileStorageDropboxStatusSessionExpired = -40002;

YSmartPtr<YString> cloudStorageText(const char* utf8)
{
    return YString::stringWithUTF8String(utf8);
}

const char* cloudStorageUTF8(const YString* text)
{
    const char* bytes = text ? text->UTF8String() : nullptr;
    return bytes ? bytes : "";
}

YSmartPtr<YString> dropboxHostSetting(const char* key, const char* fallback)
{
    YSmartPtr<YString> value = YAppSettings::stringForKey(YAppSettings::sharedSettings(), cloudStorageText(key));
    return value && value->length() > 0 ? value : cloudStorageText(fallback);
}

YSmartPtr<YString> joinedURL(const YString* base, const char* component)
{
    std::string text = cloudStorageUTF8(base);
    while (!text.empty() && text.back() == '/') text.pop_back();
    return cloudStorageText((text + "/" + component).c_str());
}

YSmartPtr<YMutableDictionary> pathArgumentOf(const YString* cloudPath)
{
    YSmartPtr<YMutableDictionary> argument = YMutableDictionary::dictionary();
    argument->setObjectForKey(const_cast<YString*>(cloudPath), cloudStorageText("path"));
    return argument;
}

} // namespace

YCloudFileStorageDropbox::YCloudFileStorageDropbox()
    : state_(YMake<YDropboxLocalState>()), hash_(YMake<YDropboxContentHash>())
{
}

YCloudFileStorageDropbox::~YCloudFileStorageDropbox()
{
    observeSession(false);
    // No event while the object goes: stop would otherwise report leaving the in-step state.
    inStep_ = false;
    stop();
}

void* YCloudFileStorageDropbox::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (name == MCloudFileStorageHV::kClassName)
        return const_cast<MCloudFileStorageHV*>(static_cast<const MCloudFileStorageHV*>(this));
    return YCloudFileStorage::cast(name);
}

YObject* YCloudFileStorageDropbox::create()
{
    return new YCloudFileStorageDropbox();
}

void YCloudFileStorageDropbox::log(const char* format, const YString* path) const
{
    YLog(kYCloudFileStorageDropboxTag, this, kYLogLevelDebug, format, cloudStorageUTF8(path));
}

// --- Kind, session and life cycle -------------------------------------------------------------

bool YCloudFileStorageDropbox::setServerKind(YCloudFileStorageServerKind kind)
{
    if (kind != kYCloudFileStorageServerNone && kind != kYCloudFileStorageServerDropbox &&
        kind != kYCloudFileStorageServerProductCloud)
        return false;
    kind_ = kind;
    for (YSmartPtr<YString>& endpoint : endpoints_) endpoint = nullptr;
    if (kind == kYCloudFileStorageServerDropbox) {
        YSmartPtr<YString> api = dropboxHostSetting(kYCloudFileStorageDropboxAPIHostKey, "https://api.dropboxapi.com");
        YSmartPtr<YString> notify =
            dropboxHostSetting(kYCloudFileStorageDropboxNotifyHostKey, "https://notify.dropboxapi.com");
        YSmartPtr<YString> content =
            dropboxHostSetting(kYCloudFileStorageDropboxContentHostKey, "https://content.dropboxapi.com");
        endpoints_[kList] = joinedURL(api, "2/files/list_folder");
        endpoints_[kListContinue] = joinedURL(api, "2/files/list_folder/continue");
        endpoints_[kLongPoll] = joinedURL(notify, "2/files/list_folder/longpoll");
        endpoints_[kUpload] = joinedURL(content, "2/files/upload");
        endpoints_[kDownload] = joinedURL(content, "2/files/download");
        endpoints_[kDelete] = joinedURL(api, "2/files/delete");
        endpoints_[kCreateFolder] = joinedURL(api, "2/files/create_folder");
    }
    return true;
}

void YCloudFileStorageDropbox::setCloudConnection(HVGSConnection* connection)
{
    const bool wasObserving = observing_;
    observeSession(false);
    session_ = connection;
    if (wasObserving) observeSession(true);
}

void YCloudFileStorageDropbox::setAuxiliaryObjects(YObject* first, YObject* second)
{
    auxiliary_[0] = first;
    auxiliary_[1] = second;
}

void YCloudFileStorageDropbox::setExcludedNames(const YArray* names)
{
    folder_.setExcludedNames(names);
}

bool YCloudFileStorageDropbox::sessionIsReady() const
{
    return session_ && session_->connectionState() == kHVGSConnectionStateConnected &&
           session_->loginState() == kHVGSLoginStateLoggedIn;
}

void YCloudFileStorageDropbox::observeSession(bool observe)
{
    if (observe == observing_) return;
    YSmartPtr<YNotificationCenter> center = YNotificationCenter::defaultCenter();
    if (observe) {
        center->addObserver(YMakeSelectorMethod(this, &YCloudFileStorageDropbox::sessionChanged).get(),
                            cloudStorageText(kHVGSConnectionChangeStateNotification), session_);
    } else {
        center->removeObserver(this, nullptr, nullptr);
    }
    observing_ = observe;
}

void YCloudFileStorageDropbox::sessionChanged(YNotification*)
{
    YSmartPtr<YCloudFileStorageDropbox> keep = this;
    configureFromSession();
    fireStateChanged();
}

void YCloudFileStorageDropbox::configureFromSession()
{
    if (!sessionIsReady()) return;
    YSmartPtr<YURL> service = session_->serviceURL();
    YSmartPtr<YString> primary = service ? service->absoluteString() : nullptr;
    if (!primary) return;
    YLog(kYCloudFileStorageDropboxTag, this, kYLogLevelDebug, "primary url: %s", cloudStorageUTF8(primary));
    YSmartPtr<YString> base = joinedURL(primary, "storage");
    static const char* const kComponents[kEndpointCount] = {"list_folder", "list_folder/continue", "list_folder/longpoll",
                                                            "upload",      "download",             "delete",
                                                            "create_folder"};
    for (int i = 0; i < kEndpointCount; ++i) endpoints_[i] = joinedURL(base, kComponents[i]);
    restartSync();
}

YResult YCloudFileStorageDropbox::setEnabled(bool enabled, const YString* bearerToken)
{
    YSmartPtr<YCloudFileStorageDropbox> keep = this;
    if (enabled) {
        if (kind_ == kYCloudFileStorageServerProductCloud) observeSession(true);
        token_ = const_cast<YString*>(bearerToken);
        enabled_ = true;
        start();
    } else {
        observeSession(false);
        enabled_ = false;
        stop();
    }
    fireStateChanged();
    return kYResultOK;
}

void YCloudFileStorageDropbox::start()
{
    if (!enabled_ || kind_ == kYCloudFileStorageServerNone) return;
    if (kind_ == kYCloudFileStorageServerProductCloud) configureFromSession();
    else restartSync();
}

void YCloudFileStorageDropbox::stop()
{
    if (current_) current_->cancel();
    current_ = nullptr;
    if (longPoll_) longPoll_->cancel();
    longPoll_ = nullptr;
    for (YSmartPtr<YHTTPJSONMessage>& queued : queue_) queued->cancel();
    queue_.clear();
    if (backoffTimer_) backoffTimer_->invalidate();
    backoffTimer_ = nullptr;
    if (restartTimer_) restartTimer_->invalidate();
    restartTimer_ = nullptr;
    state_->restoreInFlight();
    // Nothing waits for cloud changes any more.
    setInStep(false);
}

void YCloudFileStorageDropbox::restartSync()
{
    log("restarting sync");
    stop();
    initialSync_ = true;
    cursor_ = nullptr;
    folder_.rescan();
    sendListing();
}

void YCloudFileStorageDropbox::restartLater()
{
    log("scheduling restart sync in 5 seconds");
    stop();
    restartTimer_ = YTimer::scheduledTimer(YMakeSelectorMethod(this, &YCloudFileStorageDropbox::restartTimerFired).get(),
                                           false, nullptr, kYCloudFileStorageDropboxRestartDelay);
}

void YCloudFileStorageDropbox::restartTimerFired(YTimer*)
{
    YSmartPtr<YCloudFileStorageDropbox> keep = this;
    log("restart timer");
    restartTimer_ = nullptr;
    start();
}

void YCloudFileStorageDropbox::setInStep(bool inStep)
{
    bool changed;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        changed = inStep_ != inStep;
        inStep_ = inStep;
    }
    // Listeners are called without the lock: theirs may be taken first elsewhere.
    if (changed) fireStateChanged();
}

void YCloudFileStorageDropbox::fireStateChanged()
{
    stateChanged.call(this);
}

YCloudFileStorageSyncState YCloudFileStorageDropbox::syncState()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!enabled_) return kYCloudFileStorageSyncOff;
    if (!sessionIsReady()) return kYCloudFileStorageSyncWaitingForSession;
    return inStep_ ? kYCloudFileStorageSyncInStep : kYCloudFileStorageSyncSynchronising;
}

// --- Requests ---------------------------------------------------------------------------------

YSmartPtr<YHTTPJSONMessage> YCloudFileStorageDropbox::makeRequest(Endpoint endpoint, YObject* argument,
                                                                  YHTTPJSONMessageKind kind, ReplyHandler handler,
                                                                  bool withToken)
{
    YSmartPtr<YHTTPJSONMessage> message =
        YMake<YHTTPJSONMessage>(endpoints_[endpoint], argument, withToken ? token_.get() : nullptr, kind);
    if (session_) message->setCookieManager(session_->cookieManager());
    message->finishedHandlers.addSynchronous(this, handler);
    return message;
}

void YCloudFileStorageDropbox::send(YHTTPJSONMessage* message)
{
    if (current_) {
        queue_.push_back(message);
        return;
    }
    current_ = message;
    message->send();
}

void YCloudFileStorageDropbox::releaseCurrent(YHTTPJSONMessage* message)
{
    if (current_ == message) current_ = nullptr;
}

void YCloudFileStorageDropbox::sendListing()
{
    YSmartPtr<YMutableDictionary> argument = YMutableDictionary::dictionary();
    if (cursor_) {
        argument->setObjectForKey(cursor_, cloudStorageText("cursor"));
        send(makeRequest(kListContinue, argument, kYHTTPJSONMessageKindRPC, &YCloudFileStorageDropbox::listReply));
        return;
    }
    argument->setObjectForKey(cloudStorageText(""), cloudStorageText("path"));
    argument->setObjectForKey(YNumber::numberTrue(), cloudStorageText("recursive"));
    argument->setObjectForKey(YNumber::numberTrue(), cloudStorageText("include_deleted"));
    send(makeRequest(kList, argument, kYHTTPJSONMessageKindRPC, &YCloudFileStorageDropbox::listReply));
}

bool YCloudFileStorageDropbox::upload(const YString* path, bool change)
{
    YSmartPtr<YString> local = folder_.localPathOf(path);
    bool isDirectory = false;
    YSmartPtr<YData> data;
    if (local && YFileManager::defaultManager()->fileExistsAtPath(local, &isDirectory) && !isDirectory)
        data = YFileManager::defaultManager()->contentsAtPath(local);
    if (!data) {
        log("request upload, but file does not exist %s, ignoring", path);
        return false;
    }
    log("uploading new file %s", path);
    YSmartPtr<YMutableDictionary> argument = pathArgumentOf(YDropboxLocalFolder::cloudPathOf(path));
    YSmartPtr<YMutableDictionary> mode = YMutableDictionary::dictionary();
    mode->setObjectForKey(cloudStorageText("overwrite"), cloudStorageText(".tag"));
    argument->setObjectForKey(mode, cloudStorageText("mode"));
    argument->setObjectForKey(YNumber::numberTrue(), cloudStorageText("mute"));
    YSmartPtr<YHTTPJSONMessage> message =
        makeRequest(kUpload, argument, kYHTTPJSONMessageKindUpload, &YCloudFileStorageDropbox::uploadReply);
    message->setBodyData(data);
    message->setChange(change);
    send(message);
    return true;
}

void YCloudFileStorageDropbox::sendDelete(const YString* path)
{
    log("remote deleting file %s", path);
    YSmartPtr<YHTTPJSONMessage> message = makeRequest(kDelete, pathArgumentOf(YDropboxLocalFolder::cloudPathOf(path)),
                                                      kYHTTPJSONMessageKindRPC, &YCloudFileStorageDropbox::deleteReply);
    message->setChange(true);
    send(message);
}

void YCloudFileStorageDropbox::sendDownload(const YString* path)
{
    send(makeRequest(kDownload, pathArgumentOf(YDropboxLocalFolder::cloudPathOf(path)), kYHTTPJSONMessageKindDownload,
                     &YCloudFileStorageDropbox::downloadReply));
}

void YCloudFileStorageDropbox::sendCreateFolder(const YString* path)
{
    log("creating cloud folder %s", path);
    send(makeRequest(kCreateFolder, pathArgumentOf(YDropboxLocalFolder::cloudPathOf(path)), kYHTTPJSONMessageKindRPC,
                     &YCloudFileStorageDropbox::createFolderReply));
}

void YCloudFileStorageDropbox::startLongPoll()
{
    setInStep(true);
    YSmartPtr<YMutableDictionary> argument = YMutableDictionary::dictionary();
    if (cursor_) argument->setObjectForKey(cursor_, cloudStorageText("cursor"));
    YSmartPtr<YHTTPJSONMessage> message = makeRequest(kLongPoll, argument, kYHTTPJSONMessageKindRPC,
                                                      &YCloudFileStorageDropbox::longPollReply, false);
    message->setTimeout(kYCloudFileStorageDropboxLongPollTimeout);
    longPoll_ = message;
    message->send();
}

void YCloudFileStorageDropbox::backoffTimerFired(YTimer*)
{
    YSmartPtr<YCloudFileStorageDropbox> keep = this;
    log("backoff timer trigger");
    backoffTimer_ = nullptr;
    startLongPoll();
}

// The next request: a recorded change when no change is under way or waiting (deletions first),
// else the first waiting request.
void YCloudFileStorageDropbox::continuePending()
{
    YSmartPtr<YCloudFileStorageDropbox> keep = this;
    if (!enabled_) return;
    if (!cursor_) {
        start();
        return;
    }
    if (!current_ && queue_.empty() && state_->modified()->count() == 0 && state_->deleted()->count() == 0) {
        log("no pending messages");
        initialSync_ = false;
        saveState();
        startLongPoll();
        return;
    }
    if (current_) return;
    bool changeWaiting = false;
    for (const YSmartPtr<YHTTPJSONMessage>& queued : queue_) changeWaiting = changeWaiting || queued->isChange();
    if (!changeWaiting && pickChange()) return;
    if (current_ || queue_.empty()) return;
    YSmartPtr<YHTTPJSONMessage> next = queue_.front();
    queue_.pop_front();
    current_ = next;
    next->send();
}

// True when a change request went out.
bool YCloudFileStorageDropbox::pickChange()
{
    if (YSmartPtr<YString> path = YDropboxLocalState::takeFirst(state_->deleted())) {
        state_->setDeleteInFlight(path);
        saveState();
        sendDelete(path);
        return true;
    }
    while (YSmartPtr<YString> path = YDropboxLocalState::takeFirst(state_->modified())) {
        state_->setUploadInFlight(path);
        if (upload(path, true)) {
            saveState();
            return true;
        }
        // Gone since it was recorded: nothing to send for it.
        state_->setUploadInFlight(nullptr);
        saveState();
    }
    if (!current_ && queue_.empty()) {
        continuePending();
        return true;
    }
    return false;
}

// A change the service refused goes back to the front of its list, so that the next pass sends
// it again instead of forgetting it when the next change is picked.
void YCloudFileStorageDropbox::keepChangeForLater()
{
    state_->restoreInFlight();
    saveState();
}

bool YCloudFileStorageDropbox::statusEndsReply(int32_t status)
{
    if (status >= 0 || status == kYCloudFileStorageDropboxStatusSuccess) return false;
    if (status == kYCloudFileStorageDropboxStatusSessionExpired) {
        log("Session expired");
        if (session_ && session_->checkSessionValidity()) start();
        return true;
    }
    YLog(kYCloudFileStorageDropboxTag, this, kYLogLevelDebug, "cloud error %d", status);
    if (kind_ == kYCloudFileStorageServerProductCloud) return true;
    stop();
    error.call(this, kYResultFail,
               cloudStorageText(status == kYHTTPJSONStatusUnauthorized ? "Authentication error" : "Unknown error"));
    return true;
}

// --- Replies ----------------------------------------------------------------------------------

void YCloudFileStorageDropbox::listReply(YHTTPJSONMessage* message, YObject* result, int32_t status, YResult code)
{
    YSmartPtr<YCloudFileStorageDropbox> keep = this;
    releaseCurrent(message);
    if (code < 0) {
        log("bad on list folder reply");
        restartLater();
        return;
    }
    if (statusEndsReply(status)) return;
    YSmartPtr<YDictionary> reply = YCast<YDictionary>(result);
    YSmartPtr<YString> cursor = reply ? reply->stringForKey(cloudStorageText("cursor")) : nullptr;
    if (!reply || !cursor) {
        // Without a cursor the next step would list again at once, for ever.
        log("bad message");
        restartLater();
        return;
    }
    cursor_ = cursor;
    const bool hasMore = reply->boolForKey(cloudStorageText("has_more"));
    processEntries(reply->arrayForKey(cloudStorageText("entries")), !hasMore);
    if (hasMore) sendListing();
    continuePending();
}

void YCloudFileStorageDropbox::downloadReply(YHTTPJSONMessage* message, YObject* result, int32_t status,
                                             YResult code)
{
    YSmartPtr<YCloudFileStorageDropbox> keep = this;
    releaseCurrent(message);
    if (code != 0) {
        log("failed to download");
        restartLater();
        return;
    }
    if (statusEndsReply(status)) return;
    YSmartPtr<YDictionary> reply = YCast<YDictionary>(result);
    if (!reply) {
        log("download reply without a result, nothing written");
    } else {
        YSmartPtr<YCloudDropboxEntry> entry = YMake<YCloudDropboxEntry>(reply.get());
        YSmartPtr<YString> path = YCloudDropboxEntry::safeRelativePath(entry->pathDisplay());
        if (path) writeDownload(path, message->receivedData());
        else log("download names a path outside the folder %s, skipped", entry->pathDisplay());
    }
    continuePending();
}

void YCloudFileStorageDropbox::uploadReply(YHTTPJSONMessage* message, YObject*, int32_t status, YResult code)
{
    YSmartPtr<YCloudFileStorageDropbox> keep = this;
    releaseCurrent(message);
    if (code != 0) {
        log("failed to upload");
        restartLater();
        return;
    }
    if (statusEndsReply(status)) {
        if (message->isChange()) keepChangeForLater();
        return;
    }
    if (message->isChange()) {
        state_->setUploadInFlight(nullptr);
        saveState();
    }
    continuePending();
}

void YCloudFileStorageDropbox::deleteReply(YHTTPJSONMessage* message, YObject*, int32_t status, YResult code)
{
    YSmartPtr<YCloudFileStorageDropbox> keep = this;
    releaseCurrent(message);
    log("got delete reply");
    if (code < 0) {
        log("failed to delete");
        restartLater();
        return;
    }
    if (status == kYCloudFileStorageDropboxStatusAlreadyRemoved) {
        log("file was already removed from server, wtf, continuing");
    } else if (statusEndsReply(status)) {
        keepChangeForLater();
        return;
    }
    state_->setDeleteInFlight(nullptr);
    saveState();
    continuePending();
}

void YCloudFileStorageDropbox::createFolderReply(YHTTPJSONMessage* message, YObject*, int32_t status, YResult code)
{
    YSmartPtr<YCloudFileStorageDropbox> keep = this;
    releaseCurrent(message);
    if (code < 0) {
        log("failed to create folder");
        restartLater();
        return;
    }
    if (statusEndsReply(status)) return;
    log("folder created");
    continuePending();
}

void YCloudFileStorageDropbox::longPollReply(YHTTPJSONMessage* message, YObject* result, int32_t status, YResult code)
{
    if (message != longPoll_) return;
    YSmartPtr<YCloudFileStorageDropbox> keep = this;
    if (code < 0) {
        setInStep(false);
        log("failed to get list_folder reply");
        restartLater();
        return;
    }
    if (statusEndsReply(status)) return;
    YSmartPtr<YDictionary> reply = YCast<YDictionary>(result);
    if (!reply) return;
    if (reply->boolForKey(cloudStorageText("changes"))) {
        setInStep(false);
        log("has changes");
        sendListing();
        return;
    }
    const int32_t backoff = reply->intForKey(cloudStorageText("backoff"));
    if (backoff > 0) {
        YLog(kYCloudFileStorageDropboxTag, this, kYLogLevelDebug, "backing off %d", backoff);
        if (backoffTimer_) backoffTimer_->invalidate();
        backoffTimer_ = YTimer::scheduledTimer(
            YMakeSelectorMethod(this, &YCloudFileStorageDropbox::backoffTimerFired).get(), false, nullptr, backoff);
        return;
    }
    startLongPoll();
}

// --- The local folder -------------------------------------------------------------------------

bool YCloudFileStorageDropbox::inList(const YArray* list, const YString* inFlight, const YString* path) const
{
    return list->containsObject(path) || (inFlight && inFlight->isEqualToString(path));
}

void YCloudFileStorageDropbox::processEntries(const YArray* entries, bool complete)
{
    for (uint64_t i = 0; entries && i < entries->count(); ++i) {
        YSmartPtr<YDictionary> dictionary = entries->dictionaryAtIndex(i);
        if (dictionary) processEntry(YMake<YCloudDropboxEntry>(dictionary.get()));
    }
    if (complete && initialSync_) sendNewLocalItems();
}

void YCloudFileStorageDropbox::processEntry(const YCloudDropboxEntry* entry)
{
    YSmartPtr<YString> path = YCloudDropboxEntry::safeRelativePath(entry->pathDisplay());
    YSmartPtr<YString> local = path ? folder_.localPathOf(path) : nullptr;
    if (!local) {
        log("entry outside the folder %s, skipped", entry->pathDisplay());
        return;
    }
    YSmartPtr<YFileManager> files = YFileManager::defaultManager();
    bool isDirectory = false;
    const bool exists = files->fileExistsAtPath(local, &isDirectory);
    if (entry->isDeleted()) {
        if (!exists) return;
        log("file or dir exists %s, but deleted in cloud, removing", path);
        files->removeItemAtPath(local);
        folder_.forget(path);
        fileRemoved.call(this, path);
        return;
    }
    if (entry->isFolder()) {
        if (exists && !isDirectory) {
            log("existing file, but dir on cloud %s, removing file & creating dir", path);
            files->removeItemAtPath(local);
            files->createDirectoryAtPath(local, true, nullptr);
        } else if (!exists) {
            log("directory on cloud %s, creating", path);
            files->createDirectoryAtPath(local, true, nullptr);
        }
        folder_.forget(path);
        return;
    }
    processFileEntry(entry, path, local, exists, isDirectory);
}

void YCloudFileStorageDropbox::processFileEntry(const YCloudDropboxEntry* entry, const YString* path,
                                                const YString* local, bool exists, bool isDirectory)
{
    if (!exists) {
        if (inList(state_->deleted(), state_->deleteInFlight(), path)) {
            log("file on %s cloud, deleted locally, ignoring, will be sync later", path);
            return;
        }
        log("file on %s cloud, no local, scheduling download", path);
        sendDownload(path);
        return;
    }
    folder_.forget(path);
    if (isDirectory) {
        log("existing dir %s, but file on cloud, removing dir & downloading file", path);
        YFileManager::defaultManager()->removeItemAtPath(local);
        sendDownload(path);
        return;
    }
    YSmartPtr<YData> data = YFileManager::defaultManager()->contentsAtPath(local);
    YSmartPtr<YString> hash = data ? hash_->hexDigestOfData(data) : nullptr;
    YSmartPtr<YString> cloudHash = entry->contentHash();
    if (hash && cloudHash && hash->isEqualToString(cloudHash)) return;
    if (inList(state_->modified(), state_->uploadInFlight(), path)) {
        log("existing file %s, hash does not match, modified locally, will be sync later", path);
        return;
    }
    log("existing file %s, hash does not match, downloading from cloud", path);
    sendDownload(path);
}

void YCloudFileStorageDropbox::sendNewLocalItems()
{
    log("initial sync, checking for new files/folders");
    const YDropboxLocalFolder::Items items = folder_.takeItems();
    for (const auto& [key, item] : items) {
        if (item.isDirectory) {
            sendCreateFolder(item.path);
        } else if (inList(state_->modified(), state_->uploadInFlight(), item.path)) {
            // Its recorded change sends it; uploading it here as well would send it twice.
            log("new local %s, modified locally, will be sync later", item.path);
        } else {
            log("new local %s", item.path);
            upload(item.path, false);
        }
    }
}

void YCloudFileStorageDropbox::writeDownload(const YString* path, const YData* data)
{
    YSmartPtr<YString> local = folder_.localPathOf(path);
    if (!local) {
        log("download names a path outside the folder %s, skipped", path);
        return;
    }
    YSmartPtr<YFileManager> files = YFileManager::defaultManager();
    bool isDirectory = false;
    const bool existed = files->fileExistsAtPath(local, &isDirectory) && !isDirectory;
    if (isDirectory) files->removeItemAtPath(local);
    files->createDirectoryAtPath(local->stringByDeletingLastPathComponent(), true, nullptr);
    YSmartPtr<YData> bytes = data ? const_cast<YData*>(data) : YData::dataWithBytes("", 0).get();
    const YResult result = YFileReplacement::replace(cloudStorageUTF8(local), bytes,
                                                     kYDropboxLocalFolderTemporaryPrefix,
                                                     kYCloudFileStorageDropboxFileMode);
    if (result != 0) {
        log("failed to create file at %s", path);
        return;
    }
    if (existed) fileUpdated.call(this, const_cast<YString*>(path));
    else fileAdded.call(this, const_cast<YString*>(path));
}

void YCloudFileStorageDropbox::saveState()
{
    YSmartPtr<YString> file = folder_.stateFilePath(kYCloudFileStorageDropboxStateFile);
    if (!file) return;
    YFileReplacement::replace(cloudStorageUTF8(file), state_->exportData(), kYDropboxLocalFolderTemporaryPrefix,
                              kYCloudFileStorageDropboxFileMode);
}

// --- Local operations -------------------------------------------------------------------------

YResult YCloudFileStorageDropbox::setLocalPath(const YString* path)
{
    folder_.setPath(path);
    if (!path) return kYResultInvalidArguments;
    YSmartPtr<YFileManager> files = YFileManager::defaultManager();
    bool isDirectory = false;
    if (files->fileExistsAtPath(path, &isDirectory)) {
        if (!isDirectory) return kYResultFail;
        YSmartPtr<YString> file = folder_.stateFilePath(kYCloudFileStorageDropboxStateFile);
        if (files->fileExistsAtPath(file, nullptr)) state_->importData(files->contentsAtPath(file));
        return kYResultOK;
    }
    const YResult result = files->createDirectoryAtPath(path, true, nullptr);
    if (result != 0) log("failed to create dir at %s", path);
    return result;
}

YResult YCloudFileStorageDropbox::storeData(const YData* data, const YString* path)
{
    YSmartPtr<YCloudFileStorageDropbox> keep = this;
    log("store data at %s", path);
    YSmartPtr<YString> local = path ? folder_.localPathOf(path) : nullptr;
    if (!local || !data) return kYResultInvalidArguments;
    YSmartPtr<YFileManager> files = YFileManager::defaultManager();
    YSmartPtr<YData> existing = files->contentsAtPath(local);
    if (existing && existing->isEqual(data)) {
        log("The same file, not actually saving");
        return kYResultOK;
    }
    YResult result = files->createDirectoryAtPath(local->stringByDeletingLastPathComponent(), true, nullptr);
    if (result == 0)
        result = YFileReplacement::replace(cloudStorageUTF8(local), data, kYDropboxLocalFolderTemporaryPrefix,
                                           kYCloudFileStorageDropboxFileMode);
    if (result != 0) {
        log("failed to create file at %s", path);
        return result;
    }
    if (enabled_) {
        YDropboxLocalState::removePath(state_->deleted(), path);
        YDropboxLocalState::addPath(state_->modified(), path);
        saveState();
        continuePending();
    }
    return kYResultOK;
}

YResult YCloudFileStorageDropbox::removeItem(const YString* path)
{
    YSmartPtr<YCloudFileStorageDropbox> keep = this;
    log("remove item at %s", path);
    YSmartPtr<YString> local = path ? folder_.localPathOf(path) : nullptr;
    if (!local) return kYResultInvalidArguments;
    const YResult result = YFileManager::defaultManager()->removeItemAtPath(local);
    if (result == 0 && enabled_) {
        YDropboxLocalState::addPath(state_->deleted(), path);
        YDropboxLocalState::removePath(state_->modified(), path);
        saveState();
        continuePending();
    }
    return result;
}

YSmartPtr<YData> YCloudFileStorageDropbox::contentsOfFile(const YString* path)
{
    YSmartPtr<YString> local = path ? folder_.localPathOf(path) : nullptr;
    return local ? YFileManager::defaultManager()->contentsAtPath(local) : nullptr;
}

YSmartPtr<YArray> YCloudFileStorageDropbox::contentsOfDirectory(const YString* path)
{
    // "", "." and "/" are the folder itself.
    const bool isRoot = !path || path->length() == 0 || path->isEqualToString(cloudStorageText("/")) ||
                        path->isEqualToString(cloudStorageText("."));
    YSmartPtr<YString> local = isRoot ? YSmartPtr<YString>(folder_.path()) : folder_.localPathOf(path);
    if (!local) return YArray::array();
    YSmartPtr<YMutableArray> names = YFileManager::defaultManager()->contentsOfDirectoryAtPath(local, nullptr);
    if (!names) return YArray::array();
    YSmartPtr<YMutableArray> shown = YMutableArray::array();
    for (uint64_t i = 0; i < names->count(); ++i)
        if (!folder_.isExcludedName(names->stringAtIndex(i))) shown->addObject(names->objectAtIndex(i));
    return shown;
}
