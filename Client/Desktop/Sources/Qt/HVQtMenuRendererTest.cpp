// A window's menu bar rendered from its model: a menu made anew in the same shape (a viewer's
// menus at each of its updates) and repeated validations keep the rendering, showing the new
// items' states and sending their actions; a change of shape rebuilds it, and the rebuild deletes
// the menus it replaces.

#include "Client/Desktop/Sources/Qt/HVQtMenuRenderer.h"

#include "Client/Desktop/Sources/Models/UI/HVResponder.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <memory>

namespace {

YSmartPtr<YString> text(const char* utf8) { return YString::stringWithUTF8String(utf8); }

// Knows "zoomFit:" while allowed to, and records whom it performed it for.
class ZoomResponder : public HVResponder {
public:
    bool performAction(std::string_view selector, YObject* sender) override
    {
        if (selector != "zoomFit:") return false;
        senders.push_back(sender);
        return true;
    }
    bool validateAction(std::string_view selector, bool* enabled) const override
    {
        if (selector != "zoomFit:") return false;
        *enabled = allowed;
        return true;
    }
    bool allowed = true;
    std::vector<YObject*> senders;
};

// The window's own View menu as a viewer makes it at each update: the title of its first item
// tells them apart.
YSmartPtr<HVMenu> viewMenu(const char* fitTitle, int extraItems = 0)
{
    YSmartPtr<HVMenu> view = YMake<HVMenu>(text("View").get());
    view->addItem(YMake<HVMenuItem>(text(fitTitle).get(), "zoomFit:", "0").get());
    view->addItem(HVMenuItem::separatorItem().get());
    YSmartPtr<HVMenu> scale = YMake<HVMenu>(text("Scale").get());
    scale->addItem(YMake<HVMenuItem>(text("Half").get(), "scaleHalf:", "").get());
    YSmartPtr<HVMenuItem> scaleItem = YMake<HVMenuItem>(text("Scale").get(), "", "");
    scaleItem->setSubmenu(scale.get());
    view->addItem(scaleItem.get());
    for (int i = 0; i < extraItems; ++i) view->addItem(YMake<HVMenuItem>(text("Extra").get(), "extra:", "").get());
    return view;
}

class QtMenuRenderer : public ::testing::Test {
protected:
    void SetUp() override
    {
        halvane::test::ensureQtApplication();
        bar_ = std::make_unique<QMenuBar>();
        main_ = YMake<HVMenu>(text("Main").get());
        for (const char* title : {"Halvane", "View"}) {
            YSmartPtr<HVMenu> submenu = YMake<HVMenu>(text(title).get());
            submenu->addItem(YMake<HVMenuItem>(text("Placeholder").get(), "", "").get());
            YSmartPtr<HVMenuItem> top = YMake<HVMenuItem>(text(title).get(), "", "");
            top->setSubmenu(submenu.get());
            main_->addItem(top.get());
        }
        own_ = viewMenu("Zoom to Fit");
        renderer_ = new HVQtMenuRenderer(
            main_.get(), bar_.get(), [this]() -> HVResponder* { return responder_.get(); },
            [this](int64_t index) { return index == 1 ? own_.get() : nullptr; });
    }
    // The viewer's update: a new own menu in place of the last, as the window hears of it.
    void replaceOwnMenu(YSmartPtr<HVMenu> menu)
    {
        own_ = std::move(menu);
        renderer_->substitutesChanged();
    }
    // Runs the deferred rebuild and the deletions it leaves.
    static void settle()
    {
        halvane::test::processQtPending();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QMenu* shownView() const { return bar_->actions().at(1)->menu(); }
    QAction* fitAction() const { return shownView()->actions().at(0); }

    std::unique_ptr<QMenuBar> bar_;
    YSmartPtr<HVMenu> main_;
    YSmartPtr<HVMenu> own_;
    YSmartPtr<ZoomResponder> responder_ = YMake<ZoomResponder>();
    HVQtMenuRenderer* renderer_ = nullptr;
};

} // namespace

TEST_F(QtMenuRenderer, AMenuMadeAnewInTheSameShapeOrValidatedAgainKeepsTheRenderingWithTheNewItems)
{
    settle();
    ASSERT_EQ(renderer_->rebuilds(), 1);
    QMenu* view = shownView();
    QAction* fit = fitAction();
    ASSERT_EQ(fit->text(), QStringLiteral("Zoom to Fit"));

    // Each shown frame of a busy session used to bring a new View menu and a rebuild.
    for (int update = 0; update < 200; ++update) {
        replaceOwnMenu(viewMenu(update % 2 ? "Zoom to Fit" : "Zoom to Fit Again"));
        responder_->allowed = update % 3 != 0;
        emit view->aboutToShow();
    }
    replaceOwnMenu(viewMenu("Fit Window"));
    responder_->allowed = false;
    emit view->aboutToShow();
    settle();
    EXPECT_EQ(renderer_->rebuilds(), 1);
    EXPECT_EQ(shownView(), view);
    EXPECT_EQ(fitAction(), fit);
    EXPECT_EQ(fit->text(), QStringLiteral("Fit Window"));
    EXPECT_EQ(fit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_0));
    EXPECT_FALSE(fit->isEnabled());

    // The action in place belongs to the newest item: chosen, it is that item the chain hears from.
    responder_->allowed = true;
    emit view->aboutToShow();
    EXPECT_TRUE(fit->isEnabled());
    fit->trigger();
    ASSERT_EQ(responder_->senders.size(), 1u);
    EXPECT_EQ(responder_->senders[0], own_->items()[0].get());
}

TEST_F(QtMenuRenderer, ChangesOfShapeRebuildTheBarAndDeleteTheMenusTheyReplace)
{
    settle();
    const auto menusUnderBar = [this] { return bar_->findChildren<QMenu*>().size(); };
    // Halvane and View on the bar, Scale inside View.
    ASSERT_EQ(menusUnderBar(), 3);
    for (int change = 1; change <= 50; ++change) {
        replaceOwnMenu(viewMenu("Zoom to Fit", change % 3));
        settle();
        ASSERT_EQ(renderer_->rebuilds(), 1 + change);
        ASSERT_EQ(menusUnderBar(), 3) << "after " << change << " rebuilds";
    }
    EXPECT_EQ(shownView()->actions().size(), 3 + 50 % 3);
    // A rendering replaced by another model leaves nothing of its own behind.
    delete renderer_;
    bar_->clear();
    settle();
    EXPECT_EQ(menusUnderBar(), 0);
}
