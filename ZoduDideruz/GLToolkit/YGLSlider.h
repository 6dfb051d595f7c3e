#pragma once
// The toolkit's horizontal slider: a bar whose track shows the filled look (the bitmap's left
// half) up to the value and the empty look (its right half) after it, and a thumb button, a child
// that takes no events itself, that the user drags with a finger or the mouse. The value (key 26)
// is a fraction from 0 to 1, clamped when submitted; key 27 inverts the displayed fraction.
//
// A touch within 12 points of the thumb, or a press on it, starts a drag (the mouse holding the
// pointer capture); a press on the track commits the value under the pointer and starts a drag
// when the thumb then lies under it. While dragging each move submits the value and fires the
// value-changing list; the end of the drag commits the last pointer's value and fires the
// value-changed list once. Every applied value fires the value-applied list. A disabled slider
// still fires its control's press callbacks but never moves.

#include "ZoduDideruz/GLToolkit/YGLBar.h"
#include "ZoduDideruz/GLToolkit/YGLButton.h"

#include "RizuDuvadudova/YIntSize.h"


class YGLSlider : public YGLBar {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kValueKey = 26;
    static constexpr int32_t kInvertedKey = 27;
    static constexpr double kTouchSlop = 12.0;

    static YSmartPtr<YGLSlider> create(YGLRenderManager* manager);
    YGLSlider() = default;
    ~YGLSlider() override;
    void* cast(YClassName name) const override;

    bool setValueForProperty(YObject* value, int32_t key) override;
    YSmartPtr<YObject> valueForProperty(int32_t key) const override;
    void setDefaultsFromRenderManager(YGLRenderManager* manager) override;
    // At least as large as the thumb.
    YGLLayoutBox computeLayoutBox() override;
    YGLMatrix4 prepare(YGLPrepareInfo* info) override;
    void render(YGLRenderInfo* info) override;
    // As a plain sprite: the track follows the prepare pass.
    void applyFrame(YRect frame) override;
    void applyBitmap(YBitmap* bitmap) override;
    void applyAlpha(float alpha) override;
    void setEnabledDirect(bool enabled) override;
    void handleTouchEvent(YGLMultiTouchEvent* event) override;
    void handleMouseEvent(YGLMouseEvent* event) override;
    void pointerCaptureEnded(YGLSceneObject* newCapturer) override;

    // While dragging: submit, then the value-changing list.
    virtual void setValueChanging(float fraction);
    // A drag's end or a track click: submit, then the value-changed list.
    virtual void setValueCommitted(float fraction);
    // Where the thumb of that size sits for the displayed fraction, from the frame's origin.
    virtual YPoint thumbOffset(YIntSize thumbSize, float fraction);
    // The applied value: store, then the value-applied list.
    virtual void setValueDirect(float value);

    float value() const;
    // Clamped to [0, 1].
    void submitValue(float fraction);
    // Not clamped.
    void animateValue(float fraction, float duration, float delay);
    float scaledValue() const { return minimum_ + (maximum_ - minimum_) * value(); }
    void setScaledValue(float value) { submitValue((value - minimum_) / (maximum_ - minimum_)); }
    void animateScaledValue(float value, float duration, float delay)
    {
        animateValue((value - minimum_) / (maximum_ - minimum_), duration, delay);
    }
    bool isInverted() const;
    void setInverted(bool inverted);
    float appliedValue() const { return value_; }
    bool isInvertedApplied() const { return inverted_; }
    bool isDragging() const { return dragging_; }
    YGLButton* thumb() const { return thumb_.get(); }

    // The fraction a point in the view stands for (inverted when the slider is).
    float fractionAt(YPoint point) const;
    // The 80 floats of the track.
    void trackVertices(float out[80]) const;

    YCallback<YGLSlider*> valueChangingCallbacks;
    YCallback<YGLSlider*> valueChangedCallbacks;
    YCallback<YGLSlider*> valueAppliedCallbacks;

protected:
    void rebuildGeometry() override {}
    // Takes the thumb, the track model and the slices, after the caller attached the slider.
    void makeThumbAndTrack(YGLRenderManager* manager);
    // The displayed fraction of the applied value.
    float displayedFraction() const { return inverted_ ? 1 - value_ : value_; }
    YIntSize thumbSize() const;
    void fireSlider(YCallback<YGLSlider*>& callbacks);

private:
    void startDrag(bool mouse);
    void endDrag(float fraction);
    // The thumb's inset into the track: half its width across, its height over the track's.
    YPoint thumbInset() const;

    YSmartPtr<YGLButton> thumb_;
    float value_ = 0;
    float minimum_ = 0;
    float maximum_ = 1;
    bool inverted_ = false;
    bool dragging_ = false;
};
