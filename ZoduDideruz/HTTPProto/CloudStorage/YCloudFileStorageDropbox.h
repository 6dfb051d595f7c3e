#pragma once
// The cloud file storage over the Dropbox v2 files API, against Dropbox (kind 2, fixed endpoints
// on hosts that are settings) or the product cloud's storage service under the cloud session's
// address (kind 3, set up whenever the session is Connected and LoggedIn). A restart scans the
// local folder, lists the cloud folder recursively with deleted entries and reconciles the two;
// the first sync after a restart also sends what exists only locally. Recorded local changes
// live in the state file ".cloudFileStorageDropboxState.plist" of the folder until the cloud
// has them. With nothing left to send, a long poll waits for cloud changes. A failed request
// stops everything and restarts 5 s later with the changes in flight back in front.
//
// Paths of the cloud are made relative to the folder and refused when they would leave it (or
// pass through a symbolic link in it); files are replaced whole, through a temporary file whose
// name the scan skips.

#include "ZoduDideruz/HTTPProto/CloudStorage/MCloudFileStorageHV.h"
#include "ZoduDideruz/HTTPProto/CloudStorage/YCloudDropboxEntry.h"
#include "ZoduDideruz/HTTPProto/CloudStorage/YCloudFileStorage.h"
#include "ZoduDideruz/HTTPProto/CloudStorage/YDropboxContentHash.h"
#include "ZoduDideruz/HTTPProto/CloudStorage/YDropboxLocalFolder.h"
#include "ZoduDideruz/HTTPProto/CloudStorage/YDropboxLocalState.h"
#include "ZoduDideruz/HTTPProto/CloudStorage/YHTTPJSONMessage.h"

#include "RizuDuvadudova/YNotification.h"
#include "RizuDuvadudova/YTimer.h"

#include <deque>
#include <string>

class HVGSConnection;

inline constexpr const char* kYCloudFileStorageDropboxStateFile = ".cloudFileStorageDropboxState.plist";
// Settings naming Dropbox's hosts (scheme, host and optional port).
inline constexpr const char* kYCloudFileStorageDropboxAPIHostKey = "cloudStorageDropboxAPIHost";
inline constexpr const char* kYCloudFileStorageDropboxNotifyHostKey = "cloudStorageDropboxNotifyHost";
inline constexpr const char* kYCloudFileStorageDropboxContentHostKey = "cloudStorageDropboxContentHost";

class YCloudFileStorageDropbox : public YCloudFileStorage, public MCloudFileStorageHV {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    YCloudFileStorageDropbox();
    ~YCloudFileStorageDropbox() override;
    void* cast(YClassName name) const override;
    static YObject* create();

    bool setServerKind(YCloudFileStorageServerKind kind) override;
    YCloudFileStorageServerKind serverKind() const override { return kind_; }
    bool isAvailable() const override { return true; }
    YResult setEnabled(bool enabled, const YString* bearerToken) override;
    bool isEnabled() const override { return enabled_; }
    void setExcludedNames(const YArray* names) override;
    YResult setLocalPath(const YString* path) override;
    YResult storeData(const YData* data, const YString* path) override;
    YSmartPtr<YData> contentsOfFile(const YString* path) override;
    YSmartPtr<YArray> contentsOfDirectory(const YString* path) override;
    YResult removeItem(const YString* path) override;
    YCloudFileStorageSyncState syncState() override;
    void setAuxiliaryObjects(YObject* first, YObject* second) override;
    void setCloudConnection(HVGSConnection* connection) override;

    YDropboxLocalState* localState() const { return state_.get(); }

private:
    using ReplyHandler = void (YCloudFileStorageDropbox::*)(YHTTPJSONMessage*, YObject*, int32_t, YResult);
    enum Endpoint { kList, kListContinue, kLongPoll, kUpload, kDownload, kDelete, kCreateFolder, kEndpointCount };

    // Session and life cycle.
    bool sessionIsReady() const;
    void sessionChanged(YNotification* notification);
    void observeSession(bool observe);
    void configureFromSession();
    void start();
    void stop();
    void restartSync();
    void restartLater();
    void restartTimerFired(YTimer* timer);
    void setInStep(bool inStep);
    void fireStateChanged();

    // Requests.
    YSmartPtr<YHTTPJSONMessage> makeRequest(Endpoint endpoint, YObject* argument, YHTTPJSONMessageKind kind,
                                            ReplyHandler handler, bool withToken = true);
    void send(YHTTPJSONMessage* message);
    void releaseCurrent(YHTTPJSONMessage* message);
    void sendListing();
    bool upload(const YString* path, bool change);
    void sendDelete(const YString* path);
    void sendDownload(const YString* path);
    void sendCreateFolder(const YString* path);
    void startLongPoll();
    void backoffTimerFired(YTimer* timer);
    void continuePending();
    bool pickChange();
    bool statusEndsReply(int32_t status);
    void keepChangeForLater();

    // Replies.
    void listReply(YHTTPJSONMessage* message, YObject* result, int32_t status, YResult code);
    void downloadReply(YHTTPJSONMessage* message, YObject* result, int32_t status, YResult code);
    void uploadReply(YHTTPJSONMessage* message, YObject* result, int32_t status, YResult code);
    void deleteReply(YHTTPJSONMessage* message, YObject* result, int32_t status, YResult code);
    void createFolderReply(YHTTPJSONMessage* message, YObject* result, int32_t status, YResult code);
    void longPollReply(YHTTPJSONMessage* message, YObject* result, int32_t status, YResult code);

    // The local folder.
    void processEntries(const YArray* entries, bool complete);
    void processEntry(const YCloudDropboxEntry* entry);
    void processFileEntry(const YCloudDropboxEntry* entry, const YString* path, const YString* local, bool exists,
                          bool isDirectory);
    void sendNewLocalItems();
    void writeDownload(const YString* path, const YData* data);
    void saveState();
    bool inList(const YArray* list, const YString* inFlight, const YString* path) const;
    void log(const char* format, const YString* path = nullptr) const;

    YCloudFileStorageServerKind kind_ = kYCloudFileStorageServerNone;
    YSmartPtr<YString> endpoints_[kEndpointCount];
    bool enabled_ = false;
    YDropboxLocalFolder folder_;
    YSmartPtr<YHTTPJSONMessage> current_;
    YSmartPtr<YHTTPJSONMessage> longPoll_;
    bool inStep_ = false;
    std::deque<YSmartPtr<YHTTPJSONMessage>> queue_;
    YSmartPtr<YString> token_;
    YSmartPtr<YObject> auxiliary_[2];
    YSmartPtr<YDropboxLocalState> state_;
    YSmartPtr<YString> cursor_;
    YSmartPtr<YTimer> backoffTimer_;
    YSmartPtr<YTimer> restartTimer_;
    YSmartPtr<YDropboxContentHash> hash_;
    YSmartPtr<HVGSConnection> session_;
    bool initialSync_ = false;
    bool observing_ = false;
};
