// What the settings sheet's controls do: every edit is written at once into the item's submodel
// under the item's key (a null value removes the key); a text edit revalidates, a choice
// rebuilds the form and focuses its control again. Also the key-file and folder choosers, the
// groups' completions, the reaction to changed SSH host or RD gateway lists, and Cancel.

#include "Client/Desktop/Sources/Models/Settings/HVAppSettingsController.h"
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsBridge.h"
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsGroupTokens.h"
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsSheet.h"
#include "Client/Desktop/Sources/Models/UI/HVAlert.h"
#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"
#include "Engine/ServerList/Sidebar/HVNetScannerStored.h"
#include "Engine/ServerList/HVGatewaySettings.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YFileManager.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YSystemDirectories.h"
#include "ZoduDideruz/AppServices/YOpenPanel.h"

#include <climits>
#include <string>

namespace {


const char* HVActionText(const YString* text) { return text ? text->UTF8String() : "NULL"; }

YSmartPtr<YString> HVActionString(const YDictionary* item, const char* key)
{
    return item ? item->objectForKeyAs<YString>(YStr(key).get()) : nullptr;
}

HVSettingsModel* HVActionSubmodel(const YDictionary* item)
{
    return item ? YCastPtr<HVSettingsModel>(item->objectForKey(YStr("__submodel__").get()).get()) : nullptr;
}

bool HVActionIsType(const YDictionary* item, const char* type)
{
    YSmartPtr<YString> kind = HVActionString(item, "type");
    return kind && std::string(kind->UTF8String()) == type;
}

bool HVIsWhiteSpace(YUniChar unit) { return unit == ' ' || unit == '\t' || unit == '\n' || unit == '\r' || unit == 0x00A0; }

// The integer the text begins with: leading white space and a sign allowed, digits up to the
// first other character, 0 when there are none; held within 32 bits.
int32_t HVLeadingInteger(const YString* text)
{
    uint64_t i = 0;
    const uint64_t length = text->length();
    while (i < length && HVIsWhiteSpace(text->characterAtIndex(i))) ++i;
    bool negative = false;
    if (i < length && (text->characterAtIndex(i) == '-' || text->characterAtIndex(i) == '+'))
        negative = text->characterAtIndex(i++) == '-';
    int64_t value = 0;
    for (; i < length && text->characterAtIndex(i) >= '0' && text->characterAtIndex(i) <= '9'; ++i) {
        value = value * 10 + (text->characterAtIndex(i) - '0');
        if (value > int64_t(INT32_MAX) + 1) value = int64_t(INT32_MAX) + 1;
    }
    if (negative) value = -value;
    return int32_t(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, value)));
}

bool HVPathIsFolder(YFileManager* files, const YString* path, bool folder)
{
    bool isDirectory = false;
    return files && files->fileExistsAtPath(path, &isDirectory) && isDirectory == folder;
}

YSmartPtr<YString> HVHomeFolder()
{
    YSmartPtr<YSystemDirectories> directories = YSystemDirectories::instance();
    YSmartPtr<YString> home = directories ? directories->homeDirectory() : nullptr;
    return home ? home : YString::string();
}

} // namespace

void HVServerSettingsSheet::controlTextDidChange(HVTextField* field)
{
    if (!field || YCastPtr<HVTokenField>(field)) return;
    YMutableDictionary* item = itemAtTag(field->tag());
    YSmartPtr<YString> identifier = HVActionString(item, "id");
    HVSettingsModel* submodel = HVActionSubmodel(item);
    if (!identifier || !submodel) return;
    const YString* text = field->stringValue();
    if (HVActionIsType(item, "int")) {
        if (!text || text->length() == 0) submodel->setValueForKey(nullptr, identifier.get());
        else submodel->setValueForKey(YNumber::numberWithInt(HVLeadingInteger(text)).get(), identifier.get());
    } else {
        YSmartPtr<YString> trimmed = text ? YSmartPtr<YString>(text->stringByTrimmingWhitespace()) : YString::string();
        submodel->setValueForKey(trimmed.get(), identifier.get());
    }
    validateSettings();
}

void HVServerSettingsSheet::chooseHostRow(HVPopUpButton* sender, bool ssh, YSmartPtr<YObject>* value, bool* stop)
{
    const int64_t row = sender->indexOfSelectedItem();
    YMutableArray* hosts = !m_serverList ? nullptr : ssh ? m_serverList->sshServers() : m_serverList->rdGateways();
    if (row == 0) {
        YLog(kLogTag, this, kYLogLevelDebug, "selection: None.");
        return;
    }
    if (row == sender->numberOfItems() - 1) {
        YLog(kLogTag, this, kYLogLevelDebug, "selection: Edit.");
        if (YSmartPtr<HVAppSettingsController> settings = HVAppSettingsController::sharedController())
            ssh ? settings->showSSHTunnels() : settings->showRDGateways();
        sender->selectItemAtIndex(0);
        *stop = true;
        return;
    }
    YLog(kLogTag, this, kYLogLevelDebug, "selection: server #%d.", int(row - 2));
    if (hosts && row >= 2 && uint64_t(row - 2) < hosts->count())
        if (const HVGatewaySettings* host = YCastPtr<HVGatewaySettings>(hosts->objectAtIndex(uint64_t(row - 2))))
            *value = host->uid();
}

void HVServerSettingsSheet::popUpButtonAction(HVPopUpButton* sender)
{
    if (!sender) return;
    const int64_t row = sender->indexOfSelectedItem();
    YMutableDictionary* item = itemAtTag(sender->tag());
    YSmartPtr<YString> identifier = HVActionString(item, "id");
    YLogAction(kLogTag, this, "selector [%s], index: %d.", HVActionText(identifier.get()), int(row));
    HVSettingsModel* submodel = HVActionSubmodel(item);
    if (!item || !identifier || !submodel || row < 0) return;
    YSmartPtr<YObject> value;
    bool stop = false;
    if (HVActionIsType(item, "select")) {
        YSmartPtr<YArray> values = item->arrayForKey(YStr("values").get());
        if (values && uint64_t(row) < values->count()) value = values->objectAtIndex(uint64_t(row));
    } else if (HVActionIsType(item, "sshServer") || HVActionIsType(item, "rdGatewayUID")) {
        chooseHostRow(sender, HVActionIsType(item, "sshServer"), &value, &stop);
    } else if (YMutableArray* scanners = m_serverList ? m_serverList->scanners() : nullptr) {
        if (uint64_t(row) < scanners->count())
            if (const HVNetScanner* group = YCastPtr<HVNetScanner>(scanners->objectAtIndex(uint64_t(row)))) value = group->uid();
    }
    if (stop) return;
    YSmartPtr<YString> shown = value ? value->description() : nullptr;
    YLog(kLogTag, this, kYLogLevelDebug, "setting %s to %s (selectedIndex %d).", identifier->UTF8String(),
         HVActionText(shown.get()), int(row));
    YSmartPtr<YString> keep = identifier;
    submodel->setValueForKey(value.get(), identifier.get());
    reloadModel();
    focusControlWithItemID(keep.get());
}

void HVServerSettingsSheet::checkButtonAction(HVButton* sender)
{
    if (!sender) return;
    YMutableDictionary* item = itemAtTag(sender->tag());
    YSmartPtr<YString> identifier = HVActionString(item, "id");
    HVSettingsModel* submodel = HVActionSubmodel(item);
    if (!identifier || !submodel) return;
    const bool on = sender->state();
    YLog(kLogTag, this, kYLogLevelDebug, "setting %s to %d.", identifier->UTF8String(), on ? 1 : 0);
    submodel->setValueForKey(YNumber::numberWithBool(on).get(), identifier.get());
    reloadModel();
    focusControlWithItemID(identifier.get());
}

YSmartPtr<YString> HVServerSettingsSheet::defaultKeyPath() const
{
    YSmartPtr<YString> home = HVHomeFolder();
    YSmartPtr<YFileManager> files = YFileManager::defaultManager();
    YSmartPtr<YString> key = YString::stringWithFormat("%s/.ssh/id_rsa", home->UTF8String());
    if (HVPathIsFolder(files.get(), key.get(), false)) return key;
    YSmartPtr<YString> folder = YString::stringWithFormat("%s/.ssh", home->UTF8String());
    if (HVPathIsFolder(files.get(), folder.get(), true)) return folder;
    return home;
}

void HVServerSettingsSheet::runOpenPanel(YMutableDictionary* item, const YString* title, bool folders,
                                         const YString* startPath, bool keyFile, bool sandboxed)
{
    YSmartPtr<YOpenPanel> panel = YOpenPanel::openPanel();
    if (!panel) {
        YLog(kLogTag, this, kYLogLevelDebug, "no open panel.");
        return;
    }
    panel->setTitle(title);
    panel->setChoosesDirectories(folders);
    if (keyFile) {
        panel->setInitialFilename(YStr("id_rsa").get());
        // "Key files (*.*)": every file may be chosen.
        panel->setAllowedFileTypes(YArray::arrayWithObject(YStr("*").get()).get());
    }
    panel->setInitialDirectory(startPath);
    YSmartPtr<YMutableDictionary> options = YMutableDictionary::dictionary();
    options->setObjectForKey(YNumber::numberTrue().get(), YStr("showModal").get());
    options->setObjectForKey(YNumber::numberFalse().get(), YStr("showAsSheet").get());
    panel->setOptions(options.get());
    YSmartPtr<YNumber> index = item->numberForKey(YStr("__itemIndex__").get());
    m_openPanelItemIndex = index ? int32_t(index->longValue()) : -1;
    YSmartPtr<YArray> chosen = panel->runModal();
    if (sandboxed) sandboxedOpenPanelDidEnd(chosen.get());
    else openPanelDidEnd(chosen.get());
}

void HVServerSettingsSheet::fileSelectorAction(HVButton* sender)
{
    YLogAction(kLogTag, this, "file selector.");
    if (m_openPanelItemIndex != -1 || !sender) return;
    YMutableDictionary* item = itemAtTag(sender->tag());
    YSmartPtr<YString> identifier = HVActionString(item, "id");
    HVSettingsModel* submodel = HVActionSubmodel(item);
    if (!identifier || !submodel) return;
    YSmartPtr<YString> current = submodel->stringForKey(identifier.get());
    YSmartPtr<YString> start = current && current->length() > 0 ? current : defaultKeyPath();
    YLog(kLogTag, this, kYLogLevelDebug, "default path %s.", start->UTF8String());
    runOpenPanel(item, YLocalizedString("Choose Key File", "[Mac]Server Settings - file path selector").get(), false,
                 start.get(), true, false);
}

void HVServerSettingsSheet::folderSelectorAction(HVButton* sender)
{
    YLogAction(kLogTag, this, "folder selector.");
    if (m_openPanelItemIndex != -1 || !sender) return;
    YMutableDictionary* item = itemAtTag(sender->tag());
    YSmartPtr<YString> identifier = HVActionString(item, "id");
    HVSettingsModel* submodel = HVActionSubmodel(item);
    if (!identifier || !submodel) return;
    YSmartPtr<YString> current = submodel->stringForKey(identifier.get());
    runOpenPanel(item, YLocalizedString("Choose Redirected Folder", "[Mac] Server Settings - file path selector").get(), true,
                 current ? current.get() : HVHomeFolder().get(), false, false);
}

void HVServerSettingsSheet::sandboxFolderSelectorAction(HVButton* sender)
{
    YLogAction(kLogTag, this, "sandboxed folder selector.");
    if (m_openPanelItemIndex != -1 || !sender) return;
    YMutableDictionary* item = itemAtTag(sender->tag());
    YSmartPtr<YString> identifier = HVActionString(item, "id");
    HVSettingsModel* submodel = HVActionSubmodel(item);
    if (!identifier || !submodel) return;
    YSmartPtr<YString> start = HVHomeFolder();
    YSmartPtr<YFileManager> files = YFileManager::defaultManager();
    if (YSmartPtr<YData> bookmark = submodel->dataForKey(identifier.get())) {
        YSmartPtr<YString> resolved;
        if (files && files->pathForSandboxBookmark(bookmark.get(), resolved) == kYResultOK && resolved) start = resolved;
    }
    runOpenPanel(item, YLocalizedString("Choose Redirected Folder", "Server Settings - file path selector").get(), true,
                 start.get(), false, true);
}

void HVServerSettingsSheet::openPanelDidEnd(const YArray* paths)
{
    YSmartPtr<YString> path = paths && paths->count() > 0 ? paths->stringAtIndex(0) : nullptr;
    YMutableDictionary* item = path ? itemAtTag(m_openPanelItemIndex) : nullptr;
    m_openPanelItemIndex = -1;
    YSmartPtr<YString> identifier = HVActionString(item, "id");
    HVSettingsModel* submodel = HVActionSubmodel(item);
    if (!identifier || !submodel) return;
    YLog(kLogTag, this, kYLogLevelDebug, "selected path: %s.", path->UTF8String());
    if (HVActionIsType(item, "folderpath")) {
        submodel->setValueForKey(path.get(), identifier.get());
    } else if (HVActionIsType(item, "privatekey")) {
        // A file that cannot be read whole (or is over what the file manager reads) removes the key.
        YSmartPtr<YFileManager> files = YFileManager::defaultManager();
        YSmartPtr<YMutableData> contents = files ? files->contentsAtPath(path.get()) : nullptr;
        submodel->setValueForKey(contents.get(), identifier.get());
    }
    reloadModel();
    focusControlWithItemID(identifier.get());
}

void HVServerSettingsSheet::sandboxedOpenPanelDidEnd(const YArray* paths)
{
    YSmartPtr<YString> path = paths && paths->count() > 0 ? paths->stringAtIndex(0) : nullptr;
    const int32_t index = m_openPanelItemIndex;
    m_openPanelItemIndex = -1;
    if (!path) return;
    YLog(kLogTag, this, kYLogLevelDebug, "selected path: %s.", path->UTF8String());
    YSmartPtr<YData> bookmark;
    YSmartPtr<YFileManager> files = YFileManager::defaultManager();
    if (!files || files->sandboxBookmarkDataForPath(path.get(), bookmark) != kYResultOK || !bookmark) {
        bookmark = nullptr;
        HVAlert::runAlertPanel(YLocalizedString("Folder Redirection", "Server Settings - mbox title").get(),
                               YLocalizedString("Failed to obtain sandbox bookmark", "Server Settings - mbox message").get(),
                               nullptr, nullptr, nullptr);
    }
    YMutableDictionary* item = itemAtTag(index);
    YSmartPtr<YString> identifier = HVActionString(item, "id");
    HVSettingsModel* submodel = HVActionSubmodel(item);
    if (!identifier || !submodel) return;
    submodel->setValueForKey(bookmark.get(), identifier.get());
    reloadModel();
    focusControlWithItemID(identifier.get());
}

YSmartPtr<YArray> HVServerSettingsSheet::tokenFieldCompletionsForSubstring(HVTokenField* field, const YString* substring,
                                                                         int64_t, int64_t* selectedIndex)
{
    if (selectedIndex) *selectedIndex = -1;
    YSmartPtr<YMutableArray> offered = YMutableArray::array();
    YMutableArray* scanners = m_serverList ? m_serverList->scanners() : nullptr;
    if (!scanners || !substring) return offered;
    YSmartPtr<YArray> existing = m_serverList->categoryNames(m_serverList->categoryUIDs().get());
    YSmartPtr<YArray> tokens = HVGroupTokens(field ? field->stringValue() : nullptr, existing.get());
    for (uint64_t i = 0; i < scanners->count(); ++i) {
        const HVNetScannerStored* group = YCastPtr<HVNetScannerStored>(scanners->objectAtIndex(i));
        if (!group || (group->uid() && group->uid()->isEqualToString(YStr(HVNetScannerStored::kAllServersUID).get())))
            continue;
        YSmartPtr<YString> name = group->categoryName();
        if (name && name->hasPrefix(substring) && !tokens->containsObject(name.get())) offered->addObject(name.get());
    }
    return offered;
}

void HVServerSettingsSheet::refreshSelector(HVPopUpButton* selector, const char* key, bool ssh)
{
    if (!selector || !m_settings) return;
    selector->removeAllItems();
    YSmartPtr<YString> uid = m_settings->stringForKey(YStr(key).get());
    const int32_t row = ssh ? populateSSHTunnelsSelector(selector, uid.get()) : populateRDGatewaysSelector(selector, uid.get());
    selector->selectItemAtIndex(row);
    if (row == 0 && uid) {
        YLog(kLogTag, this, kYLogLevelDebug, ssh ? "selected SSH tunnel was removed, alter settings."
                                                     : "selected RD gateway was removed, alter settings.");
        m_settings->setValueForKey(nullptr, YStr(key).get());
    }
}

void HVServerSettingsSheet::tunnelListChanged(YNotification*)
{
    YLog(kLogTag, this, kYLogLevelDebug, "tunnel list was changed, regenerating selectors.");
    refreshSelector(m_sshTunnelsSelector.get(), "ssh.tunnelUID", true);
    refreshSelector(m_rdGatewaysSelector.get(), "rdpTsg.UID", false);
    reloadModel();
}

void HVServerSettingsSheet::endWithReturnCode(int64_t returnCode)
{
    HVServerSettingsBridge* bridge = m_bridge;
    if (!bridge) return;
    // A sheet ends once: later keys, notices or clicks find no bridge.
    m_bridge = nullptr;
    if (m_appearanceObserver) HVAppearance::removeObserver(m_appearanceObserver);
    m_appearanceObserver = 0;
    YSmartPtr<HVServerSettingsSheet> keep(this);
    bridge->sheetDidEnd(this, returnCode);
}

void HVServerSettingsSheet::cancel()
{
    if (m_bridge) endWithReturnCode(0);
}

void HVServerSettingsSheet::appearanceChanged(bool)
{
    YLog(kLogTag, this, kYLogLevelDebug, "appearance changed.");
    cancel();
}
