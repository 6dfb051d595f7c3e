#pragma once
// The OpenGL video sprite: raw planes in memory go up as rectangle textures and are drawn with a
// colour-converting effect. Bi-planar 4:2:0 (mode 2) takes a luma and an interleaved chroma
// texture (effects 65503, 65504 with an alpha plane); packed 4:2:2 (mode 1) goes up as RGBA
// texels of half the width, Cb Y0 Cr Y1 each, converted with the same coefficients (65501,
// 65502). A frame whose planes do not fit its bytes is dropped and the last picture stays.
// Pixel-buffer samples have no path on this system and are dropped.
//
// All Nonatomic work runs on the drawing thread with the context current; textures of a mode
// left behind go through the render manager's release queue.

#include "ZoduDideruz/GLToolkit/YGLUniform.h"
#include "ZoduDideruz/GLToolkit/YGLVideoSprite.h"
#include "ZoduDideruz/GLToolkit/YGLVideoSpriteVideoInfo.h"

#include <cstdint>

class YGLYUVVideoSprite : public YGLVideoSprite {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kPackedEffect = 65501;
    static constexpr int32_t kPackedAlphaEffect = 65502;
    static constexpr int32_t kBiPlanarEffect = 65503;
    static constexpr int32_t kBiPlanarAlphaEffect = 65504;

    static void registerClass();
    static YObject* create();
    ~YGLYUVVideoSprite() override;
    void* cast(YClassName name) const override;

    // The scene-object defaults and the sprite's quad; the effect comes with the first frame.
    void setDefaultsFromRenderManager(YGLRenderManager* manager) override;
    void render(YGLRenderInfo* info) override;
    void applyEffect(YGLEffect* effect) override;
    YIntSize physicalBitmapSize() const override;
    bool acceptsContext(YGLContext* context) const override;
    void setEffectForKey(int32_t) override {}
    void setSampleNonatomic(YMediaSample* sample) override;
    YResult setAlphaPlaneNonatomic(const void* bytes, YIntSize size, YGLTextureFormat format, int64_t bytesPerRow,
                                   bool flipped) override;
    YResult updateAlphaPlaneNonatomic(const void* bytes, YIntRect region, YGLTextureFormat format,
                                      int64_t bytesPerRow, bool flipped) override;
    YIntSize alphaPlaneSizeNonatomic() const override;

    // Uploads checked planes; false (nothing changed) for a layout that does not fit `length`.
    bool setSampleBytesNonatomic(const YGLVideoSpriteVideoInfo& info, const uint8_t* bytes, uint64_t length);
    // 0 nothing to show, 1 one packed texture, 2 luma and chroma.
    int32_t mode() const { return mode_; }
    bool videoReady() const;
    uint32_t lumaTexture() const { return luma_; }
    uint32_t chromaTexture() const { return chroma_; }
    uint32_t packedTexture() const { return packed_; }

private:
    YGLYUVVideoSprite() = default;
    bool contextReady() const;
    void switchMode(int32_t mode);
    void clearTextures();
    void updateEffectIfNeeded();

    int32_t mode_ = 0;
    uint32_t luma_ = 0;
    uint32_t chroma_ = 0;
    uint32_t packed_ = 0;
    YIntSize lumaSize_;
    YIntSize chromaSize_;
    YIntSize packedSize_;
    YGLUniform map0_;
    YGLUniform map1_;
    YGLUniform rect_;
    YSmartPtr<YMediaSample> pending_;
};
