// The keyboard pane on the recording toolkit: the mode buttons of each profile, the hints, the
// table's words and symbols, the check box, adding, editing and removing through the editors,
// reset to defaults and the modifier mappings of a profile stored without a mode.

#include "Client/Desktop/Sources/Windows/Preferences/PreferencesTestSupport.h"

#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsWindowControllerCocoaKeyboard.h"

#include "Client/Desktop/Sources/Models/Settings/HVShortcutMapping.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeUser.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YNumber.h"

using namespace halvane::test::preferences;

namespace {

// Runs the pane inside the real preferences window. The tests act through the controls or through
// prefs, then compare what the table shows with what the shared key mapper holds, so a change that
// reaches only one of the two fails.
class KeyboardPaneTest : public PreferencesTest {
protected:
    void SetUp() override
    {
        // The base fixture has to be set up first, because the lines after it already use prefs.
        PreferencesTest::SetUp();
        prefs->toolbarAction(3);
        // The cases start on the Mac profile, chosen as a user would (a fresh window shows a PC one).
        chooseProfile(0);
    }
    void chooseProfile(int64_t index)
    {
        // A failed ASSERT in a helper leaves only the helper. A test body that calls this goes on
        // with the old profile still shown, and its later expectations fail as well.
        ASSERT_TRUE(prefs->keyboardPane().m_keyboardProfileSelector->performSelectItem(index));
    }
    // Asks the window's controller rather than the pane, so the hand-over between them is covered
    // too. A number reads as "on" or "off", anything else as its text, and a missing value comes
    // out as "<null>".
    std::string cell(const char* column, int64_t row)
    {
        YSmartPtr<YObject> value = prefs->tableViewObjectValue(prefs->keyboardPane().m_keyMapTableView.get(), YStr(column).get(), row);
        if (auto* number = YCastPtr<YNumber>(value.get())) return number->boolValue() ? "on" : "off";
        return utf8(YCastPtr<YString>(value.get()));
    }
    // This is the mapper's live list, not a copy: a mapping added to it shows up as a row once its
    // profile is chosen.
    YMutableArray* shortcuts(const char* profile) { return HVKeyMapper::sharedMapper()->shortcuts(YStr(profile).get()).get(); }
    int64_t rows() { return prefs->keyboardPane().m_keyMapTableView->numberOfRows(); }
};

} // namespace

TEST_F(KeyboardPaneTest, TheModeButtonsAndHintsFollowTheProfile)
{
    chooseProfile(1);
    EXPECT_EQ(utf8(prefs->keyboardProfile()), "macSS");
    // A Mac screen sharing profile leaves only the raw mode open, so the other two buttons are
    // disabled and raw is the one switched on.
    EXPECT_FALSE(prefs->keyboardPane().m_keyboardModeSmart->isEnabled());
    EXPECT_FALSE(prefs->keyboardPane().m_keyboardModeKeysym->isEnabled());
    EXPECT_TRUE(prefs->keyboardPane().m_keyboardModeRaw->isEnabled());
    EXPECT_TRUE(prefs->keyboardPane().m_keyboardModeRaw->state());
    EXPECT_NE(utf8(prefs->keyboardPane().m_keyboardModeHint->stringValue()).find("also sends all system shortcuts"), std::string::npos);
    chooseProfile(3);
    for (HVButton* radio : {prefs->keyboardPane().m_keyboardModeSmart.get(), prefs->keyboardPane().m_keyboardModeKeysym.get(), prefs->keyboardPane().m_keyboardModeRaw.get()})
        EXPECT_TRUE(radio->isEnabled());
    // A mode chosen is stored for the profile, and the hint follows.
    EXPECT_TRUE(prefs->keyboardPane().m_keyboardModeKeysym->performClick());
    // The key symbol mode is stored as 1. It is read back from the mapper under the profile's own
    // name, which shows that the click went to winRDP and not to the profile shown before it.
    EXPECT_EQ(HVKeyMapper::sharedMapper()->mode(YStr("winRDP").get()), 1);
    EXPECT_TRUE(prefs->keyboardPane().m_keyboardModeKeysym->state());
    EXPECT_FALSE(prefs->keyboardPane().m_keyboardModeSmart->state());
    EXPECT_NE(utf8(prefs->keyboardPane().m_keyboardModeHint->stringValue()).find("local system shortcuts will work only on local machine"),
              std::string::npos);
    EXPECT_TRUE(prefs->keyboardPane().m_keyboardModeSmart->performClick());
    EXPECT_NE(utf8(prefs->keyboardPane().m_keyboardModeHint->stringValue()).find("Use your local keyboard layout"), std::string::npos);
    // Indices that name no profile change nothing.
    prefs->setMappingProfile(-1);
    // Valid indices run from 0 to 4, so -1 and 5 are the nearest misses at either end. Profile 3
    // has to stay shown after both.
    prefs->setMappingProfile(5);
    EXPECT_EQ(utf8(prefs->keyboardProfile()), "winRDP");
}

TEST_F(KeyboardPaneTest, RemoteShortcutsInWordsForWindowsAndInSymbolsForMacs)
{
    // The keys pressed here by their names on this keyboard; the remote's in its own signs.
    EXPECT_EQ(cell("ClientString", 0), "Alt+Super+Tab");
    // The two defaults differ in form as well as in words: the local side joins its names with
    // plus signs, the remote Mac side puts the sign directly before the key.
    EXPECT_EQ(cell("ServerString", 0), "\u2318Tab");
    EXPECT_EQ(cell("On", 0), "on");
    // A Windows profile maps nothing by default; the user's own mapping shows in words.
    shortcuts("winRDP")->addObject(YMake<HVShortcutMapping>(0x08, 0x0063, 0x04, 0x0063, true).get());
    // The mapping goes into the list before the profile is chosen, since it is the choice that
    // fills the table from the list.
    chooseProfile(3);
    // 0x0063 is the X keysym of a small c and is shown as a capital. With 0x08 it reads "Super+C"
    // on the local side, with 0x04 "Ctrl C" on the remote one, where a space stands between the
    // words.
    EXPECT_EQ(cell("ClientString", 0), "Super+C");
    EXPECT_EQ(cell("ServerString", 0), "Ctrl C");
    EXPECT_EQ(cell("Nothing", 0), "<null>");
    EXPECT_EQ(rows(), 1);
}

TEST_F(KeyboardPaneTest, TheCheckBoxInvertsStoresAndLeavesNoRowSelected)
{
    // A row is selected beforehand so that the -1 expected at the end proves the click cleared the
    // selection, not that there never was one.
    prefs->keyboardPane().m_keyMapTableView->selectRowIndexes({1}, false);
    auto* box = YCastPtr<HVButton>(prefs->keyboardPane().m_keyMapTableView->viewAtColumnRow(0, 1, true));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->performClick());
    // Both defaults start enabled, so one click has to leave this one off. The stored mapping is
    // checked first, then the cell drawn from it.
    EXPECT_FALSE(YCastPtr<HVShortcutMapping>(shortcuts("macVESK")->objectAtIndex(1))->isEnabled);
    EXPECT_EQ(cell("On", 1), "off");
    EXPECT_EQ(prefs->keyboardPane().m_keyMapTableView->selectedRow(), -1);
    // Stored: a mapper reading the store again sees it.
    YSmartPtr<HVKeyMapper> reread = YMake<HVKeyMapper>(YAppSettings::sharedSettings().get());
    // The second mapper shares only the settings with the first, so an off state here must have
    // been written out and not just changed in memory.
    EXPECT_FALSE(YCastPtr<HVShortcutMapping>(reread->shortcuts(YStr("macVESK").get())->objectAtIndex(1))->isEnabled);
}

TEST_F(KeyboardPaneTest, AddingThroughTheEditorAppendsOnlyOnOK)
{
    // The Mac profile starts with its two default mappings, and every count below builds on that.
    EXPECT_EQ(rows(), 2);
    // Segment 0 adds and segment 1 removes.
    EXPECT_TRUE(prefs->keyboardPane().m_keyMapAddRemoveControl->performClickOnSegment(0));
    ASSERT_NE(prefs->keyMapEditor(), nullptr);
    EXPECT_EQ(prefs->window()->attachedSheet(), prefs->keyMapEditor()->window());
    prefs->keyMapEditor()->cancelAction();
    // The pane lets go of its editor when the sheet ends, so each opening gives a new one and an
    // earlier pointer must not be used again.
    EXPECT_EQ(prefs->keyMapEditor(), nullptr);
    EXPECT_EQ(rows(), 2);
    // A double click below the last row opens a new mapping too.
    prefs->keyboardPane().m_keyMapTableView->layoutSubtreeIfNeeded();
    // The point must miss both rows, hence the layout just before it: a double click on a row
    // would not mean a new mapping.
    HVFakeUser::click(prefs->keyboardPane().m_keyMapTableView.get(), YPoint{100, 5}, 0, 2);
    ASSERT_NE(prefs->keyMapEditor(), nullptr);
    HVKeyMapEditor* editor = prefs->keyMapEditor();
    // Segment 1 stands for modifier bit 0x04. Items 2 and 3 of the key lists are neighbours and
    // come back as the neighbouring keysyms 0xFFBE and 0xFFBF, F1 and F2.
    EXPECT_TRUE(editor->fromModifiersSelector()->performClickOnSegment(1));
    EXPECT_TRUE(editor->fromKeySelector()->performSelectItem(2));
    EXPECT_TRUE(editor->toKeySelector()->performSelectItem(3));
    EXPECT_TRUE(editor->okButton()->isEnabled());
    editor->okAction();
    // An assertion, because the next line reads index 2, which exists only if the mapping was
    // appended. The editor is not touched after okAction, which ends it.
    ASSERT_EQ(rows(), 3);
    auto* added = YCastPtr<HVShortcutMapping>(shortcuts("macVESK")->objectAtIndex(2));
    EXPECT_EQ(added->fromModifiers, 0x04);
    EXPECT_EQ(added->fromXKeysym, 0xFFBE);
    EXPECT_EQ(added->toXKeysym, 0xFFBF);
    // Editing a row replaces it.
    prefs->editKeyMappingAtIndex(2);
    ASSERT_NE(prefs->keyMapEditor(), nullptr);
    // The editor opens with the stored mapping, so segment 0 adds its bit 0x01 to the 0x04 already
    // there and gives 0x05. An editor that started empty would give 0x01.
    EXPECT_TRUE(prefs->keyMapEditor()->fromModifiersSelector()->performClickOnSegment(0));
    prefs->keyMapEditor()->okAction();
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(YCastPtr<HVShortcutMapping>(shortcuts("macVESK")->objectAtIndex(2))->fromModifiers, 0x05);
}

TEST_F(KeyboardPaneTest, RemoveNeedsASelectionAndDeleteRemovesTheSelectedRow)
{
    EXPECT_FALSE(prefs->keyboardPane().m_keyMapAddRemoveControl->isEnabledForSegment(1));
    EXPECT_TRUE(prefs->keyboardPane().m_keyMapAddRemoveControl->isEnabledForSegment(0));
    // Key code 51 is the Delete key of a Mac keyboard. Without a selection it must leave both rows
    // alone.
    HVFakeUser::pressKey(prefs->keyboardPane().m_keyMapTableView.get(), 51, 0, 0);
    EXPECT_EQ(rows(), 2);
    prefs->keyboardPane().m_keyMapTableView->selectRowIndexes({0}, false);
    EXPECT_TRUE(prefs->keyboardPane().m_keyMapAddRemoveControl->isEnabledForSegment(1));
    HVFakeUser::pressKey(prefs->keyboardPane().m_keyMapTableView.get(), 51, 0, 0);
    EXPECT_EQ(rows(), 1);
    // The Tab mapping was row 0, so the Space mapping, 0x0020, has moved up into its place.
    EXPECT_EQ(YCastPtr<HVShortcutMapping>(shortcuts("macVESK")->objectAtIndex(0))->fromXKeysym, 0x0020);
    prefs->keyboardPane().m_keyMapTableView->selectRowIndexes({0}, false);
    EXPECT_TRUE(prefs->keyboardPane().m_keyMapAddRemoveControl->performClickOnSegment(1));
    EXPECT_EQ(rows(), 0);
}

TEST_F(KeyboardPaneTest, ResetBringsBackTheDefaultRowsInTheirOrder)
{
    // Row 0 is removed each time, so the loop ends only because every removal shortens the table
    // by one.
    while (rows() > 0) {
        prefs->keyboardPane().m_keyMapTableView->selectRowIndexes({0}, false);
        prefs->removeSelectedKeyMapping();
    }
    EXPECT_EQ(shortcuts("macVESK")->count(), 0u);
    EXPECT_TRUE(prefs->keyboardPane().m_resetMappingsButton->performClick());
    ASSERT_EQ(rows(), 2);
    // Tab (0xFF09) before Space (0x0020): the order counts, since other tests address the defaults
    // by row.
    const uint16_t keys[] = {0xFF09, 0x0020};
    for (int64_t row = 0; row < 2; ++row)
        EXPECT_EQ(YCastPtr<HVShortcutMapping>(shortcuts("macVESK")->objectAtIndex(uint64_t(row)))->fromXKeysym, keys[row]);
}

TEST_F(KeyboardPaneTest, ModifierMappingsOfAProfileWithoutAModeStoreModeTwoWithThem)
{
    // macSS stored without parameters.
    YSmartPtr<HVKeyMapper> mapper = HVKeyMapper::sharedMapper();
    mapper->setParams(YStr("macSS").get(), YMutableDictionary::dictionary().get(), true);
    chooseProfile(1);
    EXPECT_TRUE(prefs->keyboardPane().m_modMappingButton->performClick());
    ASSERT_NE(prefs->modMapEditor(), nullptr);
    // Left Option becomes Command.
    EXPECT_TRUE(prefs->modMapEditor()->selector(2)->performSelectItem(0));
    prefs->modMapEditor()->okAction();
    EXPECT_EQ(prefs->modMapEditor(), nullptr);
    YSmartPtr<HVKeyMapper> reread = YMake<HVKeyMapper>(YAppSettings::sharedSettings().get());
    YSmartPtr<YMutableDictionary> profile = YCast<YMutableDictionary>(reread->profiles()->objectForKey(YStr("macSS").get()));
    ASSERT_NE(profile, nullptr);
    YSmartPtr<YDictionary> params = profile->dictionaryForKey(YStr("params").get());
    ASSERT_NE(params, nullptr);
    // The profile was stored with no mode, so the 2 can only have been written along with the
    // modifier mappings.
    EXPECT_EQ(params->intForKey(YStr("mode").get()), 2);
    EXPECT_EQ(utf8(reread->modifiers(YStr("macSS").get())->stringForKey(YStr("modifier_alt").get()).get()), "modifier_cmd");
    // Cancel keeps what is stored.
    EXPECT_TRUE(prefs->keyboardPane().m_modMappingButton->performClick());
    EXPECT_TRUE(prefs->modMapEditor()->selector(2)->performSelectItem(4));
    prefs->modMapEditor()->cancelAction();
    // Read from the mapper in use, not a new one, so a cancelled choice must not linger in memory
    // either.
    EXPECT_EQ(utf8(mapper->modifiers(YStr("macSS").get())->stringForKey(YStr("modifier_alt").get()).get()), "modifier_cmd");
}

namespace {

// What keeps the pane's sheets alive: any object of the library.
class KeyboardPartOwner : public YObject {};

// The keyboard pane alone, built on a bare view with no window or controller; its table's rows
// and cells come from the pane itself.
class KeyboardPartTest : public testing::Test, public HVTableViewDataSource, public HVTableViewDelegate {
protected:
    void SetUp() override
    {
        fake = HVFakeBackend::install();
        resetSharedSettings();
        // The fixture stands in for the window's controller as data source and delegate. The fake
        // backend and the fresh settings come first, so that the controls and mappings start from
        // a known state.
        keyboard.build(pane.get(), nullptr, this, this, nullptr, labels, controls);
        keyboard.localize();
    }
    void TearDown() override
    {
        // The table refers to this fixture as its source and delegate, so the tie is cut before
        // the fixture goes away and while the backend is still installed.
        keyboard.detachTable();
        HVUIBackend::setShared(nullptr);
    }
    int64_t numberOfRowsInTableView(HVTableView*) override { return keyboard.numberOfRows(); }
    YSmartPtr<HVView> tableViewViewForTableColumnRow(HVTableView*, HVTableColumn* column, int64_t row) override
    {
        return keyboard.viewForColumnRow(column, row);
    }
    void tableViewSelectionDidChange(HVTableView*) override { keyboard.selectionDidChange(); }
    // A missing value also reads as false, so this tells on from off only for rows that exist.
    bool enabled(int64_t row) const
    {
        YSmartPtr<YNumber> on = YCast<YNumber>(keyboard.objectValue(YStr("On").get(), row).get());
        return on && on->boolValue();
    }

    YSmartPtr<HVFakeBackend> fake;
    YSmartPtr<KeyboardPartOwner> owner = YMake<KeyboardPartOwner>();
    YSmartPtr<HVView> pane = YMake<HVView>(YRect{0, 0, 500, 200});
    std::vector<HVView*> labels, controls;
    // Declared last: it needs the owner when constructed, and it is destroyed first, while the
    // owner, the view and the vectors still exist.
    HVAppSettingsWindowControllerCocoaKeyboard keyboard{owner.get()};
};

} // namespace

TEST_F(KeyboardPartTest, AProfileShowsItsModeAndMappingsAndAToggleIsStoredThroughTheMapper)
{
    // Column A receives the mode's label and its three radio buttons.
    EXPECT_EQ(labels.size(), 1u);
    EXPECT_EQ(controls.size(), 3u);
    keyboard.setMappingProfile(1);
    EXPECT_EQ(utf8(keyboard.keyboardProfile()), "macSS");
    EXPECT_FALSE(keyboard.m_keyboardModeSmart->isEnabled());
    EXPECT_TRUE(keyboard.m_keyboardModeRaw->isEnabled());
    keyboard.setMappingProfile(2);
    EXPECT_EQ(utf8(keyboard.keyboardProfile()), "winVESK");
    EXPECT_TRUE(keyboard.m_keyboardModeSmart->isEnabled());
    EXPECT_FALSE(keyboard.m_keyMapAddRemoveControl->isEnabledForSegment(1));
    keyboard.setMappingProfile(0);
    YSmartPtr<YMutableArray> shortcuts = HVKeyMapper::sharedMapper()->shortcuts(YStr("macVESK").get());
    ASSERT_GT(shortcuts->count(), 0u);
    EXPECT_EQ(keyboard.numberOfRows(), int64_t(shortcuts->count()));
    EXPECT_EQ(keyboard.m_keyMapTableView->numberOfRows(), int64_t(shortcuts->count()));
    // The state is remembered rather than assumed, so the test holds whichever way the first
    // default is set.
    bool before = enabled(0);
    keyboard.toggleMapping(0);
    EXPECT_EQ(enabled(0), !before);
    EXPECT_EQ(YCast<HVShortcutMapping>(shortcuts->objectAtIndex(0))->isEnabled, !before);
    // Rows past the end and unknown columns have no value; a toggle there changes nothing.
    EXPECT_EQ(keyboard.objectValue(YStr("On").get(), int64_t(shortcuts->count())), nullptr);
    EXPECT_EQ(keyboard.objectValue(YStr("Nothing").get(), 0), nullptr);
    keyboard.toggleMapping(int64_t(shortcuts->count()));
    // Selecting reaches the pane through the fixture's delegate method, and that call is what
    // enables the remove segment.
    keyboard.m_keyMapTableView->selectRowIndexes({0}, false);
    EXPECT_TRUE(keyboard.m_keyMapAddRemoveControl->isEnabledForSegment(1));
}

TEST_F(KeyboardPartTest, TheWaitingProfileIsShownOnceAndAPaneNotBuiltShowsNothing)
{
    // A new pane already has a profile waiting: the one an unknown name falls back to.
    int32_t fallback = HVAppSettingsWindowControllerCocoaKeyboard::mappingProfileIndexForProfileName(YStr("nothing").get());
    EXPECT_EQ(keyboard.initialKeyMapperProfileIndex(), fallback);
    keyboard.setInitialProfileIndex(4);
    keyboard.applyInitialKeyMapperProfile();
    EXPECT_EQ(utf8(keyboard.keyboardProfile()), "other");
    EXPECT_EQ(keyboard.m_keyboardProfileSelector->indexOfSelectedItem(), 4);
    EXPECT_EQ(keyboard.initialKeyMapperProfileIndex(), -1);
    keyboard.setMappingProfile(0);
    // Nothing waits any more (-1), so this second call must not bring profile 4 back over the one
    // chosen since.
    keyboard.applyInitialKeyMapperProfile();
    EXPECT_EQ(utf8(keyboard.keyboardProfile()), "macVESK");

    // Never built, so it has no controls: choosing a profile must return before the name is set,
    // which leaves no rows to count.
    HVAppSettingsWindowControllerCocoaKeyboard unbuilt{owner.get()};
    unbuilt.setMappingProfile(2);
    EXPECT_EQ(unbuilt.keyboardProfile(), nullptr);
    EXPECT_EQ(unbuilt.numberOfRows(), 0);
}
