/*
 * Draws the layer in a real scene while a second thread writes the framebuffer as a decoder would,
 * then compares the read-back with the framebuffer pixel by pixel. One test runs writer and
 * drawing in step through Handoff and counts tile uploads; the other lets them race and checks
 * only the final state.
 */
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"

#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayerSceneTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace halvane::test;

namespace {

// Hands changes from the writer to the drawing thread one at a time, each wait bounded.
class Handoff {
public:
    // Returns once the drawing thread has called drawn, or after 30 seconds, so a failed drawing
    // side cannot hang the writer.
    void post(YIntRect rect)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_ = rect;
        posted_ = true;
        wake_.notify_all();
        // The wait releases the mutex, which take and drawn need to make progress.
        wake_.wait_for(lock, std::chrono::seconds(30), [this] { return !posted_; });
    }
    bool take(YIntRect& rect)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // False means that no change arrived in time. posted_ stays set after a successful take,
        // which keeps the writer waiting until drawn.
        if (!wake_.wait_for(lock, std::chrono::seconds(30), [this] { return posted_; })) return false;
        rect = changed_;
        return true;
    }
    void drawn()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        posted_ = false;
        wake_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    YIntRect changed_;
    bool posted_ = false;
};

class HVGLFrameBufferLayerOpenGLTest : public FrameBufferLayerSceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        const uint32_t fill = 0xFF204060u;
        // A fatal failure while building the scene leaves SetUp here, before a sprite is added to
        // a scene that does not exist.
        ASSERT_NO_FATAL_FAILURE(makeLayerScene(&fill));
        addLayerSprite();
    }
    // Pixels of the read-back (rows from the bottom) that differ from the framebuffer's, which
    // is read under the layer's lock as a decoder would hold it.
    int countWrong(const std::vector<uint8_t>& pixels)
    {
        int wrong = 0;
        layer->lock();
        YBitmap* bitmap = framebuffer->bitmap();
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                // The read-back starts at the bottom row and the bitmap at the top, so y = 0 is
                // compared with bitmap row kHeight - 1.
                const uint8_t* want = bitmap->pixelsOfRow(kHeight - 1 - y) + x * 4;
                Pixel got = pixelAt(pixels, x, y);
                // Alpha is not compared. Every differing pixel is counted, but only the first
                // three are printed.
                if ((got[0] != want[0] || got[1] != want[1] || got[2] != want[2]) && wrong++ < 3)
                    ADD_FAILURE() << "pixel " << x << ", " << y << " is " << int(got[0]) << " " << int(got[1]) << " "
                                  << int(got[2]) << ", the framebuffer has " << int(want[0]) << " " << int(want[1])
                                  << " " << int(want[2]);
            }
        layer->unlock();
        return wrong;
    }
    // A decoder's write: pixels and changed rectangle under the layer's lock.
    void write(uint32_t seed, YIntRect rect)
    {
        layer->lock();
        // The multiplier is odd, so different seeds below 2^24 give different colours, and a tile
        // that was not uploaded shows up as a wrong colour.
        framebuffer->fillRectRGBA(0xFF000000u | (seed * 2654435761u & 0xFFFFFFu), rect);
        framebuffer->addDirtyRect(rect);
        layer->unlock();
    }
    static YIntRect changeNumber(uint32_t i)
    {
        // Number 2 gives {14, 10, 3, 3}. The right edge never passes 63 and the bottom never
        // passes 45.
        return {int64_t(i * 7 % 56), int64_t(i * 5 % 40), int64_t(1 + i % 8), int64_t(1 + i % 6)};
    }
    static int tilesUnder(YIntRect r)
    {
        // Counts 16-pixel tiles from first to last pixel on each axis: {14, 10, 3, 3} covers
        // columns 14 to 16 and rows 10 to 12, so two tiles across and one down. The rectangle must
        // not be empty.
        return int((r.x + r.width - 1) / 16 - r.x / 16 + 1) * int((r.y + r.height - 1) / 16 - r.y / 16 + 1);
    }

};

TEST_F(HVGLFrameBufferLayerOpenGLTest, AFramebufferWrittenByAnotherThreadReadsBackAfterEveryFrame)
{
    // The first frame sends the whole picture before the writer starts, so the counts below cover
    // single changes only.
    ASSERT_TRUE(frame());
    std::vector<uint8_t> pixels = sceneReadBack();
    writeReadBack("framebuffer-layer-first-frame", pixels, kWidth, kHeight);
    EXPECT_EQ(countWrong(pixels), 0);

    // One change a frame: each frame shows it and sends only the tiles under it.
    constexpr uint32_t kChanges = 60;
    Handoff handoff;
    std::thread writer([&] {
        for (uint32_t i = 0; i < kChanges; ++i) {
            // Written before it is posted, so the framebuffer already holds the change when the
            // drawing thread takes it.
            write(i + 1, changeNumber(i));
            handoff.post(changeNumber(i));
        }
    });
    GLCallCounter counter;
    for (uint32_t i = 0; i < kChanges; ++i) {
        YIntRect change;
        ASSERT_TRUE(handoff.take(change)) << "no change " << i << " from the writer";
        // Reset just before the frame, which keeps GL calls of the previous read-back out of the
        // count.
        counter.reset();
        ASSERT_TRUE(frame());
        // One upload a tile, of the tiles under the change only (a rebuild would send all twelve).
        EXPECT_EQ(counter.calls().texImage2D + counter.calls().texSubImage2D, tilesUnder(change)) << "change " << i;
        pixels = sceneReadBack();
        EXPECT_EQ(countWrong(pixels), 0) << "after change " << i;
        // Called only after the comparison; sooner, the writer could alter the framebuffer while
        // its pixels are being checked.
        handoff.drawn();
    }
    writer.join();
    writeReadBack("framebuffer-layer-after-writes", pixels, kWidth, kHeight);
}

TEST_F(HVGLFrameBufferLayerOpenGLTest, WritesThatRunWhileFramesAreDrawnAreAllShownOnceTheWriterStops)
{
    ASSERT_TRUE(frame());
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (uint32_t i = 0; i < 400; ++i)
            write(i + 7, changeNumber(i));
        done = true;
    });
    // The cap of 2000 frames ends the loop even if the writer never reports that it is done.
    for (int frames = 0; frames < 2000 && !done; ++frames)
        frame();
    writer.join();
    // Writes may land after the loop's last frame, so one more is drawn once the writer has ended.
    frame();
    EXPECT_EQ(countWrong(sceneReadBack()), 0);
    // That frame must have taken the whole dirty rectangle, leaving nothing to ask for another.
    EXPECT_FALSE(layer->needsUpdate());
}

} // namespace
