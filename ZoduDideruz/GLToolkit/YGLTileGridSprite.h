#pragma once
// What the tiled sprites share: a bitmap larger than one texture may hold, cut into a grid of
// tiles, one texture and one small model each. A rebuild cuts every tile again from the
// bitmap; marked rectangles can instead be merged and only the tiles under them uploaded again.
// Rows of the grid run upwards from y = 0 (row 0 is the bottom of the picture), columns
// rightwards from x = 0, in content units; the last column and row 0 take what is left over.
//
// Keys: 21 tile size (a YGLYIntSizeValue, 256 × 256); the sprite's model (12) is ignored. A
// null value applies as zero.

#include "ZoduDideruz/GLToolkit/YGLSprite.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YIntRect.h"

#include <vector>

class YGLTileGridSprite : public YGLSprite {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kTileSizeKey = 21;
    static constexpr int32_t kTileEffect = 3;

    ~YGLTileGridSprite() override;
    void* cast(YClassName name) const override;
    bool setValueForProperty(YObject* value, int32_t key) override;
    YSmartPtr<YObject> valueForProperty(int32_t key) const override;
    void setDefaultsFromRenderManager(YGLRenderManager* manager) override;
    YGLMatrix4 prepare(YGLPrepareInfo* info) override;
    void render(YGLRenderInfo* info) override;
    // Keeps the bitmap and marks the grid for a rebuild; no texture of the sprite's own.
    void applyBitmap(YBitmap* bitmap) override;
    void applyFilteringMode(YGLTextureFilteringMode mode) override;

    // Cuts every tile again from the bitmap.
    virtual void rebuildTiles();

    YIntSize tileSize() const;
    void setTileSize(YIntSize size);

    // A changed rectangle of the bitmap in content pixels (y from the top): it grows the marked
    // one, which the next update uploads.
    void mergeDirtyRect(YIntRect rect);
    // Uploads the tiles under the marked rectangle, or rebuilds them all when the grid is marked.
    void updateDirtyTiles();
    YIntRect dirtyRect() const { return dirtyRect_; }
    // Whether the tiles, every one of them drawable, lie over the whole of the target's viewport
    // as this frame's matrices place them (with the given context transform); a grid turned,
    // skewed or leaving any of the viewport out does not.
    bool coversViewport(const YGLMatrix4& contextTransform) const;
    bool isDirty() const { return dirty_; }

    YIntSize appliedTileSize() const { return tileSize_; }
    int32_t columns() const { return columns_; }
    int32_t rows() const { return rows_; }
    YIntSize appliedContentSize() const { return contentSize_; }
    bool tilesDirty() const { return tilesDirty_; }
    // One texture and one model per tile, row 0 first. Present textures are kept by a rebuild.
    YMutableArray* tileTextures() const { return tileTextures_.get(); }
    YMutableArray* tileModels() const { return tileModels_.get(); }
    // The bitmap pixels a tile whose top-left lies at origin (content pixels) reads, inside the
    // bitmap; empty when none of it does.
    virtual YIntRect tileSourceRect(YIntPoint origin) const = 0;

protected:
    YGLTileGridSprite();
    // The tiles drawn with the effect given (attached to the manager's state manager).
    void renderTiles(YGLRenderInfo* info, YGLEffect* effect);
    // Before a rebuild: the area to cut. After it, it is kept as the applied content size.
    virtual YIntSize contentSizeForRebuild() const { return contentSize_; }
    // Whether the prepare pass rebuilds a marked grid now.
    virtual bool readyToRebuild() const { return true; }
    // From the tiles' content units to the sprite's world coordinates, before the world matrix.
    virtual YGLMatrix4 tileMatrix() const = 0;
    void markTiles() { tilesDirty_ = true; }
    void setContentSizeDirect(YIntSize size);
    // The size cut to the bitmap's right and bottom edges.
    YIntRect clipToBitmap(YIntRect rect) const;
    void clearDirty();
    // The keys of the updatable sprites, from the first: update now, option flag, mark dirty.
    // Answers whether the key was one of them.
    bool applyUpdateKey(YObject* value, int32_t key, int32_t firstKey);
    YSmartPtr<YObject> updateKeyValue(int32_t key, int32_t firstKey) const;
    bool optionFlagFor(int32_t key) const;

private:
    // What the uploads since the last prepare changed, reported to the manager as the area of
    // the main target it covers once this frame's matrices are known.
    void reportUploads(const YGLMatrix4& contextTransform);
    bool drawsEveryTile() const;
    void buildTileMesh(int64_t x0, int64_t y0, int64_t w, int64_t h, std::vector<float>& vertices) const;
    bool ensureTextures(size_t count);
    void uploadTile(size_t index, YIntRect source, bool update);

    YSmartPtr<YMutableArray> tileTextures_;
    YSmartPtr<YMutableArray> tileModels_;
    // Each tile's model area in the tiles' content units (rows running upwards), in the models'
    // order.
    std::vector<YRect> tileRects_;
    YIntSize contentSize_;
    YIntSize tileSize_{256, 256};
    int32_t columns_ = 0;
    int32_t rows_ = 0;
    bool tilesDirty_ = false;
    int32_t subdivisions_ = 1;
    YIntRect dirtyRect_;
    bool dirty_ = false;
    bool optionFlag_ = true;
    // The tiles uploaded since the last report (content pixels, y from the top); every tile after
    // a rebuild.
    YIntRect uploaded_;
    bool uploadedAll_ = false;
};
