/*
 * Draws with the standard effects and compares the read-back pixels with values worked out apart
 * from OpenGL. For the flat, per-vertex and line effects drawAndCheck draws, packs the image and
 * the model into one byte stream and returns the answer of a Python script that repeats the shader
 * formulas in numpy and fills the triangles itself. For the textured effects the expected bytes
 * stand in the test. The formulas exist twice, so a change to them in GLSL needs the same change
 * in the script.
 */
#include "ZoduDideruz/GLToolkit/OpenGL/GLTestSupport.h"
#include "ZoduDideruz/GLToolkit/YGLProgram.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace halvane::test;

namespace {

// The expected image of one draw, worked out with numpy from the draw's own inputs and the
// standard effects' formulas, compared with the read-back within 1 per channel. The input holds
// the read-back image, then the model (vertex count of floats, index count, floats, indices).
// The script prints "ok" or what differs. Parameters come as a Python dictionary literal.
const char* const kCheck = R"(
import sys, struct
import numpy as np
P = __PARAMS__
W, H, key = P["W"], P["H"], P["key"]
data = open(sys.argv[1], "rb").read()
image = np.frombuffer(data[:W * H * 4], dtype=np.uint8).reshape(H, W, 4).astype(int)
rest = data[W * H * 4:]
nf, ni = struct.unpack("<II", rest[:8])
floats = np.frombuffer(rest[8:8 + 4 * nf], dtype=np.float32).astype(np.float64)
indices = list(np.frombuffer(rest[8 + 4 * nf:8 + 4 * nf + 4 * ni], dtype=np.uint32))
mvp = np.array(P["mvp"], dtype=np.float64).reshape(4, 4).T
pixel = np.array([W, H], dtype=np.float64)
sw, tw, pw, qw = P["width"]

def project(v):
    r = mvp @ np.array([v[0], v[1], v[2], 1.0])
    xy = r[:2] / r[3]
    return np.floor(pixel * 0.5 * (xy + 1.0) + 0.5)

def safe(v):
    n = np.linalg.norm(v)
    return v / (n if n > 0 else 1.0)

def factor(o):
    return tw if o > 0 else qw

def block(i):
    return floats[i * 8:(i + 1) * 8]

def vertex(i):
    if key == 6:
        a, b = block(i), block(i + 1)
        first, second = project(a[:3]), project(b[:3])
        o1, o2 = a[3], b[3]
        d = (second - first) * o1 * o2
        n = safe(np.array([-d[1], d[0]]))
        dist = o1 * (sw if o1 > 0 else pw)
        return first + n * dist, a[4:8] * factor(o1)
    prev, cur, nxt = block(i), block(i + 2), block(i + 4)
    p, c, q = project(prev[:3]), project(cur[:3]), project(nxt[:3])
    o = cur[3]
    e1, e2 = c - p, q - c
    n1, n2 = safe(np.array([-e1[1], e1[0]])), safe(np.array([-e2[1], e2[0]]))
    n = n2 if not n1.any() else n1
    m = n1 + (-n2 if np.dot(n1, n2) < -0.5 else n2)
    d = m / np.linalg.norm(m)
    dist = o * (sw if o > 0 else pw) / np.dot(d, n)
    return c + d * dist, cur[4:8] * factor(o)

def flat(i):
    v = floats[i * P["stride"]:(i + 1) * P["stride"]]
    ndc = mvp @ np.array([v[0], v[1], v[2], 1.0])
    xy = (ndc[:2] / ndc[3] + 1.0) * 0.5 * pixel
    color = np.array(P["color"]) if key == 4 else v[3:7]
    return xy, color

make = vertex if key in (6, 7) else flat
if P["strip"]:
    tris = [indices[k:k + 3] for k in range(len(indices) - 2)]
else:
    tris = [indices[k:k + 3] for k in range(0, len(indices), 3)]
expected = np.zeros((H, W, 4))
covered = np.zeros((H, W), dtype=bool)
unsure = np.zeros((H, W), dtype=bool)
ys, xs = np.mgrid[0:H, 0:W]
cx, cy = xs + 0.5, ys + 0.5
for tri in tris:
    (a, ca), (b, cb), (c, cc) = [make(int(i)) for i in tri]
    area = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])
    if abs(area) < 1e-9:
        continue
    w0 = ((b[0] - cx) * (c[1] - cy) - (b[1] - cy) * (c[0] - cx)) / area
    w1 = ((c[0] - cx) * (a[1] - cy) - (c[1] - cy) * (a[0] - cx)) / area
    w2 = 1.0 - w0 - w1
    inside = (w0 > 0) & (w1 > 0) & (w2 > 0)
    edge = (np.abs(w0) < 1e-4) | (np.abs(w1) < 1e-4) | (np.abs(w2) < 1e-4)
    unsure |= edge & ~inside
    for k in range(4):
        expected[..., k] = np.where(inside, w0 * ca[k] + w1 * cb[k] + w2 * cc[k], expected[..., k])
    covered |= inside
expected = np.clip(np.round(expected * 255.0), 0, 255).astype(int)
diff = np.abs(expected - image).max(axis=2)
diff[unsure] = 0
bad = np.argwhere(diff > 1)
if not covered.any():
    print("nothing expected")
elif len(bad):
    y, x = bad[0]
    print("differs at", x, y, "expected", list(expected[y, x]), "drawn", list(image[y, x]), "count", len(bad))
else:
    print("ok")
)";

class YGLOpenGLShadersCreatorTest : public GLFixture {
protected:
    void SetUp() override
    {
        HALVANE_REQUIRE_TOOL("python3");
        GLFixture::SetUp();
    }
    // One record feeds both the uniforms and the script's parameters, so the two sides work from
    // the same numbers.
    struct Draw {
        int32_t key = 0;
        std::vector<float> floats;
        std::vector<uint32_t> indices;
        bool strip = false;
        // In order: pixels and colour factor for the positive side, then for the negative one. All
        // four differ, so that a mixed-up component shows in the image.
        float width[4] = {3, 1, 2, 0.5f};
        float color[4] = {0.2f, 0.4f, 0.6f, 0.8f};
        YGLMatrix4 mvp;
        // Floats per vertex, read by the script for keys 4 and 5 only; its line formulas count in
        // blocks of 8.
        int32_t stride = 8;
    };

    // Draws with the effect, then asks numpy for the image the formulas give.
    std::string drawAndCheck(YGLModel* model, Draw& draw)
    {
        states->setBlend(0);
        clear();
        YSmartPtr<YGLEffect> effect = standardEffect(draw.key);
        effect->program()->activate();
        effect->setMVPMatrix(draw.mvp.m);
        const float pixelSize[2] = {float(kWidth), float(kHeight)};
        const float offset[4] = {0, 0, 0, 0};
        // These uniforms are set whatever the key, and the answers are ignored: effect 4, for one,
        // declares no u_width.
        effect->setPixelSize(pixelSize);
        effect->setWidth(draw.width);
        effect->setPolygonOffset(offset);
        effect->setColor(draw.color);
        drawModel(model, effect.get(), draw.strip ? 6 : 4);
        // Taken from the model rather than from the test's points, because the line builders
        // expand points into more blocks and the script needs the ones that were drawn.
        draw.floats = model->vertices();
        draw.indices = model->indices();
        std::vector<uint8_t> input = readBack();
        // The order must match the script's reading: image, two 32-bit counts, floats, indices. A
        // flat triangle adds 8 + 36 + 12 bytes to the image. The script unpacks the counts as
        // little-endian, which the host has to be.
        uint32_t counts[2] = {uint32_t(draw.floats.size()), uint32_t(draw.indices.size())};
        append(input, counts, sizeof counts);
        append(input, draw.floats.data(), draw.floats.size() * 4);
        append(input, draw.indices.data(), draw.indices.size() * 4);
        std::string script = kCheck;
        // 10 is the length of __PARAMS__, which stands once in the script.
        script.replace(script.find("__PARAMS__"), 10, params(draw));
        return trimmed(runPython(script, input));
    }
    static void append(std::vector<uint8_t>& out, const void* bytes, size_t length)
    {
        const uint8_t* p = static_cast<const uint8_t*>(bytes);
        out.insert(out.end(), p, p + length);
    }
    std::string params(const Draw& draw)
    {
        auto list = [](const float* values, int count) {
            std::string text = "[";
            for (int i = 0; i < count; ++i) text += (i ? ", " : "") + std::to_string(values[i]);
            return text + "]";
        };
        // A Python literal, hence True and False with capitals. The matrix goes over in column
        // order, and the script transposes it after its reshape.
        return "{\"W\": " + std::to_string(kWidth) + ", \"H\": " + std::to_string(kHeight) +
               ", \"key\": " + std::to_string(draw.key) + ", \"strip\": " + (draw.strip ? "True" : "False") +
               ", \"width\": " + list(draw.width, 4) + ", \"color\": " + list(draw.color, 4) +
               ", \"mvp\": " + list(draw.mvp.m, 16) + ", \"stride\": " + std::to_string(draw.stride) + "}";
    }
    // Window pixels to clip space.
    static YGLMatrix4 pixels() { return YGLMatrix4::makeOrtho(0, float(kWidth), 0, float(kHeight), -1, 1); }
    static YGLModelSettings lineLayout()
    {
        YGLModelSettings settings;
        // The fourth float is the side, which the line shaders read as w; the last four are the
        // colour.
        settings.floatsPerVertex = 8;
        settings.componentCounts[YGLModelSettings::kVertex] = 4;
        settings.componentCounts[YGLModelSettings::kDiffuse] = 4;
        return settings;
    }
    // A quad over the whole target in the textured effect of the key at the alpha, blending off.
    std::vector<uint8_t> drawTexturedQuad(int32_t key, YGLTexture* texture, float alpha)
    {
        states->setBlend(0);
        clear();
        YSmartPtr<YGLEffect> effect = standardEffect(key);
        effect->program()->activate();
        YGLMatrix4 identity;
        effect->setMVPMatrix(identity.m);
        EXPECT_TRUE(effect->setAlpha(alpha));
        EXPECT_TRUE(effect->setMapTexture(texture, 0));
        YSmartPtr<YGLModel> quad = texturedQuad();
        drawModel(quad.get(), effect.get(), 6);
        return readBack();
    }
    YSmartPtr<YGLModel> segments(const std::vector<float>& points)
    {
        // The count is in floats, not points: one segment is 16.
        return YGLModel::createLineSegments(points.data(), uint32_t(points.size()), nullptr, 0, lineLayout());
    }
};

// Both textured effects, alpha scaled and premultiplied, with a texel in RGBA and in BGRA order,
// blending off.
TEST_F(YGLOpenGLShadersCreatorTest, TexturedEffectsScaleAlphaOrEveryComponent)
{
    // Both byte orders describe the same colour, (255, 64, 128, 255). Red and blue are 127 apart,
    // so an exchange of the two cannot slip through the tolerance of 1.
    for (YGLTextureFormat format : {0, 2}) {
        // Red, then blue and green near half, as the texture's order stores them.
        const uint8_t rgba[4] = {0xFF, 0x40, 0x80, 0xFF}, bgra[4] = {0x80, 0x40, 0xFF, 0xFF};
        YSmartPtr<YGLTexture> texture = states->newTexture(0);
        ASSERT_EQ(texture->setBytes(format == 2 ? bgra : rgba, YIntSize{1, 1}, format, 4, false), 0);
        for (int32_t key : {2, 3}) {
            std::vector<uint8_t> pixels = drawTexturedQuad(key, texture.get(), 0.5f);
            // Effect 2 halves alpha alone; effect 3 halves all four components. Half of 255 is
            // 127.5 and may be stored as 127 or 128, hence the tolerance below.
            Pixel expected = key == 2 ? Pixel{255, 64, 128, 128} : Pixel{128, 32, 64, 128};
            for (int32_t y : {0, kHeight / 2, kHeight - 1})
                for (int32_t x : {0, kWidth / 2, kWidth - 1}) {
                    Pixel drawn = pixelAt(pixels, x, y);
                    for (int c = 0; c < 4; ++c)
                        ASSERT_NEAR(int(drawn[c]), int(expected[c]), 1)
                            << "effect " << key << ", texture format " << format << ", channel " << c << " at " << x
                            << "," << y;
                }
        }
    }
}

TEST_F(YGLOpenGLShadersCreatorTest, FlatAndPerVertexColoursMatchNumpy)
{
    // One colour over a triangle in pixels.
    const float flat[] = {5, 5, 0, 50, 8, 0, 20, 40, 0};
    const uint32_t triangle[] = {0, 1, 2};
    YGLModelSettings position;
    position.floatsPerVertex = 3;
    position.componentCounts[YGLModelSettings::kVertex] = 3;
    YSmartPtr<YGLModel> flatModel = YGLModel::createWithData(flat, 9, triangle, 3, false, position);
    Draw draw;
    draw.key = 4;
    draw.mvp = pixels();
    // Has to equal the model's floatsPerVertex, or the script cuts the vertices at the wrong
    // places.
    draw.stride = 3;
    EXPECT_EQ(drawAndCheck(flatModel.get(), draw), "ok");

    // A colour at each corner of a triangle over the whole target, interpolated.
    const float colored[] = {-1, -1, 0, 1, 0, 0, 1, 3, -1, 0, 0, 1, 0, 1, -1, 3, 0, 0, 0, 1, 0.5f};
    YGLModelSettings layout = position;
    layout.floatsPerVertex = 7;
    layout.componentCounts[YGLModelSettings::kDiffuse] = 4;
    // The corners (-1, -1), (3, -1) and (-1, 3) reach past clip space so that the triangle covers
    // the whole target. The third has alpha 0.5, so the interpolation of alpha is checked too.
    YSmartPtr<YGLModel> coloredModel = YGLModel::createWithData(colored, 21, triangle, 3, false, layout);
    Draw perVertex;
    perVertex.key = 5;
    perVertex.stride = 7;
    EXPECT_EQ(drawAndCheck(coloredModel.get(), perVertex), "ok");
}

TEST_F(YGLOpenGLShadersCreatorTest, WideSegmentsExtrudeFromWholePixels)
{
    Draw draw;
    draw.key = 6;
    draw.mvp = pixels();
    YSmartPtr<YGLModel> model = segments({10.2f, 20, 0, 1, 1, 0.5f, 0.25f, 1, 40.4f, 20, 0, 1, 1, 0.5f, 0.25f, 1,
                                          30, 5, 0, 1, 0, 1, 0, 1, 30, 35, 0, 1, 0, 1, 0, 1});
    ASSERT_TRUE(model);
    // The first band runs from y = 20 - 2 = 18 to 20 + 3 = 23, the second from x = 27 to 32; these
    // edges fall between pixel centres. Where the bands cross, the later triangle wins in the
    // drawing and in the script alike.
    EXPECT_EQ(drawAndCheck(model.get(), draw), "ok");
    std::vector<uint8_t> fractional = readBack();

    // End points at 10.2 and 40.4 draw as at 10 and 40.
    YSmartPtr<YGLModel> whole = segments({10, 20, 0, 1, 1, 0.5f, 0.25f, 1, 40, 20, 0, 1, 1, 0.5f, 0.25f, 1,
                                          30, 5, 0, 1, 0, 1, 0, 1, 30, 35, 0, 1, 0, 1, 0, 1});
    EXPECT_EQ(drawAndCheck(whole.get(), draw), "ok");
    // Compared byte for byte, with no tolerance: the end points become whole pixels before the
    // extrusion, so both draws start from the same corners.
    EXPECT_TRUE(fractional == readBack());
}

TEST_F(YGLOpenGLShadersCreatorTest, AVertexWithNoSideStaysOnTheLine)
{
    Draw draw;
    draw.key = 6;
    draw.mvp = pixels();
    YSmartPtr<YGLModel> model = segments({12, 24, 0, 1, 1, 1, 1, 1, 52, 28, 0, 1, 1, 1, 1, 1});
    ASSERT_TRUE(model);
    // The third block (the first end on the negative side) gets w = 0.
    std::vector<float> blocks = model->vertices();
    // Two blocks of 8 floats, then the fourth float: index 19. A vertex that reads this block as
    // its neighbour gets a side product of 0 and stays on the line as well.
    blocks[2 * 8 + 3] = 0;
    YSmartPtr<YGLModel> onLine = YGLModel::createWithData(blocks.data(), uint32_t(blocks.size()),
                                                          model->indices().data(), uint32_t(model->indices().size()),
                                                          false, model->settings());
    EXPECT_EQ(drawAndCheck(onLine.get(), draw), "ok");
    // The vertex on the line has the negative side's colour factor and no distance.
    std::vector<uint8_t> pixels = readBack();
    // The line starts at y = 24 and its negative side would reach about 2 pixels lower; with no
    // side the corner stays at 24, and this pixel keeps the cleared alpha of 0.
    EXPECT_EQ(pixelAt(pixels, 12, 22)[3], 0) << "nothing below the line at its start";
}

TEST_F(YGLOpenGLShadersCreatorTest, StripsJoinWithMitersAndTurnBackWithoutCollapsing)
{
    Draw draw;
    draw.key = 7;
    draw.mvp = pixels();
    draw.strip = true;
    // Equal colour factors give both sides of the line one colour, so the band is solid.
    draw.width[1] = 1;
    draw.width[3] = 1;
    YGLModelSettings layout = lineLayout();
    // A corner, then a strip that doubles back on itself.
    const std::vector<float> corner = {10, 30, 0, 1, 1, 0, 0, 1, 40, 30, 0, 1, 1, 0, 0, 1, 40, 44, 0, 1, 1, 0, 0, 1};
    YSmartPtr<YGLModel> cornerModel = YGLModel::createLineStrip(corner.data(), uint32_t(corner.size()), nullptr, 0,
                                                                false, layout);
    ASSERT_TRUE(cornerModel);
    // At the corner (40, 30) the normals are (0, 1) and (-1, 0). The miter direction is (-0.707,
    // 0.707), and the distances 3 / 0.707 and 2 / 0.707 put the joint at (37, 33) and (42, 28).
    EXPECT_EQ(drawAndCheck(cornerModel.get(), draw), "ok");

    const std::vector<float> back = {10, 10, 0, 1, 0, 1, 0, 1, 40, 10, 0, 1, 0, 1, 0, 1, 16, 10, 0, 1, 0, 1, 0, 1};
    YSmartPtr<YGLModel> backModel = YGLModel::createLineStrip(back.data(), uint32_t(back.size()), nullptr, 0, false,
                                                              layout);
    // At (40, 10) the line turns by 180 degrees: the normals are (0, 1) and (0, -1), their dot
    // product -1. The outgoing one is negated, and the end spans y from 10 - 2 = 8 to 10 + 3 = 13.
    EXPECT_EQ(drawAndCheck(backModel.get(), draw), "ok");
    // The turn keeps its width: the far end of the band is drawn.
    std::vector<uint8_t> pixels = readBack();
    // The pixel's centre, (38.5, 11.5), lies inside that band. Had the end shrunk to the point
    // (40, 10), the upper edge would be down at y = 10.15 there.
    EXPECT_EQ(pixelAt(pixels, 38, 11), (Pixel{0, 255, 0, 255}));
}

} // namespace
