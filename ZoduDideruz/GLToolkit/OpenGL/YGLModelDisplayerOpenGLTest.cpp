/*
 * Draws a small tilted model as triangles, lines and a closed line loop, and lets a numpy script
 * work out from the same matrices where the pixels belong. The fixture calls the displayer's
 * prepare and render itself, so step() has to apply changed properties before draw() can show
 * them. check() puts the matrices and the geometry into the script and passes it the pixels. A
 * second test counts GL calls, to show that polygon offset is switched on and off around the draw,
 * and that a displayer without an effect leaves the picture empty.
 */
#include "ZoduDideruz/GLToolkit/YGLModelDisplayer.h"

#include "ZoduDideruz/GLToolkit/OpenGL/GLSceneTestSupport.h"
#include "ZoduDideruz/GLToolkit/YGLModelLoader.h"

#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace halvane::test;

namespace {

// Draws the expected picture with numpy from the same matrices (context x projection x world,
// multiplied here, not by the toolkit) and compares it with the read-back. Triangles: every
// pixel whose centre lies more than a pixel inside a triangle is lit, every pixel more than a
// pixel outside all of them is dark. Lines: the middle of every segment is lit (within a pixel)
// and pixels more than two pixels from every segment are dark.
const char* const kCheck = R"(
import sys
import numpy as np
P = __PARAMS__
W, H = P["W"], P["H"]
image = np.frombuffer(open(sys.argv[1], "rb").read(), dtype=np.uint8).reshape(H, W, 4)
lit = image[:, :, 0] > 128
m = np.array(P["context"]).reshape(4, 4).T @ np.array(P["projection"]).reshape(4, 4).T @ np.array(P["world"]).reshape(4, 4).T
v = np.hstack([np.array(P["vertices"], dtype=float), np.ones((len(P["vertices"]), 1))]) @ m.T
win = np.stack([(v[:, 0] / v[:, 3] + 1) * W / 2, (v[:, 1] / v[:, 3] + 1) * H / 2], axis=1)
ys, xs = np.mgrid[0:H, 0:W] + 0.5
px = np.stack([xs, ys], axis=2)
def edge(a, b):
    d = b - a
    return ((px[:, :, 0] - a[0]) * d[1] - (px[:, :, 1] - a[1]) * d[0]) / max(np.hypot(*d), 1e-9)
def segment_distance(a, b):
    d = b - a
    t = np.clip(((px - a) @ d) / max(d @ d, 1e-9), 0, 1)
    return np.hypot(*(px - (a + t[:, :, None] * d)).transpose(2, 0, 1))
idx, kind = P["indices"], P["type"]
problems = []
if kind == 4:
    inside = np.zeros((H, W), bool)
    outside = np.ones((H, W), bool)
    for i in range(0, len(idx), 3):
        a, b, c = win[idx[i]], win[idx[i + 1]], win[idx[i + 2]]
        e = np.stack([edge(a, b), edge(b, c), edge(c, a)])
        if e.sum() < 0:
            e = -e
        inside |= (e > 1).all(axis=0)
        outside &= (e < -1).any(axis=0)
    if not lit[inside].all(): problems.append("a pixel inside is dark")
    if lit[outside].any(): problems.append("a pixel outside is lit")
    if inside.sum() < 20: problems.append("too little inside")
else:
    pairs = [(idx[i], idx[i + 1]) for i in range(0, len(idx) - 1, 2)] if kind == 1 else \
            [(idx[i], idx[(i + 1) % len(idx)]) for i in range(len(idx))]
    near = np.full((H, W), np.inf)
    for a, b in pairs:
        if a == b: continue
        near = np.minimum(near, segment_distance(win[a], win[b]))
        mx, my = (win[a] + win[b]) / 2
        y0, x0 = int(my), int(mx)
        if not lit[max(y0 - 1, 0):y0 + 2, max(x0 - 1, 0):x0 + 2].any(): problems.append("segment middle dark")
    if lit[near > 2].any(): problems.append("a pixel far from the lines is lit")
print("ok" if not problems else "; ".join(problems))
)";

// Writes the floats as a Python list. The stream keeps six significant digits, which is far finer
// than the script's tolerance of a pixel.
std::string list(const float* values, int count)
{
    std::ostringstream out;
    out << "[";
    for (int i = 0; i < count; ++i) out << (i ? ", " : "") << values[i];
    return out.str() + "]";
}

class YGLModelDisplayerOpenGLTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // Two triangles of a tilted quad, read as a PLY file.
        std::string ply = "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\n"
                          "property float z\nelement face 2\nproperty list uchar int vertex_indices\nend_header\n"
                          "-1 -0.8 0\n1.2 -1 0.3\n0.9 1 -0.2\n-1.1 0.7 0\n3 0 1 2\n3 2 3 0\n";
        model = YGLModelLoader::loadModel(YData::dataWithBytes(ply.data(), ply.size()).get());
        // The other steps and the tests use the model unchecked; a fatal failure here keeps the
        // test body from running.
        ASSERT_TRUE(model);
        displayer = YGLModelDisplayer::create(manager.get());
        displayer->setModel(model.get());
        // Without an effect the displayer draws nothing, as the last test shows.
        displayer->setEffectByKey(4);
        // Moves the model about 4 units in front of the eye. Its points lie less than 2 units from
        // its origin, so the tilted quad stays between the near plane at 1 and the far plane at
        // 20.
        YGLMatrix4 world = YGLMatrix4::makeTranslation(0.2f, -0.1f, -4);
        world.rotateY(0.5f);
        world.rotateX(0.3f);
        displayer->setTransform(world);
        projection = YGLMatrix4::makePerspective(0.9f, float(kWidth) / kHeight, 1, 20);
    }
    void step()
    {
        // Posted work runs first, so that the changes it holds are there when the transactions are
        // stepped. Nothing is drawn here.
        pumpPending();
        manager->stepTransactions();
    }
    std::vector<uint8_t> draw()
    {
        YGLStateManager* drawing = manager->stateManager();
        drawing->setBlend(0);
        clear();
        YRect viewport{0, 0, kWidth, kHeight};
        YSmartPtr<YGLPrepareInfo> info = YGLPrepareInfo::create(false, viewport, viewport, 1, drawing->contextTransform(),
                                                                YGLMatrix4(), projection, 0, {0, 0});
        // Prepare comes before render and gets the same info, so both work with one set of
        // matrices.
        displayer->prepare(info.get());
        // A displayer without an effect has no program to activate. Where there is one, it is
        // activated before its colour is set, as GL uniforms go to the program in use. White puts
        // the red channel above the script's threshold of 128.
        if (YGLEffect* effect = displayer->appliedEffect()) {
            const float white[4] = {1, 1, 1, 1};
            effect->program()->activate();
            effect->setColor(white);
        }
        displayer->render(info.get());
        return readBack();
    }
    std::string check(const std::vector<uint8_t>& pixels)
    {
        std::ostringstream params;
        const std::vector<float>& v = model->vertices();
        params << "{\"W\": " << kWidth << ", \"H\": " << kHeight
               << ", \"context\": " << list(manager->stateManager()->contextTransform().m, 16)
               << ", \"projection\": " << list(projection.m, 16)
               << ", \"world\": " << list(displayer->appliedTransform().m, 16) << ", \"vertices\": [";
        // The vertices are a flat run of x, y, z. The bound stops before an incomplete triple:
        // with 12 floats, i takes 0, 3, 6 and 9. Python accepts the comma after the last entry.
        for (size_t i = 0; i + 2 < v.size(); i += 3) params << "[" << v[i] << ", " << v[i + 1] << ", " << v[i + 2] << "], ";
        params << "], \"indices\": [";
        for (uint32_t index : model->indices()) params << index << ", ";
        params << "], \"type\": " << displayer->polygonType() << "}";
        std::string script = kCheck;
        // 10 is the length of the placeholder. If the script lost it, find() would give npos and
        // replace() would throw.
        script.replace(script.find("__PARAMS__"), 10, params.str());
        // The script's print adds a line break, which would spoil the comparison with "ok".
        return trimmed(runPython(script, pixels));
    }
    YSmartPtr<YGLModel> model;
    YSmartPtr<YGLModelDisplayer> displayer;
    YGLMatrix4 projection;
};

} // namespace

TEST_F(YGLModelDisplayerOpenGLTest, LinesLoopsAndTrianglesLandWhereNumpyDrawsThem)
{
    HALVANE_REQUIRE_TOOL("python3");
    EXPECT_EQ(displayer->polygonType(), 4);
    step();
    struct Case {
        YGLPolygonType type;
        const char* name;
        bool setsLineWidth;
    };
    // The number also tells the script how to pair the indices. For the faces 0 1 2 and 2 3 0,
    // type 1 gives the segments 0-1, 2-2 and 3-0, and type 3 joins each index to the next and the
    // last to the first. Segments with equal ends, such as 2-2, are skipped.
    for (Case c : {Case{4, "triangles", false}, Case{1, "lines", true}, Case{3, "line-loop", false}}) {
        displayer->setPolygonType(c.type);
        displayer->setLineWidth(1);
        step();
        // Counting starts after step(), so the calls belong to the draw alone.
        GLCallCounter counter;
        std::vector<uint8_t> pixels = draw();
        // The width is set on the displayer in every case, but only type 1 may pass it on to GL.
        EXPECT_EQ(counter.calls().lineWidth > 0, c.setsLineWidth) << c.name;
        writeReadBack(std::string("YGLModelDisplayer-") + c.name, pixels, kWidth, kHeight);
        EXPECT_EQ(check(pixels), "ok") << c.name;
    }
}

TEST_F(YGLModelDisplayerOpenGLTest, PolygonOffsetOnlyAroundItsDrawAndNothingWithoutAnEffect)
{
    step();
    draw(); // the state manager's cache now knows every state the draw sets
    GLCallCounter counter;
    // This second draw is the baseline; in the first one, states new to the cache would add calls
    // of their own.
    draw();
    GLCalls plain = counter.calls();
    displayer->setUsesPolygonOffset(true);
    step();
    counter.reset();
    std::vector<uint8_t> pixels = draw();
    // Exactly one more enable and one more disable: the offset costs one pair of calls and touches
    // no other state.
    EXPECT_EQ(counter.calls().enable, plain.enable + 1);
    EXPECT_EQ(counter.calls().disable, plain.disable + 1);
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL)) << "off again after the draw";
    // The centre lies inside the quad, so a bright pixel proves that the draw really took place.
    EXPECT_GT(pixelAt(pixels, kWidth / 2, kHeight / 2)[0], 128);

    YSmartPtr<YGLModelDisplayer> bare = YGLModelDisplayer::create(manager.get());
    bare->setModel(model.get());
    bare->setTransform(displayer->appliedTransform());
    step();
    // draw() works on the fixture's displayer, so the bare one takes its place. Model and
    // transform are the same, which leaves the missing effect as the only reason for an empty
    // centre.
    displayer = bare;
    counter.reset();
    pixels = draw();
    EXPECT_EQ(pixelAt(pixels, kWidth / 2, kHeight / 2), (Pixel{0, 0, 0, 0}));
}
