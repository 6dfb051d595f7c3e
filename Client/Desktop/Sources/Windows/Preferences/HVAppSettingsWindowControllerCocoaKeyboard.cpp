/*
 * Runs the keyboard pane: a profile pop-up, three input modes and a table of shortcut mappings,
 * with the data itself held by the shared HVKeyMapper. build() has to come first, then localize()
 * and layout(), and applyInitialKeyMapperProfile() puts the first profile on show.
 * setMappingProfile() records the current profile's name, and the table callbacks, mode buttons
 * and editors look the data up under it. Table edits change the array the mapper hands out, then
 * save the profiles and reload the table. The two editors are sheets that finish later, so their
 * callbacks hold on to the objects they started with.
 */
#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsWindowControllerCocoaKeyboard.h"

#include "Client/Desktop/Sources/Windows/Preferences/HVPrefsPaneRows.h"

#include "Client/Desktop/Sources/Shell/HVPlatformHelper.h"
#include "Client/Desktop/Sources/Models/Settings/HVKeyMapper.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <cmath>

namespace {

constexpr const char* kHVPrefsKeyboardTag = "AppSettingsWnd";
// The position in this list is the profile's index throughout the pane. It must match the order of
// the titles set in localize(): "winVESK" has index 2 and so belongs to the third title, "Windows
// (VESK)". setMappingProfile() also relies on index 1 being "macSS" and on 4 being the last.
const char* const kHVPrefsProfiles[5] = {"macVESK", "macSS", "winVESK", "winRDP", "other"};

// False for null and for "other". That last profile is neither a Mac nor a Windows one, and
// editorProperties() depends on both tests failing for it.
bool HVPrefsIsMacProfile(const YString* profile)
{
    return profile && (profile->isEqualToString(YStr("macVESK").get()) || profile->isEqualToString(YStr("macSS").get()));
}

bool HVPrefsIsWinProfile(const YString* profile)
{
    return profile && (profile->isEqualToString(YStr("winVESK").get()) || profile->isEqualToString(YStr("winRDP").get()));
}

// The one bounds check for rows that come from the table. A missing array, a negative row such as
// the -1 of an empty selection, and a row past the end all give null, so callers need only test
// the result.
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

// Gives -1 for null and for a name that isn't in the list; the comparison is exact.
int32_t HVPrefsProfileIndex(const YString* name)
{
    for (int32_t index = 0; index < 5; ++index)
        if (name && name->isEqualToString(YStr(kHVPrefsProfiles[index]).get())) return index;
    return -1;
}

} // namespace

HVAppSettingsWindowControllerCocoaKeyboard::HVAppSettingsWindowControllerCocoaKeyboard(YObject* owner) : m_owner(owner)
{
    // A fresh window opens the keyboard pane at the default profile, a PC one on this client.
    m_initialKeyMapperProfileIndex = mappingProfileIndexForProfileName(nullptr);
}

HVAppSettingsWindowControllerCocoaKeyboard::~HVAppSettingsWindowControllerCocoaKeyboard() { detachTable(); }

// The table may be kept alive by its view tree after this object is gone, and its double-click
// action captures this object. Clearing the action and the three unowned links keeps the table
// from calling into freed memory. Before build() there is no table and nothing to do.
void HVAppSettingsWindowControllerCocoaKeyboard::detachTable()
{
    if (!m_keyMapTableView) return;
    m_keyMapTableView->setDataSource(nullptr);
    m_keyMapTableView->setDelegate(nullptr);
    m_keyMapTableView->setRemoveActionDelegate(nullptr);
    m_keyMapTableView->setDoubleAction(nullptr);
}

// The result always lies between 0 and 4. A null or unknown name gives -1 at first and is replaced
// by the mapper's default profile; if that name isn't in the list either, the first profile is
// used.
int32_t HVAppSettingsWindowControllerCocoaKeyboard::mappingProfileIndexForProfileName(const YString* name)
{
    int32_t index = HVPrefsProfileIndex(name);
    if (index >= 0) return index;
    index = HVPrefsProfileIndex(HVKeyMapper::defaultProfileName().get());
    return index >= 0 ? index : 0;
}

// The one place that switches profiles. It brings the mode buttons, the hint and the table in line
// with the mapper, so it also serves as a full refresh when the index stays the same.
void HVAppSettingsWindowControllerCocoaKeyboard::setMappingProfile(int32_t index)
{
    // An index of -1, which a pop-up with no selection reports, ends here and leaves the current
    // profile in place.
    if (index < 0 || index > 4 || !m_keyMapTableView) return;
    m_keyboardProfile = YStr(kHVPrefsProfiles[index]);
    // For "macSS" the first two modes can't be clicked and only the raw one stays available.
    bool screenSharing = index == 1;
    m_keyboardModeSmart->setEnabled(!screenSharing);
    m_keyboardModeKeysym->setEnabled(!screenSharing);
    m_keyboardModeRaw->setEnabled(true);
    YSmartPtr<HVKeyMapper> mapper = HVKeyMapper::sharedMapper();
    // Without a mapper the pane shows mode 0. The buttons are set from the mapper's answer and not
    // from what was clicked last.
    int32_t mode = mapper ? mapper->mode(m_keyboardProfile.get()) : 0;
    m_keyboardModeSmart->setState(mode == 0);
    m_keyboardModeKeysym->setState(mode == 1);
    m_keyboardModeRaw->setState(mode == 2);
    updateKeyboardModeHint(mode);
    // The name was changed above, so the reload already reads the new profile. The old selection
    // is dropped because the same row now stands for another mapping.
    m_keyMapTableView->reloadData();
    m_keyMapTableView->deselectAll();
    // Called directly so that the remove segment is switched off even if no row was selected
    // before.
    selectionDidChange();
}

// Called both when the profile changes and when a mode is clicked, so the hint follows the
// selected button. Any mode other than 0 or 1 gets the last text.
void HVAppSettingsWindowControllerCocoaKeyboard::updateKeyboardModeHint(int32_t mode)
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

void HVAppSettingsWindowControllerCocoaKeyboard::mappingProfileSelectorAction()
{
    int32_t index = int32_t(m_keyboardProfileSelector->indexOfSelectedItem());
    YLogAction(kHVPrefsKeyboardTag, m_owner, "mapping profile: %d.", int(index));
    setMappingProfile(index);
}

void HVAppSettingsWindowControllerCocoaKeyboard::keyboardModeAction(HVButton* sender)
{
    // The tag carries the mode number that build() gave the button: 0, 1 or 2.
    int32_t mode = int32_t(sender->tag());
    // The three buttons are one group: the one clicked is the only one on.
    for (HVButton* radio : {m_keyboardModeSmart.get(), m_keyboardModeKeysym.get(), m_keyboardModeRaw.get()})
        radio->setState(radio == sender);
    // The mode is stored for the current profile alone; the buttons and the hint change even when
    // there is no mapper.
    if (YSmartPtr<HVKeyMapper> mapper = HVKeyMapper::sharedMapper()) mapper->setMode(m_keyboardProfile.get(), mode);
    updateKeyboardModeHint(mode);
}

void HVAppSettingsWindowControllerCocoaKeyboard::keyMapAddRemoveAction()
{
    int64_t segment = m_keyMapAddRemoveControl->selectedSegment();
    YLogAction(kHVPrefsKeyboardTag, m_owner, "mapping: add/remove: %d.", int(segment));
    // Segment 0 is the plus sign, and the row -1 asks the editor for a new mapping. Any other
    // segment removes the selected row.
    if (segment == 0)
        editKeyMappingAtIndex(-1);
    else
        removeSelectedKeyMapping();
}

YSmartPtr<YDictionary> HVAppSettingsWindowControllerCocoaKeyboard::editorProperties() const
{
    YSmartPtr<YMutableDictionary> properties = YMutableDictionary::dictionary();
    bool mac = HVPrefsIsMacProfile(m_keyboardProfile.get()), win = HVPrefsIsWinProfile(m_keyboardProfile.get());
    // Tells the editor which kinds of server the profile may talk to. A Mac profile sets only
    // isMacServer and a Windows one only isWinServer. "other" fails both tests, so both conditions
    // hold and both keys are set.
    if (mac || !win) properties->setBoolForKey(true, YStr("isMacServer").get());
    if (win || !mac) properties->setBoolForKey(true, YStr("isWinServer").get());
    return properties;
}

// Serves the plus segment with row -1 and a double click with the clicked row. The edit is made
// when the sheet ends, not when this method returns.
void HVAppSettingsWindowControllerCocoaKeyboard::editKeyMappingAtIndex(int64_t row)
{
    YSmartPtr<HVKeyMapper> mapper = HVKeyMapper::sharedMapper();
    // A non-null editor means that its sheet is still open, so a second one is refused.
    if (!mapper || m_keyMapEditor) return;
    YSmartPtr<YMutableArray> shortcuts = mapper->shortcuts(m_keyboardProfile.get());
    YSmartPtr<HVShortcutMapping> edited = HVPrefsMappingAt(shortcuts.get(), row);
    // A row without a mapping is treated like -1, so a double click that hits no mapping opens an
    // empty editor, and confirming it adds an entry.
    if (!edited) row = -1;
    YSmartPtr<YMutableDictionary> properties = YMutableDictionary::dictionaryWithDictionary(editorProperties().get());
    if (edited) properties->setObjectForKey(edited.get(), YStr("mapping").get());
    m_keyMapEditor = YMake<HVKeyMapEditor>(properties.get());
    // The callback runs after this method has returned and uses this object and its owner. The
    // captured reference keeps the owner alive until then.
    YSmartPtr<YObject> keep(m_owner);
    m_window->beginSheet(m_keyMapEditor->window(), [this, keep, row, shortcuts, mapper](int64_t code) {
        // The member is cleared first so that another editor can be opened however this one ended.
        // The local reference keeps the editor alive until its mapping has been read.
        YSmartPtr<HVKeyMapEditor> editor = m_keyMapEditor;
        m_keyMapEditor = nullptr;
        if (code != 0 || !editor) {
            YLog(kHVPrefsKeyboardTag, m_owner, kYLogLevelInfo, "keymap editor: cancel.");
            return;
        }
        YLog(kHVPrefsKeyboardTag, m_owner, kYLogLevelInfo, "keymap editor: ok.");
        YSmartPtr<HVShortcutMapping> mapping = editor->mapping();
        // The array is the one captured at opening, so the result goes to the profile that was
        // being edited. The row is checked again because the array may have become shorter since;
        // in that case the edit is not stored.
        if (row < 0)
            shortcuts->addObject(mapping.get());
        else if (uint64_t(row) < shortcuts->count())
            shortcuts->replaceObjectAtIndex(uint64_t(row), mapping.get());
        mapper->saveProfiles();
        m_keyMapTableView->reloadData();
    });
}

void HVAppSettingsWindowControllerCocoaKeyboard::removeSelectedKeyMapping()
{
    YSmartPtr<HVKeyMapper> mapper = HVKeyMapper::sharedMapper();
    if (!mapper) return;
    YSmartPtr<YMutableArray> shortcuts = mapper->shortcuts(m_keyboardProfile.get());
    int64_t row = m_keyMapTableView->selectedRow();
    // Ends here when no row is selected, so the removal below always gets a row inside the array.
    if (!HVPrefsMappingAt(shortcuts.get(), row)) return;
    shortcuts->removeObjectAtIndex(uint64_t(row));
    mapper->saveProfiles();
    m_keyMapTableView->reloadData();
}

// Works like the shortcut editor, but hands the modifiers over as one dictionary and writes the
// edited dictionary back as a whole.
void HVAppSettingsWindowControllerCocoaKeyboard::modMappingsAction()
{
    YLogAction(kHVPrefsKeyboardTag, m_owner, "edit modifier mappings.");
    YSmartPtr<HVKeyMapper> mapper = HVKeyMapper::sharedMapper();
    if (!mapper || m_modMapEditor) return;
    // setMappingProfile() replaces m_keyboardProfile with another string. Keeping the current one
    // makes the callback write to the profile the editor was opened for.
    YSmartPtr<YString> profile = m_keyboardProfile;
    YSmartPtr<YMutableDictionary> modifiers = mapper->modifiers(profile.get());
    YSmartPtr<YMutableDictionary> params = mapper->params(profile.get());
    YSmartPtr<YMutableDictionary> properties = YMutableDictionary::dictionaryWithDictionary(editorProperties().get());
    // A profile without modifiers leaves the key out, and the editor starts without a mapping.
    if (modifiers) properties->setObjectForKey(modifiers.get(), YStr("mapping").get());
    m_modMapEditor = YMake<HVModMapEditor>(properties.get());
    YSmartPtr<YObject> keep(m_owner);
    m_window->beginSheet(m_modMapEditor->window(), [this, keep, profile, params, mapper](int64_t code) {
        YSmartPtr<HVModMapEditor> editor = m_modMapEditor;
        m_modMapEditor = nullptr;
        // Code 0 confirms the sheet and anything else cancels it. The member is already cleared,
        // so the early return leaves nothing open.
        if (code != 0 || !editor) {
            YLog(kHVPrefsKeyboardTag, m_owner, kYLogLevelInfo, "modmap editor: cancel.");
            return;
        }
        YLog(kHVPrefsKeyboardTag, m_owner, kYLogLevelInfo, "modmap editor: set.");
        // The modifiers come from the editor, while the params are the object read when the sheet
        // was opened. A single save follows once both are set.
        mapper->setModifiers(profile.get(), editor->mapping().get(), false);
        mapper->setParams(profile.get(), params.get(), false);
        mapper->saveProfiles();
    });
}

void HVAppSettingsWindowControllerCocoaKeyboard::resetMappingsAction()
{
    YLogAction(kHVPrefsKeyboardTag, m_owner, "reset mappings, profile: %s.",
               m_keyboardProfile ? m_keyboardProfile->UTF8String() : "(null)");
    if (YSmartPtr<HVKeyMapper> mapper = HVKeyMapper::sharedMapper()) mapper->resetProfile(m_keyboardProfile.get());
    // The profile stays the same, but its mode and mappings may not, so the pane is loaded again.
    // With "winRDP" current, the lookup gives 3 and that profile is shown afresh.
    setMappingProfile(mappingProfileIndexForProfileName(m_keyboardProfile.get()));
}

// Creates the controls and wires them up, leaving their titles to localize() and their final
// widths to layout(). The source and the delegates are only passed on to the table, and
// detachTable() takes them off again.
void HVAppSettingsWindowControllerCocoaKeyboard::build(HVView* pane, HVUIWindow* window, HVTableViewDataSource* source,
                                                       HVTableViewDelegate* delegate, YObject* removeDelegate,
                                                       std::vector<HVView*>& columnALabels, std::vector<HVView*>& columnAControls)
{
    // The profile selector on top; the box under it holds the mode, its hint, the table with
    // its add and remove segments and the two buttons.
    m_window = window;
    // Heights count from the bottom. The box covers 20 to 382 and the selector starts at 394,
    // which leaves a gap of 12 between them. The box keeps 16 free on either side, the 32 that
    // layout() subtracts from the width.
    pane->setFrameSize(YSize{500, 440});
    m_keyboardProfileSelector = YMake<HVPopUpButton>(YRect{0, 394, 200, HVPrefsPaneRows::kPopUpHeight});
    m_keyboardProfileSelector->setAction([this](HVControl*) { mappingProfileSelectorAction(); });
    pane->addSubview(m_keyboardProfileSelector.get());
    m_keyboardProfileBox = YMake<HVView>(YRect{16, 20, 468, 362});
    pane->addSubview(m_keyboardProfileBox.get());
    YSmartPtr<HVView> boxContent = YMake<HVView>(YRect{0, 0, 468, 362});
    m_keyboardProfileBox->addSubview(boxContent.get());
    // The label and the first button share the height 326 and so form one row; the other two
    // buttons follow in steps of 22.
    m_keyboardModeLabel = HVPrefsPaneRows::label(boxContent.get(), 326);
    m_keyboardModeSmart = HVPrefsPaneRows::switchButton(boxContent.get(), 326, HVButtonType::radio);
    m_keyboardModeKeysym = HVPrefsPaneRows::switchButton(boxContent.get(), 304, HVButtonType::radio);
    m_keyboardModeRaw = HVPrefsPaneRows::switchButton(boxContent.get(), 282, HVButtonType::radio);
    for (HVButton* radio : {m_keyboardModeSmart.get(), m_keyboardModeKeysym.get(), m_keyboardModeRaw.get()})
        radio->setAction([this](HVControl* sender) { keyboardModeAction(static_cast<HVButton*>(sender)); });
    // The hint and the table start at 23 and are 422 wide, which leaves 23 on the right of the 468
    // wide box as well. layout() keeps these margins by subtracting 46.
    m_keyboardModeHint = YMake<HVTextField>(YRect{23, 214, 422, 62});
    m_keyboardModeHint->setEditable(false);
    m_keyboardModeHint->setBezeled(false);
    m_keyboardModeHint->setDrawsBackground(false);
    HVTextStyle wrapping;
    wrapping.wraps = true;
    wrapping.fontSize = HVPrefsPaneRows::kFontSize;
    m_keyboardModeHint->setTextStyle(wrapping);
    boxContent->addSubview(m_keyboardModeHint.get());
    m_keyMapScrollView = YMake<HVKeyMapTableScrollView>(YRect{23, 60, 422, 142});
    m_keyMapTableView = YMake<HVTableView>(YRect{1, 1, 420, 121});
    // These identifiers tie the columns to the rest of the pane: objectValue() compares against
    // them and localize() looks the columns up by them. A name changed only here would leave its
    // column without cells. The widths add up to 34 + 190 + 190 = 414, which fits the table's 420.
    for (const char* column : {"On", "ClientString", "ServerString"}) {
        YSmartPtr<HVTableColumn> added = YMake<HVTableColumn>(YStr(column).get());
        added->setWidth(std::string(column) == "On" ? 34 : 190);
        m_keyMapTableView->addTableColumn(added.get());
    }
    m_keyMapTableView->setRowHeight(20);
    m_keyMapTableView->setDataSource(source);
    m_keyMapTableView->setDelegate(delegate);
    m_keyMapTableView->setRemoveActionDelegate(removeDelegate);
    // clickedRow() is read at the moment of the double click, so it can be a row that doesn't
    // exist; editKeyMappingAtIndex() deals with that.
    m_keyMapTableView->setDoubleAction([this](HVTableView* table) { editKeyMappingAtIndex(table->clickedRow()); });
    m_keyMapScrollView->setDocumentView(m_keyMapTableView.get());
    boxContent->addSubview(m_keyMapScrollView.get());
    m_keyMapAddRemoveControl = YMake<HVSegmentedControl>(YRect{23, 30, 64, 24});
    m_keyMapAddRemoveControl->setTrackingMode(HVSegmentSwitchTracking::momentary);
    m_keyMapAddRemoveControl->setSegmentCount(2);
    // The order counts: keyMapAddRemoveAction() takes segment 0 for adding, and
    // selectionDidChange() enables segment 1 only with a selection.
    m_keyMapAddRemoveControl->setLabel(YStr("+").get(), 0);
    m_keyMapAddRemoveControl->setLabel(YStr("\u2212").get(), 1);
    m_keyMapAddRemoveControl->setAction([this](HVControl*) { keyMapAddRemoveAction(); });
    boxContent->addSubview(m_keyMapAddRemoveControl.get());
    m_resetMappingsButton = YMake<HVButton>(YRect{97, 28, 120, 28});
    m_resetMappingsButton->setAction([this](HVControl*) { resetMappingsAction(); });
    m_modMappingButton = YMake<HVButton>(YRect{285, 28, 160, 28});
    m_modMappingButton->setAction([this](HVControl*) { modMappingsAction(); });
    boxContent->addSubview(m_resetMappingsButton.get());
    boxContent->addSubview(m_modMappingButton.get());
    // Only the mode label and its buttons join the columns shared with the other panes; layout()
    // places the remaining controls.
    columnALabels.push_back(m_keyboardModeLabel.get());
    columnAControls.insert(columnAControls.end(), {m_keyboardModeSmart.get(), m_keyboardModeKeysym.get(), m_keyboardModeRaw.get()});
    // keyboardModeAction() passes these tags to the mapper as the mode, so they must match the
    // numbers that setMappingProfile() compares with.
    m_keyboardModeSmart->setTag(0);
    m_keyboardModeKeysym->setTag(1);
    m_keyboardModeRaw->setTag(2);
}

// Needs the controls and table columns from build(). The profile titles have to stay in the order
// of kHVPrefsProfiles, because the selected index is used to look up the name.
void HVAppSettingsWindowControllerCocoaKeyboard::localize()
{
    HVPrefsPaneRows::setTitles(m_keyboardProfileSelector.get(),
                     {"Mac (VESK)", "Mac (Screen Sharing)", "Windows (VESK)", "Windows (RDP)", "Other VNC"},
                     "[Mac] App Settings - selector");
    HVPrefsPaneRows::setLabel(m_keyboardModeLabel.get(), "Input mode:");
    const char* radio = "[Mac] App Settings - radio button";
    m_keyboardModeSmart->setTitle(YLocalizedString("Smart keyboard", radio).get());
    m_keyboardModeKeysym->setTitle(YLocalizedString("Raw keys", radio).get());
    m_keyboardModeRaw->setTitle(YLocalizedString("Raw keys with all shortcuts", radio).get());
    const char* button = "[Mac] App Settings - button";
    m_modMappingButton->setTitle(YLocalizedString("Modifier mappings", button).get());
    m_resetMappingsButton->setTitle(YLocalizedString("Reset to defaults", button).get());
    // The button gets the natural width of its new title here, and layout() adds its margin to
    // that.
    m_resetMappingsButton->setFrameSize(YSize{m_resetMappingsButton->intrinsicContentSize().width, 28});
    const char* header = "[Mac] App Settings - table column header";
    m_keyMapTableView->tableColumnWithIdentifier(YStr("On").get())->setTitle(YLocalizedString("On", header).get());
    m_keyMapTableView->tableColumnWithIdentifier(YStr("ClientString").get())
        ->setTitle(YLocalizedString("Local", "[Mac] App Settings - table column header {shortcut on client side}").get());
    m_keyMapTableView->tableColumnWithIdentifier(YStr("ServerString").get())
        ->setTitle(YLocalizedString("Remote", "[Mac] App Settings - table column header {shortcut on server side}").get());
}

// Fits the pane to the given width. For 500 the box becomes 468 wide, and the hint and the table
// 422. It measures titles, so localize() has to run before it.
void HVAppSettingsWindowControllerCocoaKeyboard::layout(double width)
{
    HVPrefsPaneRows::sizeToFit(m_keyboardProfileSelector.get());
    YRect selector = m_keyboardProfileSelector->frame();
    // Only x changes: a selector 120 wide in a pane of 500 goes to 190.
    m_keyboardProfileSelector->setFrameOrigin(YPoint{(width - selector.width) / 2, selector.y});
    double boxWidth = width - 32;
    m_keyboardProfileBox->setFrameSize(YSize{boxWidth, m_keyboardProfileBox->frame().height});
    for (const YSmartPtr<HVView>& content : m_keyboardProfileBox->subviews())
        content->setFrameSize(YSize{boxWidth, content->frame().height});
    m_keyboardModeHint->setFrameSize(YSize{boxWidth - 46, m_keyboardModeHint->frame().height});
    m_keyMapScrollView->setFrameSize(YSize{boxWidth - 46, m_keyMapScrollView->frame().height});
    // Adds 8 to the current width, so this counts on localize() having set the natural width just
    // before.
    m_resetMappingsButton->setFrameSize(YSize{m_resetMappingsButton->frame().width + 8, 28});
    HVPrefsPaneRows::sizeToFit(m_modMappingButton.get());
    YRect modButton = m_modMappingButton->frame();
    double right = boxWidth - 23;
    // Keeps the right edge 23 inside the box. With a box of 468 that edge is at 445, so a button
    // measured at 150 becomes 158 wide and starts at 287.
    m_modMappingButton->setFrame(YRect{right - (modButton.width + 8), modButton.y, modButton.width + 8, modButton.height});
}

int64_t HVAppSettingsWindowControllerCocoaKeyboard::numberOfRows() const
{
    // No profile is set until the first setMappingProfile(), and a table that asks before then
    // gets no rows.
    if (!m_keyboardProfile) return 0;
    YSmartPtr<HVKeyMapper> mapper = HVKeyMapper::sharedMapper();
    YSmartPtr<YMutableArray> shortcuts = mapper ? mapper->shortcuts(m_keyboardProfile.get()) : nullptr;
    return shortcuts ? int64_t(shortcuts->count()) : 0;
}

// The type of the result decides the kind of cell: a number for "On", text for the two shortcut
// columns. Null, given for an unknown column or a row without a mapping, means no cell.
YSmartPtr<YObject> HVAppSettingsWindowControllerCocoaKeyboard::objectValue(const YString* column, int64_t row) const
{
    if (!column) return nullptr;
    YSmartPtr<HVKeyMapper> mapper = HVKeyMapper::sharedMapper();
    YSmartPtr<HVShortcutMapping> mapping =
        mapper ? HVPrefsMappingAt(mapper->shortcuts(m_keyboardProfile.get()).get(), row) : nullptr;
    if (!mapping) return nullptr;
    if (column->isEqualToString(YStr("On").get())) return YNumber::numberWithBool(mapping->isEnabled);
    if (column->isEqualToString(YStr("ClientString").get())) return HVPrefsShortcutText(mapping.get(), true, false);
    // The last argument is true for every profile but the two Mac ones, so "other" is treated like
    // Windows here. The local column always passes false.
    if (column->isEqualToString(YStr("ServerString").get()))
        return HVPrefsShortcutText(mapping.get(), false, !HVPrefsIsMacProfile(m_keyboardProfile.get()));
    return nullptr;
}

void HVAppSettingsWindowControllerCocoaKeyboard::toggleMapping(int64_t row)
{
    YSmartPtr<HVKeyMapper> mapper = HVKeyMapper::sharedMapper();
    YSmartPtr<HVShortcutMapping> mapping =
        mapper ? HVPrefsMappingAt(mapper->shortcuts(m_keyboardProfile.get()).get(), row) : nullptr;
    // The row comes from the tag of a checkbox and may no longer exist, in which case the click
    // changes nothing.
    if (!mapping) return;
    mapping->isEnabled = !mapping->isEnabled;
    mapper->saveProfiles();
    m_keyMapTableView->reloadData();
}

// Builds a cell from the value objectValue() returns, reusing an old view where the table has one.
// A view of the wrong type counts as none, and a new one is made.
YSmartPtr<HVView> HVAppSettingsWindowControllerCocoaKeyboard::viewForColumnRow(HVTableColumn* column, int64_t row)
{
    YSmartPtr<YObject> value = objectValue(column->identifier(), row);
    if (!value) return nullptr;
    YSmartPtr<HVView> reused = m_keyMapTableView->makeViewWithIdentifier(column->identifier(), m_owner);
    if (auto* number = YCastPtr<YNumber>(value.get())) {
        YSmartPtr<HVButton> box = YCast<HVButton>(reused.get());
        if (!box) {
            box = YMake<HVButton>(YRect{0, 0, 20, 18});
            box->setButtonType(HVButtonType::switchButton);
            // The identifier is what makeViewWithIdentifier() searches by, so without it the box
            // could not be found for reuse.
            box->setIdentifier(column->identifier());
        }
        // Tag, state and action are set on every pass, because a reused box may have served
        // another row. toggleMapping() takes the row from the tag, so an old tag would switch the
        // wrong mapping.
        box->setTag(row);
        box->setState(number->boolValue());
        box->setAction([this](HVControl* sender) { toggleMapping(sender->tag()); });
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

void HVAppSettingsWindowControllerCocoaKeyboard::selectionDidChange()
{
    m_keyMapAddRemoveControl->setEnabled(true, 0);
    // With nothing selected selectedRow() is negative and removing is switched off, while adding
    // is always possible.
    m_keyMapAddRemoveControl->setEnabled(m_keyMapTableView->selectedRow() >= 0, 1);
}

// Takes effect once: the index becomes -1 at the end, so later calls leave the user's choice
// alone. It needs the controls from build(). The pop-up is set and the profile loaded in separate
// steps, so that both show the same one.
void HVAppSettingsWindowControllerCocoaKeyboard::applyInitialKeyMapperProfile()
{
    if (m_initialKeyMapperProfileIndex == -1) return;
    m_keyboardProfileSelector->selectItemAtIndex(m_initialKeyMapperProfileIndex);
    setMappingProfile(m_initialKeyMapperProfileIndex);
    m_initialKeyMapperProfileIndex = -1;
}
