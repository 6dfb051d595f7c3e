// The shortcut mapping editor on the recording toolkit, driven as a user would: segments clicked,
// keys pressed in the key boxes, keys chosen from the lists; what it gives back on OK, its lists
// for each kind of remote computer, reset, refused key codes; and the port formatter.

#include "Client/Desktop/Sources/Windows/Preferences/HVAPortFieldFormatter.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVKeyMapEditor.h"

#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakePeers.h"
#include "Client/Desktop/Sources/Models/UI/HVRoleDriver.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// Virtual key codes of a Mac keyboard, as a key event carries them. They are not the keysyms a
// mapping stores: Tab is 48 here and 0xFF09 in the mapping.
constexpr int32_t kKeyMapTab = 48, kKeyMapReturn = 36, kKeyMapEscape = 53;

// A null string reads "<null>", so it can't pass for an empty one in a comparison with "".
std::string keyMapText(const YString* text) { return text ? text->UTF8String() : "<null>"; }

// Runs the editor as a sheet on a real parent window over the fake backend. Each sheet that ends
// adds its result to codes: 0 for OK, 1 for Cancel.
class KeyMapEditorTest : public testing::Test {
protected:
    void SetUp() override
    {
        fake = HVFakeBackend::install();
        driver = makeFakeRoleDriver();
        parent = YMake<HVUIWindow>(YRect{100, 100, 500, 400});
        parent->setContentView(YMake<HVView>(YRect{0, 0, 500, 400}).get());
        parent->makeKeyAndOrderFront();
    }
    void TearDown() override
    {
        // A test may leave its sheet open. It is ended first, while the parent window, the backend
        // and the fixture captured by the end handler are still there.
        if (editor && parent->attachedSheet()) editor->cancelAction();
        parent->close();
        HVUIBackend::setShared(nullptr);
    }
    // A flag is written only when true, so a missing key has to count as false. Opening a second
    // time replaces the editor, so a test ends the first sheet beforehand; codes keeps the earlier
    // results.
    void open(bool mac, bool win, HVShortcutMapping* mapping = nullptr)
    {
        YSmartPtr<YMutableDictionary> properties = YMutableDictionary::dictionary();
        if (mac) properties->setBoolForKey(true, YStr("isMacServer").get());
        if (win) properties->setBoolForKey(true, YStr("isWinServer").get());
        if (mapping) properties->setObjectForKey(mapping, YStr("mapping").get());
        editor = YMake<HVKeyMapEditor>(properties.get());
        parent->beginSheet(editor->window(), [this](int64_t code) { codes.push_back(code); });
    }
    // Reads the entries from the fake peer, that is, what the toolkit was given to show. It works
    // only while the fake backend is installed, since the cast expects its combo box peer.
    std::vector<std::string> items(HVComboBox* box)
    {
        return dynamic_cast<HVFakeComboBoxPeer*>(HVFakeBackend::peerOf(box))->items;
    }
    std::string from() { return keyMapText(editor->fromLabel()->stringValue()); }
    std::string to() { return keyMapText(editor->toLabel()->stringValue()); }

    YSmartPtr<HVFakeBackend> fake;
    std::unique_ptr<HVRoleDriver> driver;
    YSmartPtr<HVUIWindow> parent;
    YSmartPtr<HVKeyMapEditor> editor;
    std::vector<int64_t> codes;
};

} // namespace

TEST_F(KeyMapEditorTest, ANewMappingMadeBySegmentsAndKeyPresses)
{
    open(true, false);
    for (int64_t segment = 0; segment < 4; ++segment) {
        EXPECT_FALSE(editor->fromModifiersSelector()->isSelectedForSegment(segment));
        EXPECT_FALSE(editor->toModifiersSelector()->isSelectedForSegment(segment));
    }
    EXPECT_EQ(keyMapText(editor->fromKeySelector()->stringValue()), "");
    EXPECT_EQ(from(), "From: Not set");
    EXPECT_EQ(to(), "To: Not set");
    EXPECT_FALSE(editor->okButton()->isEnabled());
    // Segment 3 is the same key position on both sides but is named after its computer: Super on
    // the from side, the command sign for a Mac remote.
    EXPECT_EQ(keyMapText(editor->fromModifiersSelector()->labelForSegment(2)), "Alt");
    EXPECT_EQ(keyMapText(editor->fromModifiersSelector()->labelForSegment(3)), "Super");
    EXPECT_EQ(keyMapText(editor->toModifiersSelector()->labelForSegment(3)), "\u2318");

    // A key without a from modifier cannot be stored.
    driver->pressKey(editor->fromKeySelector(), kKeyMapTab);
    driver->pressKey(editor->toKeySelector(), kKeyMapTab);
    EXPECT_EQ(from(), "From: Tab");
    EXPECT_FALSE(editor->okButton()->isEnabled());
    // The from key is already stored, so these clicks supply what OK was still waiting for.
    // Modifiers add up: segment 2 brings 0x02 and segment 3 brings 0x08.
    driver->clickSegment(editor->fromModifiersSelector(), 2);
    driver->clickSegment(editor->fromModifiersSelector(), 3);
    driver->clickSegment(editor->toModifiersSelector(), 3);
    EXPECT_EQ(from(), "From: Alt Super Tab");
    EXPECT_EQ(to(), "To: Cmd Tab");
    ASSERT_TRUE(editor->okButton()->isEnabled());
    driver->click(editor->okButton());
    EXPECT_EQ(codes, std::vector<int64_t>{0});
    YSmartPtr<HVShortcutMapping> made = editor->mapping();
    // Alt 0x02 plus Super 0x08 gives 0x0A. On the other side Cmd alone gives 0x08.
    EXPECT_EQ(made->fromModifiers, 0x0A);
    EXPECT_EQ(made->fromXKeysym, 0xFF09);
    EXPECT_EQ(made->toModifiers, 0x08);
    EXPECT_EQ(made->toXKeysym, 0xFF09);
    EXPECT_TRUE(made->isEnabled);
}

TEST_F(KeyMapEditorTest, TabReturnAndEscapeInAKeyBoxAreKeysAndBadCodesChangeNothing)
{
    open(true, false);
    driver->pressKey(editor->fromKeySelector(), kKeyMapReturn);
    EXPECT_EQ(keyMapText(editor->fromKeySelector()->stringValue()), "Enter");
    driver->pressKey(editor->toKeySelector(), kKeyMapEscape);
    EXPECT_EQ(keyMapText(editor->toKeySelector()->stringValue()), "Escape");
    // Neither Return nor Escape ended the sheet.
    EXPECT_TRUE(codes.empty());
    // An empty codes list alone would not show that the sheet is still up, so the parent is asked
    // as well.
    EXPECT_EQ(parent->attachedSheet(), editor->window());
    driver->pressKey(editor->toKeySelector(), kKeyMapTab);
    EXPECT_EQ(keyMapText(editor->toKeySelector()->stringValue()), "Tab");
    // The capture has to exist before the key press whose warning it is to hold.
    halvane::test::LogCapture logs;
    // 200 names no key: the press is logged, and both the text in the box and the stored keysym
    // stay at Tab.
    driver->pressKey(editor->toKeySelector(), 200);
    EXPECT_TRUE(logs.contains("KeyMapEditor", kYLogLevelWarn, "bad keyCode: 200."));
    EXPECT_EQ(keyMapText(editor->toKeySelector()->stringValue()), "Tab");
    EXPECT_EQ(editor->mapping()->toXKeysym, 0xFF09);
    // Typed text that names no key leaves the stored key as it was.
    editor->toKeySelector()->setStringValue(YStr("Banana").get());
    // The text was set from code, so the box's action is called by hand to make the editor read
    // it.
    editor->toKeySelectorAction();
    EXPECT_EQ(editor->mapping()->toXKeysym, 0xFF09);
}

TEST_F(KeyMapEditorTest, TheListsOfEachKindOfRemoteComputer)
{
    // Only the Windows flag is set, so the list starts at Insert, leaves out Help and stops at
    // F12.
    open(false, true);
    std::vector<std::string> windows = items(editor->toKeySelector());
    ASSERT_FALSE(windows.empty());
    EXPECT_EQ(windows.front(), "Insert");
    EXPECT_EQ(std::count(windows.begin(), windows.end(), "Help"), 0);
    EXPECT_EQ(windows.back(), "F12");
    // A PC remote's modifiers read in its key names, not in a Mac's signs.
    const char* pcNames[] = {"Shift", "Ctrl", "Alt", "Win"};
    for (int64_t segment = 0; segment < 4; ++segment)
        EXPECT_EQ(keyMapText(editor->toModifiersSelector()->labelForSegment(segment)), pcNames[segment]) << segment;
    driver->clickSegment(editor->toModifiersSelector(), 3);
    // The bit behind segment 3 depends on the remote: 0x10 for Win here, but 0x08 for Cmd with a
    // Mac remote.
    EXPECT_EQ(editor->mapping()->toModifiers, 0x10);
    std::vector<std::string> fromList = items(editor->fromKeySelector());
    EXPECT_EQ(fromList.front(), "Help");
    EXPECT_EQ(fromList[1], "Clear (Keypad)");
    // Help and Clear (Keypad) come first, then nineteen more entries, 21 in all. The from list
    // does not shrink to the remote's keys.
    EXPECT_EQ(fromList.size(), 2u + 19u);
    // This sheet has to end before the next open() replaces the editor. Cancel reports 1.
    editor->cancelAction();
    EXPECT_EQ(codes, std::vector<int64_t>{1});

    // With both flags set the to list joins the Mac's and the PC's special keys and runs on to
    // F19: 8 + 19 = 27 entries. Segment 3 then reads W.
    open(true, true);
    std::vector<std::string> other = items(editor->toKeySelector());
    std::vector<std::string> expected = {"Help", "Clear (Keypad)", "Insert", "Menu", "Num Lock", "Scroll Lock", "PrintScreen", "Break"};
    for (int f = 1; f <= 19; ++f) expected.push_back("F" + std::to_string(f));
    EXPECT_EQ(other, expected);
    EXPECT_EQ(keyMapText(editor->toModifiersSelector()->labelForSegment(3)), "W");
    // A key chosen from the list.
    EXPECT_TRUE(editor->toKeySelector()->performSelectItem(2));
    // Index 2 counts from zero, so the choice is Insert, stored as keysym 0xFF63.
    EXPECT_EQ(editor->mapping()->toXKeysym, 0xFF63);
}

TEST_F(KeyMapEditorTest, ResetShowsTheGivenMappingOrTheOpeningStateAgain)
{
    // 0x08 is Super on the from side. 0x14 is Ctrl 0x04 plus Win 0x10 on the to side. 0x0063 is
    // the keysym of a small c, which the labels show as C.
    YSmartPtr<HVShortcutMapping> given = YMake<HVShortcutMapping>(0x08, 0x0063, 0x14, 0x0063, true);
    open(false, true, given.get());
    EXPECT_TRUE(editor->fromModifiersSelector()->isSelectedForSegment(3));
    EXPECT_TRUE(editor->toModifiersSelector()->isSelectedForSegment(1));
    EXPECT_TRUE(editor->toModifiersSelector()->isSelectedForSegment(3));
    EXPECT_EQ(to(), "To: Ctrl Win C");
    driver->clickSegment(editor->fromModifiersSelector(), 0);
    driver->pressKey(editor->fromKeySelector(), kKeyMapTab);
    // The click on segment 0 adds Shift to the Super that was given; it does not replace it.
    EXPECT_EQ(from(), "From: Shift Super Tab");
    driver->click(editor->resetButton());
    // With a mapping given, reset returns to that mapping and not to an empty editor.
    EXPECT_EQ(from(), "From: Super C");
    EXPECT_FALSE(editor->fromModifiersSelector()->isSelectedForSegment(0));
    // The caller's mapping never changed.
    EXPECT_EQ(given->fromModifiers, 0x08);
    // The editor works on a copy, so edits, reset and Cancel can't reach the caller's object.
    EXPECT_NE(editor->mapping().get(), given.get());
    editor->cancelAction();

    open(true, false);
    driver->clickSegment(editor->fromModifiersSelector(), 1);
    driver->pressKey(editor->fromKeySelector(), kKeyMapTab);
    driver->pressKey(editor->toKeySelector(), kKeyMapTab);
    // One from modifier and both keys are enough for OK; the to side needs no modifier.
    EXPECT_TRUE(editor->okButton()->isEnabled());
    driver->click(editor->resetButton());
    EXPECT_FALSE(editor->fromModifiersSelector()->isSelectedForSegment(1));
    EXPECT_EQ(from(), "From: Not set");
    // Without a given mapping, reset goes back to the empty opening state, in which OK is disabled
    // again.
    EXPECT_FALSE(editor->okButton()->isEnabled());
    EXPECT_EQ(editor->mapping()->fromModifiers, 0);
}

// The check runs on partly typed text, so the empty string has to pass or the field could not be
// cleared. The limits are tried on both sides: 65535 passes and 65536 does not.
TEST(HVAPortFieldFormatter, AcceptsOnlyPortsWithoutALeadingZero)
{
    HVAPortFieldFormatter formatter;
    for (const char* good : {"", "1", "80", "65535"}) EXPECT_TRUE(formatter.isPartialStringValid(YStr(good).get())) << good;
    for (const char* bad : {"0", "080", "65536", "8a", "-1", "123456", " 80"})
        EXPECT_FALSE(formatter.isPartialStringValid(YStr(bad).get())) << bad;
}
