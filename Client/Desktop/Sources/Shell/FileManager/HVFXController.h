#pragma once
// The file manager of one HVP session, free of any toolkit: a local pane on the local disk (its
// own asynchronous file manager) and a remote pane on the session's file client, each with its
// shares, folder, history, order and selection; the task list that every action of either pane
// runs in; the event log of remote work; the copies between the panes with the private folders
// that hold copies fetched for previews and opening (HVFXControllerTransfers). The window calls
// it on the main thread and hears back through the bridge. Registered with the class factory as
// the session's MHVFXController.

#include "Client/Desktop/Sources/Shell/FileManager/HVFXControllerTransfers.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFXPane.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFXStatsTask.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFXTransferClient.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFXWindowControllerBridge.h"
#include "Client/Desktop/Sources/Shell/MHVFXController.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YObject.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>

class HVCommonSettings;
class HVPFileClient;
class HVPFileManagerAsync;
class HVServerConnection;
class YTimer;

class HVFXController : public YObject, public MHVFXController, public HVFXPaneListener {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    static YObject* create();
    static void registerClass();
    HVFXController();
    ~HVFXController() override;
    void* cast(YClassName name) const override;

    // MHVFXController: the file client must be the session's HVPFileClient.
    void setUp(HVServerConnection* connection, YObject* fileClient, RFBServerSettings* settings) override;
    void cleanup() override;
    YObject* window() const override { return bridge_ ? bridge_->window() : nullptr; }

    struct Options {
        // Null: the window made by the class factory.
        YObject* window = nullptr;
        // Where the connection's private folder is made; empty: $XDG_RUNTIME_DIR, else the
        // temporary folder.
        std::string temporaryBase;
        // The mount table and labelled devices of the local volumes; empty: the system's.
        std::string mountTable;
        std::string labelFolder;
        // Null: the transfer sessions of the file client.
        HVFXTransferClient* transfers = nullptr;
    };
    // Builds both panes, lists the local shares and asks the remote computer for its shares.
    void start(HVServerConnection* owner, HVPFileClient* client, HVCommonSettings* settings,
               const Options& options);
    void showWindow();
    // The window closed: a session without a viewer window ends with it.
    void windowClosed();

    // Navigation ---------------------------------------------------------------------------
    // Leaving a folder cancels the side's size computation.
    void localHome() { leaving(true)->home(); }
    void remoteHome() { leaving(false)->home(); }
    void localBack() { leaving(true)->back(); }
    void remoteBack() { leaving(false)->back(); }
    void localUp() { leaving(true)->up(); }
    void remoteUp() { leaving(false)->up(); }
    void localDown(uint64_t row) { leaving(true)->down(row); }
    void remoteDown(uint64_t row) { leaving(false)->down(row); }
    void localSelectPath(uint64_t item);
    void remoteSelectPath(uint64_t item);
    void localReload();
    void remoteReload();
    void setLocalSort(uint8_t key, uint8_t ascending) { local_->setSort(key, ascending); }
    void setRemoteSort(uint8_t key, uint8_t ascending) { remote_->setSort(key, ascending); }
    void setLocalSelection(const std::set<uint64_t>& rows) { local_->setSelection(rows); }
    void setRemoteSelection(const std::set<uint64_t>& rows) { remote_->setSelection(rows); }
    void toggleShowHidden();
    void updateLocalShares();
    void updateRemoteShares();

    // Queries ------------------------------------------------------------------------------
    HVFXPaneRows* localRows() const { return local_->rows.get(); }
    HVFXPaneRows* remoteRows() const { return remote_->rows.get(); }
    YSmartPtr<YArray> localPathItems() const { return local_->pathItems(); }
    YSmartPtr<YArray> remotePathItems() const { return remote_->pathItems(); }
    YSmartPtr<YString> localTitle() const;
    YSmartPtr<YString> remoteTitle() const;
    bool isLocalInFolder() const { return local_->isInFolder(); }
    bool isRemoteInFolder() const { return remote_->isInFolder(); }
    bool canLocalGoBack() const { return local_->history->count() > 0; }
    bool canRemoteGoBack() const { return remote_->history->count() > 0; }
    bool isLocalSelectionOneFolder() const { return local_->isSelectionOneFolder(); }
    bool isRemoteSelectionOneFolder() const { return remote_->isSelectionOneFolder(); }
    bool isLocalIdle() const { return !local_->busy; }
    bool isRemoteIdle() const { return !remote_->busy; }
    bool isLocalFolderIdle() const { return local_->isInFolder() && !local_->busy; }
    bool isRemoteFolderIdle() const { return remote_->isInFolder() && !remote_->busy; }
    bool canSendToRemote() const;
    bool canReceiveFromRemote() const;
    bool canDropOnRemote(int64_t row) const;
    bool canActOnLocalSelection() const { return canActOn(local_.get()); }
    bool canActOnRemoteSelection() const { return canActOn(remote_.get()); }
    bool hasLocalSelection() const { return !local_->selection.empty() && !local_->busy; }
    bool hasRemoteSelection() const { return !remote_->selection.empty() && !remote_->busy; }
    bool isLocalEditable() const { return !local_->shares || local_->isInFolder(); }
    YSmartPtr<YString> localRowPath(uint64_t row) const { return local_->rowPath(row); }
    bool showsHidden() const { return showHidden_; }

    // Actions ------------------------------------------------------------------------------
    void localCreateFolder(const YString* name) { createFolder(local_.get(), name); }
    void remoteCreateFolder(const YString* name) { createFolder(remote_.get(), name); }
    void localDelete(const std::set<uint64_t>& rows) { deleteRows(local_.get(), rows); }
    void remoteDelete(const std::set<uint64_t>& rows) { deleteRows(remote_.get(), rows); }
    void localRename(uint64_t row, const YString* name) { local_->renameRow(row, name); }
    void remoteRename(uint64_t row, const YString* name) { remote_->renameRow(row, name); }
    void localSend(const std::set<uint64_t>& rows, int64_t remoteRow);
    void localSendPaths(const YArray* paths, int64_t remoteRow);
    void remoteSend(const std::set<uint64_t>& rows, int64_t localRow);
    void localQuickLook(const std::set<uint64_t>& rows) { quickLook(local_.get(), rows); }
    void remoteQuickLook(const std::set<uint64_t>& rows) { quickLook(remote_.get(), rows); }
    void localOpen(const std::set<uint64_t>& rows) { open(local_.get(), rows); }
    void remoteOpen(const std::set<uint64_t>& rows) { open(remote_.get(), rows); }
    void localReveal(uint64_t row);
    // The desktop's file manager would not show the item: its folder opens in its place.
    void revealRefused(YString* path);
    void computeSizes(bool local, const YArray* paths);
    void requestIcon(uint64_t row, bool local);
    void cancelTask(HVFXTask* task);
    void clearFinishedTasks();

    // The visible tasks, newest first.
    YSmartPtr<YArray> tasks() const;
    YMutableArray* events() const { return events_.get(); }
    YSmartPtr<YString> eventsText() const;
    YSmartPtr<YString> largeTransferWarning() const
    {
        return HVFXLargeTransferWarning(remote_->selectedFileBytes());
    }
    bool canClose() const;

    // For tests and the window's own checks.
    HVFXPane* localPane() const { return local_.get(); }
    HVFXPane* remotePane() const { return remote_.get(); }
    YMutableArray* allTasks() const { return tasks_.get(); }
    const std::string& connectionFolder() const { return transfers_.connectionFolder(); }
    HVFXTask* quickLookTask() const { return transfers_.quickLookTask(); }
    HVFXTask* openTask() const { return transfers_.openTask(); }
    bool isEventTimerRunning() const { return eventTimer_.get() != nullptr; }

private:
    void paneRowsChanged(HVFXPane* pane, const std::set<uint64_t>& selection, bool scroll) override;
    void paneControlsChanged(HVFXPane* pane) override;
    void paneStartedTask(HVFXPane* pane, HVFXTask* task) override;

    HVFXPane* paneOf(bool local) const { return local ? local_.get() : remote_.get(); }
    YSmartPtr<HVFXStatsTask>& sizeTaskOf(bool local) { return local ? localSizeTask_ : remoteSizeTask_; }
    bool canActOn(const HVFXPane* pane) const;
    // Cancels the side's size computation; the pane.
    HVFXPane* leaving(bool local);
    // Appends the task and attaches the side's handlers; the caller starts it.
    void addTask(HVFXTask* task, bool local);
    void runTask(HVFXTask* task, bool local);
    void localTaskEvent(HVFXTask*, YString*) {}
    void remoteTaskEvent(HVFXTask* task, YString* text);
    void localTaskStateChanged(HVFXTask* task) { taskStateChanged(task, true); }
    void remoteTaskStateChanged(HVFXTask* task) { taskStateChanged(task, false); }
    void taskStateChanged(HVFXTask* task, bool local);
    // What a finished task changes; true when the window's controls may change.
    bool taskFinished(HVFXTask* task, bool local);
    void iconFinished(HVFXTask* task, bool local);
    void transferFinished(HVFXTask* task);
    void removeTask(HVFXTask* task);
    // Whether an icon of that path is being fetched for the side already.
    bool isFetchingIcon(const YString* path, bool local) const;
    // Every task cancelled silently and forgotten, for the clean-up.
    void cancelAllTasks();
    void eventTick(YTimer* timer);
    void stopEventTimer();
    // The clean-up itself, also from the destructor.
    void tearDown();
    void cancelSizeTask(bool local);
    void applySizes(bool local, const YDictionary* results);
    void rowsOfPaneChanged(HVFXPane* pane, bool scroll);
    void updateItem(const HVFXPane* pane, uint64_t row);
    void addEvent(const YString* text);

    void createFolder(HVFXPane* pane, const YString* name);
    void deleteRows(HVFXPane* pane, const std::set<uint64_t>& rows);
    void quickLook(HVFXPane* pane, const std::set<uint64_t>& rows);
    void open(HVFXPane* pane, const std::set<uint64_t>& rows);
    // A remote folder as the destination of a send: the row's path (a share's on the shares
    // list), else the current folder.
    YSmartPtr<YString> remoteDestination(int64_t row) const;
    YSmartPtr<YString> rowPathOrShare(const HVFXPane* pane, uint64_t row) const;
    void send(const YArray* localPaths, const YString* remoteFolder);
    // Kind 0 ordinary, 1 Quick Look, 2 Open.
    YSmartPtr<HVFXTask> receive(const YArray* remotePaths, const YString* localFolder, int32_t kind);
    // The folder for one Quick Look or Open inside the connection's, or empty (logged, and the
    // cause in the event log).
    std::string makeTaskFolder();

    HVServerConnection* owner_ = nullptr;
    YSmartPtr<HVPFileManagerAsync> localManager_;
    YSmartPtr<HVPFileClient> remoteClient_;
    YSmartPtr<HVCommonSettings> remoteSettings_;
    HVFXControllerTransfers transfers_{this};
    YSmartPtr<HVFXPane> local_;
    YSmartPtr<HVFXPane> remote_;
    YSmartPtr<YMutableArray> tasks_ = YMutableArray::array();
    YSmartPtr<YMutableArray> events_ = YMutableArray::array();
    bool showHidden_ = false;
    YSmartPtr<HVFXStatsTask> localSizeTask_;
    YSmartPtr<HVFXStatsTask> remoteSizeTask_;
    YSmartPtr<YTimer> eventTimer_;
    uint64_t eventsShown_ = 0;
    bool cleanedUp_ = false;
    std::unique_ptr<HVFXWindowControllerBridge> bridge_;
};
