#pragma once
// The right-hand side of the main window: the computers of the scanner chosen in the sidebar as
// one cell record (dictionary) per row, in the order of the view model's scanner view, with the
// selection, the status line, the actions pane and the actions offered for the selection. It
// neither filters nor sorts: the view model does. Main thread only.

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

class HVActionsPaneController;
class HVCloudSettings;
class HVCommonSettings;
class HVDispatcher;
class HVMenu;
class HVMenuItem;
class HVNetScanner;
class HVNetScannerView;
class HVSLSplitView;
class HVStackView;
class HVServerAction;
class HVServerList;
class HVServerListStatusView;
class HVServerListView;
class HVServerListViewController;
class HVServerCollectionViewController;
class HVServerListPaneView;
class HVServersPlaceholderAndCloudCredentialsView;
class HVServerTableViewController;
class HVView;
class YAppSettings;
class YNotification;

class HVServerListViewControllerDelegate {
public:
    virtual ~HVServerListViewControllerDelegate() = default;
    virtual HVServerListView* serverListView() = 0;
    virtual void serverListDidChangeSelection(HVServerListViewController* sender, YArray* serverUids) = 0;
};

class HVServerListViewController : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // The list shows the sessions' states, offers the actions and opens them through the
    // dispatcher given (null: the shared one of the moment), which its table and grid are
    // handed too; it and its table read their layout from the settings store given and save it
    // there (null: the shared one of the moment).
    explicit HVServerListViewController(HVDispatcher* dispatcher = nullptr, YAppSettings* settings = nullptr);
    ~HVServerListViewController() override;
    void* cast(YClassName name) const override;

    void setDelegate(HVServerListViewControllerDelegate* delegate) { m_delegate = delegate; }
    HVServerListViewControllerDelegate* delegate() const { return m_delegate; }
    // The controller's view, built on first use.
    HVView* view();
    HVServerTableViewController* tableViewController() const { return m_tableViewController; }
    HVServerCollectionViewController* collectionViewController() const { return m_collectionViewController; }
    HVActionsPaneController* actionsPaneController() const { return m_actionsPaneController; }
    HVServerListStatusView* statusView() const { return m_statusView; }
    // The empty list's placeholder, shown instead of the list while the scanner lists nothing.
    HVServersPlaceholderAndCloudCredentialsView* placeholderView() const { return m_messagesAndCloudView; }
    bool isServerListShown() const { return m_isServerListShown; }
    void cleanup();
    bool isDying() const { return m_isDying; }

    void appSettingsChanged();
    void focusOnList();
    void windowDidResignKey();
    double scrollViewOffset() const { return 0; }
    void scrollViewTo(double) {}
    double actionsPaneWidth() const;
    void setActionsPanelWidth(double width);

    // Scanner and mode.
    void setScanner(HVNetScanner* scanner);
    YSmartPtr<HVNetScanner> currentScanner() const;
    YSmartPtr<HVNetScannerView> currentScannerView() const;
    bool isCurrentScannerStored() const;
    bool isCurrentScannerNearby() const;
    int32_t viewMode() const { return m_viewMode; }
    void setViewMode(int32_t mode);
    void setSearchString(const YString* text);
    void reloadSortSettings();
    static YSmartPtr<YString> thumbnailByOS(const YString* os);

    // Rows and selection.
    YArray* cellData() const { return m_cellData; }
    YDictionary* cellDataByServerUID() const { return m_cellDataByServerUID; }
    void reloadServerList();
    void updateStatusText();
    YSmartPtr<YString> statusText() const;
    void serverSelectionChangedTo(const YArray* serverUids);
    void selectServers(const YArray* serverUids);
    void reloadSelection();
    void clearSelection();
    YSmartPtr<YArray> selectedServerUIDs() const;
    int64_t selectedServersCount() const;
    YSmartPtr<YArray> selectedServersSettings() const;
    YSmartPtr<YMutableArray> nSelectedServersUIDs() const;
    void draggingSessionWillBegin();
    void draggingSessionEndedWithOperation(uint64_t operation);
    // The record of one entry; the simple state of a session state.
    YSmartPtr<YMutableDictionary> cellDataForServerSettings(HVCommonSettings* settings, bool shouldGetUsername) const;
    static int32_t simpleConnectionState(int32_t sessionState);
    // The description the actions pane shows for the selection.
    YSmartPtr<YMutableDictionary> selectionDescription(const YArray* serverUids) const;

    // Actions for the selection.
    YArray* currentActionsModel() const { return m_currentActionsModel; }
    void performItemAction(int64_t index);
    void defaultConnectionAction();
    void defaultConnectionEdit(const YString* serverUid);
    YSmartPtr<HVMenuItem> menuItemForAction(HVServerAction* action);
    void menuItemAction(HVMenuItem* item);
    YSmartPtr<HVMenu> contextMenu();
    YSmartPtr<HVMenu> actionsMenu();
    void deleteAction();
    bool isDeleteActionAvailable() const;
    bool isControlActionAvailable() const;
    YSmartPtr<HVCommonSettings> defaultSettingsForActionType(const YString* type) const;
    void observeAction();
    void controlAction();
    void curtainAction();
    void multiViewAction();
    void renameAction();
    void removeAction();
    void removeFromGroupAction();
    void removeFromCloudAction();
    void makeNewConnectionAction();
    void removeServersFromCurrentGroup(const YArray* serverUids);
    void serverSelectMatchedStored(const YString* serverUid);
    void serverSetName(const YString* serverUid, const YString* name);

private:
    YSmartPtr<HVDispatcher> dispatcher() const;
    YSmartPtr<YAppSettings> store() const;
    void appSettingsNotification(YNotification* notification);
    HVServerList* serverList() const;
    void loadServerList();
    void loadNoContentView();
    void reloadView();
    void updateViewMode();
    bool hasActionType(const char* type) const;
    // The entry an action's server UID names: a listed entry, or a cloud computer's subsetting
    // (with its cloud entry in the owner).
    YSmartPtr<HVCommonSettings> entryForActionUID(const YString* uid, YSmartPtr<HVCloudSettings>* owner = nullptr) const;
    // Tells the user that the selected computer has no connection that a double-click could open.
    void tellNoConnection();
    bool isGridShown() const { return m_viewMode == 2; }
    // The view of the presentation the mode shows.
    HVView* presentationView();

    bool m_isDying = false;
    YSmartPtr<HVDispatcher> m_dispatcher;
    YSmartPtr<YAppSettings> m_settings;
    YSmartPtr<HVSLSplitView> m_splitView;
    // The table over the status line, made once: its views move with it.
    YSmartPtr<HVServerListPaneView> m_listStack;
    YSmartPtr<HVActionsPaneController> m_actionsPaneController;
    YSmartPtr<HVServersPlaceholderAndCloudCredentialsView> m_messagesAndCloudView;
    YSmartPtr<HVServerListStatusView> m_statusView;
    YSmartPtr<HVServerTableViewController> m_tableViewController;
    YSmartPtr<HVServerCollectionViewController> m_collectionViewController;
    int32_t m_viewMode = -1;
    bool m_isServerListShown = false;
    YSmartPtr<YString> m_scannerUID;
    YSmartPtr<YArray> m_cellData;
    YSmartPtr<YDictionary> m_cellDataByServerUID;
    YSmartPtr<YArray> m_serverSelectionBeforeDragging;
    YSmartPtr<YArray> m_currentActionsModel;
    YSmartPtr<YArray> m_currentActionTypes;
    double m_actionsPanelWidth = 0;
    HVServerListViewControllerDelegate* m_delegate = nullptr;
};
