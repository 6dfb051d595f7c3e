// The glyph cache: where each glyph of a run lands (advances, fixed pitch, widths, vertical text,
// fragments stored and replayed), the run hooks around it, and the ids, indexes and fragments it
// refuses without losing what it holds.

#include "RDP/cache/RdpGlyphCache.h"

#include "RDP/cache/RdpCacheTestSupport.h"
#include "RDP/cache/RdpGlyphObject.h"
#include "RDP/core/RdpInstance.h"

#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using halvane::test::LogCapture;
using halvane::test::rdp::CacheTest;

// Leads to the running test's calls vector. The graphics hooks are captureless lambdas and the
// glyphs are made inside one of them, so they cannot reach the fixture directly; SetUp sets this
// pointer and TearDown clears it.
std::vector<std::string>* gGlyphCacheTestCalls = nullptr;

// A glyph that draws nothing and notes what the cache does to it under the number it was made
// with, so a test can tell a reused glyph from a remade one. The destructor notes too, which makes
// deletions and their order visible.
class RecordingGlyph : public rdpGlyphObject {
public:
    explicit RecordingGlyph(int id) : id_(id) {}
    ~RecordingGlyph() override { note("delete"); }
    // Reads aj[0], so the cache must have filled aj and cb before it calls createMask.
    void createMask(rdpInstanceContext*) override { note("mask " + std::to_string(cb) + " " + std::to_string(aj[0])); }
    void drawAt(rdpInstanceContext*, int32_t atX, int32_t atY) override
    {
        note("draw " + std::to_string(atX) + "," + std::to_string(atY));
    }

private:
    void note(const std::string& what) const { gGlyphCacheTestCalls->push_back("g" + std::to_string(id_) + " " + what); }
    int id_;
};

class RdpGlyphCacheTest : public CacheTest {
protected:
    void SetUp() override
    {
        CacheTest::SetUp();
        gGlyphCacheTestCalls = &calls;
        context->graphics->createGlyph = [](rdpInstanceContext*) -> rdpGlyphObject* {
            return new RecordingGlyph(++madeGlyphs());
        };
        context->graphics->beginGlyphs = [](rdpInstanceContext*, int32_t x, int32_t y, int32_t w, int32_t h,
                                            uint32_t back, uint32_t fore) {
            gGlyphCacheTestCalls->push_back(hook("begin", x, y, w, h, back, fore));
        };
        context->graphics->endGlyphs = [](rdpInstanceContext*, int32_t x, int32_t y, int32_t w, int32_t h,
                                          uint32_t back, uint32_t fore) {
            gGlyphCacheTestCalls->push_back(hook("end", x, y, w, h, back, fore));
        };
        glyphs = cacheSet->glyphCache.get();
        // The counter is a function-local static and outlives the test. Without this reset the ids
        // in the expected strings would depend on which tests ran before.
        madeGlyphs() = 0;
        ASSERT_NE(glyphs, nullptr);
        glyphs->attach(update);
    }
    void TearDown() override
    {
        // Destroying the set deletes its glyphs, and their destructors still write through
        // gGlyphCacheTestCalls, so this must come before that pointer is cleared. The two null
        // assignments leave the base TearDown no dangling pointer to the set.
        rdpCacheSet::destroy(cacheSet);
        cacheSet = nullptr;
        context->cache = nullptr;
        gGlyphCacheTestCalls = nullptr;
        CacheTest::TearDown();
    }
    static int& madeGlyphs()
    {
        static int count = 0;
        return count;
    }
    static std::string hook(const char* name, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t back,
                            uint32_t fore)
    {
        return std::string(name) + " " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) +
               "x" + std::to_string(h) + " " + std::to_string(back) + "/" + std::to_string(fore);
    }
    // Glyph indexes 1 to count in cache 0 at offsets (index, -index), cx 3 + index.
    void cacheGlyphs(uint32_t count, uint32_t cacheId = 0)
    {
        rdpCacheGlyphOrder order{};
        order.cacheId = cacheId;
        order.cGlyphs = count;
        for (uint32_t i = 0; i < count; ++i) {
            // The first byte tells the glyphs apart: index 1 gets 0xA0, noted as 160, and index 2
            // gets 161. bits has eight entries, so count must not exceed 8.
            bits[i] = {uint8_t(0xA0 + i), 0, 0, 0};
            order.glyphData[i] = {i + 1, int32_t(i + 1), -int32_t(i + 1), 4 + i, 1, 4, bits[i].data()};
        }
        update->secondary.onCacheGlyph.fire(context, &order);
    }
    void run(std::vector<uint8_t> data, uint32_t ulCharInc, uint32_t flAccel, int32_t x = 100, int32_t y = 50)
    {
        calls.clear();
        glyphs->drawRun(data.data(), uint32_t(data.size()), 0, ulCharInc, flAccel, 7, 9, x, y, {0, 0, 10, 10},
                        {0, 0, 0, 0});
    }
    std::vector<std::string> draws() const
    {
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c.find(" draw ") != std::string::npos) out.push_back(c);
        return out;
    }

    std::vector<std::string> calls;
    std::vector<uint8_t> bits[8];
    rdpGlyphCache* glyphs = nullptr;
};

TEST_F(RdpGlyphCacheTest, CacheGlyphOrdersMakeGlyphsThatOwnCopiesOfTheirBits)
{
    cacheGlyphs(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"g1 mask 4 160", "g2 mask 4 161", "g3 mask 4 162"}));
    bits[0][0] = 0; // the order's buffer is the reader's; the glyph keeps its own
    rdpGlyphObject* first = glyphs->lookup(0, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->aj[0], 0xA0);
    EXPECT_EQ(first->x, 1);
    EXPECT_EQ(first->cx, 4u);
    calls.clear();
    cacheGlyphs(1); // index 1 again: the old glyph goes
    EXPECT_EQ(calls, (std::vector<std::string>{"g4 mask 4 160", "g1 delete"}));
}

// The cases run in order against one cache, and the replay needs the fragment 5 stored by the case
// before it. An expected position is the pen plus the glyph's own offset: glyph 1 with the pen at
// 100,50 lands on 101,49.
TEST_F(RdpGlyphCacheTest, RunsPlaceGlyphsByAdvancesPitchWidthsAndFragments)
{
    cacheGlyphs(3);
    // Advances are added before the glyph is drawn: 0x1234 is 4660, so the pen for glyph 2 is 4760
    // and the glyph lands on 4762; 2 more and the offset 3 put glyph 3 on 4765. Widths are added
    // after the drawing instead, so the pen stands at 100, 104 and 109.
    const struct {
        const char* name;
        std::vector<uint8_t> data;
        // An advance follows a glyph index only when ulCharInc is 0 and flAccel lacks 0x20. With a
        // pitch of 4 the expected positions are the run's origin plus the glyph offsets: 101, 102
        // and 103.
        uint32_t ulCharInc, flAccel;
        // In the case of a fragment with advances, the bytes 1 3 2 4 become fragment 6 and leave
        // the pen at 107. The 20 moves it to 127 and the replayed 3 and 4 to 130 and 134, which
        // puts the glyphs on 131 and 136.
        std::vector<std::string> draws;
    } cases[] = {
        // Fixed pitch: no advance bytes; 01 02 03 then fragment 5 of those three bytes ends the run.
        {"fixed pitch with a fragment", {1, 2, 3, 0xFF, 5, 3}, 4, 0,
         {"g1 draw 101,49", "g2 draw 102,48", "g3 draw 103,47"}},
        {"replaying it", {0xFE, 5}, 4, 0, {"g1 draw 101,49", "g2 draw 102,48", "g3 draw 103,47"}},
        // Advances: one byte, or 0x80 and 16 bits little-endian.
        {"advances", {1, 0, 2, 0x80, 0x34, 0x12, 3, 2}, 0, 0,
         {"g1 draw 101,49", "g2 draw 4762,48", "g3 draw 4765,47"}},
        {"vertical advances", {1, 5, 2, 6}, 0, 0x04, {"g1 draw 101,54", "g2 draw 102,59"}},
        // flAccel 0x20: each glyph moves the pen by its width and no advance bytes are read.
        {"advanced by widths", {1, 2, 3}, 0, 0x20, {"g1 draw 101,49", "g2 draw 106,48", "g3 draw 112,47"}},
        // The fragment's own advances, and the advance byte after FE for its first glyph.
        {"fragment with advances", {1, 3, 2, 4, 0xFF, 6, 4, 0xFE, 6, 20}, 0, 0,
         {"g1 draw 104,49", "g2 draw 109,48", "g1 draw 131,49", "g2 draw 136,48"}},
        // Unknown glyphs are skipped but still advance.
        {"unknown glyph", {9, 5, 1, 1}, 0, 0, {"g1 draw 107,49"}},
        // A cut-off advance ends the run.
        {"cut-off advance", {1, 0x80, 0x01}, 0, 0, {}},
        // A fragment larger than the run before it ends the walk.
        {"oversized fragment", {1, 0xFF, 7, 2, 2}, 4, 0, {"g1 draw 101,49"}},
        {"truncated fragment use", {1, 0xFE}, 4, 0, {"g1 draw 101,49"}},
        {"missing fragment", {0xFE, 7, 2}, 4, 0, {"g2 draw 102,48"}},
    };
    for (const auto& c : cases) {
        run(c.data, c.ulCharInc, c.flAccel);
        EXPECT_EQ(draws(), c.draws) << c.name;
        // front and back need a non-empty vector. Both hooks are expected even when no glyph is
        // drawn, as with the cut-off advance.
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.front(), "begin 0,0 0x0 7/9") << c.name;
        EXPECT_EQ(calls.back(), "end 0,0 10x10 7/9") << c.name << ": the background when there is no opaque box";
    }
    uint32_t size = 0;
    // The oversized case asked for a fragment 7 of two bytes with one byte before it, so nothing
    // may have been stored there.
    EXPECT_EQ(glyphs->fragmentAt(7, &size), nullptr);
}

TEST_F(RdpGlyphCacheTest, GlyphOrdersGiveTheRunTheirRectangles)
{
    cacheGlyphs(2);
    calls.clear();
    rdpGlyphIndexOrder index{};
    index.ulCharInc = 1, index.backColor = 1, index.foreColor = 2;
    index.bkLeft = 10, index.bkTop = 20, index.bkRight = 50, index.bkBottom = 30;
    index.opLeft = 12, index.opTop = 21, index.opRight = 40, index.opBottom = 29;
    index.x = 15, index.y = 28, index.cbData = 1, index.data[0] = 2;
    update->primary.onGlyphIndex.fire(context, &index);
    // The opaque box spans 12 to 40 and 21 to 29, so both hooks get 28x8 and not the 40x10
    // background. Glyph 2 lands on 15 + 2, 28 - 2.
    EXPECT_EQ(calls, (std::vector<std::string>{"begin 12,21 28x8 1/2", "g2 draw 17,26", "end 12,21 28x8 1/2"}));

    // FastIndex: opBottom -32768 with opTop 0x0F takes the whole background; x -32768 is its left.
    rdpFastIndexOrder fast{};
    fast.ulCharInc = 1, fast.backColor = 1, fast.foreColor = 2;
    fast.bkLeft = 10, fast.bkTop = 20, fast.bkRight = 50, fast.bkBottom = 30;
    fast.opTop = 0x0F, fast.opBottom = -32768, fast.x = -32768, fast.y = 25, fast.cbData = 1, fast.data[0] = 1;
    calls.clear();
    update->primary.onFastIndex.fire(context, &fast);
    // With x taken from bkLeft the pen is 10,25, so glyph 1 lands on 11,24.
    EXPECT_EQ(calls, (std::vector<std::string>{"begin 10,20 40x10 1/2", "g1 draw 11,24", "end 10,20 40x10 1/2"}));
    EXPECT_EQ(fast.opBottom, -32768) << "the record keeps what the wire said";

    // Only some flags: opTop keeps the flags value, the bottom stays -32768, so there is no box.
    fast.opTop = 0x0A, fast.opLeft = 3, fast.opRight = 4;
    calls.clear();
    update->primary.onFastIndex.fire(context, &fast);
    EXPECT_EQ(calls.front(), "begin 0,0 0x0 1/2");
    EXPECT_EQ(calls.back(), "end 10,20 40x10 1/2");
}

TEST_F(RdpGlyphCacheTest, FastGlyphCachesItsGlyphAndDrawsIt)
{
    rdpFastGlyphOrder order{};
    order.cacheId = 3, order.bkLeft = 0, order.bkTop = 0, order.bkRight = 20, order.bkBottom = 10;
    order.x = 5, order.y = 8, order.cbData = 10, order.data[0] = 42;
    uint8_t glyphBits[4] = {0xF0, 0, 0, 0};
    order.glyph = {42, 1, -2, 4, 1, 4, glyphBits};
    update->primary.onFastGlyph.fire(context, &order);
    // The first bit row, 0xF0, is noted as 240, and the offset 1,-2 moves the glyph from 5,8 to
    // 6,6.
    EXPECT_EQ(calls, (std::vector<std::string>{"g1 mask 4 240", "begin 0,0 0x0 0/0", "g1 draw 6,6",
                                               "end 0,0 20x10 0/0"}));
    // With one data byte it only draws the cached glyph.
    order.cbData = 1, order.x = 9;
    calls.clear();
    update->primary.onFastGlyph.fire(context, &order);
    // The id is still g1; a glyph made anew would be g2.
    EXPECT_EQ(draws(), (std::vector<std::string>{"g1 draw 10,6"}));
}

TEST_F(RdpGlyphCacheTest, IdsAndIndexesOutOfRangeAreRefusedAndKeepWhatIsStored)
{
    cacheGlyphs(1);
    const uint32_t entries = glyphs->caches[0].entryCount;
    ASSERT_GT(entries, 0u);
    LogCapture log;
    EXPECT_EQ(glyphs->lookup(10, 0), nullptr);
    EXPECT_TRUE(log.contains("glyphCache", 3, "invalid glyph cache id: 10"));
    // entries is the first index past the end of cache 0. Index 2, looked up next, is in range but
    // empty, and has a message of its own.
    EXPECT_EQ(glyphs->lookup(0, entries), nullptr);
    EXPECT_TRUE(log.contains("glyphCache", 3, "invalid glyph cache index: " + std::to_string(entries) +
                                                  " in cache id: 0"));
    EXPECT_EQ(glyphs->lookup(0, 2), nullptr);
    EXPECT_TRUE(log.contains("glyphCache", 3, "invalid glyph at cache index: 2 in cache id: 0"));
    uint32_t size = 0;
    EXPECT_EQ(glyphs->fragmentAt(200, &size), nullptr);
    EXPECT_TRUE(log.contains("glyphCache", 3, "invalid glyph fragment at index:200"));

    calls.clear();
    // store owns the glyph from the call on, so the cache deletes a refused one and the test must
    // not.
    glyphs->store(0, entries, new RecordingGlyph(90));
    glyphs->store(12, 0, new RecordingGlyph(91));
    EXPECT_EQ(calls, (std::vector<std::string>{"g90 delete", "g91 delete"}));
    EXPECT_NE(glyphs->lookup(0, 1), nullptr);
}

} // namespace
