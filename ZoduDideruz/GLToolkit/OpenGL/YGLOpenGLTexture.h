#pragma once
// An OpenGL texture: uploads bitmaps and pixel rows into a 2-D or cube-map texture, keeps the
// bitmap it was given to upload it again after a context reset, and carries the filtering mode.
// Every upload sets the unpack alignment and row length it needs, so that no earlier upload's
// settings are in force. Drawing thread only, with the context current.

#include "ZoduDideruz/GLToolkit/YGLTexture.h"

#include <cstdint>
#include <memory>

class YGLOpenGLTexture : public YGLTexture {
    Y_DECLARE_CLASS_NAME()
public:
    static void registerClass();
    static YObject* create();
    static YSmartPtr<YGLOpenGLTexture> make();
    ~YGLOpenGLTexture() override;
    void* cast(YClassName name) const override;

    YResult onLostContext() override;
    YResult onResetContext() override;
    void cleanup() override;
    YResult initRenderTarget(YIntSize size) override;
    YResult setBitmap(YBitmap* bitmap) override;
    YResult setBytes(const void* bytes, YIntSize size, YGLTextureFormat format, int64_t bytesPerRow,
                     bool flipped) override;
    YResult updateBytes(const void* bytes, YIntSize size, YGLTextureFormat format, int64_t bytesPerRow,
                        bool flipped) override;
    YResult updateRegion(const void* bytes, YIntRect rect, YGLTextureFormat format, int64_t bytesPerRow,
                         bool flipped) override;
    YResult setCubicBitmaps(YBitmap* const bitmaps[6]) override;
    YResult setCubicBytes(const void* const bytes[6], YIntSize size, YGLTextureFormat format, int64_t bytesPerRow,
                          bool flipped) override;
    bool backEndQuery() const override { return true; }
    void setFilteringMode(YGLTextureFilteringMode mode) override;
    YResult reload() override;

    uint32_t name() const { return name_; }
    uint32_t target() const { return target_; }
    // The bytes held for repacked rows (none after a whole upload; kept between region updates).
    size_t repackBufferSize() const { return repackSize_; }

private:
    YGLOpenGLTexture();
    // Binds the name on the target, made when there is none; applies the filters when new or
    // changed.
    void bindForUpload(uint32_t target);
    void applyFilters();
    // Sets the unpack state for rows of `width` pixels and answers the bytes to upload from
    // (the repacked copy for a flipped image).
    // Whether the texture has a 2D image of this size and format to write into.
    bool holdsImage(YIntSize size, YGLTextureFormat format) const;
    void emptyRepackBuffer();
    const void* prepareUnpack(const void* bytes, int64_t width, int64_t height, YGLTextureFormat format,
                              int64_t bytesPerRow, bool flipped);

    YSmartPtr<YBitmap> bitmap_;
    uint32_t target_;
    uint32_t name_ = 0;
    // Not value-initialised: every byte handed to OpenGL is written first.
    std::unique_ptr<uint8_t[]> repack_;
    size_t repackSize_ = 0;
    YGLTextureFilteringMode appliedFiltering_ = 0;
    bool renderTarget_ = false;
};
