#pragma once
// The application's dispatcher: one object, made by the class factory on first request and kept
// by it until shut-down. At start-up it prepares the data folder, reads the connection history,
// settles the synchronisation method, the cloud service address and the process-wide proxy, and
// creates and starts the server list; it answers the server list's events (history, tunnel
// lists, cloud storage errors, cloud keychain states) and at shut-down drops what is open.
// Everything runs on the main thread.

#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

class HVServerList;
class YClassFactory;
class YKeychain;

class HVDispatcher : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // The cloud keychain states that turn the cloud keychain off.
    static constexpr int32_t kCloudKeychainPasswordChanged = 5;
    static constexpr int32_t kCloudKeychainNewerVersion = 7;

    HVDispatcher();
    ~HVDispatcher() override;
    void* cast(YClassName name) const override;

    static YObject* create();
    static void registerClass(YClassFactory* factory);
    // The class factory's shared dispatcher, or null.
    static YSmartPtr<HVDispatcher> instance();

    // Start-up, once, after the settings defaults are in place.
    void init(int argc, const char* const* argv);
    // Shut-down, once.
    void terminate();
    // The start-up decision once launching is done: the queued arguments are processed from now on.
    void finishStartup();
    // Once: an empty list among the queued ones brings the main window forward, else it comes
    // up when "isShowingServerListAtStart" is on.
    void processDelayedArguments();

    // The window title of a hub web page.
    static YSmartPtr<YString> hubPageTitle(const YString* pagePath);
    bool hasStoredServers() const;

    // Argument lists that arrive before delayed processing wait here.
    void addCommandLineArguments(YArray* arguments);
    // A file opened on the desktop waits like an argument.
    void openFile(const YString* path);
    YMutableArray* delayedArguments() const { return delayedArguments_; }
    bool delayedArgumentsProcessed() const { return delayedArgumentsProcessed_; }

    // Event handlers of the server list.
    void historyUpdated(HVServerList* list, YArray* history);
    void tunnelListUpdated(HVServerList* list);
    void cloudStorageError(HVServerList* list, YString* error);
    void cloudKeychainStateChanged(int32_t state);

    // Open sessions, in opening order, and the open multi-viewer controllers.
    void addConnection(YObject* connection);
    void dropConnection(YObject* connection);
    YMutableArray* connections() const { return connections_; }
    YMutableArray* multiViewerControllers() const { return multiViewers_; }

    HVServerList* serverList() const { return serverList_; }
    YString* applicationDataFolder() const { return dataFolder_; }
    int32_t syncMethod() const { return syncMethod_; }
    bool isTerminating() const { return terminating_; }

    // The keychain the proxy password is read from; null: the shared one. For tests.
    void setKeychain(YKeychain* keychain);

private:
    void makeFolders();
    void readHistory();
    void readSyncMethod();
    YSmartPtr<YString> readServiceURL();
    void installProxy();
    void createServerList(const YString* serviceURL);
    YSmartPtr<YString> dataPath(const char* name) const;

    YSmartPtr<HVServerList> serverList_;
    YSmartPtr<YMutableArray> connections_;
    YSmartPtr<YMutableArray> multiViewers_;
    bool terminating_ = false;
    YSmartPtr<YMutableArray> delayedArguments_;
    bool delayedArgumentsProcessed_ = false;

    YSmartPtr<YString> dataFolder_;
    YSmartPtr<YMutableArray> history_;
    int32_t syncMethod_ = 0;
    YSmartPtr<YKeychain> keychain_;
};
