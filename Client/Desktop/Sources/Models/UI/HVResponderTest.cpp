// The responder chain when a part of it goes away: a window's controller released while the
// window lives on, a menu item's target released while a menu still shows the item. What is gone
// is never reached: validation and actions go on along what is left, to the application.

#include "Client/Desktop/Sources/Models/UI/HVResponder.h"

#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVMenu.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Knows "closeAll:" and writes down what it performed; a second "closeAll:" finds it disabled.
class Controller : public HVResponder {
public:
    explicit Controller(std::vector<std::string>* performed) : performed_(performed) {}
    bool performAction(std::string_view selector, YObject*) override
    {
        if (selector != "closeAll:") return false;
        performed_->emplace_back(selector);
        return true;
    }
    bool validateAction(std::string_view selector, bool* enabled) const override
    {
        if (selector != "closeAll:") return false;
        *enabled = true;
        return true;
    }

private:
    std::vector<std::string>* performed_;
};

class HVResponderTest : public testing::Test {
protected:
    void SetUp() override
    {
        backend = HVFakeBackend::install();
        backend->setScreens({HVScreen{{0, 0, 1600, 1000}, {0, 0, 1600, 1000}, 1}});
        window = YMake<HVUIWindow>(YRect{0, 0, 300, 200});
        window->setContentView(YMake<HVView>(YRect{0, 0, 300, 200}).get());
        controller = YMake<Controller>(&performed);
        window->setNextResponder(controller.get());
    }
    void TearDown() override
    {
        window = nullptr;
        controller = nullptr;
        HVUIBackend::setShared(nullptr);
    }

    YSmartPtr<HVFakeBackend> backend;
    YSmartPtr<HVUIWindow> window;
    YSmartPtr<Controller> controller;
    std::vector<std::string> performed;
};

} // namespace

TEST_F(HVResponderTest, AControllerGoneFromTheChainIsNeverReached)
{
    HVView* content = window->contentView();
    ASSERT_EQ(window->nextResponder(), controller.get());
    EXPECT_TRUE(content->validateAlongChain("closeAll:"));
    EXPECT_TRUE(content->tryToPerform("closeAll:", nullptr));
    EXPECT_EQ(performed.size(), 1u);

    // The window outlives its controller (another holds it, as a tab group or a sheet does).
    controller = nullptr;
    EXPECT_EQ(window->nextResponder(), HVApplication::shared());
    EXPECT_FALSE(content->validateAlongChain("closeAll:"));
    EXPECT_FALSE(content->tryToPerform("closeAll:", nullptr));
    EXPECT_EQ(performed.size(), 1u);
    // The window's own actions still answer.
    EXPECT_TRUE(content->validateAlongChain("performClose:"));
}

TEST_F(HVResponderTest, AMenuItemWhoseTargetIsGoneAsksTheChain)
{
    YSmartPtr<HVMenu> menu = YMake<HVMenu>(YString::stringWithUTF8String("Actions").get());
    YSmartPtr<HVMenuItem> item = YMake<HVMenuItem>(YString::stringWithUTF8String("Close All").get(), "closeAll:", "w");
    YSmartPtr<HVMenuItem> close = YMake<HVMenuItem>(YString::stringWithUTF8String("Close").get(), "performClose:", "");
    menu->addItem(item.get());
    menu->addItem(close.get());
    {
        std::vector<std::string> targetPerformed;
        YSmartPtr<Controller> target = YMake<Controller>(&targetPerformed);
        item->setTarget(target.get());
        close->setTarget(target.get());
        menu->update(window->firstResponder());
        EXPECT_TRUE(item->isEnabled());
        EXPECT_FALSE(close->isEnabled());
        EXPECT_TRUE(menu->performItemAction(item.get(), window->firstResponder()));
        EXPECT_EQ(targetPerformed.size(), 1u);
    }
    // The target went while the menu still shows its items: they ask the window's chain now.
    EXPECT_EQ(item->target(), nullptr);
    menu->update(window->firstResponder());
    EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(close->isEnabled());
    EXPECT_TRUE(menu->performItemAction(item.get(), window->firstResponder()));
    EXPECT_EQ(performed.size(), 1u);
    // And with the window's controller gone too, nobody knows the item's action.
    controller = nullptr;
    menu->update(window->firstResponder());
    EXPECT_FALSE(item->isEnabled());
    EXPECT_FALSE(menu->performItemAction(item.get(), window->firstResponder()));
}

// What a destructor does (a controller's releases its window, the window's going changes the key
// window and menus are validated) finds its weak references already null.
TEST_F(HVResponderTest, AResponderIsGoneForItsWeakReferencesWhileItsDestructorsRun)
{
    struct Record {
        HVResponder::Weak weak;
        bool destroyed = false;
        HVResponder* seenInDestructor = nullptr;
    } record;
    class Dying : public HVResponder {
    public:
        explicit Dying(Record* record) : record_(record) {}
        ~Dying() override
        {
            record_->destroyed = true;
            record_->seenInDestructor = record_->weak.get();
        }

    private:
        Record* record_;
    };
    YSmartPtr<HVResponder> dying = YMake<Dying>(&record);
    record.weak = dying.get();
    HVResponder::Weak copy = record.weak;
    EXPECT_EQ(copy.get(), dying.get());
    dying = nullptr;
    ASSERT_TRUE(record.destroyed);
    EXPECT_EQ(record.seenInDestructor, nullptr);
    EXPECT_EQ(copy.get(), nullptr);
    EXPECT_EQ(HVResponder::Weak(nullptr).get(), nullptr);
}
