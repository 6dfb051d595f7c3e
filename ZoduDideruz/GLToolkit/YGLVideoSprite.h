#pragma once
// A sprite that shows decoded video pictures. Each back end supplies one kind, registered in
// the class factory under this name; create keeps the first that can draw with the context.
// Samples arrive as property 25 and are applied on the drawing thread, where the kind turns
// them into textures and draws them with a colour-converting effect, optionally taking the
// alpha from a separate plane (the sprite's own texture).
//
// Keys: 21 a stored integer, 22 an effect key handed to setEffectForKey (not stored), 23 the
// video rectangle (a YGLYIntRectValue, source pixels shown), 24 the alpha-plane flag, 25 a
// sample (a YMediaSample, not stored).

#include "ZoduDideruz/GLToolkit/YGLSprite.h"
#include "ZoduDideruz/GLToolkit/YGLTexture.h"

#include "RizuDuvadudova/YIntRect.h"

class YGLContext;
class YMediaSample;

class YGLVideoSprite : public YGLSprite {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kNumberKey = 21;
    static constexpr int32_t kEffectForKeyKey = 22;
    static constexpr int32_t kVideoRectKey = 23;
    static constexpr int32_t kAlphaPlaneKey = 24;
    static constexpr int32_t kSampleKey = 25;

    // The first registered kind that accepts the context, with the manager's defaults; null when
    // none does.
    static YSmartPtr<YGLVideoSprite> create(YGLRenderManager* manager, YGLContext* context);

    void* cast(YClassName name) const override;
    bool setValueForProperty(YObject* value, int32_t key) override;
    YSmartPtr<YObject> valueForProperty(int32_t key) const override;

    virtual bool acceptsContext(YGLContext* context) const = 0;
    virtual void setEffectForKey(int32_t key) = 0;
    // One picture, on the drawing thread.
    virtual void setSampleNonatomic(YMediaSample* sample) = 0;
    // Called by the video layers when the graphics resources were made anew.
    virtual void contextWasReset() {}
    virtual YResult setAlphaPlaneNonatomic(const void* bytes, YIntSize size, YGLTextureFormat format,
                                           int64_t bytesPerRow, bool flipped);
    virtual YResult updateAlphaPlaneNonatomic(const void* bytes, YIntRect region, YGLTextureFormat format,
                                              int64_t bytesPerRow, bool flipped);
    virtual YIntSize alphaPlaneSizeNonatomic() const { return {}; }

    // Newest submitted values, and submission.
    int32_t number() const;
    void setNumber(int32_t number);
    bool alphaPlane() const;
    void setAlphaPlane(bool alphaPlane);
    YIntRect videoRect() const;
    void setVideoRect(YIntRect rect);
    // The sample reaches setSampleNonatomic at the drawing thread's next step.
    void setSample(YMediaSample* sample);

    int32_t appliedNumber() const { return number_; }
    YIntRect appliedVideoRect() const { return videoRect_; }
    bool appliedAlphaPlane() const { return alphaPlane_; }
    void setVideoRectDirect(YIntRect rect) { videoRect_ = rect; }
    void setAlphaPlaneDirect(bool alphaPlane) { alphaPlane_ = alphaPlane; }

protected:
    YGLVideoSprite() = default;

private:
    int32_t number_ = 0;
    YIntRect videoRect_;
    bool alphaPlane_ = false;
};
