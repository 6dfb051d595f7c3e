// Pop-up buttons and combo boxes on the fake: the list and the selection the toolkit shows, a
// choice that selects and sends the action once, refused choices, and a window that takes the
// keys of its fields first.

#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakePeers.h"
#include "Client/Desktop/Sources/Models/UI/HVComboBox.h"
#include "Client/Desktop/Sources/Models/UI/HVPopUpButton.h"
#include "Client/Desktop/Sources/Models/UI/HVRoleDriver.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"

#include <gtest/gtest.h>

namespace {

YSmartPtr<YString> popText(const char* text) { return YString::stringWithUTF8String(text); }

// Claims all field keys for itself: it notes the key code and answers true, so a test can tell
// that a key stopped at the window and never became a command for the field.
class KeyTakingWindow : public HVUIWindow {
public:
    using HVUIWindow::HVUIWindow;
    bool takeFieldKeyDown(HVTextField*, const HVEvent& event) override
    {
        keys.push_back(event.keyCode);
        // True ends the key press in the driver, which asks the window before it looks up a
        // selector; with false the key would go on to the field.
        return true;
    }
    std::vector<int32_t> keys;
};

} // namespace

TEST(FakePopUpButton, ChoosingAnItemSelectsItAndSendsTheActionOnce)
{
    YSmartPtr<HVFakeBackend> fake = HVFakeBackend::install();
    YSmartPtr<HVPopUpButton> button = YMake<HVPopUpButton>(YRect{0, 0, 120, 26});
    // With no items yet there is nothing to select, which the button reports as -1.
    EXPECT_EQ(button->indexOfSelectedItem(), -1);
    button->addItemWithTitle(popText("Gray").get());
    button->addItemWithTitle(popText("Black").get());
    auto* peer = dynamic_cast<HVFakePopUpButtonPeer*>(HVFakeBackend::peerOf(button.get()));
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(peer->items, (std::vector<std::string>{"Gray", "Black"}));
    // The first title added becomes the selection by itself, before an action is set.
    EXPECT_EQ(peer->selected, 0);
    int sent = 0;
    button->setAction([&](HVControl*) { ++sent; });
    button->userSelectedItem(1);
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(button->indexOfSelectedItem(), 1);
    EXPECT_EQ(peer->selected, 1);
    // No such item, or a disabled button: nothing is sent and the selection shows again.
    button->userSelectedItem(5);
    // Disabled here so that the choice of row 0, a row that does exist, is refused for the
    // button's state and not for its index.
    button->setEnabled(false);
    button->userSelectedItem(0);
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(peer->selected, 1);
    // A negative index set by the program clears the selection, whereas the out-of-range choice by
    // the user above left it on row 1.
    button->selectItemAtIndex(-3);
    EXPECT_EQ(button->indexOfSelectedItem(), -1);
    EXPECT_EQ(button->titleOfSelectedItem(), nullptr);
    // The widest title (7 points a character on the fake) with room for the arrow.
    EXPECT_EQ(button->intrinsicContentSize().width, 5 * 7 + 36);
    HVUIBackend::setShared(nullptr);
}

TEST(FakePopUpButton, ASeparatorRowIsAnEmptyRowThatCannotBeChosen)
{
    YSmartPtr<HVFakeBackend> fake = HVFakeBackend::install();
    YSmartPtr<HVPopUpButton> button = YMake<HVPopUpButton>(YRect{0, 0, 120, 26});
    button->addItemWithTitle(popText("None").get());
    button->addSeparatorItem();
    button->addItemWithTitle(popText("Edit...").get());
    auto* peer = dynamic_cast<HVFakePopUpButtonPeer*>(HVFakeBackend::peerOf(button.get()));
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(peer->items, (std::vector<std::string>{"None", "", "Edit..."}));
    EXPECT_TRUE(button->isSeparatorItemAtIndex(1));
    EXPECT_FALSE(button->isSeparatorItemAtIndex(2));
    int sent = 0;
    button->setAction([&](HVControl*) { ++sent; });
    // Row 1 is the separator: no action goes out and the toolkit stays on row 0.
    button->userSelectedItem(1);
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(peer->selected, 0);
    // Separators count in the indexes, so "Edit..." is row 2 although it is the second real title.
    EXPECT_TRUE(button->performSelectItem(2));
    EXPECT_EQ(sent, 1);
    button->removeAllItems();
    button->addItemWithTitle(popText("Only").get());
    // The list now has one row, so index 1 is past its end. It was the separator before the
    // removal, and that mark must not outlive the rows.
    EXPECT_FALSE(button->isSeparatorItemAtIndex(1));
    HVUIBackend::setShared(nullptr);
}

TEST(FakeComboBox, AChoiceBecomesTheTextAndAWindowMayTakeTheKeysOfItsFields)
{
    YSmartPtr<HVFakeBackend> fake = HVFakeBackend::install();
    YSmartPtr<KeyTakingWindow> window = YMake<KeyTakingWindow>(YRect{0, 0, 200, 100});
    window->setContentView(YMake<HVView>(YRect{0, 0, 200, 100}).get());
    YSmartPtr<HVComboBox> box = YMake<HVComboBox>(YRect{10, 10, 150, 26});
    // The driver finds the window through the field, so the box has to sit in the window's view
    // tree for its keys to be offered there.
    window->contentView()->addSubview(box.get());
    box->addItemWithObjectValue(popText("F1").get());
    box->addItemWithObjectValue(popText("Help").get());
    auto* peer = dynamic_cast<HVFakeComboBoxPeer*>(HVFakeBackend::peerOf(box.get()));
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(peer->items, (std::vector<std::string>{"F1", "Help"}));
    int sent = 0;
    box->setAction([&](HVControl*) { ++sent; });
    box->userSelectedItem(1);
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(peer->text, "Help");
    // Two items take the indexes 0 and 1; 2 is one past the end and is refused.
    EXPECT_FALSE(box->performSelectItem(2));

    std::unique_ptr<HVRoleDriver> driver = makeFakeRoleDriver();
    driver->pressKey(box.get(), 48);
    driver->pressKey(box.get(), 36);
    EXPECT_EQ(window->keys, (std::vector<int32_t>{48, 36}));
    // The window took both keys, so no command reached the box and the text chosen earlier stands.
    EXPECT_EQ(peer->text, "Help");
    window->close();
    HVUIBackend::setShared(nullptr);
}
