// A window's toolbar, built from its delegate, on the fake and on Qt offscreen.

#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVToolbar.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Qt/Conformance/HVRoleScenario.h"

#include <gtest/gtest.h>

namespace {

// Two buttons with a flexible space between; "hidden" is allowed but not a default, "stray" a
// default that is not allowed.
class Delegate : public HVToolbarDelegate {
public:
    std::vector<std::string> toolbarAllowedItemIdentifiers(HVToolbar*) override
    {
        return {"sidebar", kHVToolbarFlexibleSpaceItemIdentifier, "new", "hidden"};
    }
    std::vector<std::string> toolbarDefaultItemIdentifiers(HVToolbar*) override
    {
        return {"sidebar", kHVToolbarFlexibleSpaceItemIdentifier, "stray", "new"};
    }
    // Notes each request, with " insert" added when the flag is set, so a test can check which
    // items were asked for and how. The button's action holds a plain pointer to this delegate,
    // which therefore has to outlive any click; the identifier is captured by value because the
    // parameter is a reference that may end with the call.
    YSmartPtr<HVToolbarItem> toolbarItemForItemIdentifier(HVToolbar*, const std::string& identifier, bool insert) override
    {
        asked.push_back(identifier + (insert ? " insert" : ""));
        YSmartPtr<HVToolbarItem> item = YMake<HVToolbarItem>(identifier);
        YSmartPtr<HVButton> button = YMake<HVButton>(YRect{0, 0, 40, 28});
        button->setTitle(YString::stringWithUTF8String(identifier == "new" ? "+" : "=").get());
        button->setAction([this, identifier](HVControl*) { clicked.push_back(identifier); });
        item->setView(button.get());
        item->setToolTip(YString::stringWithUTF8String(identifier == "new" ? "New connection" : "Show sidebar").get());
        buttons[identifier] = button;
        return item;
    }
    std::vector<std::string> asked;
    std::vector<std::string> clicked;
    // Keeps the last button made for each identifier, so a test can click it without looking it up
    // in the toolbar.
    std::map<std::string, YSmartPtr<HVButton>> buttons;
};

using ToolbarScenario = HVRoleScenario;

} // namespace

TEST_P(ToolbarScenario, ItemsComeFromTheDelegateAndTheirControlsAct)
{
    // Declared ahead of the toolbar, which is given its address, so that it is destroyed after the
    // local toolbar pointer.
    Delegate delegate;
    YSmartPtr<HVToolbar> toolbar = YMake<HVToolbar>("main_window_toolbar");
    toolbar->setDelegate(&delegate);
    YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{100, 200, 600, 300});
    window->setToolbar(toolbar.get());
    window->makeKeyAndOrderFront();
    driver->settle();

    // Four defaults give three entries: "stray" is dropped as not allowed, and "hidden" is not a
    // default. The driver names the two buttons by their tooltips.
    EXPECT_EQ(driver->toolbar(window.get()), (std::vector<std::string>{"Show sidebar", "<space>", "New connection"}));
    // Neither the flexible space nor "stray" reaches the delegate.
    EXPECT_EQ(delegate.asked, (std::vector<std::string>{"sidebar insert", "new insert"}));
    // The frame stays the content's: the toolbar goes above it.
    EXPECT_TRUE(YEqualRects(window->frame(), YRect{100, 200, 600, 300}));
    EXPECT_EQ(window->contentView()->frame().height, 300);
    driver->click(delegate.buttons["new"].get());
    EXPECT_EQ(delegate.clicked, (std::vector<std::string>{"new"}));

    toolbar->setVisible(false);
    driver->settle();
    // A hidden toolbar reads as an empty list, not as its former items.
    EXPECT_TRUE(driver->toolbar(window.get()).empty());
    toolbar->setVisible(true);
    driver->settle();
    EXPECT_EQ(driver->toolbar(window.get()).size(), 3u);
    // Made once: showing again asks the delegate for nothing new.
    EXPECT_EQ(delegate.asked.size(), 2u);
    window->close();
}

INSTANTIATE_TEST_SUITE_P(Backends, ToolbarScenario, testing::Values(&makeFakeRoleDriver, &makeQtRoleDriver), HVRoleScenarioName);
