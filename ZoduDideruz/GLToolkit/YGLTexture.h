#pragma once
// A texture of the back end: sprites and render trees upload bitmaps and pixel rows through it.
// It registers with its state manager when attached (so that cleanup, context loss and reload
// reach it) and unregisters when destroyed. Uploads answer 0 or a negative code.

#include "ZoduDideruz/GLToolkit/YGLPlatformObject.h"

#include "RizuDuvadudova/YIntRect.h"
#include "RizuDuvadudova/YIntSize.h"

#include <cstdint>

class YBitmap;

// 0 RGBA, 1 a 16-bit kind without an upload, 2 BGRA, 3 RGB 5-6-5, 4 luminance, 5 luminance and
// alpha. The Metal back end knows more values.
using YGLTextureFormat = int32_t;
// 0 point sampling, 1 interpolated.
using YGLTextureFilteringMode = int32_t;

class YGLTexture : public YGLPlatformObject {
    Y_DECLARE_CLASS_NAME()
public:
    ~YGLTexture() override;
    void* cast(YClassName name) const override;

    void attach(YGLStateManager* manager) override;

    virtual YResult initRenderTarget(YIntSize size) = 0;
    virtual YResult setBitmap(YBitmap* bitmap) = 0;
    virtual YResult setBytes(const void* bytes, YIntSize size, YGLTextureFormat format, int64_t bytesPerRow,
                             bool flipped) = 0;
    virtual YResult updateBytes(const void* bytes, YIntSize size, YGLTextureFormat format, int64_t bytesPerRow,
                                bool flipped) = 0;
    virtual YResult updateRegion(const void* bytes, YIntRect rect, YGLTextureFormat format, int64_t bytesPerRow,
                                 bool flipped) = 0;
    virtual YResult setCubicBitmaps(YBitmap* const bitmaps[6]) = 0;
    virtual YResult setCubicBytes(const void* const bytes[6], YIntSize size, YGLTextureFormat format,
                                  int64_t bytesPerRow, bool flipped) = 0;
    virtual void setFormat(YGLTextureFormat format) { format_ = format; }
    virtual bool backEndQuery() const { return false; }
    virtual void setFilteringMode(YGLTextureFilteringMode mode) { filteringMode_ = mode; }
    virtual YResult reload() = 0;

    YIntSize size() const { return size_; }
    bool isFilled() const { return filled_; }
    YGLTextureFormat format() const { return format_; }
    YGLTextureFilteringMode filteringMode() const { return filteringMode_; }

protected:
    YGLTexture() = default;

    YIntSize size_;
    bool filled_ = false;
    YGLTextureFormat format_ = 0;
    YGLTextureFilteringMode filteringMode_ = 1;
};
