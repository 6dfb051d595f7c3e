/*
 * Turns the servers of the chosen scanner into row records, shows them as table, list or grid
 * beside an actions pane, and keeps selection, actions and status text in step. setScanner clears
 * the selection and calls reloadServerList, which lets reloadView choose between the list and the
 * scanner's empty-list form before it rebuilds the records. Selection changes meet in
 * serverSelectionChangedTo, which marks those records and informs the delegate, the status line
 * and the pane. The server model is reached through the delegate at each use, so without a
 * delegate there are no servers to show.
 */
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListViewController.h"

#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Models/Controls/HVSLSplitView.h"
#include "Client/Desktop/Sources/Models/Controls/HVServerListStatusView.h"
#include "Client/Desktop/Sources/Models/Controls/HVStackView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVActionsPaneController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVSLCollectionView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerCollectionViewController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListPaneView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableViewController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServersPlaceholderAndCloudCredentialsView.h"
#include "Client/Desktop/Sources/Models/Settings/HVAppSettingsChanged.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVView.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Shell/HVServerAction.h"
#include "Engine/NetScanner/HVServerInfo.h"
#include "Engine/NetScanner/HVServerInfoConnection.h"
#include "Engine/ServerList/Sidebar/HVNetScanner.h"
#include "Engine/ServerList/Sidebar/HVNetScannerStored.h"
#include "Engine/ServerList/Sidebar/HVNetScannerForm.h"
#include "Engine/ServerList/HVCloudSettings.h"
#include "Engine/ServerList/HVCommonSettings.h"
#include "Engine/ServerList/HVNetScannerView.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/HVServerListView.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNotificationCenter.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include <string>

const YClassName HVServerListViewController::kClassName = "HVServerListViewController";

namespace {
const char* const kHVServerListViewControllerTag = "ServerList";

// Keys made once; the records are built for every row on every reload.
struct HVServerListRecordKeys {
    YSmartPtr<YString> serveruid = YStr("serveruid");
    YSmartPtr<YString> normalname = YStr("normalname");
    YSmartPtr<YString> normaladdress = YStr("normaladdress");
    YSmartPtr<YString> connectionstate = YStr("connectionstate");
    YSmartPtr<YString> thumbnail = YStr("thumbnail");
    YSmartPtr<YString> username = YStr("username");
    YSmartPtr<YString> serveros = YStr("serveros");
    YSmartPtr<YString> serverosreadable = YStr("serverosreadable");
    YSmartPtr<YString> isonline = YStr("isonline");
    YSmartPtr<YString> hasmatchedstored = YStr("hasmatchedstored");
    YSmartPtr<YString> protocolheuristics = YStr("protocolheuristics");
    YSmartPtr<YString> isstoredscanner = YStr("isstoredscanner");
    YSmartPtr<YString> iscloud = YStr("iscloud");
    YSmartPtr<YString> isselected = YStr("isselected");
    YSmartPtr<YString> dash = YStr("-");
};

const HVServerListRecordKeys& HVServerListKeys()
{
    // Built at the first call and then shared, so a record is written and read with the same key
    // objects.
    static const HVServerListRecordKeys keys;
    return keys;
}

// Puts the separator between entries, not after the last: labels A and B with a space give "A B".
// A null array gives an empty text.
YSmartPtr<YString> HVServerListJoined(const YArray* labels, const char* separator)
{
    std::string text;
    for (uint64_t i = 0; labels && i < labels->count(); ++i) {
        if (i > 0) text += separator;
        text += YUTF8OrEmpty(YCastPtr<YString>(labels->objectAtIndex(i)));
    }
    return YString::stringWithUTF8String(text.c_str());
}

// A missing record or a missing number reads as false, so callers can pass the result of a failed
// lookup.
bool HVServerListBool(const YDictionary* record, const YString* key)
{
    YSmartPtr<YNumber> number = record ? record->objectForKeyAs<YNumber>(key) : nullptr;
    return number && number->boolValue();
}
}

HVServerListViewController::HVServerListViewController(HVDispatcher* dispatcher, YAppSettings* settings)
    : m_dispatcher(dispatcher), m_settings(settings)
{
    m_statusView = YMake<HVServerListStatusView>();
    m_messagesAndCloudView = YMake<HVServersPlaceholderAndCloudCredentialsView>();
    m_tableViewController = YMake<HVServerTableViewController>(dispatcher, settings);
    m_tableViewController->setParentController(this);
    m_collectionViewController = YMake<HVServerCollectionViewController>(dispatcher);
    m_collectionViewController->setParentController(this);
    m_actionsPaneController = YMake<HVActionsPaneController>(this);
    m_cellData = YArray::array();
    m_cellDataByServerUID = YDictionary::dictionary();
    m_currentActionsModel = YArray::array();
    m_currentActionTypes = YArray::array();
    // Stands for no mode yet: updateViewMode accepts 0 to 2, and view() puts the stored mode in
    // its place.
    m_viewMode = -1;
    m_isServerListShown = false;
    YNotificationCenter::defaultCenter()->addObserver(
        YMakeSelectorMethod(this, &HVServerListViewController::appSettingsNotification).get(),
        HVAppSettingsChangedName().get(), nullptr);
}

HVServerListViewController::~HVServerListViewController()
{
    YLog(kHVServerListViewControllerTag, this, kYLogLevelDebug, "dealloc.");
    // Undoes the registration made in the constructor, so that no settings notification is sent to
    // a destroyed controller.
    YNotificationCenter::defaultCenter()->removeObserver(this, nullptr, nullptr);
}

// Falls back to the shared dispatcher when the constructor was given none; store() does the same
// for the settings.
YSmartPtr<HVDispatcher> HVServerListViewController::dispatcher() const
{
    return m_dispatcher ? m_dispatcher : HVDispatcher::instance();
}

YSmartPtr<YAppSettings> HVServerListViewController::store() const
{
    return m_settings ? m_settings : YAppSettings::sharedSettings();
}

void* HVServerListViewController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

// Null while there is no delegate or the delegate has no model, so each caller has to check the
// result.
HVServerList* HVServerListViewController::serverList() const
{
    HVServerListView* model = m_delegate ? m_delegate->serverListView() : nullptr;
    return model ? model->serverList() : nullptr;
}

// Builds the split view on the first call and returns the same one afterwards. The mode comes from
// the settings at that point, replacing one set earlier through setViewMode; without settings it
// is 0.
HVView* HVServerListViewController::view()
{
    if (m_splitView) return m_splitView;
    YSmartPtr<YAppSettings> settings = store();
    m_viewMode = settings ? YAppSettings::intForKey(settings, YStr("mac.serverListMode").get()) : 0;
    YSmartPtr<HVView> left = YMake<HVView>();
    // The split view must be stored before either load call below, since both leave the left side
    // alone while m_splitView is null. The plain left view is just a filler until they replace it.
    m_splitView = YMake<HVSLSplitView>(left.get(), m_actionsPaneController->view());
    YSmartPtr<HVNetScannerView> scannerView = currentScannerView();
    // The empty-list form needs a scanner and its view. When either is missing, the list is shown
    // with no rows instead.
    if (currentScanner() && scannerView && (!scannerView->servers() || scannerView->servers()->count() == 0))
        loadNoContentView();
    else
        loadServerList();
    return m_splitView;
}

void HVServerListViewController::loadServerList()
{
    m_isServerListShown = true;
    updateViewMode();
}

// Puts the presentation for the current mode on the left: 0 is the table with columns, 1 the same
// table as a list, 2 the grid. Another value keeps the left side as it is and just sets the pane
// width again. Before view() has run, nothing happens.
void HVServerListViewController::updateViewMode()
{
    if (!m_splitView) return;
    if (m_viewMode >= 0 && m_viewMode <= 2) {
        // One stack of the list and the status line, made once: its views move with it.
        if (!m_listStack) m_listStack = YMake<HVServerListPaneView>(m_tableViewController->view(), m_statusView.get());
        // Modes 0 and 1 share one view, so switching between them returns early in setListView and
        // the table stays in place.
        m_listStack->setListView(presentationView());
        // Needed even when the stack is unchanged, because loadNoContentView may have put the
        // message view on the left.
        m_splitView->setLeftView(m_listStack);
        if (m_viewMode == 2) {
            m_collectionViewController->resizeIfNeeded();
            // reloadServerList refreshes just the presentation on show, so the grid may hold older
            // rows when it comes into view.
            m_collectionViewController->reloadData();
        } else if (m_viewMode == 1) {
            m_tableViewController->showAsList();
            m_tableViewController->resizeIfNeeded();
        } else {
            m_tableViewController->showAsTable();
        }
    }
    m_splitView->setRightViewWidth(m_actionsPanelWidth);
}

HVView* HVServerListViewController::presentationView()
{
    return isGridShown() ? m_collectionViewController->view() : m_tableViewController->view();
}

// Asks the scanner for a form that suits the search text and the number of servers, and shows it
// in place of the list. With no scanner or no form it falls back to loadServerList, so
// m_isServerListShown may be true on return.
void HVServerListViewController::loadNoContentView()
{
    YSmartPtr<HVNetScannerView> scannerView = currentScannerView();
    HVNetScanner* scanner = scannerView ? scannerView->scanner() : nullptr;
    YSmartPtr<YArray> servers = scannerView ? scannerView->servers() : nullptr;
    YSmartPtr<HVNetScannerForm> form =
        scanner ? scanner->emptyListForm(scannerView->searchString(), servers ? int64_t(servers->count()) : 0) : nullptr;
    if (!form) {
        loadServerList();
        return;
    }
    m_isServerListShown = false;
    // A form exists only if the scanner does, so the scanner needs no null check here.
    m_messagesAndCloudView->setHeaderStringAndScannerForm(scanner->name().get(), form);
    if (m_splitView) {
        m_splitView->setLeftView(m_messagesAndCloudView);
        m_splitView->setRightViewWidth(m_actionsPanelWidth);
    }
}

// Chooses what the left side shows, without building rows; reloadServerList does that according to
// m_isServerListShown. An empty scanner view also drops the selection, so that the actions pane
// offers nothing for computers no longer listed.
void HVServerListViewController::reloadView()
{
    YSmartPtr<HVNetScannerView> scannerView = currentScannerView();
    if (currentScanner() && scannerView && (!scannerView->servers() || scannerView->servers()->count() == 0)) {
        loadNoContentView();
        clearSelection();
        return;
    }
    // A list already on show is left alone, which avoids setting the presentation up again on each
    // reload.
    if (!m_isServerListShown) loadServerList();
}

void HVServerListViewController::cleanup()
{
    m_isDying = true;
    if (m_tableViewController) m_tableViewController->cleanup();
    if (m_collectionViewController) m_collectionViewController->cleanup();
    if (m_messagesAndCloudView) m_messagesAndCloudView->cleanup();
    if (m_actionsPaneController) m_actionsPaneController->cleanup();
}

void HVServerListViewController::appSettingsNotification(YNotification*)
{
    appSettingsChanged();
}

void HVServerListViewController::appSettingsChanged()
{
    // Column visibility concerns mode 0; the list and the grid ignore the change here.
    if (m_viewMode == 0) m_tableViewController->updateColumnsVisibility();
}

// Gives the keyboard focus to the inner table or collection view, not to the view around it.
// Nothing happens while that view is in no window.
void HVServerListViewController::focusOnList()
{
    if (isGridShown()) {
        HVView* grid = m_collectionViewController->view();
        if (grid && grid->window()) grid->window()->makeFirstResponder(m_collectionViewController->collectionView());
        return;
    }
    HVView* list = m_tableViewController->view();
    if (list && list->window()) list->window()->makeFirstResponder(m_tableViewController->tableView());
}

void HVServerListViewController::windowDidResignKey()
{
    m_actionsPaneController->removeFocus();
}

// Gives 0 as long as the pane has no view, and the width of its current frame after that.
double HVServerListViewController::actionsPaneWidth() const
{
    HVView* pane = m_actionsPaneController->existingView();
    return pane ? pane->frame().width : 0;
}

void HVServerListViewController::setActionsPanelWidth(double width)
{
    // Kept even before the split view exists: updateViewMode and loadNoContentView apply it again
    // whenever they set the left side.
    m_actionsPanelWidth = width;
    if (m_splitView) m_splitView->setRightViewWidth(width);
}

// Scanner and mode.

void HVServerListViewController::setScanner(HVNetScanner* scanner)
{
    // The UID is kept rather than the scanner, and currentScanner looks it up at each use. Null
    // makes currentScanner fall back to the scanner of all servers, but does not reload the rows.
    m_scannerUID = scanner ? scanner->uid() : nullptr;
    if (!scanner) return;
    HVServerList* list = serverList();
    // A scanner of kind 0 that is not in the server list ends here: its UID is stored, while
    // selection and rows stay as they are.
    if (scanner->kind() == 0 && !(list && list->scanners()->containsObject(scanner))) return;
    // Has to come before the reload, which copies the selected flag from old records by UID.
    // Otherwise a computer listed under both scanners would stay marked after the change.
    clearSelection();
    reloadServerList();
}

// A UID that no longer leads to a stored scanner gives the scanner of all servers, so a removed
// scanner does not leave the list without one. The result is null if there is no server list.
YSmartPtr<HVNetScanner> HVServerListViewController::currentScanner() const
{
    HVServerList* list = serverList();
    if (!list) return nullptr;
    if (YSmartPtr<HVNetScanner> scanner = m_scannerUID ? list->storedScannerForCategory(m_scannerUID) : nullptr) return scanner;
    return list->allServersScanner();
}

// Null when the model or the scanner is missing; callers treat that as a list without servers.
YSmartPtr<HVNetScannerView> HVServerListViewController::currentScannerView() const
{
    HVServerListView* model = m_delegate ? m_delegate->serverListView() : nullptr;
    YSmartPtr<HVNetScanner> scanner = currentScanner();
    return model && scanner ? model->viewForScanner(scanner) : nullptr;
}

bool HVServerListViewController::isCurrentScannerStored() const
{
    YSmartPtr<HVNetScanner> scanner = currentScanner();
    return scanner && scanner->kind() == 0;
}

bool HVServerListViewController::isCurrentScannerNearby() const
{
    YSmartPtr<HVNetScanner> scanner = currentScanner();
    return scanner && scanner->kind() == 1;
}

// Applies the mode to the views but does not write it to the settings. Setting the current mode
// again does nothing.
void HVServerListViewController::setViewMode(int32_t mode)
{
    if (mode == m_viewMode) return;
    YLog(kHVServerListViewControllerTag, this, kYLogLevelDebug, "setting view mode to %d.", int(mode));
    m_viewMode = mode;
    updateViewMode();
}

// Passes the text to the model and stops there; rows are not rebuilt by this call.
void HVServerListViewController::setSearchString(const YString* text)
{
    if (HVServerListView* model = m_delegate ? m_delegate->serverListView() : nullptr) model->setSearchString(text);
}

void HVServerListViewController::reloadSortSettings()
{
    if (m_viewMode == 0) m_tableViewController->reloadSortSettings();
}

YSmartPtr<YString> HVServerListViewController::thumbnailByOS(const YString* os)
{
    // The comparison is exact and case-sensitive: "windows" gives "SLPreviewWin", while "Windows"
    // gives the default picture.
    const std::string word = YUTF8OrEmpty(os);
    if (word == "macosx") return YStr("SLPreviewMac");
    if (word == "linux") return YStr("SLPreviewLinux");
    if (word == "windows") return YStr("SLPreviewWin");
    return YStr("SLPreviewDefault");
}

// Rows.

int32_t HVServerListViewController::simpleConnectionState(int32_t state)
{
    // Folds the detailed states into four, 0 to 3. State 4 gives 1, state 12 gives 2 and state 15
    // gives 3; numbers in none of the ranges, such as 6, 10 or 16, give 0. The ranges do not
    // overlap, so the order of the tests is free.
    if ((state >= 1 && state <= 5) || state == 7 || state == 8) return 1;
    if (state == 9 || state == 15) return 3;
    if ((state >= 11 && state <= 14) || state == 17) return 2;
    return 0;
}

// Builds the record of one row. A value the entry lacks is left out of the record, so readers must
// expect missing keys; connection state, user name, protocol labels and the scanner and cloud
// flags are written for every entry. A null entry gives an empty record.
YSmartPtr<YMutableDictionary> HVServerListViewController::cellDataForServerSettings(HVCommonSettings* entry,
                                                                                  bool shouldGetUsername) const
{
    const HVServerListRecordKeys& keys = HVServerListKeys();
    YSmartPtr<YMutableDictionary> record = YMutableDictionary::dictionary();
    if (!entry) return record;
    HVServerList* list = serverList();
    YSmartPtr<YString> uid = entry->serverUid();
    if (uid) record->setObjectForKey(uid.get(), keys.serveruid.get());
    if (YSmartPtr<YString> name = entry->name()) record->setObjectForKey(name.get(), keys.normalname.get());
    if (YSmartPtr<YString> address = entry->displayAddress()) record->setObjectForKey(address.get(), keys.normaladdress.get());
    YSmartPtr<HVDispatcher> dispatcher = this->dispatcher();
    const int32_t state = dispatcher && uid ? dispatcher->connectionStateForServerUid(uid) : 0;
    record->setObjectForKey(YNumber::numberWithInt(simpleConnectionState(state)).get(), keys.connectionstate.get());

    YSmartPtr<HVServerInfo> info = entry->scannedServerInfo();
    YSmartPtr<HVServerInfoConnection> offer = entry->scannedServerInfoConnection();
    // Stored means that the server list itself holds this UID. An entry without a UID counts as
    // not stored.
    const bool stored = list && uid && list->indexOfServerWithUID(uid) != YNotFound;
    YSmartPtr<YString> userName;
    YSmartPtr<YString> thumbnailPath;
    if (stored) {
        if (shouldGetUsername)
            if (RFBServerSettings* rfb = YCastPtr<RFBServerSettings>(entry)) userName = rfb->accountName();
        thumbnailPath = list->thumbnailPathForUID(uid);
    } else if (YSmartPtr<YString> matched = offer ? offer->linkedServerUID() : nullptr) {
        // A found computer linked to a stored entry borrows that entry's thumbnail and account
        // name, so both rows look alike. An unlinked one gets neither.
        if (list) {
            thumbnailPath = list->thumbnailPathForUID(matched);
            if (shouldGetUsername) {
                YSmartPtr<HVCommonSettings> twin = list->storedServerWithUID(matched);
                if (RFBServerSettings* rfb = YCastPtr<RFBServerSettings>(twin.get())) userName = rfb->accountName();
            }
        }
    }
    // The picture file is read each time the record is built. If it yields no data the key is left
    // out, as it is for an entry without a thumbnail path.
    if (thumbnailPath)
        if (YSmartPtr<YData> data = YData::dataWithContentsOfFile(thumbnailPath)) record->setObjectForKey(data.get(), keys.thumbnail.get());
    // The dash stands both for an unknown user name and for one that was not asked for.
    record->setObjectForKey(userName ? userName.get() : keys.dash.get(), keys.username.get());
    if (YSmartPtr<YString> os = entry->effectiveHostOS()) record->setObjectForKey(os.get(), keys.serveros.get());
    if (YSmartPtr<YString> readable = entry->hostOSDescription())
        record->setObjectForKey(readable.get(), keys.serverosreadable.get());
    // Three cases are kept apart: true, false, and no key when there is no scan result for the
    // entry.
    if (info) record->setObjectForKey(YNumber::numberWithBool(info->isAvailable()).get(), keys.isonline.get());
    // Written just for found computers that are not stored; for a stored entry the key is absent
    // rather than false.
    if (!stored && info && offer)
        record->setObjectForKey(YNumber::numberWithBool(offer->linkedServerUID() != nullptr).get(), keys.hasmatchedstored.get());
    // Copying into a new array gives the record an array even when the entry has no labels.
    YSmartPtr<YMutableArray> labels = YMutableArray::array();
    if (YSmartPtr<YArray> shortLabels = entry->shortTypeLabels()) labels->addObjectsFromArray(shortLabels.get());
    record->setObjectForKey(labels.get(), keys.protocolheuristics.get());
    // Describes the scanner on show, not the entry, so all rows of one reload carry the same
    // value.
    record->setObjectForKey(YNumber::numberWithBool(isCurrentScannerStored()).get(), keys.isstoredscanner.get());
    record->setObjectForKey(YNumber::numberWithBool(YCastPtr<HVCloudSettings>(entry) != nullptr).get(), keys.iscloud.get());
    return record;
}

// Rebuilds all records from the current scanner view and refreshes the presentation on show.
// reloadView must run first, because it settles m_isServerListShown, which decides between
// building rows and emptying them.
void HVServerListViewController::reloadServerList()
{
    reloadView();
    const HVServerListRecordKeys& keys = HVServerListKeys();
    if (m_isServerListShown) {
        YSmartPtr<YAppSettings> settings = store();
        const bool username = settings && YAppSettings::boolForKey(settings, YStr("isShowingUsernameColumn").get());
        YSmartPtr<HVNetScannerView> scannerView = currentScannerView();
        YSmartPtr<YArray> servers = scannerView ? scannerView->servers() : nullptr;
        YSmartPtr<YMutableArray> rows = YMutableArray::arrayWithCapacity(servers ? servers->count() : 0);
        YSmartPtr<YMutableDictionary> byUid = YMutableDictionary::dictionary();
        for (uint64_t i = 0; servers && i < servers->count(); ++i) {
            HVCommonSettings* entry = YCastPtr<HVCommonSettings>(servers->objectAtIndex(i));
            // Skipped objects leave no gap, so a row's index can differ from its index in the
            // scanner's servers.
            if (!entry) continue;
            YSmartPtr<YMutableDictionary> record = cellDataForServerSettings(entry, username);
            YSmartPtr<YString> uid = record->objectForKeyAs<YString>(keys.serveruid.get());
            // New records know nothing of the selection, so the flag is carried over from the old
            // record with the same UID. A computer that was not listed before starts unselected.
            YSmartPtr<YDictionary> old = uid ? m_cellDataByServerUID->objectForKeyAs<YDictionary>(uid.get()) : nullptr;
            record->setObjectForKey(YNumber::numberWithBool(HVServerListBool(old, keys.isselected)).get(), keys.isselected.get());
            rows->addObject(record.get());
            // The row array and the map share one record, so a flag set through one is seen
            // through the other. If a UID occurs twice, both rows stay and the map keeps the later
            // one; a record without a UID is in the array alone.
            if (uid) byUid->setObjectForKey(record.get(), uid.get());
        }
        // Rows and map are exchanged together, before the presentation reloads, so that it does
        // not meet old records.
        m_cellData = rows;
        m_cellDataByServerUID = byUid;
        if (isGridShown())
            m_collectionViewController->reloadData();
        else
            m_tableViewController->reloadData();
    } else {
        // With the empty-list form on show, old rows would still be counted by statusText and keep
        // their selected flags.
        m_cellData = YArray::array();
        m_cellDataByServerUID = YDictionary::dictionary();
    }
    updateStatusText();
}

YSmartPtr<YString> HVServerListViewController::statusText() const
{
    // The total comes from the records, the selected count from the presentation on show. Five
    // rows with two selected give "5 computers, 2 selected"; one row takes the singular text, and
    // none returns before any count is formatted.
    const int64_t rows = int64_t(m_cellData->count());
    const int64_t selected = selectedServersCount();
    const char* comment = "[Mac] Main Window Computer List - status text";
    if (rows < 1) return YLocalizedString("No computers", comment);
    YSmartPtr<YString> format = rows == 1 ? YLocalizedString("%d computer, %d selected", comment)
                                          : YLocalizedString("%d computers, %d selected", comment);
    return YString::stringWithFormat(format.get(), int(rows), int(selected));
}

void HVServerListViewController::updateStatusText()
{
    if (m_statusView) m_statusView->setStatusText(statusText().get());
}

// Selection.

void HVServerListViewController::serverSelectionChangedTo(const YArray* serverUids)
{
    const HVServerListRecordKeys& keys = HVServerListKeys();
    // Null gives an empty selection, which is how clearSelection uses this method. Objects that
    // are not strings are dropped.
    YSmartPtr<YMutableArray> selection = YMutableArray::array();
    for (uint64_t i = 0; serverUids && i < serverUids->count(); ++i)
        if (YString* uid = YCastPtr<YString>(serverUids->objectAtIndex(i))) selection->addObject(uid);
    HVServerList* list = serverList();
    YSmartPtr<HVNetScanner> scanner = currentScanner();
    YSmartPtr<HVNetScanner> all = list ? YSmartPtr<HVNetScanner>(list->allServersScanner().get()) : nullptr;
    // Compares the objects themselves, not their UIDs. The result sets the flag that tells
    // actionsForServers the selection was made among all servers.
    const bool inAllServers = scanner && all && scanner.get() == all.get();
    YSmartPtr<HVDispatcher> dispatcher = this->dispatcher();
    m_currentActionsModel = list ? HVServerAction::actionsForServers(selection, inAllServers ? HVServerAction::kFlagAllServers : 0,
                                                                     dispatcher.get())
                                 : YArray::array();
    // From here on the model is not null, so the loop below can count it directly.
    if (!m_currentActionsModel) m_currentActionsModel = YArray::array();
    YSmartPtr<YMutableArray> types = YMutableArray::array();
    // An action without a name still adds an entry, so it is not lost from the list of types.
    for (uint64_t i = 0; i < m_currentActionsModel->count(); ++i)
        if (HVServerAction* action = YCastPtr<HVServerAction>(m_currentActionsModel->objectAtIndex(i)))
            types->addObject(action->name() ? static_cast<YObject*>(action->name()) : YStr("").get());
    m_currentActionTypes = types;
    // Writes the flag to every record, false as well as true, so marks of the previous selection
    // disappear. A record without a UID is set to false.
    for (uint64_t i = 0; i < m_cellData->count(); ++i) {
        YMutableDictionary* record = YCastPtr<YMutableDictionary>(m_cellData->objectAtIndex(i));
        YSmartPtr<YString> uid = record ? record->objectForKeyAs<YString>(keys.serveruid.get()) : nullptr;
        if (record)
            record->setObjectForKey(YNumber::numberWithBool(uid && selection->containsObject(uid.get())).get(),
                                    keys.isselected.get());
    }
    // The delegate is told after actions and records are up to date, so it can query this
    // controller from the callback.
    if (m_delegate) m_delegate->serverListDidChangeSelection(this, selection);
    // The count is read from the presentation, not from the selection given here. When the change
    // comes from code, the views may not have followed yet, and reloadSelection updates the text
    // once more.
    updateStatusText();
    m_actionsPaneController->setActionsModel(m_currentActionsModel, selectionDescription(selection));
}

// Makes the heading of the actions pane. No selection gives an empty dictionary, several give a
// count such as "Selected: 3", and a single computer gives its name with its protocol labels
// joined by spaces.
YSmartPtr<YMutableDictionary> HVServerListViewController::selectionDescription(const YArray* serverUids) const
{
    YSmartPtr<YMutableDictionary> description = YMutableDictionary::dictionary();
    const uint64_t count = serverUids ? serverUids->count() : 0;
    if (count == 0) return description;
    if (count >= 2) {
        description->setObjectForKey(YString::stringWithFormat("Selected: %d", int(count)).get(), YStr("title").get());
        description->setObjectForKey(YStr("").get(), YStr("subtitle").get());
        return description;
    }
    YString* uid = YCastPtr<YString>(serverUids->objectAtIndex(0));
    HVServerList* list = serverList();
    YSmartPtr<HVCommonSettings> entry = list && uid ? list->serverWithUID(uid) : nullptr;
    // A UID the server list does not know serves as the title itself, so the pane still shows what
    // is selected.
    if (!entry) {
        if (uid) description->setObjectForKey(uid, YStr("title").get());
        description->setObjectForKey(YStr("").get(), YStr("subtitle").get());
        return description;
    }
    YSmartPtr<YString> name = entry->name();
    description->setObjectForKey(name ? name.get() : YStr("").get(), YStr("title").get());
    description->setObjectForKey(HVServerListJoined(entry->shortTypeLabels().get(), " ").get(), YStr("subtitle").get());
    // Without a scan result the key is left out, so that unknown is not shown as offline.
    if (YSmartPtr<HVServerInfo> info = entry->scannedServerInfo())
        description->setObjectForKey(YNumber::numberWithBool(info->isAvailable()).get(), YStr("isOnline").get());
    return description;
}

// Selects from code. The records and actions change first, and then the presentation is told to
// reload its selection and scroll to it.
void HVServerListViewController::selectServers(const YArray* serverUids)
{
    serverSelectionChangedTo(serverUids);
    reloadSelection();
}

void HVServerListViewController::reloadSelection()
{
    if (isGridShown())
        m_collectionViewController->reloadSelectionAndScrollToFirstSelected(true);
    else
        m_tableViewController->reloadSelectionAndScrollToFirstSelected(true);
    // The selected count comes from the presentation, so it can be right only after the reload
    // above.
    updateStatusText();
}

// Deselects in both presentations, the hidden one too, so that an old selection does not return
// with a mode change. The views go first because the status text written by the last call counts
// their selected rows.
void HVServerListViewController::clearSelection()
{
    m_tableViewController->deselectAll();
    m_collectionViewController->deselectAll();
    serverSelectionChangedTo(nullptr);
}

// The table and the grid each keep a selection, and the one on show is the one that counts. The
// two methods below follow the same rule.
YSmartPtr<YArray> HVServerListViewController::selectedServerUIDs() const
{
    return isGridShown() ? m_collectionViewController->selectedServerUIDs() : m_tableViewController->selectedServerUIDs();
}

int64_t HVServerListViewController::selectedServersCount() const
{
    return isGridShown() ? m_collectionViewController->selectedServersCount() : m_tableViewController->selectedServersCount();
}

YSmartPtr<YArray> HVServerListViewController::selectedServersSettings() const
{
    return isGridShown() ? m_collectionViewController->selectedServersSettings()
                         : m_tableViewController->selectedServersSettings();
}

// Takes the UIDs from the selected entries instead of asking the presentation for them. Entries
// without a UID are left out, and with nothing selected the result is an empty array, not null.
YSmartPtr<YMutableArray> HVServerListViewController::nSelectedServersUIDs() const
{
    YSmartPtr<YMutableArray> uids = YMutableArray::array();
    YSmartPtr<YArray> settings = selectedServersSettings();
    for (uint64_t i = 0; settings && i < settings->count(); ++i)
        if (HVCommonSettings* entry = YCastPtr<HVCommonSettings>(settings->objectAtIndex(i)))
            if (YSmartPtr<YString> uid = entry->serverUid()) uids->addObject(uid.get());
    return uids;
}

void HVServerListViewController::draggingSessionWillBegin()
{
    // Remembers the selection at the start of the drag, for draggingSessionEndedWithOperation to
    // bring back.
    m_serverSelectionBeforeDragging = selectedServerUIDs();
}

void HVServerListViewController::draggingSessionEndedWithOperation(uint64_t operation)
{
    // The selection is restored for operation 16 alone. After another result the current selection
    // stands, and the remembered one stays until the next drag replaces it.
    if (operation != 16 || !m_serverSelectionBeforeDragging) return;
    // The local pointer holds the array while the selection is applied and the member is cleared.
    YSmartPtr<YArray> saved = m_serverSelectionBeforeDragging;
    serverSelectionChangedTo(saved);
    m_serverSelectionBeforeDragging = nullptr;
    // Brings the rows on screen in line with the restored records, as selectServers does.
    reloadSelection();
}
