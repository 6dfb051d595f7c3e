/*
 * Drives a framebuffer layer and its shared variant without a graphics context and checks which
 * framebuffer pixels each frame uploads. A scene test makes a framebuffer and a layer, fills the
 * sprite's tile pool with recording textures, then calls step, which commits pending scene changes
 * and runs the layer's update if the layer asks for one. takeUploads reads the recordings and
 * empties them, so a test calls it after the first build and from then on sees just what later
 * frames sent. The first two tests need no scene and cover casts, geometry and the lock.
 */
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"

#include "Engine/ViewerScene/Layers/HVGLLayerHolder.h"
#include "Engine/ViewerScene/Layers/HVGLSharedFrameBufferLayer.h"

#include "ZoduDideruz/GLToolkit/GLToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <future>

using halvane::test::UploadRecordingTexture;

namespace {

// As a vector the rectangle compares element by element, and a failed expectation prints its four
// numbers.
std::vector<double> sides(YRect r) { return {r.x, r.y, r.width, r.height}; }

TEST(HVGLFrameBufferLayer, ShowsItsFramebufferThroughTheInterface)
{
    auto framebuffer = YMake<RFBFramebuffer>(0);
    framebuffer->setInternalFormat(kYBitmapFormatRGBA32);
    framebuffer->setPhysicalSize(64, 48);
    YSmartPtr<HVGLFrameBufferLayer> layer = HVGLFrameBufferLayer::create(framebuffer.get());
    // The smart pointer holds the sole reference, so a create that kept an extra one would show 2
    // here and the layer would outlive its owner.
    EXPECT_EQ(layer->retainCount(), 1);

    // The framebuffer interface is reached by a cast from the layer, and object() must lead back
    // to the very same layer.
    MHVPFrameBufferLayer* part = YCastPtr<MHVPFrameBufferLayer>(layer.get());
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->framebuffer().get(), framebuffer.get());
    EXPECT_EQ(part->object(), layer.get());
    EXPECT_EQ(layer->size(), (YIntSize{64, 48}));
    // Casting to the class itself or to either base has to answer the same address, since callers
    // use the result as that type without adjusting it.
    for (YClassName name : {HVGLFrameBufferLayer::kClassName, HVGLLayer::kClassName, HVPLayer::kClassName})
        EXPECT_EQ(layer->cast(name), static_cast<void*>(layer.get())) << name;

    layer->setFrameRect({10, 20, 64, 48});
    EXPECT_EQ(layer->frameRect(), (YIntRect{10, 20, 64, 48}));
}

TEST(HVGLFrameBufferLayer, TheLockKeepsOtherThreadsOut)
{
    auto framebuffer = YMake<RFBFramebuffer>(0);
    YSmartPtr<HVGLFrameBufferLayer> layer = HVGLFrameBufferLayer::create(framebuffer.get());
    MHVPFrameBufferLayer* part = YCastPtr<MHVPFrameBufferLayer>(layer.get());
    part->lock();
    part->lock(); // recursive
    // frameRect() takes the layer's mutex, so this thread blocks until both lock() calls above are
    // matched. The checks must not return early: the future's destructor waits for the thread,
    // which would hang while the lock is still held.
    auto other = std::async(std::launch::async, [&] { return layer->frameRect(); });
    EXPECT_EQ(other.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
    part->unlock();
    part->unlock();
    EXPECT_EQ(other.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

// A layer and its sprite in a scene without a graphics context: the tiles (16 × 16) upload into
// recording textures, so a test sees which pixels each frame sent.
class HVGLFrameBufferLayerTest : public halvane::test::RenderManagerFixture {
protected:
    // An incomplete framebuffer gives its layer no content, so pass false to test the time before
    // the first full picture.
    static YSmartPtr<RFBFramebuffer> makeFramebuffer(int64_t width, int64_t height, bool complete = true)
    {
        auto framebuffer = YMake<RFBFramebuffer>(0);
        framebuffer->setInternalFormat(kYBitmapFormatRGBA32);
        EXPECT_EQ(framebuffer->setPhysicalSize(width, height), 0);
        framebuffer->setComplete(complete);
        return framebuffer;
    }
    // The layer's sprite with tiles of 16 and `tiles` recording textures for its first grid.
    HVGLTiledSprite* makeSprite(HVGLFrameBufferLayer* layer, size_t tiles)
    {
        // The returned pointer can be dropped because the layer keeps its sprite; tiledSprite()
        // answers the same one. For the same reason the raw pointer this helper returns is good
        // just as long as the layer lives.
        layer->createSprite(manager.get());
        HVGLTiledSprite* sprite = layer->tiledSprite();
        sprite->setTileSize({16, 16});
        for (size_t i = 0; i < tiles; ++i) {
            // The fixture and the sprite's pool share each texture, which lets takeUploads read
            // the recordings later. The pool has to be filled before the first step, as that is
            // when the tiles are built: 64 × 48 pixels in tiles of 16 take 4 × 3 = 12 textures.
            textures.push_back(YMake<UploadRecordingTexture>());
            sprite->tileTextures()->addObject(textures.back().get());
        }
        return sprite;
    }
    // One frame: the commit, the renderer's question, the prepare pass's update. Answers the
    // invalidation bits the update added.
    uint32_t step(HVGLLayer* layer, uint32_t flags = 0)
    {
        // The commit comes first so that a property set by the test, such as visibility or
        // contents scale, is applied before the layer is asked. Bits passed in through flags are
        // part of the answer too.
        frame();
        if (layer->needsUpdate()) layer->updateForFrame(&flags);
        return flags;
    }
    struct Seen {
        int64_t x, y, width, height;
        bool update;
        bool operator==(const Seen&) const = default;
        // Lets a failed comparison print the rectangle and the kind of upload instead of raw
        // bytes.
        friend void PrintTo(const Seen& s, std::ostream* out)
        {
            *out << "(" << s.x << ", " << s.y << ", " << s.width << ", " << s.height << (s.update ? ", update)" : ")");
        }
    };
    // The uploads since the last call: the framebuffer pixel each started at, its size, and
    // whether it updated a tile in place (false: a rebuild).
    std::vector<Seen> takeUploads(RFBFramebuffer* framebuffer)
    {
        std::vector<Seen> seen;
        // The result follows the order of the pool, not the order in which uploads happened. Tests
        // that expect many tiles therefore count them or search for one.
        for (YSmartPtr<UploadRecordingTexture>& texture : textures) {
            for (const UploadRecordingTexture::Upload& upload : texture->uploads) {
                // The position is worked out against the framebuffer's present bitmap, so take the
                // uploads before giving the framebuffer a new size.
                YIntPoint p = UploadRecordingTexture::pixelOf(upload, framebuffer->bitmap());
                seen.push_back({p.x, p.y, upload.size.width, upload.size.height, upload.update});
            }
            // Without this the next call would report the earlier frames again.
            texture->uploads.clear();
        }
        return seen;
    }
    std::vector<YSmartPtr<UploadRecordingTexture>> textures;
};

TEST_F(HVGLFrameBufferLayerTest, TheSceneFrameTurnsDesktopPixelsIntoHolderCoordinates)
{
    struct Case {
        YIntRect frame, desktop;
        YRect scene;
    };
    // The y axis flips: scene y is desktop y + desktop height - frame y - frame height. The first
    // case gives 0 + 1080 - 50 - 480 = 550.
    const Case cases[] = {
        {{100, 50, 640, 480}, {0, 0, 1920, 1080}, {100, 550, 640, 480}},
        {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
        // A desktop that starts right of and below the origin moves the layer back.
        {{110, 70, 20, 10}, {10, 20, 200, 100}, {100, 40, 20, 10}},
    };
    // Layers keep a plain pointer to their holder, so the holder is declared outside the loop and
    // outlives each layer made in it.
    YSmartPtr<HVGLLayerHolder> holder = HVGLLayerHolder::create(manager.get());
    for (const Case& c : cases) {
        YSmartPtr<RFBFramebuffer> framebuffer = makeFramebuffer(64, 48);
        YSmartPtr<HVGLFrameBufferLayer> layer = HVGLFrameBufferLayer::create(framebuffer.get());
        layer->setFrameRect(c.frame);
        holder->setDesktopRect(c.desktop);
        layer->setHolder(holder.get());
        layer->createSprite(manager.get());
        // The shadow can be had once createSprite has given the layer a render manager; asked for
        // earlier, it would be null.
        YSmartPtr<HVGLShadowSprite> shadow = layer->shadowSprite();
        ASSERT_TRUE(shadow);
        EXPECT_FALSE(shadow->acceptsEvents());
        // Checked before a frame is committed: desktopRect() answers the rectangle just submitted,
        // so the scene frame is already right. The sprites take it over in the step that follows.
        EXPECT_EQ(sides(layer->sceneFrame()), sides(c.scene));
        step(layer.get());
        EXPECT_EQ(sides(layer->tiledSprite()->appliedFrame()), sides(c.scene));
        EXPECT_EQ(sides(shadow->appliedFrame()), sides(c.scene));
    }
}

TEST_F(HVGLFrameBufferLayerTest, AFramebufferThatNeverCompletesShowsNothingAndKeepsEverythingForItsFirstFrame)
{
    YSmartPtr<RFBFramebuffer> framebuffer = makeFramebuffer(64, 48, false);
    YSmartPtr<HVGLFrameBufferLayer> layer = HVGLFrameBufferLayer::create(framebuffer.get());
    // Set before the sprite exists.
    layer->setContentRect({0, 0, 64, 48});
    layer->setFrameRect({0, 0, 64, 48});
    HVGLTiledSprite* sprite = makeSprite(layer.get(), 12);
    YSmartPtr<HVGLShadowSprite> shadow = layer->shadowSprite();
    // A second request answers the existing sprite, so the tile size and textures set up above
    // stay in use.
    EXPECT_EQ(layer->createSprite(manager.get()).get(), sprite);
    EXPECT_FALSE(layer->hasContent());
    framebuffer->addDirtyRect({0, 0, 10, 10});
    // Two rounds show that a frame without content uses nothing up: the changed rectangle is still
    // whole after each.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(step(layer.get()), 0u);
        EXPECT_EQ(sides(sprite->appliedFrame()), sides(YRect{}));
        EXPECT_EQ(sides(shadow->appliedFrame()), sides(YRect{}));
        EXPECT_EQ(sprite->appliedSourceRect(), (YIntRect{}));
        EXPECT_TRUE(takeUploads(framebuffer.get()).empty());
        EXPECT_EQ(framebuffer->dirtyRect(), (YIntRect{0, 0, 10, 10}));
    }
    framebuffer->setComplete(true);
    EXPECT_TRUE(layer->hasContent());
    // The first frame builds every tile and asks for the whole layout and a refit.
    EXPECT_EQ(step(layer.get()), 0x11FFu);
    // The layer has no holder here, so the desktop counts as empty and the flip gives y = 0 + 0 -
    // 0 - 48 = -48.
    EXPECT_EQ(sides(sprite->appliedFrame()), sides(YRect{0, -48, 64, 48}));
    EXPECT_EQ(sprite->appliedSourceRect(), (YIntRect{0, 0, 64, 48}));
    std::vector<Seen> uploads = takeUploads(framebuffer.get());
    EXPECT_EQ(uploads.size(), 12u);
    // These tiles did not exist before, so each upload is a build, not an update in place.
    for (const Seen& seen : uploads)
        EXPECT_FALSE(seen.update);
    // The build covers the change reported while the framebuffer was incomplete, so that rectangle
    // is used up and no second frame is asked for.
    EXPECT_FALSE(framebuffer->hasDirtyRect());
    EXPECT_FALSE(layer->needsUpdate());
}

TEST_F(HVGLFrameBufferLayerTest, OnlyChangesInsideTheContentWakeTheLayerAndOnlyTheirTilesAreSent)
{
    YSmartPtr<RFBFramebuffer> framebuffer = makeFramebuffer(200, 200);
    YSmartPtr<HVGLFrameBufferLayer> layer = HVGLFrameBufferLayer::create(framebuffer.get());
    // The content starts at (100, 100), so uploads are expected at framebuffer positions that
    // include this offset, not at source positions.
    layer->setContentRect({100, 100, 64, 48});
    HVGLTiledSprite* sprite = makeSprite(layer.get(), 12);
    step(layer.get());
    takeUploads(framebuffer.get());
    // Outside the content rectangle: no frame asked for, nothing sent.
    framebuffer->addDirtyRect({0, 0, 50, 50});
    EXPECT_FALSE(layer->needsUpdate());
    EXPECT_EQ(step(layer.get()), 0u);
    EXPECT_TRUE(takeUploads(framebuffer.get()).empty());
    // The layer left the outside change where it was. It is cleared so that the next upload comes
    // from the next rectangle alone.
    framebuffer->clearDirtyRect();
    // (150, 120, 10, 10) is (50, 20, 10, 10) of the source: the one tile at (48, 16) of it.
    framebuffer->addDirtyRect({150, 120, 10, 10});
    EXPECT_TRUE(layer->needsUpdate());
    // An update in place adds no invalidation bits, unlike a build. The tile at (48, 16) of the
    // source starts at (100 + 48, 100 + 16) = (148, 116) of the framebuffer.
    EXPECT_EQ(step(layer.get()), 0u);
    EXPECT_EQ(takeUploads(framebuffer.get()), (std::vector<Seen>{{148, 116, 16, 16, true}}));
    // A change across a tile boundary sends both tiles.
    framebuffer->addDirtyRect({110, 100, 10, 4});
    step(layer.get());
    EXPECT_EQ(takeUploads(framebuffer.get()),
              (std::vector<Seen>{{100, 100, 16, 16, true}, {116, 100, 16, 16, true}}));
    EXPECT_FALSE(sprite->tilesDirty());
}

TEST_F(HVGLFrameBufferLayerTest, AReportedChangeAloneDrawsAndOneBesideTheFramebuffersIsNotLost)
{
    YSmartPtr<RFBFramebuffer> framebuffer = makeFramebuffer(64, 48);
    YSmartPtr<HVGLFrameBufferLayer> layer = HVGLFrameBufferLayer::create(framebuffer.get());
    layer->setContentRect({0, 0, 64, 48});
    makeSprite(layer.get(), 12);
    step(layer.get());
    takeUploads(framebuffer.get());

    // Reported to the layer and not to the framebuffer. Pixels 50 to 54 across and 34 to 38 down
    // lie in the tile at (48, 32).
    layer->addChangedRect({50, 34, 4, 4});
    EXPECT_TRUE(layer->needsUpdate());
    step(layer.get());
    EXPECT_EQ(takeUploads(framebuffer.get()), (std::vector<Seen>{{48, 32, 16, 16, true}}));

    // Both in one frame: the union of the two is sent, the corner tiles included.
    layer->addChangedRect({50, 34, 4, 4});
    // The union of (50, 34, 4, 4) and (1, 1, 4, 4) is (1, 1, 53, 37), which reaches into 4 columns
    // and 3 rows of tiles, hence 12 uploads.
    framebuffer->addDirtyRect({1, 1, 4, 4});
    step(layer.get());
    std::vector<Seen> uploads = takeUploads(framebuffer.get());
    EXPECT_EQ(uploads.size(), 12u);
    EXPECT_NE(std::find(uploads.begin(), uploads.end(), Seen{0, 0, 16, 16, true}), uploads.end());
    EXPECT_NE(std::find(uploads.begin(), uploads.end(), Seen{48, 32, 16, 16, true}), uploads.end());
    EXPECT_FALSE(framebuffer->hasDirtyRect());
    EXPECT_FALSE(layer->needsUpdate());
}

TEST_F(HVGLFrameBufferLayerTest, AHiddenSpriteLeavesTheChangeInTheFramebufferForALaterFrame)
{
    YSmartPtr<RFBFramebuffer> framebuffer = makeFramebuffer(64, 48);
    YSmartPtr<HVGLFrameBufferLayer> layer = HVGLFrameBufferLayer::create(framebuffer.get());
    layer->setContentRect({0, 0, 64, 48});
    HVGLTiledSprite* sprite = makeSprite(layer.get(), 12);
    step(layer.get());
    takeUploads(framebuffer.get());
    sprite->setVisible(false);
    // needsUpdate() is asked directly below, without a step before it, so the hidden state has to
    // be committed here.
    frame();
    framebuffer->addDirtyRect({1, 1, 4, 4});
    EXPECT_FALSE(layer->needsUpdate());
    step(layer.get());
    // The change must survive the hidden frame, because nothing would report it again once the
    // sprite is shown.
    EXPECT_EQ(framebuffer->dirtyRect(), (YIntRect{1, 1, 4, 4}));
    sprite->setVisible(true);
    // The step commits the visibility before it asks the layer, so this one frame both shows the
    // sprite and sends the waiting tile.
    step(layer.get());
    EXPECT_EQ(takeUploads(framebuffer.get()), (std::vector<Seen>{{0, 0, 16, 16, true}}));
}

TEST_F(HVGLFrameBufferLayerTest, AContentsScaleChangeRebuildsOnceAndAReloadSendsEverythingWithoutARebuild)
{
    YSmartPtr<RFBFramebuffer> framebuffer = makeFramebuffer(64, 48);
    YSmartPtr<HVGLFrameBufferLayer> layer = HVGLFrameBufferLayer::create(framebuffer.get());
    layer->setContentRect({0, 0, 64, 48});
    HVGLTiledSprite* sprite = makeSprite(layer.get(), 12);
    step(layer.get());
    takeUploads(framebuffer.get());

    sprite->setContentsScale(2);
    framebuffer->addDirtyRect({1, 1, 4, 4});
    // The scale change rebuilds the tiles, but the answer lacks the 0x1000 bit of a first frame,
    // which is 0x11FF.
    EXPECT_EQ(step(layer.get()), 0x01FFu);
    std::vector<Seen> uploads = takeUploads(framebuffer.get());
    EXPECT_EQ(uploads.size(), 12u);
    EXPECT_FALSE(uploads.front().update);
    // Once: the next change is an update of its tile again.
    framebuffer->addDirtyRect({1, 1, 4, 4});
    EXPECT_EQ(step(layer.get()), 0u);
    EXPECT_EQ(takeUploads(framebuffer.get()), (std::vector<Seen>{{0, 0, 16, 16, true}}));

    // The small change is what wakes the layer; with nothing pending, step would skip the update
    // and the flag passed in would have no effect.
    framebuffer->addDirtyRect({1, 1, 4, 4});
    // With 0x4000 passed in, a change inside one tile sends all 12, each in place. The word comes
    // back unchanged because nothing is laid out anew.
    EXPECT_EQ(step(layer.get(), 0x4000), 0x4000u);
    uploads = takeUploads(framebuffer.get());
    EXPECT_EQ(uploads.size(), 12u);
    for (const Seen& seen : uploads)
        EXPECT_TRUE(seen.update);
}

TEST_F(HVGLFrameBufferLayerTest, AResizedFramebufferAndContentRectanglesOutsideItAreCutToItsPixels)
{
    YSmartPtr<RFBFramebuffer> framebuffer = makeFramebuffer(64, 48);
    YSmartPtr<HVGLFrameBufferLayer> layer = HVGLFrameBufferLayer::create(framebuffer.get());
    layer->setContentRect({0, 0, 64, 48});
    makeSprite(layer.get(), 12);
    step(layer.get());
    takeUploads(framebuffer.get());

    // A new, smaller bitmap between two frames: everything is cut again from it.
    ASSERT_EQ(framebuffer->setPhysicalSize(20, 20), 0);
    framebuffer->addDirtyRect({0, 0, 20, 20});
    // The mask checks that the expected bits are there and lets others through.
    EXPECT_EQ(step(layer.get()) & 0x11FF, 0x11FFu);
    for (const Seen& seen : takeUploads(framebuffer.get())) {
        EXPECT_FALSE(seen.update);
        // The second column of tiles starts at 16, so its uploads may be at most 4 pixels wide: 16
        // + 4 = 20.
        EXPECT_LE(seen.x + seen.width, 20);
        EXPECT_LE(seen.y + seen.height, 20);
    }
    // In turn: larger than the bitmap, starting at negative positions, empty, and wholly outside.
    // The bounds must hold for whatever is uploaded, and a frame may also send nothing.
    const YIntRect contents[] = {{0, 0, 640, 480}, {-10, -10, 30, 30}, {5, 5, 0, 0}, {30, 30, 10, 10}};
    for (YIntRect content : contents) {
        layer->setContentRect(content);
        framebuffer->addDirtyRect({0, 0, 20, 20});
        step(layer.get());
        for (const Seen& seen : takeUploads(framebuffer.get())) {
            EXPECT_GE(seen.x, 0);
            EXPECT_GE(seen.y, 0);
            EXPECT_LE(seen.x + seen.width, 20) << content.x << ", " << content.width;
            EXPECT_LE(seen.y + seen.height, 20) << content.y << ", " << content.height;
        }
    }
}

TEST_F(HVGLFrameBufferLayerTest, ASharedLayerShowsItsPartAndLeavesTheChangedRectangleToTheSource)
{
    YSmartPtr<RFBFramebuffer> framebuffer = makeFramebuffer(64, 48);
    YSmartPtr<HVGLFrameBufferLayer> source = HVGLFrameBufferLayer::create(framebuffer.get());
    // Without a source there is nothing to share, and the answer is null instead of an empty
    // layer.
    EXPECT_FALSE(HVGLSharedFrameBufferLayer::create(nullptr));
    YSmartPtr<HVGLSharedFrameBufferLayer> shared = HVGLSharedFrameBufferLayer::create(source.get());
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->framebuffer().get(), framebuffer.get());
    EXPECT_TRUE(YCastPtr<MHVPSharedLayer>(shared.get()));
    // A shared layer also answers to the framebuffer layer's class name, so code that looks for
    // that type finds it too.
    EXPECT_EQ(shared->cast(HVGLFrameBufferLayer::kClassName), static_cast<void*>(shared.get()));
    shared->setContentRect({16, 16, 32, 16});
    // The part shown is 32 × 16, which is two tiles of 16.
    HVGLTiledSprite* sprite = makeSprite(shared.get(), 2);
    EXPECT_TRUE(shared->hasContent());
    step(shared.get());
    EXPECT_EQ(sprite->appliedSourceRect(), (YIntRect{16, 16, 32, 16}));
    EXPECT_EQ(takeUploads(framebuffer.get()),
              (std::vector<Seen>{{16, 16, 16, 16, false}, {32, 16, 16, 16, false}}));

    // The framebuffer's own changes wake the source, not the shared layer, which leaves them.
    framebuffer->addDirtyRect({20, 20, 2, 2});
    EXPECT_FALSE(shared->needsUpdate());
    shared->addChangedRect({36, 20, 2, 2});
    EXPECT_TRUE(shared->needsUpdate());
    // Called directly, so no commit comes first, and with null: a caller that doesn't need the
    // invalidation bits may leave the word out.
    shared->updateForFrame(nullptr);
    std::vector<Seen> uploads = takeUploads(framebuffer.get());
    // The reported (36, 20, 2, 2) touches just the tile at x = 32. Joined with the framebuffer's
    // waiting (20, 20, 2, 2) it runs from x = 20 to 38 and touches both tiles.
    EXPECT_EQ(uploads.size(), 2u);
    // The rectangle is still there for the source. Clearing it here would make the source miss the
    // change.
    EXPECT_EQ(framebuffer->dirtyRect(), (YIntRect{20, 20, 2, 2}));

    // Its lock is the source's.
    shared->lock();
    // As in the lock test above, the unlock must be reached before the future goes out of scope,
    // or its destructor waits forever.
    auto other = std::async(std::launch::async, [&] {
        source->lock();
        source->unlock();
    });
    EXPECT_EQ(other.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
    shared->unlock();
    EXPECT_EQ(other.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

} // namespace
