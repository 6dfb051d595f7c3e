// The YVS decoder on frames of the agent's encoder (Tests/HVPAgent/yvs_encoder.py, written from
// the format's description): every tile type against the agent's reconstruction, a screen
// picture against its source, state across frames (refinement, the cache ring, factor changes,
// tables), the edges of a frame, and bad input.

#include "Engine/HVP/Codecs/YVSDecoder/HVPYVSDecoder.h"
#include "Engine/HVP/Codecs/YVSDecoder/HVPYVSDecoderTestSupport.h"
#include "Engine/HVP/Codecs/YVSDecoder/HVPYVSTables.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace halvane::test;

namespace {

constexpr const char* kDecoderTestTag = "HVPYVSDecoder";

// One DCT tile of explicit coefficients (block positions) as scenario JSON.
std::string decoderTestDCT(const std::vector<int>& coefficients, int isNew = 1, int update = 0)
{
    std::string json = "{\"t\":\"dct\",\"new\":" + std::to_string(isNew) + ",\"update\":" + std::to_string(update) +
                       ",\"coef\":[";
    for (size_t i = 0; i < 192; ++i)
        json += (i ? "," : "") + std::to_string(i < coefficients.size() ? coefficients[i] : 0);
    return json + "]}";
}

// Luma, Cb and Cr DC values of an otherwise empty block.
std::vector<int> decoderTestDC(int y, int cb = 0, int cr = 0)
{
    std::vector<int> c(192, 0);
    c[0] = y;
    c[64] = cb;
    c[128] = cr;
    return c;
}

std::vector<int> decoderTestRandom(std::mt19937& random, int spread)
{
    std::uniform_int_distribution<int> value(-spread, spread);
    std::vector<int> c(192);
    for (int i = 0; i < 192; ++i)
        c[size_t(i)] = i % 64 == 0 ? value(random) * 3 : (i % 64 < 20 ? value(random) : 0);
    return c;
}

std::string decoderTestScenario(int width, int height, const std::string& frames, const std::string& extra = "")
{
    return "{\"width\":" + std::to_string(width) + ",\"height\":" + std::to_string(height) + extra +
           ",\"frames\":[" + frames + "]}";
}

std::string decoderTestField(uint32_t value, int bits)
{
    std::string out;
    for (int i = bits - 1; i >= 0; --i)
        out += (value >> i) & 1 ? '1' : '0';
    return out + " ";
}

// A rectangle header: tag 0, x and y in tiles, width, height, step.
std::string decoderTestRect(int x, int y, int width, int height, int step = 64)
{
    return "00 " + decoderTestField(uint32_t(x), 13) + decoderTestField(uint32_t(y), 13) +
           decoderTestField(uint32_t(width), 16) + decoderTestField(uint32_t(height), 16) +
           decoderTestField(uint32_t(step - 1), 6);
}

std::vector<uint8_t> decoderTestPixel(const YVSFixture& f, int64_t x, int64_t y)
{
    const std::vector<uint8_t> all = f.rgba();
    const size_t at = size_t((y * f.width + x) * 4);
    return std::vector<uint8_t>(all.begin() + long(at), all.begin() + long(at) + 4);
}

} // namespace

TEST(HVPYVSDecoder, RegisteredAsTheHVPDecoder)
{
    YSmartPtr<YObject> object = YClassFactory::sharedFactory()->createInstance(true, HVPDecoder::kClassName, 0);
    HVPYVSDecoder* decoder = YCastPtr<HVPYVSDecoder>(object.get());
    ASSERT_NE(decoder, nullptr);
    EXPECT_NE(YCastPtr<HVPDecoder>(object.get()), nullptr);
    EXPECT_NE(object->cast(MMediaDest::kClassName), nullptr);
    EXPECT_NE(object->cast(MObject::kClassName), nullptr);
    EXPECT_EQ(std::string(YUTF8OrEmpty(decoder->codecName().get())), "YVS");
    EXPECT_FALSE(decoder->isReusable());
    EXPECT_EQ(decoder->setInputType(YMutableMediaType::videoType(kYMediaFormatYVS).get()), 0);
    EXPECT_EQ(decoder->setInputType(YMutableMediaType::videoType(410).get()), -1);
    EXPECT_EQ(decoder->setInputType(nullptr), -1);
}

TEST(HVPYVSDecoder, AgentTablesAreTheStandardOnes)
{
    HALVANE_REQUIRE_TOOL("python3");
    // The encoder's Huffman and quantisation tables against those Pillow's JPEG writer sends.
    const std::string tool = sourcePath("Tests/HVPAgent/yvs_tool.py").string();
    EXPECT_EQ(trimmed(commandOutput("/usr/bin/python3 " + tool + " selfcheck 2>&1")), "ok");
}

TEST(HVPYVSDecoder, FirstSampleSizesTheFramebufferAndTheLayer)
{
    YVSFixture f(37, 29);
    LogCapture log;
    ASSERT_EQ(f.put(yvsBits("000 10")), 0);
    EXPECT_EQ(f.framebuffer->size().width, 37);
    EXPECT_EQ(f.framebuffer->size().height, 29);
    EXPECT_EQ(f.layer->contentRect(), (YIntRect{0, 0, 37, 29}));
    EXPECT_NE(f.decoder->tileRecord(5 * 4 - 1), nullptr);
    EXPECT_EQ(f.decoder->tileRecord(5 * 4), nullptr);
    EXPECT_TRUE(log.contains(kDecoderTestTag, kYLogLevelDebug, "setting up optimizations: 0."));
    // Three zero header bits and the end tag change nothing.
    EXPECT_FALSE(f.framebuffer->hasDirtyRect());
    EXPECT_EQ(f.decoder->quantFactor(), 0);
}

TEST(HVPYVSDecoder, RenderingThroughTheTransformKernels)
{
    HALVANE_REQUIRE_TOOL("python3");
    YVSFixture f(16, 8);
    // Factor 16 makes the luma DC entry 256.
    std::string frames = "{\"tables\":\"default\",\"factor\":16,\"rects\":[{\"x\":0,\"y\":0,\"w\":16,\"h\":8,\"tiles\":[" +
                         decoderTestDCT(decoderTestDC(0)) + "," + decoderTestDCT(decoderTestDC(1)) + "]}]}";
    YVSAgentFrames agent = yvsAgentFrames(decoderTestScenario(16, 8, frames));
    ASSERT_EQ(agent.frames.size(), 1u);
    ASSERT_EQ(f.put(agent.frames[0]), 0);
    EXPECT_EQ(f.decoder->workArea().lumaQuantization[0], 256);
    for (int x : {0, 7})
        EXPECT_EQ(decoderTestPixel(f, x, 3), (std::vector<uint8_t>{128, 128, 128, 255}));
    for (int x : {8, 15})
        EXPECT_EQ(decoderTestPixel(f, x, 5), (std::vector<uint8_t>{130, 130, 130, 255}));
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(f.decoder->workArea().samples[i], 127);

    // Random blocks: the samples against the float formula of the agent's model.
    std::mt19937 random(110);
    for (int factor : {1, 4, 8}) {
        SCOPED_TRACE(factor);
        YVSFixture g(8, 8);
        std::vector<int> c = decoderTestRandom(random, factor == 1 ? 30 : factor == 4 ? 6 : 3);
        std::string one = "{\"factor\":" + std::to_string(factor) + ",\"rects\":[{\"x\":0,\"y\":0,\"w\":8,\"h\":8,\"tiles\":[" +
                          decoderTestDCT(c) + "]}]}";
        YVSAgentFrames a = yvsAgentFrames(decoderTestScenario(8, 8, one));
        ASSERT_EQ(a.frames.size(), 1u);
        ASSERT_EQ(g.put(a.frames[0]), 0);
        for (int i = 0; i < 192; ++i)
            ASSERT_EQ(g.decoder->tileRecord(0)->coefficients[i], c[size_t(i)]) << i;
        std::ostringstream script;
        script << "import sys; sys.path.insert(0, \"" << sourcePath("Tests/HVPAgent").string() << "\"); "
               << "import yvs_encoder as e; l, ch = e.quant_tables(" << factor << "); c = [";
        for (int v : c)
            script << v << ",";
        script << "]; print(\" \".join(\"%.3f\" % v for t, b in ((l, c[0:64]), (ch, c[64:128]), (ch, c[128:192])) "
                  "for v in e.samples_of(b, t).reshape(64)))";
        std::istringstream model(runPython(script.str(), {}));
        for (int i = 0; i < 192; ++i) {
            double expected = 0;
            ASSERT_TRUE(model >> expected);
            // The fixed-point transform rounds at every stage; a level is 64 sample units.
            EXPECT_NEAR(g.decoder->workArea().samples[i], expected, 24.0) << i;
        }
        g.expectPicture(a, 0);
    }
}

TEST(HVPYVSDecoder, EveryTileTypeAgainstTheAgent)
{
    HALVANE_REQUIRE_TOOL("python3");
    // 37 by 29: the right column of tiles is 5 pixels wide, the bottom row 5 high.
    std::mt19937 random(7);
    const std::string mask = "[1,2,4,8,16,32,64,128]";
    std::string tiles = "{\"t\":\"black\"},{\"t\":\"white\"},{\"t\":\"fill\",\"rgb\":[200,30,90]},"
                        "{\"t\":\"mask\",\"m\":" + mask + "},"
                        "{\"t\":\"mask2\",\"a\":[10,20,30],\"b\":[250,128,0],\"m\":[255,0,170,85,15,240,60,195]}," +
                        // row 1
                        decoderTestDCT(decoderTestRandom(random, 20)) + ",{\"t\":\"left\"},{\"t\":\"above\"}," +
                        decoderTestDCT(decoderTestRandom(random, 20), 1, 0) + "," +
                        "{\"t\":\"cache\",\"i\":0}," +                                             // row 2
                        "{\"t\":\"skip\",\"r\":1},{\"t\":\"above\"},{\"t\":\"cache\",\"i\":1},{\"t\":\"above\"}," +
                        "{\"t\":\"mask2\",\"a\":[1,2,3],\"b\":[4,5,6],\"m\":" + mask + "}," +  // row 3
                        "{\"t\":\"count\"},{\"t\":\"above\"},{\"t\":\"skip\",\"r\":0}";
    std::string frames = "{\"tables\":\"default\",\"factor\":4,\"rects\":[{\"x\":0,\"y\":0,\"w\":37,\"h\":29,\"tiles\":[" +
                         tiles + "]}]}";
    // A second frame over part of the picture: rectangles of another tag, a repeat left at the
    // right edge and fills of partial tiles.
    frames += ",{\"rects\":[{\"tag\":3,\"x\":3,\"y\":2,\"w\":13,\"h\":13,\"tiles\":[{\"t\":\"fill\",\"rgb\":[9,9,9]},"
              "{\"t\":\"left\"},{\"t\":\"white\"},{\"t\":\"mask\",\"m\":" + mask + "}]},"
              "{\"tag\":1,\"x\":0,\"y\":3,\"w\":8,\"h\":5,\"tiles\":[{\"t\":\"cache\",\"i\":1}]}]}";
    YVSAgentFrames agent = yvsAgentFrames(decoderTestScenario(37, 29, frames));
    ASSERT_EQ(agent.frames.size(), 2u);
    for (YBitmapPixelFormat format : {kYBitmapFormatRGBA32, kYBitmapFormatBGRA32}) {
        SCOPED_TRACE(format);
        YVSFixture f(37, 29, format);
        LogCapture log;
        // The skipped tiles keep what was there: zeros, as in the agent's picture.
        f.startBlank();
        for (size_t n = 0; n < agent.frames.size(); ++n) {
            ASSERT_EQ(f.put(agent.frames[n]), 0) << n;
            f.expectPicture(agent, n);
        }
        EXPECT_TRUE(log.contains(kDecoderTestTag, kYLogLevelDebug,
                                 "setting up optimizations: " + std::to_string(format) + "."));
        EXPECT_EQ(f.framebuffer->dirtyRect(), (YIntRect{0, 0, 37, 29}));
    }
}

TEST(HVPYVSDecoder, ScreenPictureAtFactorOne)
{
    HALVANE_REQUIRE_TOOL("python3");
    const int width = 640, height = 400;
    YVSAgentFrames agent = yvsAgentFrames(decoderTestScenario(
        width, height,
        "{\"tables\":\"default\",\"factor\":1,\"rects\":[{\"x\":0,\"y\":0,\"w\":640,\"h\":400,\"step\":64}]}",
        ",\"source\":{\"seed\":5}"));
    ASSERT_EQ(agent.frames.size(), 1u);
    YVSFixture f(width, height);
    ASSERT_EQ(f.put(agent.frames[0]), 0);
    f.expectPicture(agent, 0);
    const std::vector<uint8_t> got = f.rgba();
    double squares = 0;
    int64_t samples = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        if (i % 4 == 3) continue;
        const double d = double(got[i]) - double(agent.source[i]);
        squares += d * d;
        ++samples;
    }
    const double psnr = 10 * std::log10(255.0 * 255.0 / (squares / double(samples)));
    EXPECT_GT(psnr, 30.0);
    RecordProperty("psnr", std::to_string(psnr));
}

TEST(HVPYVSDecoder, RefinementOverFrames)
{
    HALVANE_REQUIRE_TOOL("python3");
    std::mt19937 random(24);
    std::vector<int> c(192, 0);
    for (int block = 0; block < 3; ++block)
        for (int k = 0; k < 30; ++k)
            c[size_t(64 * block + kHVPYVSCodingOrder[k])] = int(random() % 21) - 10;
    const std::string header = "{\"tables\":\"default\",\"factor\":6,";
    auto rect = [](const std::string& tile, int step) {
        return "{\"rects\":[{\"x\":0,\"y\":0,\"w\":8,\"h\":8,\"step\":" + std::to_string(step) + ",\"tiles\":[" + tile + "]}]}";
    };
    // One new block of step 8 refined twice by 8, against one new block of step 24.
    std::string stepped = header + rect(decoderTestDCT(c), 8).substr(1) + "," + rect(decoderTestDCT(c, 0), 8) + "," +
                          rect(decoderTestDCT(c, 0), 8);
    std::string whole = header + rect(decoderTestDCT(c), 24).substr(1);
    YVSAgentFrames a = yvsAgentFrames(decoderTestScenario(8, 8, stepped));
    YVSAgentFrames b = yvsAgentFrames(decoderTestScenario(8, 8, whole));
    ASSERT_EQ(a.frames.size(), 3u);
    ASSERT_EQ(b.frames.size(), 1u);
    YVSFixture f(8, 8), g(8, 8);
    for (size_t n = 0; n < 3; ++n) {
        ASSERT_EQ(f.put(a.frames[n]), 0);
        f.expectPicture(a, n);
        EXPECT_EQ(f.decoder->tileRecord(0)->count, 8 * (n + 1));
    }
    ASSERT_EQ(g.put(b.frames[0]), 0);
    EXPECT_EQ(f.rgba(), g.rgba());
    EXPECT_EQ(std::memcmp(f.decoder->tileRecord(0)->coefficients, g.decoder->tileRecord(0)->coefficients, 384), 0);

    // At count 64 a refinement reads nothing and redraws: the fill after it still decodes.
    std::string full = header + rect(decoderTestDCT(c), 64).substr(1) + "," +
                       "{\"rects\":[{\"x\":0,\"y\":0,\"w\":16,\"h\":8,\"tiles\":[{\"t\":\"black\"},{\"t\":\"black\"}]}]}," +
                       "{\"rects\":[{\"x\":0,\"y\":0,\"w\":16,\"h\":8,\"tiles\":[" + decoderTestDCT(c, 0) +
                       ",{\"t\":\"fill\",\"rgb\":[1,2,3]}]}]}";
    YVSAgentFrames r = yvsAgentFrames(decoderTestScenario(16, 8, full));
    ASSERT_EQ(r.frames.size(), 3u);
    YVSFixture h(16, 8);
    h.startBlank();
    for (size_t n = 0; n < 3; ++n) {
        ASSERT_EQ(h.put(r.frames[n]), 0);
        h.expectPicture(r, n);
    }

    // A refinement of a tile never coded (count 0) starts at coding position 0, with the AC table.
    std::string fresh = header + rect(decoderTestDCT(decoderTestDC(-9, 4, 2), 0), 2).substr(1);
    YVSAgentFrames z = yvsAgentFrames(decoderTestScenario(8, 8, fresh));
    ASSERT_EQ(z.frames.size(), 1u);
    YVSFixture k(8, 8);
    ASSERT_EQ(k.put(z.frames[0]), 0);
    EXPECT_EQ(k.decoder->tileRecord(0)->coefficients[0], -9);
    EXPECT_EQ(k.decoder->tileRecord(0)->coefficients[64], 4);
    EXPECT_EQ(k.decoder->tileRecord(0)->count, 2);
    k.expectPicture(z, 0);
}

TEST(HVPYVSDecoder, CacheRingAndItsEmptying)
{
    HALVANE_REQUIRE_TOOL("python3");
    // 50,000 new blocks into one tile: the first of DC 5, the last (entry 49,999) of DC -7.
    const std::string zero = decoderTestDCT(decoderTestDC(0));
    std::string frames = "{\"tables\":\"default\",\"factor\":8,\"rects\":[{\"x\":0,\"y\":0,\"w\":8,\"h\":8,\"step\":1,"
                         "\"tiles\":[" + decoderTestDCT(decoderTestDC(5)) + "]}," +
                         "{\"x\":0,\"y\":0,\"w\":8,\"h\":8,\"step\":1,\"repeat\":49998,\"tiles\":[" + zero + "]}," +
                         "{\"x\":0,\"y\":0,\"w\":8,\"h\":8,\"step\":1,\"tiles\":[" + decoderTestDCT(decoderTestDC(-7)) +
                         "]}]}";
    // The next new block takes entry 0; entry 49,999 is still there.
    frames += ",{\"rects\":[{\"x\":0,\"y\":0,\"w\":24,\"h\":8,\"step\":1,\"tiles\":[" + decoderTestDCT(decoderTestDC(9)) +
              ",{\"t\":\"cache\",\"i\":0},{\"t\":\"cache\",\"i\":49999}]}]}";
    YVSAgentFrames agent = yvsAgentFrames(decoderTestScenario(24, 8, frames));
    ASSERT_EQ(agent.frames.size(), 2u);
    YVSFixture f(24, 8);
    ASSERT_EQ(f.put(agent.frames[0]), 0);
    EXPECT_EQ(f.decoder->cacheNextIndex(), 0);
    EXPECT_EQ(f.decoder->cacheValidCount(), 50000);
    ASSERT_EQ(f.put(agent.frames[1]), 0);
    EXPECT_EQ(f.decoder->cacheNextIndex(), 1);
    EXPECT_EQ(f.decoder->cacheValidCount(), 50000);
    f.expectPicture(agent, 1);
    EXPECT_EQ(f.decoder->tileRecord(1)->coefficients[0], 9);
    EXPECT_EQ(f.decoder->tileRecord(2)->coefficients[0], -7);
    EXPECT_EQ(f.decoder->tileRecord(2)->cacheIndex, 49999);

    // After C = 1 every reference fails until new blocks come.
    LogCapture log;
    const std::string clear = "001 " + decoderTestRect(0, 0, 8, 8) + "1000 " + decoderTestField(0, 16) + "10";
    f.framebuffer->clearDirtyRect();
    EXPECT_EQ(f.put(yvsBits(clear)), -1);
    EXPECT_TRUE(log.contains(kDecoderTestTag, kYLogLevelDebug, "invalidated cache."));
    EXPECT_TRUE(log.contains(kDecoderTestTag, kYLogLevelDebug, "assert: bad index: 0, have 0."));
    EXPECT_FALSE(f.framebuffer->hasDirtyRect());
    EXPECT_EQ(f.decoder->cacheValidCount(), 0);
    // A new block (DC category 0 in each block, step 1), then a reference to it and one past it.
    const std::string again = "000 " + decoderTestRect(0, 0, 16, 8, 1) + "0111 10 00 00 00 " + "1000 " +
                              decoderTestField(0, 16) + "10 00000000";
    EXPECT_EQ(f.put(yvsBits(again)), 0);
    EXPECT_EQ(f.decoder->cacheValidCount(), 1);
    EXPECT_EQ(f.put(yvsBits("000 " + decoderTestRect(0, 0, 8, 8) + "1000 " + decoderTestField(1, 16) + "10")), -1);
    EXPECT_TRUE(log.contains(kDecoderTestTag, kYLogLevelDebug, "assert: bad index: 1, have 1."));
}

TEST(HVPYVSDecoder, CacheUpdateAndCountRestore)
{
    HALVANE_REQUIRE_TOOL("python3");
    std::mt19937 random(9);
    std::vector<int> c = decoderTestRandom(random, 15);
    // Tile 0 set from entry 0 is refined with the cache-update bit: entry 0 then holds the refined
    // block, which tile 1 shows; type 9 gives tile 2, refined further, the entry's count back.
    std::string frames =
        "{\"tables\":\"default\",\"factor\":3,\"rects\":[{\"x\":0,\"y\":0,\"w\":8,\"h\":8,\"step\":4,\"tiles\":[" +
        decoderTestDCT(c) + "]}]}," +
        "{\"rects\":[{\"x\":0,\"y\":0,\"w\":24,\"h\":8,\"step\":4,\"tiles\":[{\"t\":\"cache\",\"i\":0}," +
        "{\"t\":\"cache\",\"i\":0},{\"t\":\"cache\",\"i\":0}]}]}," +
        "{\"rects\":[{\"x\":0,\"y\":0,\"w\":24,\"h\":8,\"step\":10,\"tiles\":[" + decoderTestDCT(c, 0, 1) + "," +
        "{\"t\":\"cache\",\"i\":0}," + decoderTestDCT(c, 0) + "]}]}," +
        "{\"rects\":[{\"x\":2,\"y\":0,\"w\":8,\"h\":8,\"tiles\":[{\"t\":\"count\"}]}]}";
    YVSAgentFrames agent = yvsAgentFrames(decoderTestScenario(24, 8, frames));
    ASSERT_EQ(agent.frames.size(), 4u);
    YVSFixture f(24, 8);
    f.startBlank();
    for (size_t n = 0; n < agent.frames.size(); ++n) {
        ASSERT_EQ(f.put(agent.frames[n]), 0) << n;
        f.expectPicture(agent, n);
    }
    EXPECT_EQ(f.decoder->tileRecord(1)->count, 14);
    EXPECT_EQ(f.decoder->tileRecord(2)->count, 14);
    EXPECT_EQ(f.decoder->tileRecord(2)->type, 7u);
}

TEST(HVPYVSDecoder, FactorChangesAndPersistentTables)
{
    HALVANE_REQUIRE_TOOL("python3");
    std::vector<int> c = decoderTestDC(-3, 3, 0);
    c[8] = 3;
    c[65] = -3;
    // A table set of the agent's own: every AC code one bit longer than the default's, and a
    // DC table of equal-length codes. Frames after it send none.
    const std::string dcEven = "{\"bits\":[0,0,0,15,0,0,0,0,0,0,0,0,0,0,0,0],\"values\":[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14]}";
    const std::string acLuma = "{\"bits\":[0,0,2,1,3,3,2,4,3,5,5,4,4,0,0,1],\"values\":[1,2,3,0,4,17,5,18,33,49,65,6,19,81,97,7,34,113,20,50,129,145,161,8,35,66,177,193,21,82,209,240,36,51,98,114,130]}";
    const std::string tables = "[" + dcEven + "," + acLuma + "," + dcEven + "," + acLuma + "]";
    std::string frames = "{\"tables\":" + tables + ",\"factor\":4,\"rects\":[{\"x\":0,\"y\":0,\"w\":16,\"h\":8,\"tiles\":[" +
                         decoderTestDCT(c) + ",{\"t\":\"cache\",\"i\":0}]}]}," +
                         "{\"factor\":8,\"rects\":[{\"x\":0,\"y\":0,\"w\":8,\"h\":8,\"tiles\":[" + decoderTestDCT(c, 0) +
                         "]}]}," + "{\"factor\":2,\"rects\":[{\"x\":1,\"y\":0,\"w\":8,\"h\":8,\"tiles\":[" +
                         decoderTestDCT(decoderTestDC(6, -2, 1)) + "]}]}";
    YVSAgentFrames agent = yvsAgentFrames(decoderTestScenario(16, 8, frames));
    ASSERT_EQ(agent.frames.size(), 3u);
    YVSFixture f(16, 8);
    LogCapture log;
    ASSERT_EQ(f.put(agent.frames[0]), 0);
    f.expectPicture(agent, 0);
    EXPECT_EQ(f.decoder->huffmanTable(HVPYVSDecoder::kDCLuma).maxCode[4], 14);
    ASSERT_EQ(f.put(agent.frames[1]), 0);
    EXPECT_TRUE(log.contains(kDecoderTestTag, kYLogLevelDebug, "changing quant factor from 4 to 8."));
    EXPECT_TRUE(log.contains(kDecoderTestTag, kYLogLevelDebug, "shifting 1 bit(s) right."));
    for (int i = 0; i < 2; ++i) {
        const HVPYVSTileRecord* record = f.decoder->tileRecord(i);
        EXPECT_EQ(record->coefficients[0], -1) << i;
        EXPECT_EQ(record->coefficients[64], 1) << i;
        EXPECT_EQ(record->coefficients[8], 1) << i;
        EXPECT_EQ(record->coefficients[65], -1) << i;
    }
    f.expectPicture(agent, 1);
    log.clear();
    ASSERT_EQ(f.put(agent.frames[2]), 0);
    EXPECT_FALSE(log.contains(kDecoderTestTag, kYLogLevelDebug, "shifting"));
    EXPECT_EQ(f.decoder->tileRecord(0)->coefficients[0], -1);
    EXPECT_EQ(f.decoder->quantFactor(), 2);
    f.expectPicture(agent, 2);
}

TEST(HVPYVSDecoder, FrameEdges)
{
    YVSFixture f(37, 29);
    ASSERT_EQ(f.put(yvsBits("000 10")), 0);
    std::memset(f.framebuffer->pixelData(), 0x5A, size_t(f.framebuffer->byteCount()));
    const std::vector<uint8_t> before = f.rgba();
    // A rectangle of height 0 draws nothing but is added.
    ASSERT_EQ(f.put(yvsBits("000 " + decoderTestRect(1, 1, 16, 0) + "10")), 0);
    EXPECT_EQ(f.rgba(), before);
    EXPECT_EQ(f.framebuffer->dirtyRect(), (YIntRect{8, 8, 16, 0}));
    f.framebuffer->clearDirtyRect();
    // The first rectangle stays drawn and added; the failing one (type 11) adds nothing.
    LogCapture log;
    const std::string frame = "000 " + decoderTestRect(0, 0, 8, 8) + "0001 " + decoderTestRect(2, 2, 16, 8) +
                              "0000 1011 10";
    EXPECT_EQ(f.put(yvsBits(frame)), -1);
    EXPECT_EQ(decoderTestPixel(f, 3, 3), (std::vector<uint8_t>{255, 255, 255, 255}));
    EXPECT_EQ(decoderTestPixel(f, 17, 17), (std::vector<uint8_t>{0, 0, 0, 255}));
    EXPECT_EQ(f.framebuffer->dirtyRect(), (YIntRect{0, 0, 8, 8}));
    EXPECT_TRUE(log.contains(kDecoderTestTag, kYLogLevelDebug, "assert: unknown tile type: 11:"));
    EXPECT_TRUE(log.contains(kDecoderTestTag, kYLogLevelDebug, "rect 16:16 16x8 @ ST 1:0."));
}

TEST(HVPYVSDecoder, BadTilesAndRectangles)
{
    const struct {
        std::string tiles;
        int x, y, width, height;
        const char* message;
    } cases[] = {
        {"0101", 0, 1, 8, 8, "assert: @ ST 0:0, repeat left: x < 8"},
        {"0000 0110", 1, 0, 16, 8, "assert: @ ST 1:0, repeat above: y < 8"},
        {"1100", 0, 0, 8, 8, "assert: unknown tile type: 12:"},
        {"1111", 0, 0, 8, 8, "assert: unknown tile type: 15:"},
        {"1000 " + decoderTestField(0, 16), 0, 0, 8, 8, "assert: bad index: 0, have 0."},
        // Outside the 5 by 4 tile grid: refused before any tile is read.
        {"0001", 4, 0, 9, 8, "outside the tile grid"},
        {"0001", 0, 3, 8, 9, "outside the tile grid"},
        {"0001", 8191, 8191, 65535, 65535, "outside the tile grid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        YVSFixture f(37, 29);
        ASSERT_EQ(f.put(yvsBits("000 10")), 0);
        std::memset(f.framebuffer->pixelData(), 0x5A, size_t(f.framebuffer->byteCount()));
        const std::vector<uint8_t> before = f.rgba();
        LogCapture log;
        EXPECT_EQ(f.put(yvsBits("000 " + decoderTestRect(c.x, c.y, c.width, c.height) + c.tiles + " 10")), -1);
        EXPECT_TRUE(log.contains(kDecoderTestTag, kYLogLevelDebug, c.message));
        EXPECT_FALSE(f.framebuffer->hasDirtyRect());
        if (std::string(c.message) == "outside the tile grid") EXPECT_EQ(f.rgba(), before);
    }
}

// The picture is whole once every tile has been drawn from whole state: a fill, a new block, a
// reference to a whole cache entry, or a copy of a whole tile. A failed frame makes every tile
// missing again; a copy of a missing tile and a cache entry updated from one stay missing, while
// entries made before the failure still count.
TEST(HVPYVSDecoder, WholePictureAfterAFailedFrame)
{
    YVSFixture f(16, 8);
    const std::string newBlock = "0111 10 00 00 00 ", refineAndUpdate = "0111 01 1010 00 00 ";
    const std::string entry0 = "1000 " + decoderTestField(0, 16);
    const std::string failing = "000 " + decoderTestRect(0, 0, 8, 8) + "1111 10";
    const struct {
        std::string frame;
        YResult result;
        bool whole;
        const char* what;
    } steps[] = {
        {"000 " + decoderTestRect(0, 0, 8, 8) + "0001 10", 0, false, "one of two tiles"},
        {"000 " + decoderTestRect(1, 0, 8, 8) + "0101 10", 0, true, "the second a copy of the first"},
        {failing, -1, false, "a failed frame"},
        {"000 " + decoderTestRect(1, 0, 8, 8) + "0101 10", 0, false, "a copy of a missing tile"},
        {"000 " + decoderTestRect(0, 0, 8, 8) + "0000 10", 0, false, "the copied tile stays missing"},
        {"000 " + decoderTestRect(1, 0, 8, 8) + "0101 10", 0, true, "copied again from a whole tile"},
        {"000 " + decoderTestRect(0, 0, 16, 8, 1) + newBlock + entry0 + " 10", 0, true, "a new block and its entry"},
        {failing, -1, false, "another failed frame"},
        {"000 " + decoderTestRect(0, 0, 16, 8, 1) + entry0 + entry0 + " 10", 0, true, "the entry from before the failure"},
        {failing, -1, false, "a third failed frame"},
        {"000 " + decoderTestRect(1, 0, 8, 8, 1) + refineAndUpdate + "10", 0, false, "a missing tile refined into the entry"},
        {"000 " + decoderTestRect(0, 0, 16, 8, 1) + entry0 + entry0 + " 10", 0, false, "references to that entry"},
        {"000 " + decoderTestRect(0, 0, 16, 8, 1) + newBlock + newBlock + "10", 0, true, "new blocks everywhere"},
    };
    EXPECT_FALSE(f.decoder->isPictureWhole()) << "nothing drawn yet";
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // A Huffman symbol is looked up with 8 bits in hand: padding after the end tag.
        EXPECT_EQ(f.put(yvsBits(step.frame + " 00000000")), step.result);
        EXPECT_EQ(f.decoder->isPictureWhole(), step.whole);
    }
}

TEST(HVPYVSDecoder, BadVideoSizesAndFramebuffers)
{
    const struct {
        int64_t width, height;
        bool sized;
    } sizes[] = {{0, 10, true}, {10, 0, true}, {16385, 8, true}, {8, 16385, true}, {8, -1, true}, {8, 8, false}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
        YVSFixture f(8, 8);
        f.type = YMutableMediaType::videoType(kYMediaFormatYVS);
        if (s.sized) {
            f.type->setLongAttribute(kYMediaAttributeWidth, s.width);
            f.type->setLongAttribute(kYMediaAttributeHeight, s.height);
        } else {
            f.type->setLongAttribute(kYMediaAttributeWidth, 8);
        }
        EXPECT_EQ(f.put(yvsBits("000 10")), -1);
    }
    // 16-bit pixels: refused at the first sample, nothing written.
    for (YBitmapPixelFormat format : {kYBitmapFormatRGB555, kYBitmapFormatRGB565}) {
        YVSFixture f(16, 16, format);
        ASSERT_EQ(f.framebuffer->setPhysicalSize(16, 16), 0);
        std::memset(f.framebuffer->pixelData(), 0x11, size_t(f.framebuffer->byteCount()));
        LogCapture log;
        EXPECT_EQ(f.put(yvsBits("000 " + decoderTestRect(0, 0, 16, 16) + "0001 0001 0001 0001 10")), -1);
        EXPECT_TRUE(log.contains(kDecoderTestTag, kYLogLevelDebug,
                                 "setting up optimizations: " + std::to_string(format) + "."));
        for (int64_t i = 0; i < f.framebuffer->byteCount(); ++i)
            ASSERT_EQ(f.framebuffer->pixelData()[i], 0x11);
        EXPECT_FALSE(f.framebuffer->hasDirtyRect());
    }
}

TEST(HVPYVSDecoder, ReceivedTables)
{
    YVSFixture f(8, 8);
    ASSERT_EQ(f.put(yvsBits("000 10")), 0);
    // Tables: DC with 12 codes of 4 bits, AC with 200 codes of 8 bits (symbols 1 to 162 for the
    // 162 sent; the symbols of the other 38 codes read as 0).
    auto table = [](std::vector<std::pair<int, int>> counts, int symbolBase, bool dc) {
        std::string bits = decoderTestField(0, 8);
        uint8_t c[17] = {};
        for (auto [length, count] : counts)
            c[length] = uint8_t(count);
        for (int k = 1; k <= 16; ++k)
            bits += decoderTestField(c[k], 8);
        for (int i = 0; i < 162; ++i)
            bits += decoderTestField(dc ? uint32_t(i % 12) : uint32_t((symbolBase + i) % 256), 8);
        return bits;
    };
    const std::string good = table({{4, 12}}, 0, true) + table({{8, 200}}, 1, false) + table({{4, 12}}, 0, true) +
                             table({{8, 200}}, 1, false);
    LogCapture log;
    ASSERT_EQ(f.put(yvsBits("100 " + good + "10")), 0);
    EXPECT_TRUE(log.contains(kDecoderTestTag, kYLogLevelDebug, "have huff tables."));
    const YVSHuffmanTable& ac = f.decoder->huffmanTable(HVPYVSDecoder::kACLuma);
    EXPECT_EQ(ac.lookupLength[0], 8);
    EXPECT_EQ(ac.lookupSymbol[0], 1);
    EXPECT_EQ(ac.lookupSymbol[161], 162);
    EXPECT_EQ(ac.lookupSymbol[162], 0);
    EXPECT_EQ(ac.lookupSymbol[199], 0);
    EXPECT_EQ(ac.lookupLength[200], 0);

    // A set with one rejected table fails the frame and leaves the tables in use as they were.
    const std::string bad = table({{4, 12}}, 0, true) + table({{1, 3}}, 0, false) + table({{4, 12}}, 0, true) +
                            table({{8, 200}}, 1, false);
    EXPECT_EQ(f.put(yvsBits("100 " + bad + "10")), -1);
    EXPECT_TRUE(log.contains("YVS_Huffman", kYLogLevelWarn, "bad huffman table 2!"));
    EXPECT_EQ(f.decoder->huffmanTable(HVPYVSDecoder::kACLuma).lookupSymbol[161], 162);
    // So does a set cut short.
    EXPECT_EQ(f.put(yvsBits("100 " + good.substr(0, 900))), -10);
    EXPECT_EQ(f.decoder->huffmanTable(HVPYVSDecoder::kACLuma).lookupSymbol[161], 162);
}

TEST(HVPYVSDecoder, FramesCutAnywhere)
{
    HALVANE_REQUIRE_TOOL("python3");
    std::mt19937 random(3);
    std::string frames = "{\"tables\":\"default\",\"factor\":5,\"rects\":[{\"x\":0,\"y\":0,\"w\":24,\"h\":16,\"tiles\":[" +
                         decoderTestDCT(decoderTestRandom(random, 40)) + ",{\"t\":\"fill\",\"rgb\":[1,2,3]}," +
                         "{\"t\":\"mask2\",\"a\":[1,2,3],\"b\":[4,5,6],\"m\":[1,2,3,4,5,6,7,8]},{\"t\":\"skip\",\"r\":2}," +
                         "{\"t\":\"cache\",\"i\":0}]}]}";
    YVSAgentFrames agent = yvsAgentFrames(decoderTestScenario(24, 16, frames));
    ASSERT_EQ(agent.frames.size(), 1u);
    const std::vector<uint8_t>& whole = agent.frames[0];
    // The agent ends a frame with the end tag, zero bits to the byte and one zero byte. One
    // decoder takes every cut: what a cut frame leaves (the factor, cache entries) is what the
    // whole frame sets too.
    YVSFixture f(24, 16);
    for (size_t length = 0; length + 2 < whole.size(); ++length)
        ASSERT_EQ(f.put(std::vector<uint8_t>(whole.begin(), whole.begin() + long(length))), -10) << length;
    f.framebuffer->clearDirtyRect();
    EXPECT_EQ(f.put(whole), 0);
    EXPECT_EQ(f.framebuffer->dirtyRect(), (YIntRect{0, 0, 24, 16}));
}
