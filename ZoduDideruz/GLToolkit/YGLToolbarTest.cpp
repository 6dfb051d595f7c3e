#include "ZoduDideruz/GLToolkit/YGLToolbar.h"

#include "ZoduDideruz/GLToolkit/GLToolkitTestSupport.h"
#include "ZoduDideruz/GLToolkit/YGLLayouterQueue.h"
#include "ZoduDideruz/GLToolkit/YGLMouseEvent.h"
#include "ZoduDideruz/GLToolkit/YGLTapEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ToolbarRecorder : public YObject {
public:
    explicit ToolbarRecorder(std::vector<std::string>* log) : log(log) {}
    void doubleTapped(YGLToolbar*) { log->push_back("double tap"); }
    void overflow(YGLToolbar*, bool shown) { log->push_back(shown ? "overflow shown" : "overflow hidden"); }
    std::vector<std::string>* log;
};

class YGLToolbarTest : public halvane::test::RenderManagerFixture {
protected:
    void SetUp() override
    {
        RenderManagerFixture::SetUp();
        toolbar = YGLToolbar::create(manager.get());
        toolbar->setFrame({0, 0, 100, 20});
        queue = YMake<YGLLayouterQueue>();
        queue->leftMargin = 10;
        queue->rightMargin = 10;
        queue->spacing = 5;
        toolbar->setLayouter(queue.get());
        recorder = YMake<ToolbarRecorder>(&log);
        toolbar->doubleTapCallbacks.addSynchronous(recorder.get(), &ToolbarRecorder::doubleTapped);
        toolbar->overflowCallbacks.addSynchronous(recorder.get(), &ToolbarRecorder::overflow);
        more = YGLSprite::create(manager.get());
        more->setFrame({0, 0, 15, 10});
        toolbar->setOverflowContent(more.get());
    }
    void addItems(int count)
    {
        for (int i = 0; i < count; ++i) {
            items.push_back(YGLSprite::create(manager.get()));
            items.back()->setFrame({0, 0, 20, 20});
            toolbar->addChild(items.back().get());
        }
    }
    std::vector<std::string> takeLog() { return std::exchange(log, {}); }

    YSmartPtr<YGLToolbar> toolbar;
    YSmartPtr<YGLLayouterQueue> queue;
    YSmartPtr<YGLSprite> more;
    std::vector<YSmartPtr<YGLSprite>> items;
    YSmartPtr<ToolbarRecorder> recorder;
    std::vector<std::string> log;
};

TEST_F(YGLToolbarTest, TheOverflowContentComesRightAlignedWhenTheItemsDoNotFitAndGoesWhenTheyDo)
{
    addItems(3);
    toolbar->layout();
    EXPECT_FALSE(more->isVisible());
    EXPECT_EQ(takeLog(), std::vector<std::string>{});

    addItems(2);
    toolbar->layout();
    EXPECT_TRUE(more->isVisible());
    YRect placed = more->frame();
    EXPECT_EQ(placed.x, 85);
    EXPECT_EQ(placed.y, 5);
    EXPECT_EQ(placed.width, 15);
    // The room it takes is kept free: 80 - 15 leaves two items.
    EXPECT_TRUE(items[1]->isShownByLayout());
    EXPECT_FALSE(items[2]->isShownByLayout());
    toolbar->layout();
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"overflow shown"}));

    toolbar->removeChild(items[4].get());
    toolbar->removeChild(items[3].get());
    toolbar->layout();
    toolbar->layout();
    EXPECT_FALSE(more->isVisible());
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"overflow hidden"}));

    // Replacing it takes the old one out of the children; the new one starts hidden.
    YSmartPtr<YGLSprite> other = YGLSprite::create(manager.get());
    toolbar->setOverflowContent(other.get());
    frame();
    EXPECT_EQ(more->appliedParent(), nullptr);
    EXPECT_EQ(other->appliedParent(), toolbar.get());
    EXPECT_FALSE(other->isVisibleApplied());
}

TEST_F(YGLToolbarTest, OnlyADoubleTapIsReportedAndMouseInputStopsHere)
{
    for (int64_t taps : {1, 2, 3})
        toolbar->handleEvent(YGLTapEvent::create(1, taps, 5, 5).get());
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"double tap"}));
    YSmartPtr<YGLMouseEvent> click = YGLMouseEvent::createLeftDown(5, 5);
    toolbar->handleMouseEvent(click.get());
    EXPECT_FALSE(click->passOn);
}

} // namespace
