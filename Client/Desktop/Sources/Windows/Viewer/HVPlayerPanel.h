#pragma once
// The controls of a recording's playback, drawn in the viewer's scene: restart, play or pause,
// mute with a volume slider, slower and faster around the speed, the position and the length as
// text, and a position bar. Clicks become named viewer actions ("restart", "play", "pause",
// "volumeSet", "speedDown", "speedUp"); the player state the viewer hands back through update is
// all the panel shows. It plays nothing itself.
//
// Main thread only; property changes go through the render manager's transactions.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YSmartPtr.h"

class HVGLPanel;
class HVGLRenderer;
class HVGLRoundedRectLabel;
class HVViewerWithActions;
class YDictionary;
class YGLButton;
class YGLControl;
class YGLSlider;
class YGLTextLabel;

class HVPlayerPanel : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // Names of the pictures, in the order they are registered.
    static const char* const kImageNames[18];

    HVPlayerPanel(HVGLRenderer* renderer, HVViewerWithActions* viewer);
    ~HVPlayerPanel() override;
    void* cast(YClassName name) const override;

    // The player state: "isPlaying", "isFinished", "volume", "speedString", "position",
    // "positionString", "durationString"; a missing number counts as 0.
    void update(YDictionary* state);

    HVGLPanel* panel() const { return panel_.get(); }
    YGLSlider* positionBar() const { return positionBar_.get(); }
    YGLButton* restartButton() const { return restartButton_.get(); }
    YGLButton* playButton() const { return playButton_.get(); }
    YGLButton* muteButton() const { return muteButton_.get(); }
    YGLSlider* volumeSlider() const { return volumeSlider_.get(); }
    YGLButton* speedDownButton() const { return speedDownButton_.get(); }
    HVGLRoundedRectLabel* speedLabel() const { return speedLabel_.get(); }
    YGLButton* speedUpButton() const { return speedUpButton_.get(); }
    YGLTextLabel* positionLabel() const { return positionLabel_.get(); }
    YGLTextLabel* durationLabel() const { return durationLabel_.get(); }
    bool isPlaying() const { return isPlaying_; }
    bool isFinished() const { return isFinished_; }
    float volume() const { return volume_; }

private:
    // Asks the platform helper for every picture; the first failure ends the list, logged.
    static void registerImages();
    void buildLayout();
    void wireHandlers();
    void applyImages();
    void updatePlayButton();
    void updateMuteButton();
    void restartClicked(YGLButton* button);
    void playClicked(YGLButton* button);
    void muteClicked(YGLButton* button);
    void volumeChanged(YGLSlider* slider);
    void speedDownClicked(YGLButton* button);
    void speedUpClicked(YGLButton* button);
    void sendVolume(float volume);

    YSmartPtr<HVGLRenderer> renderer_;
    YSmartPtr<HVViewerWithActions> viewer_;
    YSmartPtr<HVGLPanel> panel_;
    YSmartPtr<YGLSlider> positionBar_;
    YSmartPtr<YGLButton> restartButton_;
    YSmartPtr<YGLButton> playButton_;
    YSmartPtr<YGLButton> muteButton_;
    YSmartPtr<YGLSlider> volumeSlider_;
    YSmartPtr<YGLButton> speedDownButton_;
    YSmartPtr<HVGLRoundedRectLabel> speedLabel_;
    YSmartPtr<YGLButton> speedUpButton_;
    YSmartPtr<YGLTextLabel> positionLabel_;
    YSmartPtr<YGLTextLabel> durationLabel_;
    bool isPlaying_ = false;
    bool isFinished_ = false;
    float volume_ = 0;
    float rememberedVolume_ = 0;
    float lastVolumeSent_ = 0;
};
