// The key view loop on the recording fake: the reading order of a window's fields whatever order
// they were made in (rows of unequal heights, the fields of a box kept together, what Tab cannot
// reach left out), the loop the window gives its toolkit, and Tab and Shift+Tab walking it round,
// passing over what was hidden or disabled since and, in a window that recalculates by itself,
// taking in what was added.

#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakePeers.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeUser.h"
#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVKeyViewLoop.h"
#include "Client/Desktop/Sources/Models/UI/HVPopUpButton.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

template <class View> View* place(HVView* parent, const char* name, YRect frame)
{
    YSmartPtr<View> view = YMake<View>(frame);
    view->setIdentifier(YString::stringWithUTF8String(name).get());
    parent->addSubview(view.get());
    return view.get();
}

HVTextField* label(HVView* parent, const char* name, YRect frame)
{
    HVTextField* made = place<HVTextField>(parent, name, frame);
    made->setEditable(false);
    return made;
}

std::vector<std::string> names(const std::vector<HVView*>& views)
{
    std::vector<std::string> found;
    for (HVView* view : views) found.push_back(view && view->identifier() ? view->identifier()->UTF8String() : "?");
    return found;
}

std::vector<std::string> names(const std::vector<YSmartPtr<HVView>>& views)
{
    std::vector<HVView*> plain;
    for (const YSmartPtr<HVView>& view : views) plain.push_back(view.get());
    return names(plain);
}

// A form made out of reading order: two labelled fields, a check box, a pop-up, then Save and
// Cancel at the bottom right (Cancel made first). Frames are bottom-left, in a 400 by 300 view.
void buildForm(HVView* content)
{
    place<HVButton>(content, "cancel", YRect{310, 12, 80, 21});
    place<HVPopUpButton>(content, "quality", YRect{100, 160, 150, 26});
    place<HVTextField>(content, "port", YRect{100, 224, 200, 22});
    label(content, "port label", YRect{12, 226, 80, 17});
    place<HVTextField>(content, "name", YRect{100, 258, 200, 22});
    label(content, "name label", YRect{12, 260, 80, 17});
    HVButton* sound = place<HVButton>(content, "sound", YRect{100, 196, 150, 18});
    sound->setButtonType(HVButtonType::switchButton);
    place<HVButton>(content, "save", YRect{222, 12, 80, 21});
}

class FakeKeyViewLoop : public testing::Test {
protected:
    void SetUp() override
    {
        fake = HVFakeBackend::install();
        fake->setScreens({HVScreen{YRect{0, 0, 2560, 1440}, YRect{0, 25, 2560, 1415}}});
        window = YMake<HVUIWindow>(YRect{100, 100, 400, 300});
    }
    void TearDown() override
    {
        window->close();
        window = nullptr;
        HVUIBackend::setShared(nullptr);
    }
    HVView* content() const { return window->contentView(); }
    HVView* named(const char* name) const
    {
        for (const YSmartPtr<HVView>& view : HVKeyViewLoop::readingOrder(content()))
            if (view->identifier() && std::string(view->identifier()->UTF8String()) == name) return view.get();
        return nullptr;
    }
    std::string focused() const
    {
        HVView* view = YCastPtr<HVView>(window->firstResponder());
        return view && view->identifier() ? view->identifier()->UTF8String() : "none";
    }
    // Tab (or Shift+Tab) that often: who has the keyboard after each.
    std::vector<std::string> walk(int count, bool forward)
    {
        std::vector<std::string> seen;
        for (int i = 0; i < count; ++i) {
            forward ? window->selectNextKeyView() : window->selectPreviousKeyView();
            seen.push_back(focused());
        }
        return seen;
    }

    YSmartPtr<HVFakeBackend> fake;
    YSmartPtr<HVUIWindow> window;
};

TEST_F(FakeKeyViewLoop, FieldsComeInReadingOrderWhateverOrderTheyWereMadeIn)
{
    const struct {
        const char* name;
        std::function<void(HVView*)> build;
        std::vector<std::string> expected;
    } cases[] = {
        {"a form: rows from the top, Save then Cancel on the bottom row, labels left out", buildForm,
         {"name", "port", "sound", "quality", "save", "cancel"}},
        {"a row of unequal heights reads left to right, though the right one stands higher",
         [](HVView* content) {
             place<HVTextField>(content, "under", YRect{12, 60, 150, 22});
             place<HVButton>(content, "choose", YRect{200, 100, 80, 32});
             place<HVTextField>(content, "path", YRect{12, 105, 150, 22});
         },
         {"path", "choose", "under"}},
        {"the fields of a box stay together where the box stands",
         [](HVView* content) {
             place<HVTextField>(content, "beside", YRect{220, 226, 150, 22});
             HVView* box = place<HVView>(content, "box", YRect{12, 100, 180, 150});
             place<HVTextField>(box, "lower", YRect{10, 10, 160, 22});
             place<HVTextField>(box, "upper", YRect{10, 110, 160, 22});
         },
         {"upper", "lower", "beside"}},
        {"what is hidden or disabled, with what it holds, and what takes no keyboard is left out",
         [](HVView* content) {
             place<HVTextField>(content, "shown", YRect{12, 250, 150, 22});
             place<HVTextField>(content, "hidden", YRect{12, 220, 150, 22})->setHidden(true);
             HVView* hiddenBox = place<HVView>(content, "hidden box", YRect{12, 150, 150, 60});
             place<HVTextField>(hiddenBox, "in hidden box", YRect{0, 0, 150, 22});
             hiddenBox->setHidden(true);
             place<HVButton>(content, "disabled", YRect{12, 120, 80, 21})->setEnabled(false);
             HVPopUpButton* closed = place<HVPopUpButton>(content, "disabled pop-up", YRect{12, 90, 150, 26});
             closed->setEnabled(false);
             label(content, "label", YRect{12, 60, 150, 17});
             place<HVView>(content, "picture", YRect{12, 30, 32, 32});
             place<HVButton>(content, "last", YRect{200, 30, 80, 21});
         },
         {"shown", "last"}},
    };
    for (const auto& each : cases) {
        YSmartPtr<HVView> root = YMake<HVView>(YRect{0, 0, 400, 300});
        each.build(root.get());
        EXPECT_EQ(names(HVKeyViewLoop::readingOrder(root.get())), each.expected) << each.name;
    }
}

TEST_F(FakeKeyViewLoop, TheToolkitGetsTheLoopAndTabWalksItRoundBothWays)
{
    buildForm(content());
    // Recalculated before the window has its toolkit half: that one gets it when it is made.
    window->recalculateKeyViewLoop();
    window->makeKeyAndOrderFront();
    HVFakeWindowPeer* peer = HVFakeBackend::peerOf(window.get());
    const std::vector<std::string> order{"name", "port", "sound", "quality", "save", "cancel"};
    EXPECT_EQ(names(peer->keyViewLoop), order);
    EXPECT_EQ(peer->keyViewLoopSettings, 1);

    // From a window without a first responder Tab starts at the first; it goes round.
    EXPECT_EQ(walk(7, true), (std::vector<std::string>{"name", "port", "sound", "quality", "save", "cancel", "name"}));
    EXPECT_EQ(walk(7, false), (std::vector<std::string>{"cancel", "save", "quality", "sound", "port", "name", "cancel"}));

    // Hidden and disabled since the loop was made: the walk passes over them; the loop stays.
    named("port")->setHidden(true);
    YCastPtr<HVButton>(named("save"))->setEnabled(false);
    ASSERT_TRUE(window->makeFirstResponder(named("name")));
    EXPECT_EQ(walk(4, true), (std::vector<std::string>{"sound", "quality", "cancel", "name"}));
    EXPECT_EQ(names(peer->keyViewLoop), order);
}

TEST_F(FakeKeyViewLoop, AWindowThatRecalculatesByItselfWalksTheFieldsAsTheyStandNow)
{
    buildForm(content());
    window->setAutorecalculatesKeyViewLoop(true);
    window->makeKeyAndOrderFront();
    HVFakeWindowPeer* peer = HVFakeBackend::peerOf(window.get());
    EXPECT_EQ(names(peer->keyViewLoop), (std::vector<std::string>{"name", "port", "sound", "quality", "save", "cancel"}));

    // A field shown beside the port afterwards is walked at its place, and the toolkit hears it.
    place<HVTextField>(content(), "password", YRect{310, 224, 80, 22});
    HVTextField* name = YCastPtr<HVTextField>(named("name"));
    ASSERT_TRUE(window->makeFirstResponder(name));
    name->userDidBeginEditing();
    ASSERT_EQ(window->editedField(), name);
    // Tab in the field: nobody takes the command, the keyboard moves on and the edit ends.
    EXPECT_TRUE(HVFakeUser::command(name, "insertTab:"));
    EXPECT_EQ(focused(), "port");
    EXPECT_FALSE(name->isBeingEdited());
    EXPECT_EQ(walk(2, true), (std::vector<std::string>{"password", "sound"}));
    EXPECT_EQ(names(peer->keyViewLoop),
              (std::vector<std::string>{"name", "port", "password", "sound", "quality", "save", "cancel"}));
    HVTextField* password = YCastPtr<HVTextField>(named("password"));
    ASSERT_TRUE(window->makeFirstResponder(password));
    EXPECT_TRUE(HVFakeUser::command(password, "insertBacktab:"));
    EXPECT_EQ(focused(), "port");
}

} // namespace
