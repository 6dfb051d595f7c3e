// The main window's operations on entries and groups: new entries in the settings editor, its
// result, duplication, removal with its confirmations, and adding or removing a group.

#include "Client/Desktop/Sources/Shell/HVConnection.h"
#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Shell/HVSaveFailureText.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowBridge.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowController.h"
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsController.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Models/UI/HVAlert.h"
#include "Engine/NetScanner/HVNetScannerInet.h"
#include "Engine/ServerList/Sidebar/HVNetScanner.h"
#include "Engine/ServerList/Sidebar/HVNetScannerStored.h"
#include "Engine/ServerList/HVCloudSettings.h"
#include "Engine/ServerList/HVCommonSettings.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <string>

namespace {
// Log tag of this part of the controller, passed with each YLog and YLogAction call here.
const char* const kHVMainWindowControllerEntriesTag = "MainWndCtrl";
// This and the next two go to YLocalizedString as the second argument, beside the key; the wording
// an alert shows comes from the key.
const char* const kHVMainWindowConfirmationTitle = "[Mac] Main Window - confirmation title";
const char* const kHVMainWindowConfirmationText = "[Mac] Main Window - confirmation text";
const char* const kHVMainWindowConfirmationButton = "[Desktop] Main Window - confirmation button";

// Callers often pass the result's .get() straight into another call. That works because the
// temporary pointer lives until the whole call expression ends; a raw pointer kept beyond that
// would not be held by it.
YSmartPtr<YString> HVMainWindowEntriesText(const char* key, const char* comment)
{
    return YLocalizedString(key, comment);
}

// The names of the first three entries, joined by ", ", with ",..." after them when there are more.
YSmartPtr<YString> HVMainWindowNameList(const std::vector<YSmartPtr<HVCommonSettings>>& entries)
{
    // For entries A, B, C and D the result is "A, B, C,...", for A, B and C it is "A, B, C", and
    // no entries give an empty string.
    std::string text;
    for (size_t i = 0; i < entries.size() && i < 3; ++i) {
        if (i > 0) text += ", ";
        // The name is held in a local pointer so that the string stays alive while its bytes are
        // appended.
        YSmartPtr<YString> name = entries[i]->name();
        text += YUTF8OrEmpty(name.get());
    }
    if (entries.size() > 3) text += ",...";
    return YString::stringWithUTF8String(text.c_str());
}

// Returns a std::string of its own, so the log calls below can take c_str() of the result for the
// length of their statement.
std::string HVMainWindowUTF8(const YString* text)
{
    return YUTF8OrEmpty(text);
}
}

// Every alert of this file goes through here and opens as a sheet. The call does not wait for a
// decision: what follows from it belongs in the answer function, which callers leave empty when
// nothing depends on it.
void HVMainWindowController::beginAlert(const YString* title, const YString* message, const YString* defaultButton,
                                        const YString* alternateButton, int32_t style,
                                        std::function<void(int64_t)> answer)
{
    HVUIWindow* window = m_bridge ? m_bridge->window() : nullptr;
    // Only style 3 becomes critical. The other numbers used here, 0 and 2, both give an
    // informational alert.
    const HVAlertStyle alertStyle = style == 3 ? HVAlertStyle::critical : HVAlertStyle::informational;
    HVAlert::beginAlertSheet(title, message, defaultButton, alternateButton, nullptr, window, std::move(answer),
                             alertStyle);
}

void HVMainWindowController::showNoConnectionAlert(const YString* computerName)
{
    const char* comment = "[Desktop] Server list - a computer without a connection";
    // The translated title is itself the format string, so each translation has to keep its single
    // %s for the computer's name.
    YSmartPtr<YString> title = YString::stringWithFormat(
        YUTF8OrEmpty(YLocalizedString("'%s' offers no connection", comment).get()), YUTF8OrEmpty(computerName));
    beginAlert(title,
               YLocalizedString("Its cloud record lists no VNC or RDP connection, and its agent does not take remote "
                                "control.",
                                comment),
               YLocalizedString("OK", comment), nullptr, 0, {});
}

// Returns true only when the list reports kYResultOK. Any other result is shown to the user here,
// so callers need no alert of their own; null settings or a missing list return false without one.
bool HVMainWindowController::saveServer(HVCommonSettings* settings)
{
    HVServerList* list = serverList();
    if (!settings || !list) return false;
    const YResult result = list->saveServer(settings);
    if (result == kYResultOK) return true;
    showNotSavedAlert({YSmartPtr<HVCommonSettings>(settings)}, result);
    return false;
}

// The title is made from the first entry's name and the number of entries, the message from the
// shortened name list. For five entries A to E that is A and 5 in the title, and "A, B, C,..." in
// the message.
void HVMainWindowController::showNotSavedAlert(const std::vector<YSmartPtr<HVCommonSettings>>& entries,
                                               YResult result)
{
    // The title below reads entries[0], so an empty vector has to leave first.
    if (entries.empty()) return;
    YSmartPtr<YString> title = HVSaveFailureText::title(entries[0]->name().get(), entries.size());
    YSmartPtr<YString> message = HVSaveFailureText::message(HVMainWindowNameList(entries).get(), result);
    beginAlert(title, message, YLocalizedString("OK", "[Desktop] Main Window - an entry not saved"), nullptr, 3, {});
}

// New entries and the editor.

void HVMainWindowController::newVNCServer()
{
    // Null settings, when the list or the dispatcher is missing or creation failed, end the
    // command without opening an editor.
    if (YSmartPtr<HVCommonSettings> settings = newServerSettings(YStr("connectionTypeVNC").get()))
        openSettingsEditor(settings, true);
}

void HVMainWindowController::newRDPServer()
{
    if (YSmartPtr<HVCommonSettings> settings = newServerSettings(YStr("connectionTypeRDP").get()))
        openSettingsEditor(settings, true);
}

void HVMainWindowController::newHVPServer()
{
    // This connection type is the one that newServerSettings sends through
    // createCloudServerSettings.
    if (YSmartPtr<HVCommonSettings> settings = newServerSettings(YStr("connectionTypeHVP").get()))
        openSettingsEditor(settings, true);
}

// Prepares settings for a new entry but does not save them itself. After the editor is accepted,
// serverSettingsControllerDidFinish passes them to saveServer.
YSmartPtr<HVCommonSettings> HVMainWindowController::newServerSettings(const YString* connectionType)
{
    HVServerList* list = serverList();
    YSmartPtr<HVDispatcher> dispatcher = this->dispatcher();
    if (!list || !dispatcher) return nullptr;
    // The list turns the template into a name not yet in use before the dispatcher creates the
    // settings with it.
    YSmartPtr<YString> name = list->uniqueServerName(
        HVMainWindowEntriesText("New Computer", "[Desktop] Main Window - new computer name template").get(), nullptr);
    YSmartPtr<HVCommonSettings> settings;
    if (connectionType && connectionType->isEqual(YStr("connectionTypeHVP").get()))
        settings = dispatcher->createCloudServerSettings(connectionType, name, nullptr);
    else
        settings = dispatcher->createServerSettings(connectionType, name, nullptr);
    if (!settings) return nullptr;
    // The entry starts with the uid of the scanner now shown as its one category. selectServer
    // later compares the categories with the shown group to decide whether the view must change.
    // With no uid the categories stay as the dispatcher made them.
    if (YSmartPtr<YString> scannerUid = currentScannerUID())
        settings->setCategories(YArray::arrayWithObject(scannerUid.get()).get());
    return settings;
}

void HVMainWindowController::editServer(HVCommonSettings* settings)
{
    YLogAction(kHVMainWindowControllerEntriesTag, this, "settings.");
    openSettingsEditor(settings, false);
}

// Does nothing unless the shown scanner is of kind 0, exactly one entry is selected and that entry
// is an RFBServerSettings. With two entries selected, for example, no editor opens.
void HVMainWindowController::editSelectedServer()
{
    if (!m_bridge) return;
    YSmartPtr<HVNetScanner> scanner = m_bridge->currentScanner();
    if (!scanner || scanner->kind() != 0) return;
    YSmartPtr<YArray> selected = m_bridge->selectedServersSettings();
    if (!selected || selected->count() != 1) return;
    if (RFBServerSettings* settings = YCastPtr<RFBServerSettings>(selected->objectAtIndex(0)))
        openSettingsEditor(settings, false);
}

// Returns true only once the sheet has been asked to show. The outcome comes later through
// serverSettingsControllerDidFinish, for which this object is set as delegate. A connection given
// here is read back there from the editor and changes what accepting means.
bool HVMainWindowController::openSettingsEditor(HVCommonSettings* settings, bool isNew, HVConnection* connection)
{
    if (!settings) return false;
    HVUIWindow* window = m_bridge ? m_bridge->window() : nullptr;
    // One sheet at a time over the window.
    if (!window || window->attachedSheet()) return false;
    YSmartPtr<HVServerSettingsController> editor = YMake<HVServerSettingsController>(settings, isNew, false, connection);
    editor->setDelegate(this);
    // The sheet offers the groups and hosts of the list of the dispatcher this window works for.
    YSmartPtr<HVDispatcher> dispatcher = this->dispatcher();
    editor->setServerList(dispatcher ? dispatcher->serverList() : nullptr);
    // The local pointer ends with this method, so m_editors is where the controller keeps the
    // editor while its sheet is open. serverSettingsControllerDidFinish takes it out again.
    m_editors->addObject(editor.get());
    editor->showSheet(window);
    return true;
}

// A false result means no editor was opened, for instance because another sheet is already
// attached to the window. No finish callback will then continue or cancel this connection, so the
// caller has to handle that case.
bool HVMainWindowController::editSettingsForConnection(HVCommonSettings* settings, HVConnection* connection)
{
    if (!connection) return false;
    YLog(kHVMainWindowControllerEntriesTag, this, kYLogLevelDebug, "settings for a connection.");
    // The sheet hangs on the main window, which may not be shown yet.
    activate();
    return openSettingsEditor(settings, false, connection);
}

// An editor opened for a connection only reports to the dispatcher, which continues or cancels
// that connection; nothing is saved here in that case. Without a connection, accepted settings are
// saved and selected, and a cancelled editor changes nothing.
void HVMainWindowController::serverSettingsControllerDidFinish(HVServerSettingsController* editor, bool saved)
{
    const bool accepted = saved;
    YLog(kHVMainWindowControllerEntriesTag, this, kYLogLevelDebug, "settings editor returns with code %d.",
         accepted ? 1 : 0);
    // The removal from m_editors at the end may drop the last other reference to the editor, so
    // this pointer holds it until the method returns.
    YSmartPtr<HVServerSettingsController> keep(editor);
    YSmartPtr<HVDispatcher> dispatcher = this->dispatcher();
    if (editor && editor->activeConnection()) {
        HVConnection* pending = editor->activeConnection();
        if (accepted) {
            YLog(kHVMainWindowControllerEntriesTag, this, kYLogLevelDebug, "continue connection.");
            if (dispatcher) dispatcher->settingsEditorReady(pending);
        } else {
            YLog(kHVMainWindowControllerEntriesTag, this, kYLogLevelDebug, "cancel connection.");
            if (dispatcher) dispatcher->settingsEditorCancelled(pending);
        }
    } else if (accepted && editor) {
        YLog(kHVMainWindowControllerEntriesTag, this, kYLogLevelDebug, "saving settings:");
        HVCommonSettings* settings = editor->settings();
        // The flag is read by key as a generic object. A missing value, or one that is not a
        // YNumber, counts as false, so the settings are saved by default.
        YSmartPtr<YObject> flag = settings ? settings->valueForKey(YStr("settings.doNotSaveSettings").get()) : nullptr;
        const YNumber* number = YCastPtr<YNumber>(flag.get());
        const bool doNotSave = number && number->boolValue();
        // Accepted settings that carry the flag are neither saved nor selected.
        if (settings && !doNotSave && serverList()) {
            saveServer(settings);
            selectServer(settings->serverUid().get());
        }
    } else {
        YLog(kHVMainWindowControllerEntriesTag, this, kYLogLevelDebug, "cancel.");
    }
    // Reached after every outcome above, so a finished editor does not stay in the array.
    m_editors->removeObject(editor);
}

// Makes sure the view shows a scanner that contains the entry before selecting it. If group A is
// shown and the entry's only category is B, the view first changes to the scanner of all servers.
void HVMainWindowController::selectServer(const YString* serverUid)
{
    if (!m_bridge || !serverList()) return;
    YSmartPtr<HVNetScanner> stored = currentStoredScanner();
    YSmartPtr<HVCommonSettings> entry = serverList()->storedServerWithUID(serverUid);
    YSmartPtr<YArray> categories = entry ? entry->categories() : nullptr;
    // One missing piece makes this false: no stored scanner, an entry the list does not store, no
    // categories or a scanner without a uid. The scanner of all servers is then the fallback.
    const bool inShownGroup = stored && entry && categories && stored->uid() && categories->containsObject(stored->uid().get());
    if (!inShownGroup) m_bridge->selectScanner(serverList()->allServersScanner().get());
    // Has to follow the scanner change, so that the selection applies to the list that is then
    // shown.
    m_bridge->selectServer(serverUid);
}

void HVMainWindowController::duplicateServer(HVCommonSettings* settings)
{
    YLogAction(kHVMainWindowControllerEntriesTag, this, "duplicate.");
    YSmartPtr<HVCommonSettings> copy = HVCommonSettingsCopyOf(settings);
    if (!copy || !serverList()) return;
    // The copy gets a unique name and a uid of its own before it is saved, so that the list takes
    // it as a separate entry.
    copy->setName(serverList()->uniqueServerName(settings->name().get(), nullptr).get());
    copy->generateServerUid();
    saveServer(copy);
}

// Removal.

void HVMainWindowController::removeServer(HVCommonSettings* settings)
{
    YLogAction(kHVMainWindowControllerEntriesTag, this, "remove.");
    // Settings without a uid lead to a null array, on which removeServers returns at once.
    YSmartPtr<YString> uid = settings ? settings->serverUid() : nullptr;
    removeServers(uid ? YArray::arrayWithObject(uid.get()).get() : nullptr);
}

// Sorts the entries into local and cloud ones and checks them for connections, but removes nothing
// itself. One connected entry blocks the whole request and brings up a notice; otherwise
// showRemovalAlert asks for confirmation. Uids the list does not know are skipped, and if none is
// known no alert appears.
void HVMainWindowController::removeServers(const YArray* serverUids)
{
    HVServerList* list = serverList();
    if (!serverUids || serverUids->count() == 0 || !list) return;
    uint64_t local = 0;
    uint64_t cloud = 0;
    bool connected = false;
    YSmartPtr<HVDispatcher> dispatcher = this->dispatcher();
    for (uint64_t i = 0; i < serverUids->count(); ++i) {
        const YString* uid = YCastPtr<YString>(serverUids->objectAtIndex(i));
        YSmartPtr<HVCommonSettings> entry = uid ? list->serverWithUID(uid) : nullptr;
        if (!entry) continue;
        // The class decides the kind: HVCloudSettings counts as cloud, all else as local. Two
        // stored entries and one cloud entry give local 2 and cloud 1, which selects the mixed
        // warning in showRemovalAlert.
        if (YCastPtr<HVCloudSettings>(entry.get()))
            ++cloud;
        else
            ++local;
        if (dispatcher && dispatcher->hasConnectionFor(uid)) connected = true;
    }
    if (local == 0 && cloud == 0) return;
    if (!connected) {
        showRemovalAlert(serverUids, local, cloud);
        return;
    }
    // The answer arrives after this method has returned, so the lambda holds a reference to the
    // controller.
    YSmartPtr<HVMainWindowController> keep(this);
    // The null array makes removeServersConfirmed return right after logging, so pressing OK on
    // either notice below removes nothing.
    auto answer = [keep](int64_t code) { keep->removeServersConfirmed(code, nullptr); };
    if (serverUids->count() == 1) {
        const YString* uid = YCastPtr<YString>(serverUids->objectAtIndex(0));
        YSmartPtr<HVCommonSettings> entry = list->serverWithUID(uid);
        beginAlert(HVMainWindowEntriesText("Cannot remove connected computer. Please disconnect first.",
                                           kHVMainWindowConfirmationTitle).get(),
                   entry ? entry->name().get() : nullptr, HVMainWindowEntriesText("OK", "").get(), nullptr, 2, answer);
        return;
    }
    // The key is the same in both cases; only the comment handed to the lookup differs when all
    // the entries found are cloud entries.
    const char* comment = local == 0 ? "[Desktop] Main Window - confirmation title" : kHVMainWindowConfirmationTitle;
    beginAlert(HVMainWindowEntriesText("Cannot remove computers because one of the selected computers is connected.",
                                       comment).get(),
               YStr("").get(), HVMainWindowEntriesText("OK", "").get(), nullptr, 2, answer);
}

// Chooses among three alerts. Local entries alone get a plain question with their names, cloud
// entries alone a critical warning with names, and a mixture the same kind of warning with two
// counts instead of names.
void HVMainWindowController::showRemovalAlert(const YArray* serverUids, uint64_t localCount, uint64_t cloudCount)
{
    HVServerList* list = serverList();
    std::vector<YSmartPtr<HVCommonSettings>> entries;
    for (uint64_t i = 0; i < serverUids->count(); ++i) {
        const YString* uid = YCastPtr<YString>(serverUids->objectAtIndex(i));
        if (YSmartPtr<HVCommonSettings> entry = uid ? list->serverWithUID(uid) : nullptr) entries.push_back(entry);
    }
    const bool one = serverUids->count() == 1;
    // A single entry is shown by its plain name, several by the shortened list. The name may be
    // null, hence the empty string below.
    YSmartPtr<YString> names = one && !entries.empty() ? entries[0]->name() : HVMainWindowNameList(entries);
    if (!names) names = YStr("");
    // The caller's array is a raw pointer that may be gone when the user answers; removeServer,
    // for one, passes a temporary. The lambda therefore holds an array of its own.
    YSmartPtr<YArray> context = YArray::arrayWithArray(serverUids);
    YSmartPtr<HVMainWindowController> keep(this);
    auto answer = [keep, context](int64_t code) { keep->removeServersConfirmed(code, context); };
    YSmartPtr<YString> cancel = HVMainWindowEntriesText("Cancel", "");
    if (cloudCount == 0) {
        YSmartPtr<YString> title = one ? HVMainWindowEntriesText("Do you want to remove this computer?", kHVMainWindowConfirmationTitle)
                                       : HVMainWindowEntriesText("Do you want to remove these computers?", kHVMainWindowConfirmationTitle);
        beginAlert(title, names, HVMainWindowEntriesText("Remove", kHVMainWindowConfirmationButton).get(), cancel, 2,
                   answer);
        return;
    }
    const bool singular = one && localCount == 0;
    YSmartPtr<YString> warning = singular
        ? HVMainWindowEntriesText("Deleting this computer will remove your Halvane Cloud account from Trusted Users list on that "
                                  "machine. You will not be able to connect to it remotely without the Access Code.",
                                  kHVMainWindowConfirmationText)
        : HVMainWindowEntriesText("Deleting these computers will remove your Halvane Cloud account from Trusted Users lists on "
                                  "those machines. You will not be able to connect to them remotely without the Access Code.",
                                  kHVMainWindowConfirmationText);
    // The blank line separates the warning from the counts or names added below.
    std::string message = HVMainWindowUTF8(warning) + "\n\n";
    const char* button = "Remove from Cloud";
    if (localCount > 0) {
        // The counts are 64-bit and %d reads an int, so both are converted. With two local entries
        // and one cloud entry the text is "Local: 2", then "Hub: 1". Translations must keep both
        // placeholders, in this order.
        YSmartPtr<YString> counts = YString::stringWithFormat(
            HVMainWindowEntriesText("Local: %d\nHub: %d", kHVMainWindowConfirmationText).get(), int(localCount),
            int(cloudCount));
        message += HVMainWindowUTF8(counts);
        button = "Remove";
    } else {
        message += HVMainWindowUTF8(names);
    }
    message += "\n";
    beginAlert(HVMainWindowEntriesText("WARNING!", kHVMainWindowConfirmationTitle).get(),
               YString::stringWithUTF8String(message.c_str()).get(),
               HVMainWindowEntriesText(button, kHVMainWindowConfirmationButton).get(), cancel, 3, answer);
}

// Code 1, the default button, is the only one that removes. The array is null when the alert was
// merely the notice about a connected computer.
void HVMainWindowController::removeServersConfirmed(int64_t code, const YArray* serverUids)
{
    YLog(kHVMainWindowControllerEntriesTag, this, kYLogLevelDebug,
         "CALLBACK: system alert panel (removeServers) returns %d.", int(code));
    if (!serverUids) return;
    if (code != 1) {
        YLog(kHVMainWindowControllerEntriesTag, this, kYLogLevelDebug, "cancel.");
        return;
    }
    HVServerList* list = serverList();
    if (!list) return;
    YLog(kHVMainWindowControllerEntriesTag, this, kYLogLevelDebug, "removing %u server(s).", unsigned(serverUids->count()));
    YSmartPtr<YMutableArray> stored = YMutableArray::array();
    YSmartPtr<YMutableArray> cloud = YMutableArray::array();
    for (uint64_t i = 0; i < serverUids->count(); ++i) {
        const YString* uid = YCastPtr<YString>(serverUids->objectAtIndex(i));
        // Entries are looked up again because the list may have changed while the sheet was open;
        // a uid that no longer leads to an entry is skipped.
        YSmartPtr<HVCommonSettings> entry = uid ? list->serverWithUID(uid) : nullptr;
        if (!entry) continue;
        // The two kinds are removed by different identifiers: cloud entries by their agent's
        // machine uid through the cloud scanner, stored ones by their server uid through the list.
        // An entry lacking its identifier is left out.
        if (YCastPtr<HVCloudSettings>(entry.get())) {
            if (YSmartPtr<YString> machine = entry->agentMachineUID()) cloud->addObject(machine.get());
        } else if (YSmartPtr<YString> serverUid = entry->serverUid()) {
            stored->addObject(serverUid.get());
        }
    }
    YLog(kHVMainWindowControllerEntriesTag, this, kYLogLevelDebug, "removing stored: %s.",
         HVMainWindowUTF8(stored->description()).c_str());
    list->removeServersWithUIDs(stored, true);
    YLog(kHVMainWindowControllerEntriesTag, this, kYLogLevelDebug, "removing cloud: %s.",
         HVMainWindowUTF8(cloud->description()).c_str());
    if (cloud->count() > 0 && list->cloudScanner()) list->cloudScanner()->removeMachines(cloud);
}

// Groups.

void HVMainWindowController::addGroup()
{
    YLogAction(kHVMainWindowControllerEntriesTag, this, "add group.");
    if (!m_bridge || !serverList()) return;
    // Only a free name is worked out here. It goes to the group name dialog along with a null
    // scanner and an empty array, and this method adds no group itself.
    YSmartPtr<YString> name = serverList()->uniqueCategoryName(
        HVMainWindowEntriesText("New Group", "[Desktop] Main Window - new group name template").get(), nullptr);
    m_bridge->showGroupNameDialog(nullptr, name, YArray::array().get());
}

// Asks before removing the scanner now shown. Kind 0 is worded as a group, any other kind as a
// scanner.
void HVMainWindowController::removeScanner()
{
    if (!m_bridge || !serverList()) return;
    YSmartPtr<HVNetScanner> scanner = m_bridge->currentScanner();
    if (!scanner) return;
    const bool group = scanner->kind() == 0;
    // The last group has to stay: with one scanner in the list the command does nothing, with two
    // the question appears. Other kinds are not held to this limit.
    if (group && serverList()->scanners()->count() <= 1) return;
    YSmartPtr<YString> title = group
        ? HVMainWindowEntriesText("Do you really want to remove this group?", kHVMainWindowConfirmationTitle)
        : HVMainWindowEntriesText("Do you really want to remove this scanner?", kHVMainWindowConfirmationTitle);
    YSmartPtr<HVMainWindowController> keep(this);
    // The scanner is captured along with the controller, so the answer applies to the one the
    // question named even if the selection changes while the sheet is open.
    auto answer = [keep, scanner](int64_t code) { keep->removeScannerConfirmed(code, scanner); };
    beginAlert(title, scanner->name(), HVMainWindowEntriesText("Remove", "[Mac] Main Window - confirmation button"),
               HVMainWindowEntriesText("Cancel", ""), 3, answer);
}

void HVMainWindowController::removeScannerConfirmed(int64_t code, HVNetScanner* scanner)
{
    YLog(kHVMainWindowControllerEntriesTag, this, kYLogLevelDebug,
         "CALLBACK: system alert panel (removeScanner) returns %d.", int(code));
    // Zero and negative codes count as refusal, and any positive code goes on to the removal.
    if (code <= 0 || !scanner || !serverList()) return;
    YLog(kHVMainWindowControllerEntriesTag, this, kYLogLevelDebug, "removing.");
    // The scanner is stopped before the list is told to remove it, while the list still has it.
    scanner->stop();
    serverList()->removeScanner(scanner);
}

// Returns the stored group behind the current selection. If the selection has no uid, or its uid
// leads to no scanner of kind 0, the scanner of all servers stands in; without a list the result
// is null.
YSmartPtr<HVNetScanner> HVMainWindowController::currentStoredScanner() const
{
    HVServerList* list = serverList();
    if (!list) return nullptr;
    YSmartPtr<YString> uid = currentScannerUID();
    YSmartPtr<HVNetScanner> stored = uid ? list->storedScannerForCategory(uid) : nullptr;
    if (stored && stored->kind() == 0) return stored;
    return list->allServersScanner();
}

// The uid of whatever scanner the bridge shows, without regard to its kind, so callers that need a
// stored group use currentStoredScanner. Null without a bridge or a current scanner.
YSmartPtr<YString> HVMainWindowController::currentScannerUID() const
{
    YSmartPtr<HVNetScanner> scanner = m_bridge ? m_bridge->currentScanner() : nullptr;
    return scanner ? scanner->uid() : nullptr;
}
