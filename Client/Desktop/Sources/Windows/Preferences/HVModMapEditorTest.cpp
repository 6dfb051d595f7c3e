// The modifier mapping editor on the recording toolkit: the default dictionaries of a Mac and a
// Windows profile shown and given back unchanged, an empty Windows dictionary, a change, Cancel.

#include "Client/Desktop/Sources/Windows/Preferences/HVModMapEditor.h"

#include "Client/Desktop/Sources/Models/Settings/HVKeyMapper.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// A null string becomes a visible text, so a missing title fails a comparison instead of crashing
// the test.
std::string modText(const YString* text) { return text ? text->UTF8String() : "<null>"; }

// Copies the entries into a standard map that gtest can compare and print. Only the eight known
// names are looked up, so an entry under any other name does not show here.
std::map<std::string, std::string> modEntries(const YDictionary* dictionary)
{
    std::map<std::string, std::string> entries;
    for (const char* name : {"modifier_cmd", "modifier_cmd_right", "modifier_alt", "modifier_alt_right", "modifier_ctrl",
                             "modifier_ctrl_right", "modifier_shift", "modifier_shift_right"})
        if (YSmartPtr<YString> value = dictionary->stringForKey(YStr(name).get())) entries[name] = modText(value.get());
    return entries;
}

class ModMapEditorTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The fake backend has to be in place before the first window is made, and TearDown closes
        // the parent before taking the backend away.
        fake = HVFakeBackend::install();
        parent = YMake<HVUIWindow>(YRect{100, 100, 500, 400});
        parent->setContentView(YMake<HVView>(YRect{0, 0, 500, 400}).get());
        parent->makeKeyAndOrderFront();
    }
    void TearDown() override
    {
        parent->close();
        HVUIBackend::setShared(nullptr);
    }
    void open(const YDictionary* mapping, bool mac, bool win)
    {
        YSmartPtr<YMutableDictionary> properties = YMutableDictionary::dictionary();
        // Properties are set only when given, so a test that passes false or null also exercises
        // the editor's defaults for absent keys.
        if (mapping) properties->setObjectForKey(const_cast<YDictionary*>(mapping), YStr("mapping").get());
        if (mac) properties->setBoolForKey(true, YStr("isMacServer").get());
        if (win) properties->setBoolForKey(true, YStr("isWinServer").get());
        editor = YMake<HVModMapEditor>(properties.get());
        // The parent reports how each sheet ended: 0 for OK and 1 for Cancel are collected in
        // `codes`, in order.
        parent->beginSheet(editor->window(), [this](int64_t code) { codes.push_back(code); });
    }
    std::vector<std::string> shown()
    {
        std::vector<std::string> titles;
        for (size_t row = 0; row < 8; ++row) titles.push_back(modText(editor->selector(row)->titleOfSelectedItem()));
        return titles;
    }

    YSmartPtr<HVFakeBackend> fake;
    YSmartPtr<HVUIWindow> parent;
    YSmartPtr<HVModMapEditor> editor;
    std::vector<int64_t> codes;
};

} // namespace

TEST_F(ModMapEditorTest, TheDefaultMacDictionaryShowsAndComesBackExactly)
{
    YSmartPtr<YDictionary> defaults = HVKeyMapper::defaultModifiers(YStr("macVESK").get());
    open(defaults.get(), true, false);
    const std::string cmd = "\u2318 Cmd", alt = "\u2325 Alt", ctrl = "\u2303 Ctrl", shift = "\u21E7 Shift";
    // The right Cmd, Alt and Ctrl keys are kept local by default, while right Shift has no entry
    // and so shows its identity.
    EXPECT_EQ(shown(), (std::vector<std::string>{cmd, "None", alt, "None", ctrl, "None", shift, shift}));
    // The rows name the keys pressed here; the choices the remote's modifiers.
    EXPECT_EQ(modText(editor->label(0)->stringValue()), "Left Super:");
    EXPECT_EQ(modText(editor->label(1)->stringValue()), "Right Super:");
    EXPECT_EQ(modText(editor->label(2)->stringValue()), "Left Alt:");
    EXPECT_EQ(modText(editor->label(7)->stringValue()), "Right Shift:");
    editor->okAction();
    EXPECT_EQ(codes, std::vector<int64_t>{0});
    EXPECT_EQ(modEntries(editor->mapping().get()), modEntries(defaults.get()));
    // The three entries are the three None rows. The count also catches an entry under a name that
    // modEntries does not look up.
    EXPECT_EQ(editor->mapping()->count(), 3);
}

TEST_F(ModMapEditorTest, TheDefaultWindowsDictionaryShowsWinAndComesBackExactly)
{
    YSmartPtr<YDictionary> defaults = HVKeyMapper::defaultModifiers(YStr("winRDP").get());
    open(defaults.get(), false, true);
    EXPECT_EQ(shown(), (std::vector<std::string>{"Win", "None", "\u2325 Alt", "None", "\u2303 Ctrl", "None",
                                                 "\u21E7 Shift", "\u21E7 Shift"}));
    editor->okAction();
    // The left Command key is an entry here, unlike on a Mac profile, because "modifier_win"
    // differs from its identity. Right Shift is at its identity and so is absent.
    EXPECT_EQ(modEntries(editor->mapping().get()),
              (std::map<std::string, std::string>{{"modifier_cmd", "modifier_win"},
                                                  {"modifier_cmd_right", "modifier_null"},
                                                  {"modifier_alt_right", "modifier_null"},
                                                  {"modifier_ctrl_right", "modifier_null"}}));
}

TEST_F(ModMapEditorTest, AnEmptyWindowsDictionaryGivesBothCommandKeysAsWin)
{
    open(YDictionary::dictionary().get(), false, true);
    // Both rows fall back to "modifier_cmd", which the Windows list lacks, and so land on its
    // first item.
    EXPECT_EQ(shown()[0], "Win");
    EXPECT_EQ(shown()[1], "Win");
    editor->okAction();
    EXPECT_EQ(modEntries(editor->mapping().get()),
              (std::map<std::string, std::string>{{"modifier_cmd", "modifier_win"}, {"modifier_cmd_right", "modifier_win"}}));
}

TEST_F(ModMapEditorTest, AChangeIsTheOnlyEntryAndCancelLeavesTheGivenDictionary)
{
    YSmartPtr<YMutableDictionary> given = YMutableDictionary::dictionary();
    open(given.get(), true, false);
    // Row 2 is left Alt and item 0 is Cmd. The other seven rows stay at their identity, so exactly
    // one entry is expected.
    EXPECT_TRUE(editor->selector(2)->performSelectItem(0));
    // Read while the sheet is still open: the result follows the pop-ups and does not wait for OK.
    EXPECT_EQ(modEntries(editor->mapping().get()), (std::map<std::string, std::string>{{"modifier_alt", "modifier_cmd"}}));
    editor->cancelAction();
    EXPECT_EQ(codes, std::vector<int64_t>{1});
    // The change was made in the pop-ups only, so the dictionary handed in is still empty.
    EXPECT_EQ(given->count(), 0);
    // A remote name the Mac list cannot show is on the first item.
    given->setObjectForKey(YStr("modifier_win").get(), YStr("modifier_ctrl").get());
    open(given.get(), true, false);
    // Row 4 is left Ctrl. Without the stored entry it would show Ctrl, so this also proves that
    // the entry was read.
    EXPECT_EQ(shown()[4], "\u2318 Cmd");
    editor->cancelAction();
}
