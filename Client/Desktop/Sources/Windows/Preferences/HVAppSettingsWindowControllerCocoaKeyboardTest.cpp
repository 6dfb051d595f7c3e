// The keyboard pane on the recording toolkit: the mode buttons of each profile, the hints, the
// table's words and symbols, the check box, adding, editing and removing through the editors,
// reset to defaults and the modifier mappings of a profile stored without a mode.

#include "Client/Desktop/Sources/Windows/Preferences/PreferencesTestSupport.h"

#include "Client/Desktop/Sources/Models/Settings/HVShortcutMapping.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeUser.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YNumber.h"

using namespace halvane::test::preferences;

namespace {

class KeyboardPaneTest : public PreferencesTest {
protected:
    void SetUp() override
    {
        PreferencesTest::SetUp();
        prefs->toolbarAction(3);
        // The cases start on the Mac profile, chosen as a user would (a fresh window shows a PC one).
        chooseProfile(0);
    }
    void chooseProfile(int64_t index)
    {
        ASSERT_TRUE(prefs->m_keyboardProfileSelector->performSelectItem(index));
    }
    std::string cell(const char* column, int64_t row)
    {
        YSmartPtr<YObject> value = prefs->tableViewObjectValue(prefs->m_keyMapTableView.get(), YStr(column).get(), row);
        if (auto* number = YCastPtr<YNumber>(value.get())) return number->boolValue() ? "on" : "off";
        return utf8(YCastPtr<YString>(value.get()));
    }
    YMutableArray* shortcuts(const char* profile) { return HVKeyMapper::sharedMapper()->shortcuts(YStr(profile).get()).get(); }
    int64_t rows() { return prefs->m_keyMapTableView->numberOfRows(); }
};

} // namespace

TEST_F(KeyboardPaneTest, TheModeButtonsAndHintsFollowTheProfile)
{
    chooseProfile(1);
    EXPECT_EQ(utf8(prefs->keyboardProfile()), "macSS");
    EXPECT_FALSE(prefs->m_keyboardModeSmart->isEnabled());
    EXPECT_FALSE(prefs->m_keyboardModeKeysym->isEnabled());
    EXPECT_TRUE(prefs->m_keyboardModeRaw->isEnabled());
    EXPECT_TRUE(prefs->m_keyboardModeRaw->state());
    EXPECT_NE(utf8(prefs->m_keyboardModeHint->stringValue()).find("also sends all system shortcuts"), std::string::npos);
    chooseProfile(3);
    for (HVButton* radio : {prefs->m_keyboardModeSmart.get(), prefs->m_keyboardModeKeysym.get(), prefs->m_keyboardModeRaw.get()})
        EXPECT_TRUE(radio->isEnabled());
    // A mode chosen is stored for the profile, and the hint follows.
    EXPECT_TRUE(prefs->m_keyboardModeKeysym->performClick());
    EXPECT_EQ(HVKeyMapper::sharedMapper()->mode(YStr("winRDP").get()), 1);
    EXPECT_TRUE(prefs->m_keyboardModeKeysym->state());
    EXPECT_FALSE(prefs->m_keyboardModeSmart->state());
    EXPECT_NE(utf8(prefs->m_keyboardModeHint->stringValue()).find("local system shortcuts will work only on local machine"),
              std::string::npos);
    EXPECT_TRUE(prefs->m_keyboardModeSmart->performClick());
    EXPECT_NE(utf8(prefs->m_keyboardModeHint->stringValue()).find("Use your local keyboard layout"), std::string::npos);
    // Indices that name no profile change nothing.
    prefs->setMappingProfile(-1);
    prefs->setMappingProfile(5);
    EXPECT_EQ(utf8(prefs->keyboardProfile()), "winRDP");
}

TEST_F(KeyboardPaneTest, RemoteShortcutsInWordsForWindowsAndInSymbolsForMacs)
{
    // The keys pressed here by their names on this keyboard; the remote's in its own signs.
    EXPECT_EQ(cell("ClientString", 0), "Alt+Super+Tab");
    EXPECT_EQ(cell("ServerString", 0), "\u2318Tab");
    EXPECT_EQ(cell("On", 0), "on");
    chooseProfile(3);
    EXPECT_EQ(cell("ClientString", 1), "Super+C");
    EXPECT_EQ(cell("ServerString", 1), "Ctrl C");
    EXPECT_EQ(cell("Nothing", 1), "<null>");
    EXPECT_EQ(rows(), 6);
}

TEST_F(KeyboardPaneTest, TheCheckBoxInvertsStoresAndLeavesNoRowSelected)
{
    prefs->m_keyMapTableView->selectRowIndexes({1}, false);
    auto* box = YCastPtr<HVButton>(prefs->m_keyMapTableView->viewAtColumnRow(0, 1, true));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->performClick());
    EXPECT_FALSE(YCastPtr<HVShortcutMapping>(shortcuts("macVESK")->objectAtIndex(1))->isEnabled);
    EXPECT_EQ(cell("On", 1), "off");
    EXPECT_EQ(prefs->m_keyMapTableView->selectedRow(), -1);
    // Stored: a mapper reading the store again sees it.
    YSmartPtr<HVKeyMapper> reread = YMake<HVKeyMapper>(YAppSettings::sharedSettings().get());
    EXPECT_FALSE(YCastPtr<HVShortcutMapping>(reread->shortcuts(YStr("macVESK").get())->objectAtIndex(1))->isEnabled);
}

TEST_F(KeyboardPaneTest, AddingThroughTheEditorAppendsOnlyOnOK)
{
    EXPECT_EQ(rows(), 2);
    EXPECT_TRUE(prefs->m_keyMapAddRemoveControl->performClickOnSegment(0));
    ASSERT_NE(prefs->keyMapEditor(), nullptr);
    EXPECT_EQ(prefs->window()->attachedSheet(), prefs->keyMapEditor()->window());
    prefs->keyMapEditor()->cancelAction();
    EXPECT_EQ(prefs->keyMapEditor(), nullptr);
    EXPECT_EQ(rows(), 2);
    // A double click below the last row opens a new mapping too.
    prefs->m_keyMapTableView->layoutSubtreeIfNeeded();
    HVFakeUser::click(prefs->m_keyMapTableView.get(), YPoint{100, 5}, 0, 2);
    ASSERT_NE(prefs->keyMapEditor(), nullptr);
    HVKeyMapEditor* editor = prefs->keyMapEditor();
    EXPECT_TRUE(editor->fromModifiersSelector()->performClickOnSegment(1));
    EXPECT_TRUE(editor->fromKeySelector()->performSelectItem(2));
    EXPECT_TRUE(editor->toKeySelector()->performSelectItem(3));
    EXPECT_TRUE(editor->okButton()->isEnabled());
    editor->okAction();
    ASSERT_EQ(rows(), 3);
    auto* added = YCastPtr<HVShortcutMapping>(shortcuts("macVESK")->objectAtIndex(2));
    EXPECT_EQ(added->fromModifiers, 0x04);
    EXPECT_EQ(added->fromXKeysym, 0xFFBE);
    EXPECT_EQ(added->toXKeysym, 0xFFBF);
    // Editing a row replaces it.
    prefs->editKeyMappingAtIndex(2);
    ASSERT_NE(prefs->keyMapEditor(), nullptr);
    EXPECT_TRUE(prefs->keyMapEditor()->fromModifiersSelector()->performClickOnSegment(0));
    prefs->keyMapEditor()->okAction();
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(YCastPtr<HVShortcutMapping>(shortcuts("macVESK")->objectAtIndex(2))->fromModifiers, 0x05);
}

TEST_F(KeyboardPaneTest, RemoveNeedsASelectionAndDeleteRemovesTheSelectedRow)
{
    EXPECT_FALSE(prefs->m_keyMapAddRemoveControl->isEnabledForSegment(1));
    EXPECT_TRUE(prefs->m_keyMapAddRemoveControl->isEnabledForSegment(0));
    HVFakeUser::pressKey(prefs->m_keyMapTableView.get(), 51, 0, 0);
    EXPECT_EQ(rows(), 2);
    prefs->m_keyMapTableView->selectRowIndexes({0}, false);
    EXPECT_TRUE(prefs->m_keyMapAddRemoveControl->isEnabledForSegment(1));
    HVFakeUser::pressKey(prefs->m_keyMapTableView.get(), 51, 0, 0);
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(YCastPtr<HVShortcutMapping>(shortcuts("macVESK")->objectAtIndex(0))->fromXKeysym, 0x0020);
    prefs->m_keyMapTableView->selectRowIndexes({0}, false);
    EXPECT_TRUE(prefs->m_keyMapAddRemoveControl->performClickOnSegment(1));
    EXPECT_EQ(rows(), 0);
}

TEST_F(KeyboardPaneTest, ResetBringsBackTheDefaultRowsInTheirOrder)
{
    chooseProfile(2);
    while (rows() > 0) {
        prefs->m_keyMapTableView->selectRowIndexes({0}, false);
        prefs->removeSelectedKeyMapping();
    }
    EXPECT_EQ(shortcuts("winVESK")->count(), 0u);
    EXPECT_TRUE(prefs->m_resetMappingsButton->performClick());
    ASSERT_EQ(rows(), 6);
    const uint16_t keys[] = {0x61, 0x63, 0x76, 0x78, 0x7A, 0x7A};
    for (int64_t row = 0; row < 6; ++row)
        EXPECT_EQ(YCastPtr<HVShortcutMapping>(shortcuts("winVESK")->objectAtIndex(uint64_t(row)))->fromXKeysym, keys[row]);
}

TEST_F(KeyboardPaneTest, ModifierMappingsOfAProfileWithoutAModeStoreModeTwoWithThem)
{
    // macSS stored without parameters.
    YSmartPtr<HVKeyMapper> mapper = HVKeyMapper::sharedMapper();
    mapper->setParams(YStr("macSS").get(), YMutableDictionary::dictionary().get(), true);
    chooseProfile(1);
    EXPECT_TRUE(prefs->m_modMappingButton->performClick());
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
    EXPECT_EQ(params->intForKey(YStr("mode").get()), 2);
    EXPECT_EQ(utf8(reread->modifiers(YStr("macSS").get())->stringForKey(YStr("modifier_alt").get()).get()), "modifier_cmd");
    // Cancel keeps what is stored.
    EXPECT_TRUE(prefs->m_modMappingButton->performClick());
    EXPECT_TRUE(prefs->modMapEditor()->selector(2)->performSelectItem(4));
    prefs->modMapEditor()->cancelAction();
    EXPECT_EQ(utf8(mapper->modifiers(YStr("macSS").get())->stringForKey(YStr("modifier_alt").get()).get()), "modifier_cmd");
}
