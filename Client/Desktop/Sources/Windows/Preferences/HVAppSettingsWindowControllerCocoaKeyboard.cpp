// The keyboard pane: the five keyboard profiles, the input mode of the shown one, its shortcut
// mappings in a table with the editors to add and change them, its modifier mappings and the
// reset to defaults. Every change is stored through the key mapper at once; the mapper's
// "HVAppSettingsChanged" then rebuilds the pane from what was stored.

#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsWindowControllerCocoa.h"

#include "Client/Desktop/Sources/Shell/HVPlatformHelper.h"
#include "Client/Desktop/Sources/Models/Settings/HVKeyMapper.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

namespace {

constexpr const char* kHVPrefsKeyboardTag = "AppSettingsWnd";
const char* const kHVPrefsProfiles[5] = {"macVESK", "macSS", "winVESK", "winRDP", "other"};

bool HVPrefsIsMacProfile(const YString* profile)
{
    return profile && (profile->isEqualToString(YStr("macVESK").get()) || profile->isEqualToString(YStr("macSS").get()));
}

bool HVPrefsIsWinProfile(const YString* profile)
{
    return profile && (profile->isEqualToString(YStr("winVESK").get()) || profile->isEqualToString(YStr("winRDP").get()));
}

YSmartPtr<HVShortcutMapping> HVPrefsMappingAt(YMutableArray* shortcuts, int64_t row)
{
    if (!shortcuts || row < 0 || uint64_t(row) >= shortcuts->count()) return nullptr;
    return YCast<HVShortcutMapping>(shortcuts->objectAtIndex(uint64_t(row)));
}

YSmartPtr<YString> HVPrefsShortcutText(const HVShortcutMapping* mapping, bool from, bool words)
{
    YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance();
    YSmartPtr<YString> text = !helper ? nullptr
                              : from  ? helper->shortcutSourceText(mapping, words)
                                      : helper->shortcutTargetText(mapping, words);
    return text && text->length() ? text : YStr("???");
}

int32_t HVPrefsProfileIndex(const YString* name)
{
    for (int32_t index = 0; index < 5; ++index)
        if (name && name->isEqualToString(YStr(kHVPrefsProfiles[index]).get())) return index;
    return -1;
}

} // namespace

int32_t HVAppSettingsWindowControllerCocoa::mappingProfileIndexForProfileName(const YString* name)
{
    int32_t index = HVPrefsProfileIndex(name);
    if (index >= 0) return index;
    index = HVPrefsProfileIndex(HVKeyMapper::defaultProfileName().get());
    return index >= 0 ? index : 0;
}

void HVAppSettingsWindowControllerCocoa::setMappingProfile(int32_t index)
{
    if (index < 0 || index > 4 || !m_loaded) return;
    m_keyboardProfile = YStr(kHVPrefsProfiles[index]);
    bool screenSharing = index == 1;
    m_keyboardModeSmart->setEnabled(!screenSharing);
    m_keyboardModeKeysym->setEnabled(!screenSharing);
    m_keyboardModeRaw->setEnabled(true);
    YSmartPtr<HVKeyMapper> mapper = HVKeyMapper::sharedMapper();
    int32_t mode = mapper ? mapper->mode(m_keyboardProfile.get()) : 0;
    m_keyboardModeSmart->setState(mode == 0);
    m_keyboardModeKeysym->setState(mode == 1);
    m_keyboardModeRaw->setState(mode == 2);
    updateKeyboardModeHint(mode);
    m_keyMapTableView->reloadData();
    m_keyMapTableView->deselectAll();
    tableViewSelectionDidChange(m_keyMapTableView.get());
}

void HVAppSettingsWindowControllerCocoa::updateKeyboardModeHint(int32_t mode)
{
    const char* comment = "[Mac] App Settings - keyboard mode hint";
    const char* hint =
        mode == 0 ? "Use your local keyboard layout and input source to type on the remote machine. Remote machine "
                    "keyboard layout and language settings are ignored. May not work in certain situations, for "
                    "example in VMWare Workstation in RDP or VESK session."
        : mode == 1 ? "Sends raw codes of pressed keys so that they work depending on the remote keyboard layout. In "
                      "this mode, local system shortcuts will work only on local machine."
                    : "Sends raw codes of pressed keys so that they work depending on the remote keyboard layout but "
                      "also sends all system shortcuts to the remote machine.";
    m_keyboardModeHint->setStringValue(YLocalizedString(hint, comment).get());
}

void HVAppSettingsWindowControllerCocoa::mappingProfileSelectorAction()
{
    int32_t index = int32_t(m_keyboardProfileSelector->indexOfSelectedItem());
    YLogAction(kHVPrefsKeyboardTag, this, "mapping profile: %d.", int(index));
    setMappingProfile(index);
}

void HVAppSettingsWindowControllerCocoa::keyboardModeAction(HVButton* sender)
{
    int32_t mode = int32_t(sender->tag());
    // The three buttons are one group: the one clicked is the only one on.
    for (HVButton* radio : {m_keyboardModeSmart.get(), m_keyboardModeKeysym.get(), m_keyboardModeRaw.get()})
        radio->setState(radio == sender);
    if (YSmartPtr<HVKeyMapper> mapper = HVKeyMapper::sharedMapper()) mapper->setMode(m_keyboardProfile.get(), mode);
    updateKeyboardModeHint(mode);
}

void HVAppSettingsWindowControllerCocoa::keyMapAddRemoveAction()
{
    int64_t segment = m_keyMapAddRemoveControl->selectedSegment();
    YLogAction(kHVPrefsKeyboardTag, this, "mapping: add/remove: %d.", int(segment));
    if (segment == 0)
        editKeyMappingAtIndex(-1);
    else
        removeSelectedKeyMapping();
}

YSmartPtr<YDictionary> HVAppSettingsWindowControllerCocoa::editorProperties() const
{
    YSmartPtr<YMutableDictionary> properties = YMutableDictionary::dictionary();
    bool mac = HVPrefsIsMacProfile(m_keyboardProfile.get()), win = HVPrefsIsWinProfile(m_keyboardProfile.get());
    if (mac || !win) properties->setBoolForKey(true, YStr("isMacServer").get());
    if (win || !mac) properties->setBoolForKey(true, YStr("isWinServer").get());
    return properties;
}

void HVAppSettingsWindowControllerCocoa::editKeyMappingAtIndex(int64_t row)
{
    YSmartPtr<HVKeyMapper> mapper = HVKeyMapper::sharedMapper();
    if (!mapper || m_keyMapEditor) return;
    YSmartPtr<YMutableArray> shortcuts = mapper->shortcuts(m_keyboardProfile.get());
    YSmartPtr<HVShortcutMapping> edited = HVPrefsMappingAt(shortcuts.get(), row);
    if (!edited) row = -1;
    YSmartPtr<YMutableDictionary> properties = YMutableDictionary::dictionaryWithDictionary(editorProperties().get());
    if (edited) properties->setObjectForKey(edited.get(), YStr("mapping").get());
    m_keyMapEditor = YMake<HVKeyMapEditor>(properties.get());
    YSmartPtr<HVAppSettingsWindowControllerCocoa> keep(this);
    m_window->beginSheet(m_keyMapEditor->window(), [this, keep, row, shortcuts, mapper](int64_t code) {
        YSmartPtr<HVKeyMapEditor> editor = m_keyMapEditor;
        m_keyMapEditor = nullptr;
        if (code != 0 || !editor) {
            YLog(kHVPrefsKeyboardTag, this, kYLogLevelInfo, "keymap editor: cancel.");
            return;
        }
        YLog(kHVPrefsKeyboardTag, this, kYLogLevelInfo, "keymap editor: ok.");
        YSmartPtr<HVShortcutMapping> mapping = editor->mapping();
        if (row < 0)
            shortcuts->addObject(mapping.get());
        else if (uint64_t(row) < shortcuts->count())
            shortcuts->replaceObjectAtIndex(uint64_t(row), mapping.get());
        mapper->saveProfiles();
        m_keyMapTableView->reloadData();
    });
}

void HVAppSettingsWindowControllerCocoa::removeSelectedKeyMapping()
{
    YSmartPtr<HVKeyMapper> mapper = HVKeyMapper::sharedMapper();
    if (!mapper) return;
    YSmartPtr<YMutableArray> shortcuts = mapper->shortcuts(m_keyboardProfile.get());
    int64_t row = m_keyMapTableView->selectedRow();
    if (!HVPrefsMappingAt(shortcuts.get(), row)) return;
    shortcuts->removeObjectAtIndex(uint64_t(row));
    mapper->saveProfiles();
    m_keyMapTableView->reloadData();
}

void HVAppSettingsWindowControllerCocoa::modMappingsAction()
{
    YLogAction(kHVPrefsKeyboardTag, this, "edit modifier mappings.");
    YSmartPtr<HVKeyMapper> mapper = HVKeyMapper::sharedMapper();
    if (!mapper || m_modMapEditor) return;
    YSmartPtr<YString> profile = m_keyboardProfile;
    YSmartPtr<YMutableDictionary> modifiers = mapper->modifiers(profile.get());
    YSmartPtr<YMutableDictionary> params = mapper->params(profile.get());
    YSmartPtr<YMutableDictionary> properties = YMutableDictionary::dictionaryWithDictionary(editorProperties().get());
    if (modifiers) properties->setObjectForKey(modifiers.get(), YStr("mapping").get());
    m_modMapEditor = YMake<HVModMapEditor>(properties.get());
    YSmartPtr<HVAppSettingsWindowControllerCocoa> keep(this);
    m_window->beginSheet(m_modMapEditor->window(), [this, keep, profile, params, mapper](int64_t code) {
        YSmartPtr<HVModMapEditor> editor = m_modMapEditor;
        m_modMapEditor = nullptr;
        if (code != 0 || !editor) {
            YLog(kHVPrefsKeyboardTag, this, kYLogLevelInfo, "modmap editor: cancel.");
            return;
        }
        YLog(kHVPrefsKeyboardTag, this, kYLogLevelInfo, "modmap editor: set.");
        mapper->setModifiers(profile.get(), editor->mapping().get(), false);
        mapper->setParams(profile.get(), params.get(), false);
        mapper->saveProfiles();
    });
}

void HVAppSettingsWindowControllerCocoa::resetMappingsAction()
{
    YLogAction(kHVPrefsKeyboardTag, this, "reset mappings, profile: %s.",
               m_keyboardProfile ? m_keyboardProfile->UTF8String() : "(null)");
    if (YSmartPtr<HVKeyMapper> mapper = HVKeyMapper::sharedMapper()) mapper->resetProfile(m_keyboardProfile.get());
    setMappingProfile(mappingProfileIndexForProfileName(m_keyboardProfile.get()));
}

int64_t HVAppSettingsWindowControllerCocoa::numberOfRowsInTableView(HVTableView* table)
{
    if (HVPrefsHostEditor* editor = hostEditorOf(table)) return editor->numberOfRows();
    if (table != m_keyMapTableView.get() || !m_keyboardProfile) return 0;
    YSmartPtr<HVKeyMapper> mapper = HVKeyMapper::sharedMapper();
    YSmartPtr<YMutableArray> shortcuts = mapper ? mapper->shortcuts(m_keyboardProfile.get()) : nullptr;
    return shortcuts ? int64_t(shortcuts->count()) : 0;
}

YSmartPtr<YObject> HVAppSettingsWindowControllerCocoa::tableViewObjectValue(HVTableView* table, const YString* column, int64_t row)
{
    if (table != m_keyMapTableView.get() || !column) return nullptr;
    YSmartPtr<HVKeyMapper> mapper = HVKeyMapper::sharedMapper();
    YSmartPtr<HVShortcutMapping> mapping =
        mapper ? HVPrefsMappingAt(mapper->shortcuts(m_keyboardProfile.get()).get(), row) : nullptr;
    if (!mapping) return nullptr;
    if (column->isEqualToString(YStr("On").get())) return YNumber::numberWithBool(mapping->isEnabled);
    if (column->isEqualToString(YStr("ClientString").get())) return HVPrefsShortcutText(mapping.get(), true, false);
    if (column->isEqualToString(YStr("ServerString").get()))
        return HVPrefsShortcutText(mapping.get(), false, !HVPrefsIsMacProfile(m_keyboardProfile.get()));
    return nullptr;
}

void HVAppSettingsWindowControllerCocoa::tableViewSetObjectValue(HVTableView* table, const YString*, int64_t row)
{
    if (table != m_keyMapTableView.get()) return;
    YSmartPtr<HVKeyMapper> mapper = HVKeyMapper::sharedMapper();
    YSmartPtr<HVShortcutMapping> mapping =
        mapper ? HVPrefsMappingAt(mapper->shortcuts(m_keyboardProfile.get()).get(), row) : nullptr;
    if (!mapping) return;
    mapping->isEnabled = !mapping->isEnabled;
    mapper->saveProfiles();
    m_keyMapTableView->reloadData();
}

YSmartPtr<HVView> HVAppSettingsWindowControllerCocoa::tableViewViewForTableColumnRow(HVTableView* table, HVTableColumn* column,
                                                                                     int64_t row)
{
    if (HVPrefsHostEditor* editor = hostEditorOf(table)) return hostTableCell(table, editor, row);
    YSmartPtr<YObject> value = tableViewObjectValue(table, column->identifier(), row);
    if (!value) return nullptr;
    YSmartPtr<HVView> reused = table->makeViewWithIdentifier(column->identifier(), this);
    if (auto* number = YCastPtr<YNumber>(value.get())) {
        YSmartPtr<HVButton> box = YCast<HVButton>(reused.get());
        if (!box) {
            box = YMake<HVButton>(YRect{0, 0, 20, 18});
            box->setButtonType(HVButtonType::switchButton);
            box->setIdentifier(column->identifier());
        }
        box->setTag(row);
        box->setState(number->boolValue());
        YSmartPtr<YString> identifier = YCast<YString>(column->identifier()->copy().get());
        box->setAction([this, identifier](HVControl* sender) {
            tableViewSetObjectValue(m_keyMapTableView.get(), identifier.get(), sender->tag());
        });
        return box;
    }
    YSmartPtr<HVTextField> text = YCast<HVTextField>(reused.get());
    if (!text) {
        text = YMake<HVTextField>(YRect{0, 0, 100, 18});
        text->setEditable(false);
        text->setBezeled(false);
        text->setDrawsBackground(false);
        HVTextStyle style;
        style.fontSize = 10;
        text->setTextStyle(style);
        text->setIdentifier(column->identifier());
    }
    text->setStringValue(YCast<YString>(value.get()).get());
    return text;
}

void HVAppSettingsWindowControllerCocoa::tableViewSelectionDidChange(HVTableView* table)
{
    if (table != m_keyMapTableView.get()) return;
    m_keyMapAddRemoveControl->setEnabled(true, 0);
    m_keyMapAddRemoveControl->setEnabled(table->selectedRow() >= 0, 1);
}

void HVAppSettingsWindowControllerCocoa::tableViewRemoveAction(YmTableView* rule)
{
    if (m_sshTableView && rule == m_sshTableView->keyRule())
        sshRemove();
    else if (m_rdgTableView && rule == m_rdgTableView->keyRule())
        rdgRemove();
    else
        removeSelectedKeyMapping();
}
