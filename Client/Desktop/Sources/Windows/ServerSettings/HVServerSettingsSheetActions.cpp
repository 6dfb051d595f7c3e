// What the settings sheet's controls do: every edit is written at once into the item's submodel
// under the item's key (a null value removes the key); a text edit revalidates, a choice
// rebuilds the form and focuses its control again. Also the key-file and folder choosers, the
// groups' completions, and the reaction to changed SSH host or RD gateway lists.

#include "Client/Desktop/Sources/Models/UI/HVAlert.h"
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsSheet.h"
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

// The form stores in each editable item the settings object it edits. Null, for an item without
// one, makes the actions below return without writing.
HVSettingsModel* HVActionSubmodel(const YDictionary* item)
{
    return item ? YCastPtr<HVSettingsModel>(item->objectForKey(YStr("__submodel__").get()).get()) : nullptr;
}

// An item that is null or has no type matches no type.
bool HVActionIsType(const YDictionary* item, const char* type)
{
    YSmartPtr<YString> kind = HVActionString(item, "type");
    return kind && std::string(kind->UTF8String()) == type;
}

// 0x00A0 is the no-break space, which pasted text often contains.
bool HVIsWhiteSpace(YUniChar unit) { return unit == ' ' || unit == '\t' || unit == '\n' || unit == '\r' || unit == 0x00A0; }

// The integer the text begins with: leading white space and a sign allowed, digits up to the
// first other character, 0 when there are none; held within 32 bits.
int32_t HVLeadingInteger(const YString* text)
{
    // For "  -12ab" the index skips two spaces, takes the sign, reads 1 and 2 and stops at the a,
    // giving -12. The text must not be null; the caller checks that.
    uint64_t i = 0;
    const uint64_t length = text->length();
    while (i < length && HVIsWhiteSpace(text->characterAtIndex(i))) ++i;
    bool negative = false;
    // Either sign is consumed, but only a minus sets negative. A sign after the first is not a
    // digit, so "--5" gives 0.
    if (i < length && (text->characterAtIndex(i) == '-' || text->characterAtIndex(i) == '+'))
        negative = text->characterAtIndex(i++) == '-';
    int64_t value = 0;
    for (; i < length && text->characterAtIndex(i) >= '0' && text->characterAtIndex(i) <= '9'; ++i) {
        value = value * 10 + (text->characterAtIndex(i) - '0');
        // Held one above INT32_MAX after every digit, so a long run of digits cannot overflow 64
        // bits. The extra one keeps -2147483648 reachable: "99999999999" ends as 2147483647 and
        // "-99999999999" as -2147483648.
        if (value > int64_t(INT32_MAX) + 1) value = int64_t(INT32_MAX) + 1;
    }
    if (negative) value = -value;
    return int32_t(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, value)));
}

// True only if the path exists and is of the kind asked for: a directory when folder is true,
// anything else when it is false.
bool HVPathIsFolder(YFileManager* files, const YString* path, bool folder)
{
    bool isDirectory = false;
    return files && files->fileExistsAtPath(path, &isDirectory) && isDirectory == folder;
}

YSmartPtr<YString> HVHomeFolder()
{
    YSmartPtr<YSystemDirectories> directories = YSystemDirectories::instance();
    YSmartPtr<YString> home = directories ? directories->homeDirectory() : nullptr;
    // Never null, so callers can format paths from it without a check.
    return home ? home : YString::string();
}

} // namespace

void HVServerSettingsSheet::controlTextDidChange(HVTextField* field)
{
    // Groups are collected from the token field by storeGroups when the sheet is saved, not while
    // typing.
    if (!field || YCastPtr<HVTokenField>(field)) return;
    YMutableDictionary* item = m_form.itemAtTag(field->tag());
    YSmartPtr<YString> identifier = HVActionString(item, "id");
    HVSettingsModel* submodel = HVActionSubmodel(item);
    if (!identifier || !submodel) return;
    const YString* text = field->stringValue();
    if (HVActionIsType(item, "int")) {
        // An emptied number field removes the value instead of storing 0, while text without
        // leading digits, such as "abc", does store 0.
        if (!text || text->length() == 0) submodel->setValueForKey(nullptr, identifier.get());
        else submodel->setValueForKey(YNumber::numberWithInt(HVLeadingInteger(text)).get(), identifier.get());
    } else {
        // The trimmed text goes to the settings alone; the field keeps what was typed, so a space
        // in the middle of typing is not lost. An emptied field stores an empty string, not null.
        YSmartPtr<YString> trimmed = text ? YSmartPtr<YString>(text->stringByTrimmingWhitespace()) : YString::string();
        submodel->setValueForKey(trimmed.get(), identifier.get());
    }
    // The form is not reloaded here, as that would replace the field, with its cursor, during
    // typing.
    validateSettings();
}

// Turns the chosen row into a value according to the item's type, writes it, then rebuilds the
// form and returns to the same control.
void HVServerSettingsSheet::popUpButtonAction(HVPopUpButton* sender)
{
    if (!sender) return;
    const int64_t row = sender->indexOfSelectedItem();
    YMutableDictionary* item = m_form.itemAtTag(sender->tag());
    YSmartPtr<YString> identifier = HVActionString(item, "id");
    YLogAction(kLogTag, this, "selector [%s], index: %d.", HVActionText(identifier.get()), int(row));
    HVSettingsModel* submodel = HVActionSubmodel(item);
    // A negative row means that nothing is selected.
    if (!item || !identifier || !submodel || row < 0) return;
    YSmartPtr<YObject> value;
    bool stop = false;
    if (HVActionIsType(item, "select")) {
        YSmartPtr<YArray> values = item->arrayForKey(YStr("values").get());
        // A row beyond the list leaves value null, and the write below then removes the key.
        if (values && uint64_t(row) < values->count()) value = values->objectAtIndex(uint64_t(row));
    } else if (HVActionIsType(item, "sshServer") || HVActionIsType(item, "rdGatewayUID")) {
        // Host pop-ups may hold rows that are not a plain choice, so m_controls decides on the
        // value and can set stop, in which case nothing is written or reloaded.
        m_controls.chooseHostRow(sender, HVActionIsType(item, "sshServer"), &value, &stop);
    } else {
        // Every other type is taken to be a group pop-up, whose rows m_controls maps to group
        // UIDs.
        value = m_controls.groupUIDAtRow(row);
    }
    if (stop) return;
    YSmartPtr<YString> shown = value ? value->description() : nullptr;
    YLog(kLogTag, this, kYLogLevelDebug, "setting %s to %s (selectedIndex %d).", identifier->UTF8String(),
         HVActionText(shown.get()), int(row));
    YSmartPtr<YString> keep = identifier;
    submodel->setValueForKey(value.get(), identifier.get());
    // The item pointer belongs to the form that is replaced here and must not be used afterwards.
    // The identifier is held by a smart pointer, so it can still find the new control.
    reloadModel();
    focusControlWithItemID(keep.get());
}

void HVServerSettingsSheet::checkButtonAction(HVButton* sender)
{
    if (!sender) return;
    YMutableDictionary* item = m_form.itemAtTag(sender->tag());
    YSmartPtr<YString> identifier = HVActionString(item, "id");
    HVSettingsModel* submodel = HVActionSubmodel(item);
    if (!identifier || !submodel) return;
    const bool on = sender->state();
    YLog(kLogTag, this, kYLogLevelDebug, "setting %s to %d.", identifier->UTF8String(), on ? 1 : 0);
    // Unchecking stores an explicit false; it does not remove the key.
    submodel->setValueForKey(YNumber::numberWithBool(on).get(), identifier.get());
    reloadModel();
    focusControlWithItemID(identifier.get());
}

// Looks for the most specific start that exists: the file .ssh/id_rsa under the home folder, then
// the .ssh folder, then the home folder itself.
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

// Sets up the panel, runs it modally and passes the result to one of the two end handlers before
// returning. The item must not be null.
void HVServerSettingsSheet::runOpenPanel(YMutableDictionary* item, const YString* title, bool folders,
                                         const YString* startPath, bool keyFile, bool sandboxed)
{
    YSmartPtr<YOpenPanel> panel = YOpenPanel::openPanel();
    // Returns before m_openPanelItemIndex is set, so the selectors stay usable after this failure.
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
    // Set before the modal run because it both blocks the selector actions while the panel is open
    // and tells the end handler which item was being edited. Both handlers reset it to -1.
    m_openPanelItemIndex = index ? int32_t(index->longValue()) : -1;
    YSmartPtr<YArray> chosen = panel->runModal();
    if (sandboxed) sandboxedOpenPanelDidEnd(chosen.get());
    else openPanelDidEnd(chosen.get());
}

void HVServerSettingsSheet::fileSelectorAction(HVButton* sender)
{
    YLogAction(kLogTag, this, "file selector.");
    // Ignores the button while another panel is open; the folder selectors have the same guard.
    if (m_openPanelItemIndex != -1 || !sender) return;
    YMutableDictionary* item = m_form.itemAtTag(sender->tag());
    YSmartPtr<YString> identifier = HVActionString(item, "id");
    HVSettingsModel* submodel = HVActionSubmodel(item);
    if (!identifier || !submodel) return;
    YSmartPtr<YString> current = submodel->stringForKey(identifier.get());
    // A missing or empty path starts the panel at the default key location.
    YSmartPtr<YString> start = current && current->length() > 0 ? current : defaultKeyPath();
    YLog(kLogTag, this, kYLogLevelDebug, "default path %s.", start->UTF8String());
    runOpenPanel(item, YLocalizedString("Choose Key File", "[Mac]Server Settings - file path selector").get(), false,
                 start.get(), true, false);
}

void HVServerSettingsSheet::folderSelectorAction(HVButton* sender)
{
    YLogAction(kLogTag, this, "folder selector.");
    if (m_openPanelItemIndex != -1 || !sender) return;
    YMutableDictionary* item = m_form.itemAtTag(sender->tag());
    YSmartPtr<YString> identifier = HVActionString(item, "id");
    HVSettingsModel* submodel = HVActionSubmodel(item);
    if (!identifier || !submodel) return;
    YSmartPtr<YString> current = submodel->stringForKey(identifier.get());
    // Only a missing value falls back to the home folder; an empty string is passed on as it is.
    // The temporary home string lives until the whole call ends, which covers the modal panel.
    runOpenPanel(item, YLocalizedString("Choose Redirected Folder", "[Mac] Server Settings - file path selector").get(), true,
                 current ? current.get() : HVHomeFolder().get(), false, false);
}

void HVServerSettingsSheet::sandboxFolderSelectorAction(HVButton* sender)
{
    YLogAction(kLogTag, this, "sandboxed folder selector.");
    if (m_openPanelItemIndex != -1 || !sender) return;
    YMutableDictionary* item = m_form.itemAtTag(sender->tag());
    YSmartPtr<YString> identifier = HVActionString(item, "id");
    HVSettingsModel* submodel = HVActionSubmodel(item);
    if (!identifier || !submodel) return;
    // The home folder stands unless the stored bookmark resolves. The setting holds bookmark data,
    // not a path, so it has to be turned into a path before the panel can start there.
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
    // When the panel is cancelled there is no path, so the item stays null and the check below
    // returns before path is used.
    YMutableDictionary* item = path ? m_form.itemAtTag(m_openPanelItemIndex) : nullptr;
    // Cleared ahead of the early return; otherwise a cancelled panel would leave the selectors
    // blocked.
    m_openPanelItemIndex = -1;
    YSmartPtr<YString> identifier = HVActionString(item, "id");
    HVSettingsModel* submodel = HVActionSubmodel(item);
    if (!identifier || !submodel) return;
    YLog(kLogTag, this, kYLogLevelDebug, "selected path: %s.", path->UTF8String());
    if (HVActionIsType(item, "folderpath")) {
        // A folder is stored as its path, whereas a private key below is stored as the contents of
        // the file.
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

// Like openPanelDidEnd, but stores a sandbox bookmark made from the chosen path. Cancelling leaves
// the old value alone.
void HVServerSettingsSheet::sandboxedOpenPanelDidEnd(const YArray* paths)
{
    YSmartPtr<YString> path = paths && paths->count() > 0 ? paths->stringAtIndex(0) : nullptr;
    // Copied before the member is reset, because the item is looked up only after the bookmark and
    // a possible alert.
    const int32_t index = m_openPanelItemIndex;
    m_openPanelItemIndex = -1;
    if (!path) return;
    YLog(kLogTag, this, kYLogLevelDebug, "selected path: %s.", path->UTF8String());
    YSmartPtr<YData> bookmark;
    YSmartPtr<YFileManager> files = YFileManager::defaultManager();
    if (!files || files->sandboxBookmarkDataForPath(path.get(), bookmark) != kYResultOK || !bookmark) {
        // Failure does not end the method: after the alert the null bookmark is still written,
        // which removes any earlier one, and the form is rebuilt to show that.
        bookmark = nullptr;
        HVAlert::runAlertPanel(YLocalizedString("Folder Redirection", "Server Settings - mbox title").get(),
                               YLocalizedString("Failed to obtain sandbox bookmark", "Server Settings - mbox message").get(),
                               nullptr, nullptr, nullptr);
    }
    YMutableDictionary* item = m_form.itemAtTag(index);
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
    // Reports that no completion is preselected, so typing a new group name is not replaced by a
    // suggestion.
    if (selectedIndex) *selectedIndex = -1;
    return m_controls.groupCompletions(field, substring);
}

void HVServerSettingsSheet::tunnelListChanged(YNotification*)
{
    YLog(kLogTag, this, kYLogLevelDebug, "tunnel list was changed, regenerating selectors.");
    // The host selectors are refreshed against the settings before the form is rebuilt from those
    // same settings. No control is focused afterwards, since the change did not come from one.
    m_controls.refreshHostSelectors(m_settings.get());
    reloadModel();
}
