/*
 * Edits one host of a server list at a time on a working copy, settings_, and feeds a table that
 * shows the stored hosts followed by a new, unsaved one. The hooks supply what differs between
 * kinds of host: lookup, storage, form and texts. Adding a host or selecting another row first
 * goes through checkStopEdit, which drops an untouched new host, saves a valid edit, or asks about
 * an invalid one and lets a completion handler finish later.
 */
#include "Client/Desktop/Sources/Windows/Preferences/HVPrefsHostEditor.h"

#include "Client/Desktop/Sources/Models/Settings/HVKeyStrings.h"
#include "Client/Desktop/Sources/Models/Settings/HVTunnelListChanged.h"
#include "Client/Desktop/Sources/Models/UI/HVAlert.h"
#include "Client/Desktop/Sources/Models/UI/HVTableView.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/HVSettingsModelValidateError.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableString.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <cstdarg>
#include <string>

namespace {

constexpr const char* kHVPrefsHostEditorTag = "AppSettingsWnd";
// An empty proposal's first index, which no refused row equals.
constexpr uint64_t kHVPrefsNoFirstIndex = UINT64_MAX;

} // namespace

// The pointers are kept, not the values behind them, so both of the caller's variables must
// outlive this object.
HVPrefsHostEditor::HVPrefsHostEditor(Hooks hooks, const YSmartPtr<HVServerList>* serverList, uint64_t* lastCheckedRow)
    : hooks_(std::move(hooks)), serverList_(serverList), lastCheckedRow_(lastCheckedRow)
{
}

void HVPrefsHostEditor::log(const char* format, ...) const
{
    // The prefix becomes part of the format string, so it must not contain a percent sign.
    std::string prefixed = std::string(hooks_.prefix) + ": " + format;
    va_list arguments;
    va_start(arguments, format);
    YLogV(kHVPrefsHostEditorTag, this, kYLogLevelDebug, prefixed.c_str(), arguments);
    va_end(arguments);
}

// An edit counts as new as long as the list has no host with its uid; saving it is what ends that
// state.
bool HVPrefsHostEditor::haveNewSettings() const
{
    if (!settings_ || !serverList()) return false;
    return !hooks_.lookup(serverList(), settings_->uid().get());
}

YSmartPtr<HVGatewaySettings> HVPrefsHostEditor::settingsForRow(uint64_t row) const
{
    if (!serverList()) return nullptr;
    YMutableArray* stored = hooks_.storedHosts(serverList());
    uint64_t count = stored ? stored->count() : 0;
    // With 3 stored hosts, rows 0 to 2 are stored ones, row 3 is the new host while it is unsaved,
    // and anything beyond has no host.
    if (row >= count) return row == count && haveNewSettings() ? settings_ : nullptr;
    YSmartPtr<HVGatewaySettings> host = YCast<HVGatewaySettings>(stored->objectAtIndex(row));
    YSmartPtr<YString> uid = host ? host->uid() : nullptr;
    // The host being edited is answered from the working copy, so its row shows the title and
    // validity of the edit, not of the stored state.
    if (settings_ && uid && settings_->uid() && uid->isEqualToString(settings_->uid().get())) return settings_;
    return host;
}

int64_t HVPrefsHostEditor::numberOfRows() const
{
    if (!serverList()) return 0;
    YMutableArray* stored = hooks_.storedHosts(serverList());
    return int64_t(stored ? stored->count() : 0) + (haveNewSettings() ? 1 : 0);
}

YSmartPtr<YString> HVPrefsHostEditor::rowText(int64_t row) const
{
    YSmartPtr<HVGatewaySettings> host = row >= 0 ? settingsForRow(uint64_t(row)) : nullptr;
    if (!host) return nullptr;
    YSmartPtr<YString> title = host->title();
    if (title && title->length()) return title;
    return YLocalizedString(hooks_.newRowText, "[Mac] App Settings - new table row");
}

bool HVPrefsHostEditor::rowIsValid(int64_t row) const
{
    YSmartPtr<HVGatewaySettings> host = row >= 0 ? settingsForRow(uint64_t(row)) : nullptr;
    // A row without a host counts as valid, so it is not marked as faulty.
    if (!host) return true;
    YSmartPtr<YMutableArray> errors = host->validate();
    return !errors || errors->count() == 0;
}

void HVPrefsHostEditor::startEdit(HVGatewaySettings* host)
{
    if (!host) return;
    YSmartPtr<YString> title = host->title(), uid = host->uid();
    log("starting edit: %s %s.", title ? title->UTF8String() : "", uid ? uid->UTF8String() : "(null)");
    // The copy reads the host's secrets back from its keychain.
    settings_ = YCast<HVGatewaySettings>(host->copy().get());
    hooks_.updateControls();
}

void HVPrefsHostEditor::dropEdit()
{
    // Cleared before the hook runs, so the controls are updated for the state without an edit.
    settings_ = nullptr;
    hooks_.updateControls();
}

void HVPrefsHostEditor::reloadTable()
{
    if (table_) table_->reloadData();
}

void HVPrefsHostEditor::selectRows(const std::vector<int64_t>& rows)
{
    if (!table_) return;
    if (rows.empty())
        table_->deselectAll();
    else
        table_->selectRowIndexes(rows, false);
}

void HVPrefsHostEditor::discard()
{
    dropEdit();
    reloadTable();
    selectRows({});
}

// Returns true when the edit is over and the caller may go on at once; the completion is then
// never called. False means that the alert is up, the edit is still open, and the completion will
// get the answer.
bool HVPrefsHostEditor::checkStopEdit(std::function<void(int64_t)> completion)
{
    if (!settings_) return true;
    YSmartPtr<YMutableArray> errors = settings_->validate();
    // Tested before the errors, because a new host with nothing entered would otherwise bring up
    // the alert for its empty fields.
    if (haveNewSettings() && hooks_.isUntouched()) {
        log("new settings, nothing was entered, just remove settings.");
        dropEdit();
        return true;
    }
    if (errors && errors->count()) {
        log("invalid settings.");
        showIncompleteAlert(errors.get(), std::move(completion));
        return false;
    }
    log("valid settings.");
    stopEdit();
    return true;
}

void HVPrefsHostEditor::showIncompleteAlert(YMutableArray* errors, std::function<void(int64_t)> completion)
{
    YSmartPtr<YMutableString> fields = YMutableString::stringWithFormat("%s", "");
    // Each error takes one line, which stays blank when its key has no text.
    for (uint64_t index = 0; index < errors->count(); ++index) {
        auto* error = YCastPtr<HVSettingsModelValidateError>(errors->objectAtIndex(index));
        YSmartPtr<YString> text = error ? HVKeyStrings::localizedStringForKey(error->key.get()) : nullptr;
        if (text) fields->appendString(text.get());
        fields->appendString(YStr("\n").get());
    }
    const char* comment = "[Mac] App Settings - alert";
    YSmartPtr<YString> message = YLocalizedString("Check fields:\n%@", comment);
    YSmartPtr<HVAlert> alert = YMake<HVAlert>();
    alert->setMessageText(YLocalizedString("Incomplete settings", comment).get());
    alert->setInformativeText(YString::stringWithFormat(message->UTF8String(), fields.get()).get());
    alert->addButtonWithTitle(YLocalizedString("Continue Edit", comment).get());
    alert->addButtonWithTitle(YLocalizedString("Discard Changes", comment).get());
    // Escape and the title bar's close keep the edit: only the button throws the user's changes away.
    alert->setEscapeButtonIndex(0);
    // The first button, Continue Edit, becomes the default return and every other answer the
    // alternate one, so the handlers need not know the button codes of the sheet.
    alert->beginSheetModalForWindow(window_, [completion = std::move(completion)](int64_t answer) {
        if (completion) completion(answer == kHVAlertFirstButtonReturn ? kHVAlertDefaultReturn : kHVAlertAlternateReturn);
    });
}

void HVPrefsHostEditor::stopEdit()
{
    if (!serverList() || !settings_) return;
    log("stopping edit.");
    // Runs before the comparison, so whatever the hook changes in settings_ is still compared and
    // saved.
    hooks_.updateSettings();
    YSmartPtr<HVGatewaySettings> stored = hooks_.lookup(serverList(), settings_->uid().get());
    // A new host is not found in the list, so it always takes the saving branch. Listeners are
    // told only when something was saved.
    if (stored && stored->isEqual(settings_.get())) {
        log("nothing was changed, not saving.");
    } else {
        log("saving settings.");
        hooks_.save(serverList(), settings_.get());
        HVPostTunnelListChanged();
    }
    dropEdit();
    selectRows({});
}

void HVPrefsHostEditor::add()
{
    if (!serverList()) return;
    log("adding %s.", hooks_.noun);
    if (settings_) {
        log("have current settings.");
        // The handler only settles the old edit. After Discard Changes nothing is added; the user
        // has to ask for the new host again.
        bool stopped = checkStopEdit([this](int64_t answer) {
            if (answer == 1) {
                log("continue edit.");
                return;
            }
            log("discard/remove.");
            discard();
        });
        if (!stopped) {
            log("disallowing addition.");
            return;
        }
    }
    settings_ = hooks_.makeNew(serverList());
    hooks_.updateControls();
    // The table must learn of the extra row before it can be selected. With 3 stored hosts the new
    // one is row 3, the stored count itself.
    reloadTable();
    YMutableArray* stored = hooks_.storedHosts(serverList());
    selectRows({int64_t(stored ? stored->count() : 0)});
    // This is the one hook that may be left empty; the others are called without a test.
    if (hooks_.focusFirstField) hooks_.focusFirstField();
}

void HVPrefsHostEditor::remove()
{
    if (!serverList() || !settings_) return;
    log("removing %s.", hooks_.noun);
    const char* comment = "[Mac] App Settings - alert";
    YSmartPtr<YString> title = settings_->title();
    // The sheet is answered later, so its handler looks at the edit and the list again instead of
    // relying on the test above.
    HVAlert::beginAlertSheet(YLocalizedString(hooks_.removeMessage, comment).get(), title.get(),
                             YLocalizedString("Remove", comment).get(), YLocalizedString("Cancel", comment).get(),
                             nullptr, window_, [this](int64_t answer) {
                                 if (answer != 1) {
                                     log("remove canceled.");
                                     return;
                                 }
                                 log("remove confirmed.");
                                 // A new host that was never saved is only discarded.
                                 if (settings_ && serverList()) hooks_.remove(serverList(), settings_->uid().get());
                                 HVPostTunnelListChanged();
                                 discard();
                             });
}

// Takes the proposal by value, because selectionForProposal overwrites its own rows before the
// answer arrives.
std::function<void(int64_t)> HVPrefsHostEditor::selectionHandler(std::vector<int64_t> proposed)
{
    return [this, proposed](int64_t answer) {
        if (answer == 1) {
            log("continue edit.");
            return;
        }
        // The edit is dropped before the proposed row is looked up, so settingsForRow answers from
        // the stored hosts alone and the row of an abandoned new host is gone.
        dropEdit();
        reloadTable();
        log("discard/remove (selecting %lu).", proposed.empty() ? (unsigned long)kHVPrefsNoFirstIndex
                                                                : (unsigned long)proposed.front());
        *lastCheckedRow_ = kNoRow;
        // The row asked for is edited at once, as if the first proposal had passed: a selected
        // row whose host the form does not show could not be edited without leaving it first.
        YSmartPtr<HVGatewaySettings> host = proposed.empty() ? nullptr : settingsForRow(uint64_t(proposed.front()));
        if (host) startEdit(host.get());
        // If the proposed row no longer has a host, the selection is cleared instead.
        selectRows(host ? proposed : std::vector<int64_t>{});
    };
}

// `rows` is both the proposal and the answer: on true the table is to take what it then holds,
// which may differ from what was asked.
bool HVPrefsHostEditor::selectionForProposal(std::vector<int64_t>* rows)
{
    if (!serverList()) {
        rows->clear();
        return true;
    }
    // The present selection proposed again must not end the running edit.
    if (table_ && *rows == table_->selectedRowIndexes()) return true;
    uint64_t first = rows->empty() ? kHVPrefsNoFirstIndex : uint64_t(rows->front());
    // This row was just refused with an alert. Asking for it again is turned down here, which
    // keeps a second alert from opening over the first.
    if (first == *lastCheckedRow_) {
        YLog(kHVPrefsHostEditorTag, this, kYLogLevelDebug, "megacrutch");
        return false;
    }
    *lastCheckedRow_ = kNoRow;
    log("selection changing to %d.", rows->empty() ? -1 : int(first));
    if (settings_) {
        log("have current settings.");
        if (!checkStopEdit(selectionHandler(*rows))) {
            log("disallowing selection change.");
            if (!rows->empty()) *lastCheckedRow_ = first;
            *rows = table_ ? table_->selectedRowIndexes() : std::vector<int64_t>{};
            // The refusal is expressed by handing back the present selection, so the answer is
            // still true.
            return true;
        }
    }
    // Of several proposed rows only the first is edited. This comes after checkStopEdit, as
    // startEdit replaces settings_ without saving it.
    if (!rows->empty())
        if (YSmartPtr<HVGatewaySettings> host = settingsForRow(first)) startEdit(host.get());
    // The edit that just ended may have changed a title or removed the row of an untouched new
    // host.
    reloadTable();
    return true;
}
