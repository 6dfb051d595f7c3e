// The recording player panel in a real viewer scene on Mesa's off-screen context: its frame and
// rows as laid out, the looks that follow the player state, the actions its controls send, the
// volume slider's drag, and pictures of it playing, paused, muted and finished.

#include "Client/Desktop/Sources/Windows/Viewer/HVPlayerPanel.h"

#include "Client/Desktop/Sources/Shell/HVPlatformHelper.h"
#include "Client/Desktop/Sources/Models/Viewer/ViewerTestSupport.h"
#include "Engine/ViewerScene/Layers/HVGLRendererSceneTestSupport.h"
#include "Engine/ViewerScene/Widgets/HVGLPanel.h"
#include "Engine/ViewerScene/Widgets/HVGLRoundedRectLabel.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/Bitmap/YColor.h"
#include "ZoduDideruz/GLToolkit/YGLButton.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLSlider.h"
#include "ZoduDideruz/GLToolkit/YGLSprite.h"
#include "ZoduDideruz/GLToolkit/YGLTextLabel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace halvane::test;

namespace {

// The viewer's concrete half, recording the actions with their argument instead of acting.
class PlayerActionsViewer : public ViewerModelViewer {
public:
    using ViewerModelViewer::ViewerModelViewer;
    using HVViewerWithActions::performAction;
    void performAction(const YString* action, YObject* param) override
    {
        std::string text = YUTF8OrEmpty(action);
        if (const YNumber* number = YCastPtr<YNumber>(param)) text += " " + std::to_string(number->floatValue()).substr(0, 4);
        actions.push_back(text);
    }
    std::vector<std::string> take()
    {
        std::vector<std::string> taken;
        taken.swap(actions);
        return taken;
    }
    std::vector<std::string> actions;
};

YSmartPtr<YMutableDictionary> playerState(bool playing, bool finished, float volume, const char* speed = "1x",
                                          float position = 0.25f, const char* at = "02:05", const char* length = "08:20")
{
    YSmartPtr<YMutableDictionary> state = YMutableDictionary::dictionary();
    state->setBoolForKey(playing, YStr("isPlaying").get());
    state->setBoolForKey(finished, YStr("isFinished").get());
    state->setObjectForKey(YNumber::numberWithFloat(volume).get(), YStr("volume").get());
    state->setObjectForKey(YNumber::numberWithFloat(position).get(), YStr("position").get());
    state->setObjectForKey(YStr(speed).get(), YStr("speedString").get());
    state->setObjectForKey(YStr(at).get(), YStr("positionString").get());
    state->setObjectForKey(YStr(length).get(), YStr("durationString").get());
    return state;
}

class PlayerPanelTest : public RendererSceneFixture {
protected:
    void SetUp() override
    {
        testHome();
        start(800, 300);
        showDesktop(800, 300);
        panel = YMake<HVPlayerPanel>(renderer.get(), viewer.get());
        renderer->setPanel(panel->panel());
        frames(3);
    }
    void TearDown() override
    {
        if (renderer) renderer->setPanel(nullptr);
        panel = nullptr;
        RendererSceneFixture::TearDown();
    }
    void show(YDictionary* state)
    {
        panel->update(state);
        frames(3);
    }
    static YSmartPtr<YBitmap> image(const char* name)
    {
        return HVPlatformHelper::instance()->imageNamed(YStr(name).get());
    }
    // The button shows the picture, with its hover picture as the pressed and the hover layer.
    static void expectLook(YGLButton* button, const char* normal, const char* hover)
    {
        ASSERT_TRUE(image(normal)) << normal;
        EXPECT_EQ(button->imageBitmap(false).get(), image(normal).get()) << normal;
        EXPECT_EQ(button->secondLayerBitmap(false).get(), image(hover).get()) << hover;
        EXPECT_EQ(button->fourthLayerBitmap(false).get(), image(hover).get()) << hover;
    }
    std::string screenshot(const std::string& name)
    {
        frames(2);
        return writeReadBack(name, readBack(), pixelsWide, pixelsHigh);
    }

    YSmartPtr<ViewerModelDelegate> delegate = YMake<ViewerModelDelegate>();
    YSmartPtr<PlayerActionsViewer> viewer = YMake<PlayerActionsViewer>(delegate.get());
    YSmartPtr<HVPlayerPanel> panel;
};

TEST_F(PlayerPanelTest, ThePanelAndItsRowsFollowTheLayoutTable)
{
    HVGLPanel* root = panel->panel();
    ASSERT_TRUE(root->fillColor());
    EXPECT_EQ(root->fillColor()->alpha(), 153u);
    EXPECT_EQ(root->cornerRadius, 4.0f);
    // At most 600 wide in an 800-point view, 46 high, centred 16 points above the bottom.
    const YRect frame = root->appliedFrame();
    EXPECT_TRUE(YEqualRects(frame, {100, 16, 600, 46})) << frame.x << " " << frame.y << " " << frame.width << "x" << frame.height;
    auto* second = static_cast<YGLSprite*>(panel->restartButton()->parent().get());
    auto* first = static_cast<YGLSprite*>(panel->positionBar()->parent().get());
    EXPECT_EQ(first->appliedFrame().height, 22);
    // The position bar takes row 1 between its margins.
    EXPECT_EQ(panel->positionBar()->appliedFrame().x, 10);
    EXPECT_EQ(panel->positionBar()->appliedFrame().width, 580);
    const auto x = [](YGLSprite* object) { return object->appliedFrame().x; };
    const auto right = [](YGLSprite* object) { return object->appliedFrame().x + object->appliedFrame().width; };
    EXPECT_EQ(x(panel->restartButton()), 10);
    EXPECT_EQ(x(panel->playButton()), right(panel->restartButton()) + 20);
    EXPECT_EQ(x(panel->muteButton()), right(panel->playButton()) + 20);
    EXPECT_EQ(x(panel->volumeSlider()), right(panel->muteButton()) + 10);
    EXPECT_EQ(panel->volumeSlider()->appliedFrame().width, 56);
    EXPECT_EQ(x(panel->speedLabel()), right(panel->speedDownButton()) + 10);
    EXPECT_EQ(panel->speedLabel()->appliedFrame().width, 24);
    EXPECT_EQ(panel->speedLabel()->appliedFrame().height, 12);
    EXPECT_EQ(x(panel->speedUpButton()), right(panel->speedLabel()) + 10);
    EXPECT_EQ(x(panel->positionLabel()), right(panel->speedUpButton()) + 20);
    EXPECT_EQ(panel->positionLabel()->appliedFrame().width, 50);
    EXPECT_EQ(panel->durationLabel()->appliedFrame().height, 14);
    EXPECT_EQ(x(panel->durationLabel()), right(panel->positionLabel()));
    // The flexible gap takes what is left, so the last label ends at the right margin.
    EXPECT_EQ(right(panel->durationLabel()), second->appliedFrame().width - 10);
    // A narrow view keeps the panel at its 200-point minimum.
    renderer->setFrame(1, 1, 1, {0, 0, 150, 300});
    frames(3);
    EXPECT_EQ(root->appliedFrame().width, 200);
    EXPECT_EQ(root->appliedFrame().height, 46);
}

TEST_F(PlayerPanelTest, ThePlayButtonFollowsPlayingAndFinished)
{
    struct Case {
        bool playing, finished;
        const char *normal, *hover, *click;
    };
    const Case cases[] = {
        {false, false, "PPPlay", "PPPlayHover", "play"},
        {true, false, "PPPause", "PPPauseHover", "pause"},
        // Finished wins over a playing flag still set: the play look, and no click.
        {true, true, "PPPlay", "PPPlayHover", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.normal + std::string(c.finished ? " finished" : ""));
        show(playerState(c.playing, c.finished, 1).get());
        expectLook(panel->playButton(), c.normal, c.hover);
        EXPECT_EQ(panel->playButton()->thirdLayerBitmap(false).get(), image("PPPlayDisabled").get());
        EXPECT_EQ(panel->playButton()->isEnabledApplied(), !c.finished);
        viewer->take();
        panel->playButton()->click();
        if (c.click) EXPECT_EQ(viewer->take(), std::vector<std::string>{c.click});
    }
}

TEST_F(PlayerPanelTest, TheStateFillsTheLabelsAndABareStateEmptiesThem)
{
    show(playerState(true, false, 1, "1/4x", 0.5f, "1:02:05", "2:00:00").get());
    EXPECT_EQ(std::string(YUTF8OrEmpty(panel->speedLabel()->text().get())), "1/4x");
    EXPECT_EQ(std::string(YUTF8OrEmpty(panel->positionLabel()->text().get())), "1:02:05");
    EXPECT_EQ(std::string(YUTF8OrEmpty(panel->durationLabel()->text().get())), "2:00:00");
    EXPECT_FLOAT_EQ(panel->positionBar()->value(), 0.5f);
    show(YMutableDictionary::dictionary().get());
    EXPECT_FALSE(panel->speedLabel()->text());
    EXPECT_FALSE(panel->positionLabel()->text());
    EXPECT_FLOAT_EQ(panel->positionBar()->value(), 0);
    EXPECT_EQ(panel->volume(), 0);
    expectLook(panel->muteButton(), "PPUnmute", "PPUnmuteHover");
}

TEST_F(PlayerPanelTest, MuteSendsZeroAndTheRememberedVolumeBack)
{
    // Nothing remembered yet: unmuting at 0 sends 0.
    panel->muteButton()->click();
    EXPECT_EQ(viewer->take(), std::vector<std::string>{"volumeSet 0.00"});
    show(playerState(true, false, 0.7f).get());
    expectLook(panel->muteButton(), "PPMute", "PPMuteHover");
    panel->muteButton()->click();
    EXPECT_EQ(viewer->take(), std::vector<std::string>{"volumeSet 0.00"});
    // The panel's volume changes only with the state that follows.
    EXPECT_FLOAT_EQ(panel->volume(), 0.7f);
    show(playerState(true, false, 0).get());
    expectLook(panel->muteButton(), "PPUnmute", "PPUnmuteHover");
    panel->muteButton()->click();
    EXPECT_EQ(viewer->take(), std::vector<std::string>{"volumeSet 0.70"});
}

TEST_F(PlayerPanelTest, DraggingTheVolumeSendsEachValueOnceAndAStateDoesNotMoveIt)
{
    show(playerState(true, false, 0.2f).get());
    YGLSlider* slider = panel->volumeSlider();
    renderer->renderManager()->setPointerCapture(slider->thumb());
    for (float value : {0.3f, 0.3f, 0.5f}) {
        slider->setValueChanging(value);
        frames(1);
    }
    show(playerState(true, false, 0.9f).get());
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);
    EXPECT_FLOAT_EQ(panel->volume(), 0.2f);
    slider->setValueCommitted(0.5f);
    renderer->renderManager()->setPointerCapture(nullptr);
    EXPECT_EQ(viewer->take(), (std::vector<std::string>{"volumeSet 0.30", "volumeSet 0.50"}));
    // The drag's last value is remembered for unmuting.
    show(playerState(true, false, 0).get());
    EXPECT_FLOAT_EQ(slider->value(), 0);
    panel->muteButton()->click();
    EXPECT_EQ(viewer->take(), std::vector<std::string>{"volumeSet 0.50"});
}

TEST_F(PlayerPanelTest, RestartAndTheSpeedButtonsSendTheirActions)
{
    panel->restartButton()->click();
    panel->speedDownButton()->click();
    panel->speedDownButton()->tappedCallbacks.call(panel->speedDownButton());
    panel->speedUpButton()->click();
    panel->speedUpButton()->tappedCallbacks.call(panel->speedUpButton());
    EXPECT_EQ(viewer->take(),
              (std::vector<std::string>{"restart", "speedDown", "speedDown", "speedUp", "speedUp"}));
    expectLook(panel->restartButton(), "PPRestart", "PPRestartHover");
    expectLook(panel->speedDownButton(), "PPSpeedDown", "PPSpeedDownHover");
    expectLook(panel->speedUpButton(), "PPSpeedUp", "PPSpeedUpHover");
    EXPECT_EQ(panel->positionBar()->bitmap().get(), image("PPSlider").get());
    EXPECT_EQ(panel->volumeSlider()->thumb()->imageBitmap(false).get(), image("PPSliderKnob").get());
}

TEST_F(PlayerPanelTest, Screenshots)
{
    const struct {
        const char* name;
        bool playing, finished;
        float volume;
    } states[] = {{"PlayerPanelPlaying", true, false, 0.7f},
                  {"PlayerPanelPaused", false, false, 0.7f},
                  {"PlayerPanelMuted", true, false, 0},
                  {"PlayerPanelFinished", true, true, 0.7f}};
    for (const auto& s : states) {
        show(playerState(s.playing, s.finished, s.volume, "2x", s.finished ? 1.0f : 0.25f,
                         s.finished ? "08:20" : "02:05", "08:20")
                 .get());
        panel->panel()->showAndScheduleHide();
        const std::string path = screenshot(s.name);
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
    }
}

} // namespace
