/*
 * Checks how the tiled sprites cut a bitmap into tiles, which pixels each tile reads and which
 * tiles an update uploads again. Each test sets properties on a sprite, runs frame() so that they
 * reach the applied state, places recording textures in the grid before its first rebuild, and
 * then has the tiles cut through prepare() or, for the updatable sprites, through requestUpdate().
 * The uploads are compared as bitmap pixels in tile order. takeUploads() empties the records, so a
 * comparison sees just what happened since the one before it.
 */
#include "ZoduDideruz/GLToolkit/YGLTileGridSprite.h"

#include "ZoduDideruz/GLToolkit/GLToolkitTestSupport.h"
#include "ZoduDideruz/GLToolkit/YGLPrepareInfo.h"
#include "ZoduDideruz/GLToolkit/YGLTiledSprite.h"
#include "ZoduDideruz/GLToolkit/YGLTiledSprite2.h"
#include "ZoduDideruz/GLToolkit/YGLUpdatableTiledSprite.h"
#include "ZoduDideruz/GLToolkit/YGLUpdatableTiledSprite2.h"

#include <gtest/gtest.h>

#include <vector>

using halvane::test::UploadRecordingTexture;

namespace {

class YGLTileGridSpriteTest : public halvane::test::RenderManagerFixture {
protected:
    // Recording textures in place of the tiles' before the first rebuild, which keeps them.
    std::vector<YSmartPtr<UploadRecordingTexture>> recordTiles(YGLTileGridSprite* sprite, size_t count)
    {
        // The sprite's array and this vector hold the same textures at the same indices, so what
        // texture i records belongs to tile i.
        std::vector<YSmartPtr<UploadRecordingTexture>> textures;
        for (size_t i = 0; i < count; ++i) {
            textures.push_back(YMake<UploadRecordingTexture>());
            sprite->tileTextures()->addObject(textures.back().get());
        }
        return textures;
    }
    void prepare(YGLSprite* sprite)
    {
        // Runs the prepare pass directly; a marked grid is rebuilt here if readyToRebuild()
        // agrees.
        YGLPrepareInfo info(false, {0, 0, 1000, 1000}, {0, 0, 1000, 1000}, 1, YGLMatrix4::identity());
        sprite->prepare(&info);
    }
    // The uploads of every tile since the last call: (index, pixel of the bitmap, size, update).
    struct Seen {
        // Row × columns + column, counted from the bottom row.
        size_t tile;
        // In bitmap pixels with y from the top, so row 0 of a 300-pixel-high picture starts at y =
        // 256.
        int64_t x, y, width, height;
        // False when a rebuild fills the tile, true when a marked rectangle has it uploaded again.
        bool update;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> takeUploads(std::vector<YSmartPtr<UploadRecordingTexture>>& textures,
                                  const YBitmap* bitmap)
    {
        std::vector<Seen> seen;
        // Going texture by texture sorts the result by tile, whatever order the uploads ran in; a
        // tile uploaded twice would be listed twice.
        for (size_t i = 0; i < textures.size(); ++i) {
            for (const UploadRecordingTexture::Upload& upload : textures[i]->uploads) {
                YIntPoint p = UploadRecordingTexture::pixelOf(upload, bitmap);
                seen.push_back({i, p.x, p.y, upload.size.width, upload.size.height, upload.update});
            }
            textures[i]->uploads.clear();
        }
        return seen;
    }
    YSmartPtr<YGLTiledSprite> tiledSprite(YBitmap* bitmap, YIntSize content)
    {
        YSmartPtr<YGLTiledSprite> sprite = YGLTiledSprite::create(manager.get());
        sprite->setBitmap(bitmap);
        // The frame is as large as the content because readyToRebuild() compares the bitmap with
        // the frame, and the grid would otherwise stay marked.
        sprite->setFrame({0, 0, double(content.width), double(content.height)});
        sprite->setContentSize(content);
        // This applies the values but does not cut the tiles yet, which leaves the caller time to
        // place recording textures before prepare().
        frame();
        return sprite;
    }
};

TEST_F(YGLTileGridSpriteTest, AContentAreaIsCutIntoTilesWhoseLastColumnAndBottomRowTakeTheRest)
{
    YSmartPtr<YBitmap> bitmap = halvane::test::sizedBitmap(600, 300, kYBitmapFormatRGBA32);
    YSmartPtr<YGLTiledSprite> sprite = tiledSprite(bitmap.get(), {600, 300});
    auto textures = recordTiles(sprite.get(), 6);
    // 600 splits into columns of 256, 256 and 88 pixels; 300 splits into 256 for row 1 and the
    // remaining 44 for row 0.
    prepare(sprite.get());
    EXPECT_EQ(sprite->columns(), 3);
    EXPECT_EQ(sprite->rows(), 2);
    EXPECT_FALSE(sprite->tilesDirty());
    EXPECT_EQ(sprite->tileModels()->count(), 6u);
    // Row 0 is the bottom of the picture: bitmap rows 256 to 299.
    EXPECT_EQ(takeUploads(textures, bitmap.get()), (std::vector<Seen>{{0, 0, 256, 256, 44, false},
                                                                      {1, 256, 256, 256, 44, false},
                                                                      {2, 512, 256, 88, 44, false},
                                                                      {3, 0, 0, 256, 256, false},
                                                                      {4, 256, 0, 256, 256, false},
                                                                      {5, 512, 0, 88, 256, false}}));

    // Exactly 512 × 256: two whole tiles; the first textures are kept, the rest dropped.
    YSmartPtr<YBitmap> exact = halvane::test::sizedBitmap(512, 256, kYBitmapFormatRGBA32);
    // Bitmap, frame and content size change before a single frame(), so prepare() finds them in
    // step. Both sides divide evenly by 256, which must not add an empty column or row.
    sprite->setBitmap(exact.get());
    sprite->setFrame({0, 0, 512, 256});
    sprite->setContentSize({512, 256});
    frame();
    prepare(sprite.get());
    EXPECT_EQ(sprite->columns(), 2);
    EXPECT_EQ(sprite->rows(), 1);
    ASSERT_EQ(sprite->tileTextures()->count(), 2u);
    EXPECT_EQ(sprite->tileTextures()->objectAtIndex(0), textures[0].get());
    EXPECT_EQ(sprite->tileTextures()->objectAtIndex(1), textures[1].get());
    // Cuts the list to the two textures the sprite still holds, so indices match its array again.
    textures.resize(2);
    EXPECT_EQ(takeUploads(textures, exact.get()),
              (std::vector<Seen>{{0, 0, 0, 256, 256, false}, {1, 256, 0, 256, 256, false}}));
}

TEST_F(YGLTileGridSpriteTest, ASourceScaleReadsMorePixelsATileAndABitmapWaitsForItsFrame)
{
    // Twice the pixels of a 512 × 256 content at contents scale 2.
    YSmartPtr<YBitmap> bitmap = halvane::test::sizedBitmap(1024, 512, kYBitmapFormatRGBA32);
    YSmartPtr<YGLTiledSprite> sprite = YGLTiledSprite::create(manager.get());
    // The two scales do different work: the contents scale makes readyToRebuild() expect a bitmap
    // of twice the frame, while the source scale doubles the origin and size each tile reads.
    sprite->setContentsScale(2);
    sprite->setScale(2);
    sprite->setBitmap(bitmap.get());
    sprite->setContentSize({512, 256});
    sprite->setFrame({0, 0, 300, 256});
    frame();
    auto textures = recordTiles(sprite.get(), 2);
    prepare(sprite.get());
    EXPECT_TRUE(sprite->tilesDirty()) << "1024 pixels is not twice a 300-point frame";
    EXPECT_TRUE(takeUploads(textures, bitmap.get()).empty());
    // The mark outlasts the refused prepare(), so correcting the frame is enough: 2 × 512 = 1024
    // and 2 × 256 = 512 now match the bitmap. Tile 1, at content x = 256, then reads from pixel
    // 512.
    sprite->setFrame({0, 0, 512, 256});
    frame();
    prepare(sprite.get());
    EXPECT_FALSE(sprite->tilesDirty());
    EXPECT_EQ(takeUploads(textures, bitmap.get()),
              (std::vector<Seen>{{0, 0, 0, 512, 512, false}, {1, 512, 0, 512, 512, false}}));
}

TEST_F(YGLTileGridSpriteTest, ASourceRectangleIsCutInsideItselfAndTheBitmapAndChosenAgainRebuildsNothing)
{
    YSmartPtr<YBitmap> bitmap = halvane::test::sizedBitmap(600, 300, kYBitmapFormatRGBA32);
    YSmartPtr<YGLTiledSprite2> sprite = YGLTiledSprite2::create(manager.get());
    sprite->setBitmap(bitmap.get());
    frame();
    EXPECT_EQ(sprite->appliedSourceRect(), (YIntRect{0, 0, 600, 300})) << "a new bitmap shows whole";
    // Set after the bitmap has been applied, because applying a bitmap resets the rectangle to the
    // whole picture.
    sprite->setSourceRect({100, 50, 300, 200});
    frame();
    auto textures = recordTiles(sprite.get(), 2);
    prepare(sprite.get());
    EXPECT_EQ(sprite->appliedContentSize(), (YIntSize{300, 200}));
    // Tile 0 takes 256 of the 300 columns from x = 100; tile 1 starts at 356 and gets the 44 that
    // remain.
    EXPECT_EQ(takeUploads(textures, bitmap.get()),
              (std::vector<Seen>{{0, 100, 50, 256, 200, false}, {1, 356, 50, 44, 200, false}}));
    sprite->setSourceRect({100, 50, 300, 200});
    frame();
    EXPECT_FALSE(sprite->tilesDirty());

    // Beyond the bitmap: the part inside is read, a tile wholly outside reads nothing.
    sprite->setSourceRect({500, 0, 300, 100});
    frame();
    EXPECT_TRUE(sprite->tilesDirty());
    prepare(sprite.get());
    // Tile 0 would read x 500 to 755 and is cut at 600, leaving 100 pixels. Tile 1 would start at
    // 756, so it uploads nothing.
    EXPECT_EQ(takeUploads(textures, bitmap.get()), (std::vector<Seen>{{0, 500, 0, 100, 100, false}}));
}

TEST_F(YGLTileGridSpriteTest, MarkedRectanglesMergeAndUploadOnlyTheTilesUnderThem)
{
    YSmartPtr<YBitmap> bitmap = halvane::test::sizedBitmap(600, 300, kYBitmapFormatRGBA32);
    YSmartPtr<YGLUpdatableTiledSprite> sprite = YGLUpdatableTiledSprite::create(manager.get());
    sprite->setBitmap(bitmap.get());
    sprite->setFrame({0, 0, 600, 300});
    sprite->setContentSize({600, 300});
    frame();
    auto textures = recordTiles(sprite.get(), 6);
    prepare(sprite.get());
    EXPECT_TRUE(sprite->tilesDirty()) << "only an update rebuilds";
    sprite->requestUpdate();
    frame();
    // The grid was still marked, so this update cut all six tiles; marked rectangles choose single
    // tiles only after that.
    EXPECT_EQ(takeUploads(textures, bitmap.get()).size(), 6u);

    sprite->addDirtyRect({0, 0, 10, 10});
    sprite->addDirtyRect({100, 100, 5, 5});
    frame();
    // The merge is the smallest rectangle around both marks (100 + 5 = 105 on each axis), so it
    // also covers unmarked pixels between them.
    EXPECT_EQ(sprite->dirtyRect(), (YIntRect{0, 0, 105, 105}));
    sprite->requestUpdate();
    frame();
    // The top-left of the picture is tile 3 (row 1, column 0).
    EXPECT_EQ(takeUploads(textures, bitmap.get()), (std::vector<Seen>{{3, 0, 0, 256, 256, true}}));
    EXPECT_FALSE(sprite->isDirty());

    struct Case {
        YIntRect mark;
        std::vector<Seen> uploads;
    };
    // The second mark spans x 500 to 549 and y 250 to 269, crossing both x = 512 and y = 256, so
    // it reaches columns 1 and 2 in both rows. A tile that is reached is uploaded whole, not just
    // its marked part.
    const std::vector<Case> cases = {
        // A far edge on a tile boundary stays in the first column.
        {{0, 0, 256, 10}, {{3, 0, 0, 256, 256, true}}},
        // Across the bottom rows' boundary and into the last column.
        {{500, 250, 50, 20},
         {{1, 256, 256, 256, 44, true},
          {2, 512, 256, 88, 44, true},
          {4, 256, 0, 256, 256, true},
          {5, 512, 0, 88, 256, true}}},
        // Beyond the image: nothing.
        {{700, 0, 5, 5}, {}},
        // Partly beyond: clipped to it.
        {{590, 290, 100, 100}, {{2, 512, 256, 88, 44, true}}},
    };
    for (const Case& c : cases) {
        sprite->addDirtyRect(c.mark);
        sprite->requestUpdate();
        frame();
        EXPECT_EQ(takeUploads(textures, bitmap.get()), c.uploads)
            << c.mark.x << ", " << c.mark.y << ", " << c.mark.width << ", " << c.mark.height;
        // The cases share one sprite, so a rectangle left over would merge into the next case's
        // mark. It is emptied even when the mark lay beyond the image and nothing was uploaded.
        EXPECT_EQ(sprite->dirtyRect(), (YIntRect{}));
    }
    // A new bitmap object is only kept: no rebuild until the grid changes.
    sprite->setBitmap(halvane::test::sizedBitmap(600, 300, kYBitmapFormatRGBA32).get());
    frame();
    EXPECT_FALSE(sprite->tilesDirty());
}

TEST_F(YGLTileGridSpriteTest, TheSecondUpdatableVariantReadsThroughItsSourceRectangle)
{
    YSmartPtr<YBitmap> bitmap = halvane::test::sizedBitmap(600, 300, kYBitmapFormatRGBA32);
    YSmartPtr<YGLUpdatableTiledSprite2> sprite = YGLUpdatableTiledSprite2::create(manager.get());
    sprite->setBitmap(bitmap.get());
    sprite->setSourceRect({100, 100, 300, 200});
    frame();
    auto textures = recordTiles(sprite.get(), 2);
    sprite->requestUpdate();
    frame();
    EXPECT_EQ(takeUploads(textures, bitmap.get()),
              (std::vector<Seen>{{0, 100, 100, 256, 200, false}, {1, 356, 100, 44, 200, false}}));
    // Marks count from the source rectangle's corner, not the bitmap's: x = 280 is past 256 and so
    // in tile 1, at bitmap column 380. Read as a bitmap column it would be content x = 180, in
    // tile 0.
    sprite->addDirtyRect({280, 20, 10, 10});
    sprite->requestUpdate();
    frame();
    EXPECT_EQ(takeUploads(textures, bitmap.get()), (std::vector<Seen>{{1, 356, 100, 44, 200, true}}));
    EXPECT_TRUE(sprite->optionFlag());
    sprite->setOptionFlag(false);
    // No frame() runs in between, so the getter has to answer the new value right away.
    EXPECT_FALSE(sprite->optionFlag());
}

} // namespace
