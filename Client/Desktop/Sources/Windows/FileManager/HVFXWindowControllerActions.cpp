// The file manager window's actions: buttons, the path selectors, the Actions menu with its key
// equivalents, the context menu, the folder-name sheets, the confirmations and alerts, the
// preview and the closing of the window.

#include "Client/Desktop/Sources/Shell/HVPlatformHelper.h"
#include "Client/Desktop/Sources/Models/Controls/HVStringRequester.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFXController.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFXTask.h"
#include "Client/Desktop/Sources/Windows/FileManager/HVFXPreviewWindow.h"
#include "Client/Desktop/Sources/Windows/FileManager/HVFXWindowController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVCocoaMenuController.h"
#include "Client/Desktop/Sources/Models/UI/HVAlert.h"
#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVMenu.h"
#include "Engine/Clipboard/HVClipboard.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <filesystem>
#include <system_error>

namespace {

// Turns what the user does in the file manager window into calls on fx_, the HVFXController, and
// turns that controller's state back into enabled buttons and menu items. Buttons and menu
// selectors end in the same small action methods, which read the table's selection when they run
// and pass on row indexes. Large remote transfers, deletions and new folders first go through a
// sheet, so their call is made later from a callback that tests fx_ again. The Actions menu is
// built for the table that has the focus and must be rebuilt when focus or state changes. The
// preview keeps its own state, which endPreview clears.
const char* const kActionsTag = "FXWindow";
const char* const kMenuContext = "[Mac] FT Manager - actions menu";

} // namespace

// --- Enabled states.

void HVFXWindowController::updatePaneControls(Pane& pane)
{
    // Binds the controller without a check, so callers must make sure that fx_ is set before they
    // ask for an update.
    HVFXController& fx = *fx_;
    const bool local = pane.local;
    const bool inFolder = local ? fx.isLocalInFolder() : fx.isRemoteInFolder();
    pane.home->setEnabled(inFolder);
    pane.up->setEnabled(inFolder);
    pane.back->setEnabled(local ? fx.canLocalGoBack() : fx.canRemoteGoBack());
    // Only the remote Reload button depends on the controller being idle; the local one is left as
    // it is.
    if (!local) pane.reload->setEnabled(fx.isRemoteIdle());
    pane.send->setEnabled(local ? fx.canSendToRemote() : fx.canReceiveFromRemote());
    pane.quickLook->setEnabled(local ? fx.canActOnLocalSelection() : fx.canActOnRemoteSelection());
    pane.createDir->setEnabled(local ? fx.isLocalFolderIdle() : fx.isRemoteFolderIdle());
    // The two panes differ here: local Delete needs a selection it can act on, while remote Delete
    // only needs an idle folder. The button can therefore be enabled with no remote row selected,
    // and remoteDeleteAction tests the selection itself.
    pane.remove->setEnabled(local ? fx.canActOnLocalSelection() : fx.isRemoteFolderIdle());
    pane.table->setTableEnabled(local ? fx.isLocalIdle() : fx.isRemoteIdle());
    const bool editable = local ? fx.isLocalEditable() : fx.isRemoteInFolder();
    // Reloading the table is costly and would repeat on every update, so it happens only when the
    // editable state flips. nameEditable is stored first, so that cells made by the reload can
    // already see the new value.
    if (editable != pane.nameEditable) {
        pane.nameEditable = editable;
        pane.table->reloadData();
    }
    fillPathSelector(pane);
}

// Rebuilds the selector from scratch in the reverse of the controller's order. With three path
// items, indexes 2, 1 and 0 are added in turn, so item 2 lands at the top. pathSelected undoes
// this reversal, so the two must change together.
void HVFXWindowController::fillPathSelector(Pane& pane)
{
    YSmartPtr<YArray> items = pane.local ? fx_->localPathItems() : fx_->remotePathItems();
    pane.pathSelector->removeAllItems();
    // The current folder at the top, "All Shares" at the bottom.
    const uint64_t count = items ? items->count() : 0;
    // Counts down with an unsigned index and uses i - 1, so the loop ends at 0 without wrapping
    // and an empty or null list adds nothing.
    for (uint64_t i = count; i > 0; --i)
        if (auto* text = YCastPtr<YString>(items->objectAtIndex(i - 1))) pane.pathSelector->addItemWithObjectValue(text);
    // The field shows the top entry, the current folder; with no entries it is set to an empty
    // string, so that an old path doesn't stay visible.
    YString* top = pane.pathSelector->itemObjectValueAtIndex(0);
    pane.pathSelector->setStringValue(top ? top : YString::string().get());
}

// Maps a position counted from the top to the controller's index, which counts from the other end.
// With three items, position 0 gives 3 - 1 - 0 = 2 and position 2 gives 0. This holds only while
// the selector has one entry for each path item.
void HVFXWindowController::pathSelected(bool local, int64_t item)
{
    if (!fx_) return;
    const int64_t count = (local ? local_ : remote_).pathSelector->numberOfItems();
    // Rejects a negative position, as well as one past the end, before the subtraction and the
    // cast to unsigned, where it would become a wrong index.
    if (item < 0 || item >= count) return;
    const uint64_t index = static_cast<uint64_t>(count - 1 - item);
    if (local) fx_->localSelectPath(index);
    else fx_->remoteSelectPath(index);
}

void HVFXWindowController::selectTab(int64_t tab)
{
    lists_.selectTab(tab);
}

// --- Pane actions.

void HVFXWindowController::localHomeAction() { if (fx_) fx_->localHome(); }
void HVFXWindowController::localBackAction() { if (fx_) fx_->localBack(); }
void HVFXWindowController::localUpAction() { if (fx_) fx_->localUp(); }
void HVFXWindowController::localReloadAction() { if (fx_) fx_->localReload(); }
void HVFXWindowController::remoteHomeAction() { if (fx_) fx_->remoteHome(); }
void HVFXWindowController::remoteBackAction() { if (fx_) fx_->remoteBack(); }
void HVFXWindowController::remoteUpAction() { if (fx_) fx_->remoteUp(); }
void HVFXWindowController::remoteReloadAction() { if (fx_) fx_->remoteReload(); }
void HVFXWindowController::toggleShowHiddenFilesAction() { if (fx_) fx_->toggleShowHidden(); }
void HVFXWindowController::clearTasksAction() { if (fx_) fx_->clearFinishedTasks(); }

// Going down needs exactly one selected row; none or several do nothing. Whether that row is a
// folder isn't tested here, though the menu item is enabled only when the controller says that it
// is.
void HVFXWindowController::localDownAction()
{
    std::set<uint64_t> rows = selectedRows(local_);
    if (fx_ && rows.size() == 1) fx_->localDown(*rows.begin());
}

void HVFXWindowController::remoteDownAction()
{
    std::set<uint64_t> rows = selectedRows(remote_);
    if (fx_ && rows.size() == 1) fx_->remoteDown(*rows.begin());
}

void HVFXWindowController::localOpenAction()
{
    std::set<uint64_t> rows = selectedRows(local_);
    if (fx_ && !rows.empty()) fx_->localOpen(rows);
}

// Remote files may be large, so opening them goes through the size warning first, unlike
// localOpenAction, which calls the controller at once.
void HVFXWindowController::remoteOpenAction()
{
    confirmLargeTransfer("Open Remote Files", "[Mac] Open Remote Alert - button", "open", &HVFXController::remoteOpen);
}

void HVFXWindowController::localQuickLookAction()
{
    std::set<uint64_t> rows = selectedRows(local_);
    if (fx_ && !rows.empty()) fx_->localQuickLook(rows);
}

void HVFXWindowController::remoteQuickLookAction()
{
    confirmLargeTransfer("Remote QuickLook", "[Mac] QuickLook Remote Alert - button", "quicklook",
                         &HVFXController::remoteQuickLook);
}

// Shared by remote Open and Quick Look, which differ only in their texts, log name and the
// controller method passed as a member pointer. The controller decides whether a warning is due: a
// null or empty text means none, and the action runs at once with no alert.
void HVFXWindowController::confirmLargeTransfer(const char* message, const char* context, const char* logName,
                                                void (HVFXController::*action)(const std::set<uint64_t>&))
{
    if (!fx_ || selectedRows(remote_).empty()) return;
    YSmartPtr<YString> warning = fx_->largeTransferWarning();
    if (!warning || warning->length() == 0) return (fx_->*action)(selectedRows(remote_));
    YSmartPtr<HVAlert> alert = YMake<HVAlert>();
    alert->setMessageText(YLocalizedString(message, context).get());
    alert->setInformativeText(warning.get());
    alert->addButtonWithTitle(YLocalizedString("Proceed", context).get());
    alert->addButtonWithTitle(YLocalizedString("Cancel", "").get());
    // The callback outlives this call, so it captures its own copy of the name rather than the
    // caller's pointer.
    const std::string name = logName;
    // The sheet returns here at once and the answer comes later. The first button added, Proceed,
    // is the one that gives kHVAlertFirstButtonReturn, so the order in which the buttons are added
    // matters.
    alert->beginSheetModalForWindow(window_.get(), [this, name, action](int64_t code) {
        const bool proceed = code == kHVAlertFirstButtonReturn;
        YLogAction(kActionsTag, this, "%s alert: %s.", name.c_str(), proceed ? "proceed" : "cancel");
        // The rows selected now, when the user answers.
        if (proceed && fx_) (fx_->*action)(selectedRows(remote_));
    });
}

void HVFXWindowController::localSendAction()
{
    std::set<uint64_t> rows = selectedRows(local_);
    if (fx_ && !rows.empty()) fx_->localSend(rows, -1);
}

void HVFXWindowController::remoteSendAction()
{
    std::set<uint64_t> rows = selectedRows(remote_);
    if (fx_ && !rows.empty()) fx_->remoteSend(rows, -1);
}

void HVFXWindowController::localCreateDirAction() { askFolderName(true); }
void HVFXWindowController::remoteCreateDirAction() { askFolderName(false); }

// Asks for a name in a sheet and creates the folder only when it is confirmed. The name goes to
// the controller as typed; no check is made here for an empty or existing one.
void HVFXWindowController::askFolderName(bool local)
{
    if (!fx_) return;
    requester_ = YMake<HVStringRequester>();
    requester_->setTitle(local ? YLocalizedString("New Local Folder", "[Mac] Create Local Dir Dialog - title").get()
                               : YLocalizedString("New Remote Folder", "[Mac] Create Remote Dir Dialog - title").get());
    requester_->setLabelText(local ? YLocalizedString("New local dir name:", "[Mac] Create Local Dir Dialog - label").get()
                                   : YLocalizedString("New remote dir name:", "[Mac] Create Remote Dir Dialog - label").get());
    requester_->setOkButtonTitle(local ? YLocalizedString("Create", "[Mac] Create Local Dir Dialog - button").get()
                                       : YLocalizedString("Create", "[Mac] Create Remote Dir Dialog - button").get());
    // The callback holds its own reference, so the name can still be read after requester_ has
    // been cleared or replaced.
    YSmartPtr<HVStringRequester> requester = requester_;
    requester_->beginSheetForWindow(window_.get(), [this, local, requester](int64_t code) {
        // Clears the member only if it still refers to this sheet's requester; if a newer one has
        // taken its place, that one must stay.
        if (requester_ == requester) requester_ = nullptr;
        // Only code 1 counts as confirmation. The controller is tested again because it may have
        // gone while the sheet was open.
        if (code != 1 || !fx_) return;
        YSmartPtr<YString> name = requester->categoryName();
        if (local) fx_->localCreateFolder(name.get());
        else fx_->remoteCreateFolder(name.get());
    });
}

void HVFXWindowController::localDeleteAction()
{
    if (!fx_ || selectedRows(local_).empty()) return;
    YLogAction(kActionsTag, this, "local delete.");
    confirmDelete(true);
}

// The test for a selection is needed because the button, the menu item and the Delete key are let
// through on an idle remote folder alone.
void HVFXWindowController::remoteDeleteAction()
{
    if (fx_ && !selectedRows(remote_).empty()) confirmDelete(false);
}

// Expects a selection that isn't empty, which both callers check. One row gets a title for a file
// or a folder and shows its name; several rows get the general title with no names.
void HVFXWindowController::confirmDelete(bool local)
{
    Pane& pane = local ? local_ : remote_;
    const std::set<uint64_t> rows = selectedRows(pane);
    const char* const titleContext = local ? "[Mac] Delete Local Alert - title" : "[Mac] Delete Remote Alert - title";
    YSmartPtr<HVAlert> alert = YMake<HVAlert>();
    if (rows.size() == 1) {
        YDictionary* entry = rowOf(pane, static_cast<int64_t>(*rows.begin()));
        // If the row has no entry, folder stays false and name null, so the alert uses the file
        // title and shows no name.
        const bool folder = entry && entry->boolForKey(YStr("isDir").get());
        const char* title = local ? (folder ? "Delete local directory" : "Delete local file")
                                  : (folder ? "Delete remote directory" : "Delete remote file");
        alert->setMessageText(YLocalizedString(title, titleContext).get());
        YSmartPtr<YString> name = entry ? entry->stringForKey(YStr("name").get()) : nullptr;
        if (name) alert->setInformativeText(name.get());
    } else {
        alert->setMessageText(YLocalizedString(local ? "Delete local items" : "Delete remote items", titleContext).get());
    }
    alert->addButtonWithTitle(
        YLocalizedString("Delete", local ? "[Mac] Delete Local Alert - button" : "[Mac] Delete Remote Alert - button").get());
    alert->addButtonWithTitle(YLocalizedString("Cancel", "").get());
    // The rows are captured by value when the alert opens, so changing the selection while it is
    // up doesn't change what is passed on. confirmLargeTransfer does the opposite and reads the
    // selection at the answer.
    alert->beginSheetModalForWindow(window_.get(), [this, local, rows](int64_t code) {
        const bool remove = code == kHVAlertFirstButtonReturn;
        YLogAction(kActionsTag, this, "%s delete alert: %s.", local ? "local" : "remote", remove ? "delete" : "cancel");
        if (!remove || !fx_) return;
        if (local) fx_->localDelete(rows);
        else fx_->remoteDelete(rows);
    });
}

void HVFXWindowController::localRevealAction()
{
    std::set<uint64_t> rows = selectedRows(local_);
    if (fx_ && rows.size() == 1) fx_->localReveal(*rows.begin());
}

void HVFXWindowController::cancelTaskAction()
{
    if (fx_) lists_.cancelSelectedTask();
}

void HVFXWindowController::copyEventsAction()
{
    if (!fx_) return;
    YLogAction(kActionsTag, this, "copy events text.");
    YSmartPtr<YString> text = fx_->eventsText();
    YSmartPtr<HVClipboard> clipboard = YMake<HVClipboard>();
    // A null text becomes an empty string, so the copy still goes ahead with zero bytes. The
    // length is passed explicitly and doesn't include a terminator.
    const std::string bytes = text ? text->UTF8String() : "";
    clipboard->setDataForType(HVClipboard::kUTF8TextType, YData::dataWithBytes(bytes.data(), bytes.size()).get());
    YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance();
    // A missing helper and any result other than 0 both count as failure; it is only logged and
    // the user sees no alert.
    if (!helper || helper->writePasteboard(clipboard.get()) != 0)
        YLog(kActionsTag, this, kYLogLevelWarn, "events text not copied.");
}

// --- Delete key, context menu.

void HVFXWindowController::tableViewRemoveAction(YmTableView* tableView)
{
    if (!fx_) return;
    // The Delete key means something else in the task list: there it cancels the selected task, so
    // that table is tested before the file panes.
    if (lists_.isTaskTable(tableView)) {
        cancelTaskAction();
        return;
    }
    // The sender is compared with each table's keyRule(), not with the table itself. The
    // conditions match those of the Delete buttons, so the key can't do what a disabled button
    // wouldn't.
    if (tableView == local_.table->keyRule() && fx_->canActOnLocalSelection()) localDeleteAction();
    else if (tableView == remote_.table->keyRule() && fx_->isRemoteFolderIdle()) remoteDeleteAction();
}

// Only the local table has a context menu, and only while something is selected; otherwise null is
// returned. Its item uses a selector that the Actions menu lacks, which is why validateAction
// handles that one separately.
YSmartPtr<HVMenu> HVFXWindowController::tableViewContextMenu(HVFXTableView* tableView)
{
    if (!fx_ || tableView != local_.table.get() || !fx_->hasLocalSelection()) return nullptr;
    YSmartPtr<HVMenu> menu = YMake<HVMenu>(YString::string().get());
    YSmartPtr<HVMenuItem> item = YMake<HVMenuItem>(
        YLocalizedString("Show in File Manager", "[Mac] File Manager - context menu").get(), "localRevealAction:", "");
    item->setTarget(this);
    menu->addItem(item.get());
    return menu;
}

// --- The Actions menu.

void HVFXWindowController::addActionsItem(HVMenu* menu, const char* title, const char* key, uint32_t mask,
                                          const char* localAction, bool localAllowed, const char* remoteAction,
                                          bool remoteAllowed)
{
    // The focused table decides which pane an item serves, and this is fixed when the item is
    // made. A menu built before the focus moved would still act on the old pane.
    HVResponder* first = window_ ? window_->firstResponder() : nullptr;
    const bool onLocal = first && first == local_.table.get();
    const bool onRemote = first && first == remote_.table.get();
    // The allowed flags never send an item to the other pane. For example, with the focus on the
    // local table and nothing selected there, Open gets an empty action even if remote rows are
    // selected. With the focus on neither table, the action is empty too.
    const char* action = onLocal && localAllowed ? localAction : onRemote && remoteAllowed ? remoteAction : "";
    YSmartPtr<HVMenuItem> item = YMake<HVMenuItem>(YLocalizedString(title, kMenuContext).get(), action, key);
    item->setKeyEquivalentModifierMask(mask);
    item->setTarget(this);
    // An empty action and a disabled item go together; validateAction relies on this when it skips
    // items whose action is empty.
    item->setEnabled(*action != '\0');
    menu->addItem(item.get());
}

// Builds a new menu each time instead of changing the old one, because both the selectors and the
// enabled states depend on the moment. Each selector named here also needs an entry in the table
// in performAction, or choosing the item does nothing.
void HVFXWindowController::updateActionsMenu()
{
    if (!fx_ || !window_) return;
    HVFXController& fx = *fx_;
    // The keys of the Linux desktop's file managers: Alt with the arrows and Home to move about,
    // Delete to delete, F3 to preview, Ctrl+H for hidden files (Command is Ctrl here).
    const uint32_t command = kHVEventModifierCommand;
    const uint32_t commandShift = kHVEventModifierCommand | kHVEventModifierShift;
    const uint32_t alt = kHVEventModifierOption;
    // AppKit's function keys: the arrows, Home, Delete and F3.
    const char* const left = "\xEF\x9C\x82";
    const char* const up = "\xEF\x9C\x80";
    const char* const down = "\xEF\x9C\x81";
    const char* const home = "\xEF\x9C\xA9";
    const char* const forwardDelete = "\xEF\x9C\xA8";
    const char* const f3 = "\xEF\x9C\x86";
    YSmartPtr<HVMenu> menu = YMake<HVMenu>(YLocalizedString("Actions", kMenuContext).get());
    addActionsItem(menu.get(), "Open", "o", command, "localOpenAction:", fx.hasLocalSelection(), "remoteOpenAction:",
                   fx.hasRemoteSelection());
    addActionsItem(menu.get(), "Back", left, alt, "localBackAction:", fx.canLocalGoBack(), "remoteBackAction:",
                   fx.canRemoteGoBack());
    addActionsItem(menu.get(), "Enclosing Folder", up, alt, "localUpAction:", fx.isLocalInFolder(), "remoteUpAction:",
                   fx.isRemoteInFolder());
    addActionsItem(menu.get(), "Selected Folder", down, alt, "localDownAction:", fx.isLocalSelectionOneFolder(),
                   "remoteDownAction:", fx.isRemoteSelectionOneFolder());
    // Home is allowed in both panes whatever their state, so it is disabled only when neither
    // table has the focus.
    addActionsItem(menu.get(), "Home", home, alt, "localHomeAction:", true, "remoteHomeAction:", true);
    addActionsItem(menu.get(), "Reload", "r", command, "localReloadAction:", true, "remoteReloadAction:", fx.isRemoteIdle());
    menu->addItem(HVMenuItem::separatorItem().get());
    addActionsItem(menu.get(), "Create Folder", "n", commandShift, "localCreateDirAction:", fx.isLocalFolderIdle(),
                   "remoteCreateDirAction:", fx.isRemoteFolderIdle());
    addActionsItem(menu.get(), "Delete", forwardDelete, 0, "localDeleteAction:", fx.canActOnLocalSelection(),
                   "remoteDeleteAction:", fx.isRemoteFolderIdle());
    addActionsItem(menu.get(), "Send Selected", "", command, "localSendAction:", fx.canSendToRemote(),
                   "remoteSendAction:", fx.canReceiveFromRemote());
    addActionsItem(menu.get(), "QuickLook", f3, 0, "localQuickLookAction:", fx.canActOnLocalSelection(),
                   "remoteQuickLookAction:", fx.canActOnRemoteSelection());
    menu->addItem(HVMenuItem::separatorItem().get());
    // This item is made directly because it belongs to no pane: it stays usable wherever the focus
    // is. Its title names what the next toggle will do.
    YSmartPtr<HVMenuItem> hidden = YMake<HVMenuItem>(
        YLocalizedString(fx.showsHidden() ? "Hide System Files" : "Show System Files", kMenuContext).get(),
        "toggleShowHiddenFilesAction:", "h");
    hidden->setKeyEquivalentModifierMask(command);
    hidden->setTarget(this);
    menu->addItem(hidden.get());
    // Kept as well as installed, since validateAction looks up selectors in this copy.
    actionsMenu_ = menu;
    // Into this window's own bar: the application's menu, which the other windows show, never
    // holds items sent to this controller, which goes with its window.
    HVCocoaMenuController::shared()->setActionsMenu(menu.get(), window_.get());
}

// Looks the selector up in a table built once, on first use. False means that the selector isn't
// handled here; true means only that the action was called, as it may still have done nothing for
// lack of a selection or controller.
bool HVFXWindowController::performAction(std::string_view selector, YObject*)
{
    static const std::map<std::string_view, void (HVFXWindowController::*)()> actions = {
        {"localOpenAction:", &HVFXWindowController::localOpenAction},
        {"remoteOpenAction:", &HVFXWindowController::remoteOpenAction},
        {"localBackAction:", &HVFXWindowController::localBackAction},
        {"remoteBackAction:", &HVFXWindowController::remoteBackAction},
        {"localUpAction:", &HVFXWindowController::localUpAction},
        {"remoteUpAction:", &HVFXWindowController::remoteUpAction},
        {"localDownAction:", &HVFXWindowController::localDownAction},
        {"remoteDownAction:", &HVFXWindowController::remoteDownAction},
        {"localHomeAction:", &HVFXWindowController::localHomeAction},
        {"remoteHomeAction:", &HVFXWindowController::remoteHomeAction},
        {"localReloadAction:", &HVFXWindowController::localReloadAction},
        {"remoteReloadAction:", &HVFXWindowController::remoteReloadAction},
        {"localCreateDirAction:", &HVFXWindowController::localCreateDirAction},
        {"remoteCreateDirAction:", &HVFXWindowController::remoteCreateDirAction},
        {"localDeleteAction:", &HVFXWindowController::localDeleteAction},
        {"remoteDeleteAction:", &HVFXWindowController::remoteDeleteAction},
        {"localSendAction:", &HVFXWindowController::localSendAction},
        {"remoteSendAction:", &HVFXWindowController::remoteSendAction},
        {"localQuickLookAction:", &HVFXWindowController::localQuickLookAction},
        {"remoteQuickLookAction:", &HVFXWindowController::remoteQuickLookAction},
        {"localRevealAction:", &HVFXWindowController::localRevealAction},
        {"toggleShowHiddenFilesAction:", &HVFXWindowController::toggleShowHiddenFilesAction},
    };
    auto found = actions.find(selector);
    if (found == actions.end()) return false;
    // Holds a reference during the call, so that an action which leads to this controller being
    // released doesn't destroy it while its method is still running.
    YSmartPtr<HVFXWindowController> keep(this);
    (this->*found->second)();
    return true;
}

// The return value says whether this controller knows the selector, and *enabled whether it may be
// used now. Pane conditions aren't tested again: an item has a selector only if it was allowed
// when the menu was built, so a set controller is enough.
bool HVFXWindowController::validateAction(std::string_view selector, bool* enabled) const
{
    if (!actionsMenu_) return false;
    for (const YSmartPtr<HVMenuItem>& item : actionsMenu_->items())
        if (!item->action().empty() && item->action() == selector) {
            if (enabled) *enabled = fx_ != nullptr;
            return true;
        }
    if (selector == "localRevealAction:") {
        if (enabled) *enabled = fx_ && fx_->hasLocalSelection();
        return true;
    }
    return false;
}

// --- Preview, opening, failure.

void HVFXWindowController::showPreview(YArray* paths, bool remove)
{
    // Ends any earlier preview first, while previewItems_ and removePreviewItems_ still describe
    // it; setting them before this would lose track of its temporary files.
    endPreview();
    previewItems_ = paths;
    removePreviewItems_ = remove;
    YLog(kActionsTag, this, kYLogLevelDebug, "showing QL panel.");
    preview_ = YMake<HVFXPreviewWindow>(paths, [this] {
        // The user closed the preview: that is its end.
        preview_ = nullptr;
        // With preview_ already null, this call skips the closing branch and goes straight to the
        // cleanup.
        endPreview();
    });
    preview_->show();
}

// Files the controller has made ready are treated as temporary copies and deleted afterwards; the
// user's own local files, passed by the next method, must never be given true here.
void HVFXWindowController::quickLookFilesReady(YArray* paths) { showPreview(paths, true); }
void HVFXWindowController::quickLookLocalFiles(YArray* paths) { showPreview(paths, false); }

// Works in two passes. While a preview window is open, it only closes that window and leaves the
// cleanup to the callback set in showPreview, which calls this method again. showPreview counts on
// that having happened before it stores the new items. Without a window, the files are cleaned up
// directly.
void HVFXWindowController::endPreview()
{
    if (YSmartPtr<HVFXPreviewWindow> open = preview_) {
        // Cleared before close(), so that the call coming back from the callback doesn't try to
        // close the same window again; the local reference keeps the window alive meanwhile.
        preview_ = nullptr;
        open->close();
        return;
    }
    // The state is moved into locals and reset before any file is touched, so a repeated call
    // finds no items and returns without deleting twice.
    YSmartPtr<YArray> items = previewItems_;
    const bool remove = removePreviewItems_;
    previewItems_ = nullptr;
    removePreviewItems_ = false;
    if (!items || !remove) return;
    YLog(kActionsTag, this, kYLogLevelDebug, "removing quicklook files.");
    for (uint64_t i = 0; i < items->count(); ++i) {
        auto* path = YCastPtr<YString>(items->objectAtIndex(i));
        if (!path) continue;
        std::error_code error;
        // The overload with an error code doesn't throw, so one failure is logged and the loop
        // goes on. A file that is already gone is not an error, and a folder that still has
        // contents is not removed.
        std::filesystem::remove(path->UTF8String(), error);
        if (error)
            YLog(kActionsTag, this, kYLogLevelWarn, "quicklook file (%s) removal error: %s", path->UTF8String(),
                 error.message().c_str());
    }
}

bool HVFXWindowController::openFile(YString* path)
{
    YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance();
    if (!helper || !path) return false;
    helper->openURL(YString::stringWithFormat("file://%s", path->UTF8String()).get());
    // True means that the request was handed to the helper, not that the file was opened, since no
    // result of openURL is looked at.
    return true;
}

// Treats the failure as final for the window: once the alert is answered, the window is closed,
// whatever the code. A null message still gives an alert, with an empty text.
void HVFXWindowController::failWithMessage(YString* message)
{
    if (!window_) return;
    YSmartPtr<YString> informative = message ? YString::stringWithUTF8String(message->UTF8String()) : YString::string();
    HVAlert::beginAlertSheet(YLocalizedString("Error", "[Mac] FT Manager - alert title").get(), informative.get(),
                             YLocalizedString("Close", "[Mac] FT Manager - alert button").get(), nullptr, nullptr,
                             window_.get(), [this](int64_t) { close(); });
}

// --- Closing.

bool HVFXWindowController::windowShouldClose(HVUIWindow*)
{
    // Asks only if the controller says that closing now would interrupt something. Without a
    // controller there is nothing to lose, and the window may close.
    if (!fx_ || fx_->canClose()) return true;
    // Uses a panel that waits for the answer, not a sheet as elsewhere, because the caller needs
    // the decision as this method's return value.
    const int64_t answer = HVAlert::runAlertPanel(
        YLocalizedString("A file transfer is in progress", "[Mac] FT Manager - alert title").get(),
        YLocalizedString("Are you sure you want to close this session? If you close the session now, current transfers "
                         "will be cancelled.",
                         "[Mac] FT Manager - alert message")
            .get(),
        YLocalizedString("Close", "[Mac] FT Manager - alert button").get(),
        YLocalizedString("Don't Close", "[Mac] FT Manager - alert button").get(), nullptr);
    return answer == kHVAlertDefaultReturn;
}

// Ends the preview before telling the controller, so that temporary files are dealt with while
// this object is still whole. The controller is told last, and no member is used after that call.
void HVFXWindowController::windowWillClose(HVUIWindow*)
{
    endPreview();
    HVFXController* fx = fx_;
    if (fx) fx->windowClosed();
}

// Focus, selection and controller state may have changed while another window was key, so the menu
// is built anew instead of showing the old one.
void HVFXWindowController::windowDidBecomeKey(HVUIWindow*) { updateActionsMenu(); }
