#pragma once
// The file manager's window, a thin view over HVFXController: the local computer's files on the
// left and the remote computer's on the right, each with Home, Back, Up, a path selector, Reload,
// Send, Quick Look, Create Folder and Delete over its table, and below them the Tasks and Events
// lists (HVFXWindowControllerLists). Every row, enabled state, path, task and event comes from
// the controller and every user action goes to it; the controller drives the window through its
// bridge. The window's own Actions menu goes into the menu bar while the window is key.
//
// Main thread only.

#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVComboBox.h"
#include "Client/Desktop/Sources/Models/UI/HVImage.h"
#include "Client/Desktop/Sources/Models/UI/HVResponder.h"
#include "Client/Desktop/Sources/Models/UI/HVSegmentedControl.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Models/UI/HVWindowDelegate.h"
#include "Client/Desktop/Sources/Shell/FileManager/MHVFXWindowController.h"
#include "Client/Desktop/Sources/Windows/FileManager/HVFXTableHeaderView.h"
#include "Client/Desktop/Sources/Windows/FileManager/HVFXTableView.h"
#include "Client/Desktop/Sources/Windows/FileManager/HVFXWindowControllerIcons.h"
#include "Client/Desktop/Sources/Windows/FileManager/HVFXWindowControllerLists.h"
#include "RizuDuvadudova/YArray.h"
#include "ZoduDideruz/AppServices/MYmTableViewRemoveAction.h"

#include <map>
#include <optional>
#include <string>

class HVAlert;
class HVFXPaneRows;
class HVFXPreviewWindow;
class HVMenu;
class HVStringRequester;
class HVView;

class HVFXWindowController : public HVResponder,
                             public MHVFXWindowController,
                             public MYmTableViewRemoveAction,
                             public HVWindowDelegate,
                             public HVTableViewDataSource,
                             public HVTableViewDelegate,
                             public HVFXTableViewDelegate,
                             public HVTextFieldDelegate {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    static constexpr double kContentWidth = 900;
    // The drag types of rows between the two tables.
    static constexpr const char* kLocalPathsType = "hv/localpaths";
    static constexpr const char* kRemotePathsType = "hv/remotepaths";
    static constexpr double kContentHeight = 640;
    static constexpr double kMinimumWidth = 640;
    static constexpr double kMinimumHeight = 420;

    // One pane's controls, in the order of its button row.
    struct Pane {
        bool local = true;
        YSmartPtr<HVTextField> nameLabel;
        YSmartPtr<HVButton> home, back, up, reload, send, quickLook, createDir, remove;
        YSmartPtr<HVComboBox> pathSelector;
        YSmartPtr<HVFXTableView> table;
        YSmartPtr<HVFXTableHeaderView> header;
        // Icon cache id to image.
        std::map<int64_t, YSmartPtr<HVImage>> icons;
        bool nameEditable = false;
    };

    HVFXWindowController();
    ~HVFXWindowController() override;
    void* cast(YClassName name) const override;
    static YObject* create();

    // --- The bridge's interface.
    void initWithFXController(HVFXController* controller) override;
    void show() override;
    void cleanup() override;
    void close() override;
    void updateControls() override;
    void updateLocalItems(const std::set<uint64_t>& selection, bool scroll) override;
    void updateRemoteItems(const std::set<uint64_t>& selection, bool scroll) override;
    void updateLocalItem(uint64_t row) override;
    void updateRemoteItem(uint64_t row) override;
    void updateTasks() override;
    void updateEvents() override;
    void newIcon(YData* data, int64_t cacheId, bool isLocal) override;
    void quickLookFilesReady(YArray* paths) override;
    void quickLookLocalFiles(YArray* paths) override;
    void failWithMessage(YString* message) override;
    bool openFile(YString* path) override;

    // --- Views, for the menu bar and tests.
    HVUIWindow* window() const { return window_.get(); }
    Pane& localPane() { return local_; }
    Pane& remotePane() { return remote_; }
    HVTableView* tasksTable() const { return lists_.tasksTable(); }
    HVTableView* eventsTable() const { return lists_.eventsTable(); }
    HVSegmentedControl* tabSelector() const { return lists_.tabSelector(); }
    HVButton* clearTasksButton() const { return lists_.clearTasksButton(); }
    HVButton* copyEventsButton() const { return lists_.copyEventsButton(); }
    HVMenu* actionsMenu() const { return actionsMenu_.get(); }
    // The preview shown (its files) and whether they are copies deleted when it ends.
    const YArray* previewItems() const { return previewItems_.get(); }
    bool shouldRemovePreviewItems() const { return removePreviewItems_; }
    // The preview's window while it is open.
    HVFXPreviewWindow* previewWindow() const { return preview_.get(); }
    // The end of the preview: temporary copies go.
    void endPreview();
    // The text of the named cell of a file table's row, the image of its icon.
    YSmartPtr<YString> cellText(HVTableView* table, const char* column, int64_t row);
    YSmartPtr<HVImage> rowIcon(bool local, int64_t row);
    // The icon of a share by its flags (the low 8 bits choose it), and the folder icon.
    YSmartPtr<HVImage> shareIcon(int64_t flags) const;
    HVImage* folderIcon() const { return icons_.folderIcon(); }
    // 0 Tasks, 1 Events.
    void selectTab(int64_t tab);

    // --- Actions (each does nothing without a controller).
    void localHomeAction();
    void localBackAction();
    void localUpAction();
    void localReloadAction();
    void remoteHomeAction();
    void remoteBackAction();
    void remoteUpAction();
    void remoteReloadAction();
    void localDownAction();
    void remoteDownAction();
    void localOpenAction();
    void remoteOpenAction();
    void localSendAction();
    void remoteSendAction();
    void localQuickLookAction();
    void remoteQuickLookAction();
    void localCreateDirAction();
    void remoteCreateDirAction();
    void localDeleteAction();
    void remoteDeleteAction();
    void localRevealAction();
    void toggleShowHiddenFilesAction();
    void cancelTaskAction();
    void clearTasksAction();
    void copyEventsAction();
    // Item i (from the top) of the pane's path selector chosen.
    void pathSelected(bool local, int64_t item);
    // A file table's first sort descriptor: its key ("Name" or "Size") and order.
    void sortDescriptorsChanged(bool local, const YString* key, bool ascending);
    void updateActionsMenu();

    // --- The responder chain: the actions by their selector names.
    bool performAction(std::string_view selector, YObject* sender) override;
    bool validateAction(std::string_view selector, bool* enabled) const override;

    // --- Tables.
    int64_t numberOfRowsInTableView(HVTableView* tableView) override;
    YSmartPtr<HVView> tableViewViewForTableColumnRow(HVTableView* tableView, HVTableColumn* column, int64_t row) override;
    void tableViewSelectionDidChange(HVTableView* tableView) override;
    bool tableViewWriteRowsWithIndexesToPasteboard(HVTableView* tableView, const std::vector<int64_t>& rows,
                                                   HVDragPasteboard* pasteboard) override;
    uint64_t tableViewValidateDrop(HVTableView* tableView, const HVDraggingInfo& info, int64_t row,
                                   HVTableViewDropOperation operation) override;
    bool tableViewAcceptDrop(HVTableView* tableView, const HVDraggingInfo& info, int64_t row,
                             HVTableViewDropOperation operation) override;
    // The row indexes of a drag as a binary property list; read back only as indexes below the
    // row count (anything else gives none).
    static YSmartPtr<YData> archiveRows(const std::vector<int64_t>& rows);
    static std::optional<std::set<uint64_t>> unarchiveRows(const YData* data, uint64_t rowCount);
    YSmartPtr<HVMenu> tableViewContextMenu(HVFXTableView* tableView) override;
    void tableViewRemoveAction(YmTableView* tableView) override;

    // --- Rename in place.
    void controlTextDidEndEditing(HVTextField* field) override;
    bool controlTextViewDoCommandBySelector(HVTextField* field, std::string_view selector) override;

    // --- The window's delegate.
    bool windowShouldClose(HVUIWindow* window) override;
    void windowWillClose(HVUIWindow* window) override;
    // The content follows the window's size, down to kMinimumWidth by kMinimumHeight.
    YSize windowWillResizeToSize(HVUIWindow* window, YSize proposed) override;
    void windowDidResize(HVUIWindow* window) override;
    void windowDidBecomeKey(HVUIWindow* window) override;

    HVResponder* nextResponder() const override { return nullptr; }

private:
    void loadWindow();
    void awakeFromNib();
    void localizeThis();
    void buildPane(Pane& pane, HVView* content);
    void buildBottom(HVView* content);
    void layoutContent();
    void loadShareIcons();
    void updatePaneControls(Pane& pane);
    void fillPathSelector(Pane& pane);
    void reloadItems(Pane& pane, const std::set<uint64_t>& selection, bool scroll);
    Pane* paneOf(const HVTableView* table);
    HVFXPaneRows* rowsOf(const Pane& pane) const;
    YDictionary* rowOf(const Pane& pane, int64_t row) const;
    std::set<uint64_t> selectedRows(const Pane& pane) const;
    YSmartPtr<HVImage> typeIcon(const YString* name) const;
    YSmartPtr<HVView> fileCell(Pane& pane, HVTableColumn* column, int64_t row);
    // The warning alert of a large remote selection, then the action on the rows selected then.
    void confirmLargeTransfer(const char* message, const char* context, const char* logName,
                              void (HVFXController::*action)(const std::set<uint64_t>&));
    void confirmDelete(bool local);
    std::optional<std::set<uint64_t>> droppedRows(const Pane& target, const HVDraggingInfo& info);
    void askFolderName(bool local);
    void showPreview(YArray* paths, bool remove);
    void addActionsItem(HVMenu* menu, const char* title, const char* key, uint32_t mask, const char* localAction,
                        bool localAllowed, const char* remoteAction, bool remoteAllowed);

    HVFXController* fx_ = nullptr;
    YSmartPtr<HVUIWindow> window_;
    Pane local_;
    Pane remote_;
    HVFXWindowControllerLists lists_;
    YSmartPtr<HVMenu> actionsMenu_;
    YSmartPtr<HVStringRequester> requester_;
    YSmartPtr<YArray> previewItems_;
    bool removePreviewItems_ = false;
    YSmartPtr<HVFXPreviewWindow> preview_;
    bool closing_ = false;
    HVFXWindowControllerIcons icons_;
};
