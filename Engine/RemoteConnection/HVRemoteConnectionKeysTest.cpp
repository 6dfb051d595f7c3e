// The keyboard state without a session: a sender that records (and can refuse) the key events,
// and the keyboard kind handed in with each operation.

#include "Engine/RemoteConnection/HVRemoteConnectionKeys.h"

#include "Engine/Connectors/ConnectorsTestSupport.h"
#include "RizuDuvadudova/YArray.h"

#include <gtest/gtest.h>

#include <vector>

using namespace remote_connection_test;

namespace {

constexpr uint32_t kControlL = 0xFFE3, kControlR = 0xFFE4, kShiftL = 0xFFE1, kMetaL = 0xFFE7, kAltL = 0xFFE9,
                   kSuperL = 0xFFEB, kCapsLock = 0xFFE5;
constexpr int32_t kMac = 0, kWindows = 1;

struct Sent {
    uint32_t keysym;
    bool down;
    bool operator==(const Sent& other) const { return keysym == other.keysym && down == other.down; }
};

class HVRemoteConnectionKeysTest : public ::testing::Test {
protected:
    std::vector<Sent> sent;
    bool refuse = false;
    HVRemoteConnectionKeys keys{this, [this](uint32_t keysym, bool down) -> YResult {
                                    if (refuse) return kYResultNotReady;
                                    sent.push_back({keysym, down});
                                    return kYResultOK;
                                }};
};

struct NameCase {
    const char* name;
    int32_t kind;
    uint32_t keysym; // 0: the keymap of that kind does not know the name
    bool countsAsModifier;
};

// The kind picks the keymap: one name holds different keys on a Mac and a Windows keyboard, and a
// name one keyboard lacks is refused without a trace. Shift is held but is not among the names that
// count as a pressed modifier.
TEST_F(HVRemoteConnectionKeysTest, TheKeyboardKindChoosesTheKeyOfAName)
{
    const NameCase cases[] = {
        {"modifier_ctrl_right", kWindows, kControlR, true},
        {"modifier_ctrl_right", kMac, kControlL, true},
        {"modifier_alt", kWindows, kAltL, true},
        {"modifier_alt", kMac, kMetaL, true},
        {"modifier_cmd", kMac, kAltL, true},
        {"modifier_cmd", kWindows, 0, false},
        {"modifier_win", kWindows, kSuperL, true},
        {"modifier_win", kMac, 0, false},
        {"modifier_shift", kWindows, kShiftL, false},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " kind " << c.kind);
        HVRemoteConnectionKeys fresh{this, [this](uint32_t keysym, bool down) -> YResult {
                                         sent.push_back({keysym, down});
                                         return kYResultOK;
                                     }};
        sent.clear();
        const YResult result = fresh.changeModifierState(str(c.name).get(), true, c.kind);
        if (c.keysym == 0) {
            EXPECT_EQ(result, kYResultFail);
            EXPECT_TRUE(sent.empty());
            EXPECT_EQ(fresh.pressedNames()->count(), 0u) << "an unknown name is not kept";
        } else {
            EXPECT_EQ(result, kYResultOK);
            EXPECT_EQ(sent, (std::vector<Sent>{{c.keysym, true}}));
            EXPECT_TRUE(fresh.isModifierPressed(str(c.name).get(), c.kind));
        }
        EXPECT_EQ(fresh.hasAnyModifierPressed(c.kind), c.countsAsModifier);
    }
}

// Releasing everything goes on past refused sends and forgets names and keys, so the next press
// sends its key again instead of taking it for held.
TEST_F(HVRemoteConnectionKeysTest, ReleasingAllForgetsTheKeysEvenWhenTheSendsFail)
{
    YSmartPtr<YArray> both =
        YArray::arrayWithObjects({str("modifier_ctrl").get(), str("modifier_alt").get()});
    ASSERT_EQ(keys.setPressedModifiers(both.get(), kWindows), kYResultOK);
    sent.clear();
    refuse = true;
    keys.releaseAll();
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(keys.pressedNames()->count(), 0u);
    EXPECT_FALSE(keys.hasAnyModifierPressed(kWindows));

    refuse = false;
    EXPECT_EQ(keys.changeModifierState(str("modifier_ctrl").get(), true, kWindows), kYResultOK);
    EXPECT_EQ(sent, (std::vector<Sent>{{kControlL, true}}));
}

// A Caps Lock key whose sender sends its own key-up goes out as it is and leaves the remembered
// state alone; the next state change still toggles the remote side.
TEST_F(HVRemoteConnectionKeysTest, CapsLockPassedThroughLeavesTheRememberedStateAlone)
{
    EXPECT_EQ(keys.changeCapsLockState(true, true, true), kYResultOK);
    EXPECT_EQ(keys.changeCapsLockState(false, true, true), kYResultOK);
    EXPECT_EQ(keys.changeCapsLockState(false, true, false), kYResultOK);
    EXPECT_EQ(sent, (std::vector<Sent>{
                        {kCapsLock, true}, {kCapsLock, false}, {kCapsLock, true}, {kCapsLock, false}}));

    // A refused toggle is not retried for the same state.
    sent.clear();
    refuse = true;
    EXPECT_EQ(keys.changeCapsLockState(false, false, false), kYResultNotReady);
    refuse = false;
    EXPECT_EQ(keys.changeCapsLockState(false, false, false), kYResultOK);
    EXPECT_TRUE(sent.empty());
}

// A shortcut under a held modifier sends only the keys not already down, in the kind's keymap.
TEST_F(HVRemoteConnectionKeysTest, AShortcutUnderAHeldModifierSendsOnlyTheOtherKeys)
{
    ASSERT_EQ(keys.changeModifierState(str("modifier_cmd").get(), true, kMac), kYResultOK);
    sent.clear();
    EXPECT_EQ(keys.sendShortcut(str("copy").get(), nullptr, kMac), kYResultOK);
    EXPECT_EQ(sent, (std::vector<Sent>{{'c', true}, {'c', false}}));
    sent.clear();
    EXPECT_EQ(keys.sendShortcut(str("copy").get(), nullptr, kWindows), kYResultOK);
    EXPECT_EQ(sent, (std::vector<Sent>{{kControlL, true}, {'c', true}, {'c', false}, {kControlL, false}}));
}

} // namespace
