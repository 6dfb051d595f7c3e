/*
 * Builds a two-row playback panel and keeps it in step with a session. Control runs in a loop: a
 * click or a slider move becomes a named action on the viewer, and update() later brings back a
 * state dictionary from which the fields, pictures and labels are set. The click handlers leave
 * isPlaying_ and volume_ alone, so the buttons change with the next update() and not with the
 * click. The constructor must load the images, create the controls and attach the handlers in that
 * order, as the later steps use what the earlier ones made.
 */
#include "Client/Desktop/Sources/Windows/Viewer/HVPlayerPanel.h"

#include "Client/Desktop/Sources/Shell/HVPlatformHelper.h"
#include "Client/Desktop/Sources/Models/Viewer/HVViewerWithActions.h"
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"
#include "Engine/ViewerScene/Widgets/HVGLPanel.h"
#include "Engine/ViewerScene/Widgets/HVGLRoundedRectLabel.h"
#include "ZoduDideruz/Bitmap/YColor.h"
#include "ZoduDideruz/Bitmap/YFont.h"
#include "ZoduDideruz/GLToolkit/YGLButton.h"
#include "ZoduDideruz/GLToolkit/YGLLayouterQueue.h"
#include "ZoduDideruz/GLToolkit/YGLLayouterStack.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLSlider.h"
#include "ZoduDideruz/GLToolkit/YGLSprite.h"
#include "ZoduDideruz/GLToolkit/YGLTextLabel.h"

#include "RizuDuvadudova/YConsole.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"

#include <cmath>

const YClassName HVPlayerPanel::kClassName = "HVPlayerPanel";

// registerImages() loads these in array order and the rest of the code asks for them by the same
// names, so a picture newly used below needs an entry here too.
const char* const HVPlayerPanel::kImageNames[18] = {
    "PPSlider",      "PPRestart",       "PPRestartHover", "PPPlay",          "PPPlayHover",      "PPPlayDisabled",
    "PPPause",       "PPPauseHover",    "PPPauseDisabled", "PPMute",         "PPMuteHover",      "PPUnmute",
    "PPUnmuteHover", "PPSliderKnob",    "PPSpeedUp",      "PPSpeedUpHover",  "PPSpeedDown",      "PPSpeedDownHover"};

namespace {

// The failure line names the step as the library's own lines do: the source and a line.
constexpr const char* kHVPlayerPanelFailSource = "Client/Desktop/Sources/Models/Viewer/HVPlayerPanel";
constexpr int kHVPlayerPanelFailLine = 62;

constexpr double kPanelMinimumWidth = 200;
constexpr double kPanelMaximumWidth = 600;
// Used as both minimum and maximum, which fixes the height while the width may range from 200 to
// 600.
constexpr double kPanelHeight = 46;
constexpr double kRowMargin = 10;
constexpr double kFirstRowHeight = 22;
constexpr float kPanelCornerRadius = 4;
// On a scale of 255 this is 153 / 255 = 0.6, a black that lets the scene show through.
constexpr uint32_t kPanelAlpha = 153;

// Null when there is no platform helper; callers pass that null on to the bitmap setters.
YSmartPtr<YBitmap> playerImage(const char* name)
{
    YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance();
    return helper ? helper->imageNamed(YStr(name).get()) : nullptr;
}

// A sprite that lines its children up in a queue. The margins take 10 from each side, so a panel
// 200 wide leaves 180 for the children.
YSmartPtr<YGLSprite> makeRow(YGLRenderManager* manager)
{
    YSmartPtr<YGLSprite> row = YGLSprite::create(manager);
    YSmartPtr<YGLLayouterQueue> layouter = YMake<YGLLayouterQueue>();
    layouter->leftMargin = kRowMargin;
    layouter->rightMargin = kRowMargin;
    layouter->alignment = 0;
    layouter->hidesOverflow = false;
    row->setLayouter(layouter.get());
    return row;
}

// Equal minimum and maximum width make a spacer that neither grows nor shrinks.
YSmartPtr<YGLSprite> makeGap(YGLRenderManager* manager, double width)
{
    YSmartPtr<YGLSprite> gap = YGLSprite::create(manager);
    gap->setMinimumSize(width, 0, 0);
    gap->setMaximumSize(width, 0, 0);
    return gap;
}

// The box has a fixed size, so a longer or shorter text does not change the space the label asks
// for in its row.
template <class Label> YSmartPtr<Label> makeLabel(YGLRenderManager* manager, double width, double height, float points)
{
    YSmartPtr<Label> label = Label::create(manager);
    label->setMinimumSize(width, height, 0);
    label->setMaximumSize(width, height, 0);
    label->setFont(YFont::systemFontOfSize(points).get());
    return label;
}

// Normal image, and its hover picture as the pressed and the hover layer.
void setButtonImages(YGLButton* button, const char* normal, const char* hover)
{
    YSmartPtr<YBitmap> hoverImage = playerImage(hover);
    button->setImageBitmap(playerImage(normal).get(), false);
    button->setSecondLayerBitmap(hoverImage.get(), false);
    button->setFourthLayerBitmap(hoverImage.get(), false);
}

// A null dictionary and a missing key both read as 0, so update() can run without a state.
float numberOrZero(YDictionary* state, const char* key)
{
    YSmartPtr<YNumber> number = state ? state->numberForKey(YStr(key).get()) : nullptr;
    return number ? number->floatValue() : 0;
}

} // namespace

// applyImages() comes last because it needs the controls from buildLayout() and runs once HiDPI is
// switched on; it sets the play and mute pictures a second time.
HVPlayerPanel::HVPlayerPanel(HVGLRenderer* renderer, HVViewerWithActions* viewer) : renderer_(renderer), viewer_(viewer)
{
    registerImages();
    buildLayout();
    wireHandlers();
    isPlaying_ = false;
    volume_ = 0;
    lastVolumeSent_ = 0;
    updatePlayButton();
    updateMuteButton();
    if (YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance()) helper->setHiDPI(true);
    applyImages();
}

// The controls are reference counted and may outlive this object, while their callback lists hold
// it as a target. Each target has to go, or a later click would call into a destroyed panel. Both
// lists are cleared on all five buttons, though only the speed buttons use tappedCallbacks.
HVPlayerPanel::~HVPlayerPanel()
{
    for (YGLButton* button : {restartButton_.get(), playButton_.get(), muteButton_.get(), speedDownButton_.get(),
                              speedUpButton_.get()}) {
        if (!button) continue;
        button->buttonClickedCallbacks.removeTarget(this);
        button->tappedCallbacks.removeTarget(this);
    }
    if (volumeSlider_) {
        volumeSlider_->valueChangingCallbacks.removeTarget(this);
        volumeSlider_->valueChangedCallbacks.removeTarget(this);
    }
}

// Answers for this class's own name and leaves every other name to the base class.
void* HVPlayerPanel::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void HVPlayerPanel::registerImages()
{
    YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance();
    if (!helper) return;
    for (const char* name : kImageNames) {
        // A negative result ends the loop, so the names after the failing one are not loaded. The
        // constructor is not told and goes on building the panel; the failure is printed only at
        // verbosity 3 or more.
        const int32_t result = helper->loadImage(YStr(name).get());
        if (result >= 0) continue;
        if (YLibraryVerbosity() > 2)
            YConsolePrint("Fail %s:%d with %d (%s)", kHVPlayerPanelFailSource, kHVPlayerPanelFailLine, result,
                          YResultMessage(result));
        return;
    }
}

void HVPlayerPanel::buildLayout()
{
    // Stays null without a renderer, and is handed to every create() call below as it is.
    YGLRenderManager* manager = renderer_ ? renderer_->renderManager() : nullptr;
    panel_ = HVGLPanel::create(manager);
    panel_->setFillColor(YColor::colorWithRGBA(0, 0, 0, kPanelAlpha).get());
    panel_->cornerRadius = kPanelCornerRadius;
    panel_->setMinimumSize(kPanelMinimumWidth, kPanelHeight, 0);
    panel_->setMaximumSize(kPanelMaximumWidth, kPanelHeight, 0);
    panel_->setLayouter(YMake<YGLLayouterStack>().get());

    YSmartPtr<YGLSprite> first = makeRow(manager);
    first->setMinimumSize(0, kFirstRowHeight, 0);
    first->setMaximumSize(0, kFirstRowHeight, 0);
    YSmartPtr<YGLSprite> second = makeRow(manager);
    panel_->addChild(first.get());
    panel_->addChild(second.get());

    // wireHandlers() attaches nothing to this slider: it displays the position that update()
    // submits, and moving it sends no action.
    positionBar_ = YGLSlider::create(manager);
    positionBar_->setFlexibleSize(true, false, false);
    first->addChild(positionBar_.get());

    restartButton_ = YGLButton::create(manager);
    playButton_ = YGLButton::create(manager);
    muteButton_ = YGLButton::create(manager);
    volumeSlider_ = YGLSlider::create(manager);
    volumeSlider_->setMinimumSize(56, 0, 0);
    volumeSlider_->setMaximumSize(56, 0, 0);
    // The one stretchable item of the second row. It takes up the spare width, from 20 to 400,
    // between the volume slider and the speed controls.
    YSmartPtr<YGLSprite> flexible = YGLSprite::create(manager);
    flexible->setMinimumSize(20, 0, 0);
    flexible->setMaximumSize(400, 0, 0);
    flexible->setFlexibleSize(true, false, false);
    speedDownButton_ = YGLButton::create(manager);
    speedLabel_ = makeLabel<HVGLRoundedRectLabel>(manager, 24, 12, 10);
    speedLabel_->setBackgroundColor(YColor::whiteColor().get());
    speedLabel_->setTextColor(YColor::blackColor().get());
    speedLabel_->cornerRadius = 3;
    speedLabel_->setText(YStr("").get());
    speedUpButton_ = YGLButton::create(manager);
    positionLabel_ = makeLabel<YGLTextLabel>(manager, 50, 14, 12);
    positionLabel_->setTextColor(YColor::whiteColor().get());
    durationLabel_ = makeLabel<YGLTextLabel>(manager, 50, 14, 12);
    durationLabel_->setTextColor(YColor::whiteColor().get());

    // Array order is the order in the row. The array also holds a reference to each gap until the
    // loop below has added it, since no field keeps the gaps.
    const YSmartPtr<YGLSceneObject> items[] = {
        restartButton_,   makeGap(manager, 20), playButton_,    makeGap(manager, 20),
        muteButton_,      makeGap(manager, 10), volumeSlider_,  flexible,
        speedDownButton_, makeGap(manager, 10), speedLabel_,    makeGap(manager, 10),
        speedUpButton_,   makeGap(manager, 20), positionLabel_, durationLabel_};
    for (const YSmartPtr<YGLSceneObject>& item : items) second->addChild(item.get());
}

void HVPlayerPanel::wireHandlers()
{
    restartButton_->buttonClickedCallbacks.addSynchronous(this, &HVPlayerPanel::restartClicked);
    playButton_->buttonClickedCallbacks.addSynchronous(this, &HVPlayerPanel::playClicked);
    muteButton_->buttonClickedCallbacks.addSynchronous(this, &HVPlayerPanel::muteClicked);
    // Both lists lead to the same handler, so the volume follows the knob during a drag and also
    // gets the final value. volumeChanged() drops the final call if it repeats the last value
    // sent.
    volumeSlider_->valueChangingCallbacks.addSynchronous(this, &HVPlayerPanel::volumeChanged);
    volumeSlider_->valueChangedCallbacks.addSynchronous(this, &HVPlayerPanel::volumeChanged);
    // Speed buttons react to a click and to a tap alike, unlike the other three buttons, which
    // listen to clicks alone.
    for (auto* list : {&speedDownButton_->buttonClickedCallbacks, &speedDownButton_->tappedCallbacks})
        list->addSynchronous(this, &HVPlayerPanel::speedDownClicked);
    for (auto* list : {&speedUpButton_->buttonClickedCallbacks, &speedUpButton_->tappedCallbacks})
        list->addSynchronous(this, &HVPlayerPanel::speedUpClicked);
}

void HVPlayerPanel::applyImages()
{
    YSmartPtr<YBitmap> slider = playerImage("PPSlider");
    positionBar_->setBitmap(slider.get());
    volumeSlider_->setBitmap(slider.get());
    if (YGLButton* knob = volumeSlider_->thumb()) knob->setImageBitmap(playerImage("PPSliderKnob").get(), false);
    // Set once here, because setButtonImages() replaces the other layers and leaves the third as
    // it is. One picture is enough: the button is disabled only when finished, and then it shows
    // the play pictures.
    playButton_->setThirdLayerBitmap(playerImage("PPPlayDisabled").get(), false);
    updatePlayButton();
    updateMuteButton();
    setButtonImages(restartButton_.get(), "PPRestart", "PPRestartHover");
    setButtonImages(speedDownButton_.get(), "PPSpeedDown", "PPSpeedDownHover");
    setButtonImages(speedUpButton_.get(), "PPSpeedUp", "PPSpeedUpHover");
}

// Finished wins over playing: with both flags set, the button shows the play picture and is
// disabled.
void HVPlayerPanel::updatePlayButton()
{
    if (!playButton_) return;
    if (isPlaying_ && !isFinished_)
        setButtonImages(playButton_.get(), "PPPause", "PPPauseHover");
    else
        setButtonImages(playButton_.get(), "PPPlay", "PPPlayHover");
    playButton_->setEnabled(!isFinished_);
}

// The picture stands for what a click will do: at volume 0.7 it is "PPMute", at 0 it is
// "PPUnmute", matching the branches of muteClicked().
void HVPlayerPanel::updateMuteButton()
{
    if (!muteButton_) return;
    if (volume_ != 0)
        setButtonImages(muteButton_.get(), "PPMute", "PPMuteHover");
    else
        setButtonImages(muteButton_.get(), "PPUnmute", "PPUnmuteHover");
}

// Takes a snapshot of the session. A null state is allowed and resets the panel: position 0, not
// playing, not finished, and null texts for the labels. The flags must be stored before
// updatePlayButton(), which reads them.
void HVPlayerPanel::update(YDictionary* state)
{
    positionBar_->submitValue(numberOrZero(state, "position"));
    isPlaying_ = state && state->boolForKey(YStr("isPlaying").get());
    isFinished_ = state && state->boolForKey(YStr("isFinished").get());
    updatePlayButton();
    // While the user drags the knob, the slider shows the drag, not the session.
    YGLRenderManager* manager = renderer_ ? renderer_->renderManager() : nullptr;
    // The pointer may be held by the knob or by the slider itself, so both count as a drag.
    // Meanwhile volume_ and the mute picture keep their old values too; the first update after the
    // release brings them up to date.
    const bool dragging = manager && manager->pointerCapture() &&
                          (manager->pointerCapture() == volumeSlider_->thumb() ||
                           manager->pointerCapture() == volumeSlider_.get());
    if (!dragging) {
        volume_ = numberOrZero(state, "volume");
        volumeSlider_->submitValue(volume_);
        updateMuteButton();
    }
    auto text = [state](const char* key) { return state ? state->stringForKey(YStr(key).get()) : nullptr; };
    speedLabel_->setText(text("speedString").get());
    positionLabel_->setText(text("positionString").get());
    durationLabel_->setText(text("durationString").get());
}

void HVPlayerPanel::restartClicked(YGLButton*)
{
    if (viewer_) viewer_->performAction("restart");
}

// Chooses by the last reported state. Two clicks with no update() between them send the same
// action twice.
void HVPlayerPanel::playClicked(YGLButton*)
{
    if (viewer_) viewer_->performAction(isPlaying_ ? "pause" : "play");
}

// Works as a toggle across updates. At volume 0.7 a click remembers 0.7 and sends 0; once update()
// has reported 0, the next click sends 0.7 again. volume_ is not set here, so the branch depends
// on what the session last reported.
void HVPlayerPanel::muteClicked(YGLButton*)
{
    if (volume_ != 0) {
        rememberedVolume_ = volume_;
        sendVolume(0);
    } else {
        sendVolume(rememberedVolume_);
    }
}

void HVPlayerPanel::volumeChanged(YGLSlider* slider)
{
    const float value = slider ? slider->value() : 0;
    // Zero is not remembered, so unmuting after a drag to the bottom has a level to return to.
    // Moving through 0.5 and 0.2 to 0 leaves 0.2 here. This stands before the duplicate check so
    // that a repeated value is remembered as well.
    if (value > 0) rememberedVolume_ = value;
    // Filters repeats, not small moves: neighbouring floats around 0.5 differ by some 3e-8 or
    // more, well above this limit.
    if (std::fabs(value - lastVolumeSent_) <= 1e-10) return;
    // Recorded before sending, so a nested call with the same value would stop at the check above.
    lastVolumeSent_ = value;
    sendVolume(value);
}

void HVPlayerPanel::speedDownClicked(YGLButton*)
{
    if (viewer_) viewer_->performAction("speedDown");
}

void HVPlayerPanel::speedUpClicked(YGLButton*)
{
    if (viewer_) viewer_->performAction("speedUp");
}

// Common exit for the slider and the mute button. Without a viewer the value is dropped, and
// neither volume_ nor lastVolumeSent_ is touched here.
void HVPlayerPanel::sendVolume(float volume)
{
    if (viewer_) viewer_->performAction("volumeSet", YNumber::numberWithFloat(volume).get());
}
