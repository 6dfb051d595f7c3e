#pragma once
// The layer that shows decoded video through a video sprite. Samples that come before the
// sprite exists wait, at most 20, and go to the sprite in arrival order when it is made; after
// that each sample goes to the sprite at once as a property change, replacing one the drawing
// thread has not taken yet, so pictures of several megabytes never pile up while nothing draws.

#include "Engine/ViewerScene/Layers/HVGLLayer.h"
#include "Engine/ViewerScene/MHVPVideoLayer.h"

#include "ZoduDideruz/GLToolkit/YGLVideoSprite.h"
#include "ZoduDideruz/Media/YMediaSample.h"

#include <vector>

class HVGLVideoLayer : public HVGLLayer, public MHVPVideoLayer {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    static constexpr size_t kMaximumPendingSamples = 20;

    static YSmartPtr<HVGLVideoLayer> create();
    HVGLVideoLayer();
    ~HVGLVideoLayer() override;
    void* cast(YClassName name) const override;

    // -1 for a null sample and for a 21st before the sprite exists.
    YResult pushSample(YMediaSample* sample, YIntRect rect) override;

    YSmartPtr<YGLSprite> createSprite(YGLRenderManager* manager) override;
    bool hasContent() override;
    bool needsUpdate() override;
    void updateForFrame(uint32_t* flags) override;
    void setSmoothFiltering(bool) override {}
    void setAlphaMode(bool alpha) override;
    void reloadResources() override;

    YGLVideoSprite* videoSprite() const { return sprite_.get(); }
    size_t pendingSampleCount() const;
    // The newest sample the layer took, waiting or shown; null before the first.
    YSmartPtr<YMediaSample> latestSample() const;

protected:
    // The video sprite of the manager's context; tests put a recording one in its place.
    virtual YSmartPtr<YGLVideoSprite> makeVideoSprite(YGLRenderManager* manager);
    // Under both mutexes: the video layer's own per-frame work.
    void updateVideo(uint32_t* flags);

    YSmartPtr<YGLVideoSprite> sprite_;

private:
    std::vector<YSmartPtr<YMediaSample>> pending_;
    YSmartPtr<YMediaSample> latest_;
    bool hasSample_ = false;
};
