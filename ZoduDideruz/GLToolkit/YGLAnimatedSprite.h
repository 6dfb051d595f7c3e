#pragma once
// A sprite that plays a sequence of bitmaps once (key 21), at a set rate (key 22, 30 frames a
// second by default), as a quad of its frame's size centred on a position (key 23). Setting key
// 24 starts (or restarts) playback at frame 0 on the monotonic clock; after the last frame the
// sprite hides itself and stops playing.

#include "ZoduDideruz/GLToolkit/YGLSprite.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YMutableArray.h"

class YGLAnimatedSprite : public YGLSprite {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kFramesKey = 21;
    static constexpr int32_t kFramesPerSecondKey = 22;
    static constexpr int32_t kPositionKey = 23;
    static constexpr int32_t kPlayingKey = 24;

    static YSmartPtr<YGLAnimatedSprite> create(YGLRenderManager* manager);
    ~YGLAnimatedSprite() override;
    void* cast(YClassName name) const override;

    bool setValueForProperty(YObject* value, int32_t key) override;
    YSmartPtr<YObject> valueForProperty(int32_t key) const override;
    // Also gives every frame texture the mode.
    void applyFilteringMode(YGLTextureFilteringMode mode) override;
    YGLMatrix4 prepare(YGLPrepareInfo* info) override;
    void render(YGLRenderInfo* info) override;

    YSmartPtr<YArray> frames() const;
    void setFrames(YArray* frames);
    int32_t framesPerSecond() const;
    void setFramesPerSecond(int32_t rate);
    YPoint position() const;
    void setPosition(YPoint position);
    bool isPlaying() const;
    void setPlaying(bool playing);

    int32_t frameIndex() const { return frameIndex_; }
    uint64_t frameTextureCount() const { return frameTextures_ ? frameTextures_->count() : 0; }
    YGLTexture* frameTexture(uint64_t index) const
    {
        return index < frameTextureCount() ? YCastPtr<YGLTexture>(frameTextures_->objectAtIndex(index)) : nullptr;
    }

private:
    void applyFrames(YArray* frames);
    void applyPlaying(bool playing);
    bool canDraw() const;

    YSmartPtr<YArray> frames_;
    YSmartPtr<YMutableArray> frameTextures_;
    int32_t framesPerSecond_ = 30;
    int32_t frameIndex_ = 0;
    bool playing_ = false;
    double startTime_ = 0;
    YPoint position_ = {0, 0};
};
