/*
 * Checks the four viewer effects by drawing with them into the fixture's OpenGL context and
 * comparing the pixels read back. The drawing tests get an effect through viewerEffect, build a
 * model with quad, set the uniforms, draw with drawFull and sample the result. The last test
 * instead goes through a render manager, to see that binding a context is enough to find the
 * effects. All of them rely on the shader creator being registered with the class factory.
 */
#include "Engine/ViewerScene/OpenGL/HVGLOpenGLShaderCreator.h"

#include "ZoduDideruz/GLToolkit/OpenGL/GLSceneTestSupport.h"
#include "ZoduDideruz/GLToolkit/YGLEffectTypedSourceCode.h"
#include "ZoduDideruz/GLToolkit/YGLProgram.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "Tests/Support/ExternalCommand.h"

#include <gtest/gtest.h>

#include <string>

using namespace halvane::test;

namespace {

class HVGLOpenGLShaderCreatorTest : public GLFixture {
protected:
    // Fills the repository on the first call and reuses it for later keys in the same test. The
    // creator is made by name through the factory, so a missing registration shows up here too.
    // The check is an EXPECT because gtest's ASSERT macros can't be used in a function that
    // returns a value.
    YSmartPtr<YGLEffect> viewerEffect(int32_t key)
    {
        if (!viewerRepo) {
            viewerRepo = YMake<YGLShaderRepo>();
            YSmartPtr<YGLShaderCreator> creator = YCast<YGLShaderCreator>(
                YClassFactory::sharedFactory()->createInstance(true, HVGLOpenGLShaderCreator::kClassName).get());
            creator->createShaders(viewerRepo.get());
        }
        YSmartPtr<YGLEffect> effect = viewerRepo->effectForKey(key);
        EXPECT_TRUE(effect && effect->attach(states.get())) << "effect " << key;
        return effect;
    }
    // A texture of one texel.
    YSmartPtr<YGLTexture> texel(uint32_t rgba)
    {
        // The bytes are read in memory order as red, green, blue, alpha, so on a little-endian
        // machine the literal reads backwards: 0x003264C8 is red 200, green 100, blue 50, alpha 0.
        YSmartPtr<YGLTexture> texture = states->newTexture(0);
        EXPECT_EQ(texture->setBytes(&rgba, YIntSize{1, 1}, 0, 4, false), 0);
        return texture;
    }
    // The viewport in clip space as two-component vertices with texture coordinates 0 to 1.
    static YSmartPtr<YGLModel> quad(int vertexComponents, int texComponents, const std::vector<float>& floats)
    {
        // The corners come as lower left, lower right, upper left, upper right, the order a
        // triangle strip needs. The float list must hold four times the components of a vertex: 16
        // for quad(2, 2), 20 for quad(3, 2), 32 for quad(4, 4).
        const uint32_t indices[] = {0, 1, 2, 3};
        YGLModelSettings settings;
        settings.floatsPerVertex = vertexComponents + texComponents;
        settings.componentCounts[YGLModelSettings::kVertex] = vertexComponents;
        settings.componentCounts[YGLModelSettings::kTexCoord] = texComponents;
        return YGLModel::createWithData(floats.data(), uint32_t(floats.size()), indices, 4, false, settings);
    }
    // Blending is off and the view is cleared first, so a covered pixel holds exactly what the
    // fragment shader wrote and an uncovered one holds zeros.
    void drawFull(YGLEffect* effect, YGLModel* model)
    {
        states->setBlend(0);
        clear();
        drawModel(model, effect, 6);
    }
    YSmartPtr<YGLShaderRepo> viewerRepo;
};

TEST_F(HVGLOpenGLShaderCreatorTest, TheScreenEffectsReplaceOrKeepTheTexelAlpha)
{
    // A texel of alpha 0: effect 9 shows its colour at the layer's alpha, effect 10 keeps its 0.
    YSmartPtr<YGLTexture> texture = texel(0x003264C8);
    YSmartPtr<YGLModel> model = quad(2, 2, {-1, -1, 0, 0, 1, -1, 1, 0, -1, 1, 0, 1, 1, 1, 1, 1});
    for (int32_t key : {9, 10}) {
        YSmartPtr<YGLEffect> effect = viewerEffect(key);
        // The program is made current before the uniforms are set, as OpenGL writes uniforms to
        // the current program.
        effect->program()->activate();
        YGLMatrix4 identity;
        effect->setMVPMatrix(identity.m);
        effect->setAlpha(0.5f);
        effect->setMapTexture(texture.get(), 0);
        drawFull(effect.get(), model.get());
        std::vector<uint8_t> pixels = readBack();
        // Alpha 0.5 is 127.5 in eight bits and may round either way, hence the tolerance of 1
        // below. For key 10 the same setAlpha call must change nothing.
        Pixel expected = key == 9 ? Pixel{200, 100, 50, 128} : Pixel{200, 100, 50, 0};
        // First, middle and last row and column: the corners prove that the quad reaches the edges
        // of the view.
        for (int32_t y : {0, kHeight / 2, kHeight - 1})
            for (int32_t x : {0, kWidth / 2, kWidth - 1}) {
                Pixel drawn = pixelAt(pixels, x, y);
                for (int c = 0; c < 4; ++c)
                    ASSERT_NEAR(int(drawn[c]), int(expected[size_t(c)]), 1) << key << " at " << x << "," << y;
            }
    }
}

TEST_F(HVGLOpenGLShaderCreatorTest, TheShadowMovesVerticesAndTextureCoordinatesOnlyByItsScales)
{
    // The base quad covers the left half of the view; every vertex carries an offset of half the
    // view to the right and a texture offset from the red texel to the blue one.
    YSmartPtr<YGLTexture> texture = states->newTexture(0);
    // Red first, then blue, in the byte order described at texel. With two texels across, their
    // centres lie at 0.25 and 0.75, so sampling there gives a pure colour.
    const uint32_t texels[2] = {0xFF0000FF, 0xFFFF0000};
    ASSERT_EQ(texture->setBytes(texels, YIntSize{2, 1}, 0, 8, false), 0);
    // Each vertex is x, y, offset x, offset y, then u, v, offset u, offset v. At scale 1 the x
    // range -1 to 0 becomes 0 to 1, and u goes from 0.25 to 0.25 + 0.5 = 0.75, the blue texel.
    YSmartPtr<YGLModel> model = quad(4, 4,
                                     {-1, -1, 1, 0, 0.25f, 0.5f, 0.5f, 0, 0, -1, 1, 0, 0.25f, 0.5f, 0.5f, 0,
                                      -1, 1, 1, 0, 0.25f, 0.5f, 0.5f, 0, 0, 1, 1, 0, 0.25f, 0.5f, 0.5f, 0});
    YSmartPtr<YGLEffect> effect = viewerEffect(11);
    struct Case {
        float color[4];
        Pixel left, right;
    };
    const Case cases[] = {
        // Collapsed: the base quad, sampled at its base coordinate.
        {{0, 0, 0, 0}, {255, 0, 0, 255}, {0, 0, 0, 0}},
        // Moved right by the offset through the projection alone, sampling the blue texel.
        {{1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 255, 255}},
    };
    // Each case looks at the middle of both halves, so it shows where the quad went as well as
    // where it no longer is.
    for (const Case& c : cases) {
        effect->program()->activate();
        YGLMatrix4 identity;
        effect->setMVPMatrix(identity.m);
        effect->setPMatrix(identity.m);
        effect->setColor(c.color);
        effect->setAlpha(1);
        effect->setMapTexture(texture.get(), 0);
        drawFull(effect.get(), model.get());
        std::vector<uint8_t> pixels = readBack();
        EXPECT_EQ(pixelAt(pixels, kWidth / 4, kHeight / 2), c.left) << c.color[0];
        EXPECT_EQ(pixelAt(pixels, 3 * kWidth / 4, kHeight / 2), c.right) << c.color[0];
    }
}

TEST_F(HVGLOpenGLShaderCreatorTest, TheFaceIsADiscOfThePictureWithAGreyRingAsNumpyWorksItOut)
{
    // Red 10, green 200, blue 30, opaque; the script below repeats these numbers and must change
    // with them.
    YSmartPtr<YGLTexture> texture = texel(0xFF1EC80A);
    YSmartPtr<YGLModel> model = quad(3, 2, {-1, -1, 0, 0, 0, 1, -1, 0, 1, 0, -1, 1, 0, 0, 1, 1, 1, 0, 1, 1});
    YSmartPtr<YGLEffect> effect = viewerEffect(12);
    effect->program()->activate();
    YGLMatrix4 identity;
    effect->setMVPMatrix(identity.m);
    effect->setAlpha(0.8f);
    effect->setMapTexture(texture.get(), 0);
    drawFull(effect.get(), model.get());
    std::vector<uint8_t> pixels = readBack();
    // The script works out the shader's formula again at every pixel centre, (x + 0.5) / W, and
    // allows a difference of 2 in each channel. Its constants are copies of the shader's defines
    // and of the alpha 0.8 set above. The disc is symmetric, so the row order of the image does
    // not matter.
    const std::string script = "import sys\nimport numpy as np\nW, H = " + std::to_string(kWidth) + ", " +
                               std::to_string(kHeight) + R"(
image = np.frombuffer(open(sys.argv[1], "rb").read(), dtype=np.uint8).reshape(H, W, 4).astype(float)
def smoothstep(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0.0, 1.0)
    return t * t * (3.0 - 2.0 * t)
ys, xs = np.mgrid[0:H, 0:W]
l = np.hypot((xs + 0.5) / W - 0.5, (ys + 0.5) / H - 0.5)
R, B, E = 0.485, 0.015, 0.015
a = smoothstep(R + E, R - E, l)
b = smoothstep(R - 2 * B, R, l) - smoothstep(R, R + B, l)
picture = np.array([10, 200, 30, 255]) / 255.0
ring = np.array([0.498, 0.498, 0.498, 1.0])
k = np.clip(2 * b, 0, 1)[..., None]
colour = picture * (1 - k) + ring * k
expected = colour * np.clip(2 * a, 0, 1)[..., None] * 0.8 * 255.0
bad = np.abs(image - expected).max(axis=2) > 2
print("ok" if not bad.any() else "differs at %d pixels, first %s" % (bad.sum(), np.argwhere(bad)[0]))
)";
    // On a mismatch the script prints the number of bad pixels and the first one, which then
    // appears in the failure message.
    EXPECT_EQ(trimmed(runPython(script, pixels)), "ok");
    // At the centre (l 0) the picture at the alpha; in a corner nothing.
    Pixel centre = pixelAt(pixels, kWidth / 2, kHeight / 2);
    // Green 200 * 0.8 = 160 and alpha 255 * 0.8 = 204: colour and alpha are both scaled by the
    // layer's alpha.
    EXPECT_NEAR(centre[1], 200 * 0.8, 2);
    EXPECT_NEAR(centre[3], 255 * 0.8, 2);
    // The corner is about 0.707 from the centre, well beyond the disc's outer radius of 0.5.
    EXPECT_EQ(pixelAt(pixels, 0, 0), (Pixel{0, 0, 0, 0}));
}

TEST_F(HVGLOpenGLShaderCreatorTest, ARenderManagerOnAnOpenGLContextFindsTheFourViewerEffects)
{
    // At least two, because the viewer's creator has to stand beside another one and not replace
    // it.
    EXPECT_GE(YClassFactory::sharedFactory()->implementationCount(true, YGLShaderCreator::kClassName), 2);
    YSmartPtr<YGLRenderManager> manager = YGLRenderManager::create();
    manager->bindContext(context.get());
    for (int32_t key = 9; key <= 12; ++key) {
        YSmartPtr<YGLEffect> effect = manager->shaderRepo()->effectForKey(key);
        ASSERT_TRUE(effect) << key;
        EXPECT_TRUE(YCastPtr<YGLEffectTypedSourceCode>(effect->code())) << key;
    }
    manager->stop();
    pumpPending();
}

} // namespace
