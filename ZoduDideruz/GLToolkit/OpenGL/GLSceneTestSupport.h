#pragma once
// What the tests of drawn scenes share: a render manager bound to the fixture's llvmpipe context,
// a scene object that fills its rectangle with one colour (and with its picking colour in a
// picking pass), and read-backs written as PNG files beside the test program, in
// screenshots/, for a person to look at.

#include "ZoduDideruz/GLToolkit/OpenGL/GLTestSupport.h"
#include "ZoduDideruz/GLToolkit/YGLBBoxValue.h"
#include "ZoduDideruz/GLToolkit/YGLPrepareInfo.h"
#include "ZoduDideruz/GLToolkit/YGLRenderInfo.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLSceneObject.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/ScreenshotFolder.h"

#include <unistd.h>

#include <array>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace halvane::test {

// RGBA rows from the bottom, as read back, written top down as name.png; answers the path.
inline std::string writeReadBack(const std::string& name, const std::vector<uint8_t>& pixels, int32_t width,
                                 int32_t height)
{
    std::string path = screenshotFolder() + "/" + name + ".png";
    std::string script = "import sys\nfrom PIL import Image\n"
                         "data = open(sys.argv[1], \"rb\").read()\n"
                         "image = Image.frombytes(\"RGBA\", (" +
                         std::to_string(width) + ", " + std::to_string(height) +
                         "), data).transpose(Image.FLIP_TOP_BOTTOM)\n"
                         "image.save(\"" +
                         path + "\")\nprint(\"ok\")\n";
    EXPECT_EQ(trimmed(runPython(script, pixels)), "ok") << "could not write " << path;
    return path;
}

// Fills its rectangle (its bounding box) with one colour through the flat effect (4), with
// blending off (and the blending before it put back), so the pixels are the colour itself. In a picking pass it fills with the colour
// of its picking identifier, and draws nothing without one. Counts its prepares and draws.
class FlatRect : public YGLSceneObject {
public:
    static YSmartPtr<FlatRect> create(YGLRenderManager* manager, YRect rect, std::array<uint8_t, 4> rgba)
    {
        YSmartPtr<FlatRect> object = YMake<FlatRect>();
        object->setDefaultsFromRenderManager(manager);
        object->setGrowsWithChildren(false);
        object->setValueForProperty(
            YGLBBoxValue::create(YGLBBox(rect.x, rect.y, 0, rect.width, rect.height, 0)).get(), kBoundingBoxKey);
        object->rect = rect;
        object->color = rgba;
        return object;
    }
    YGLMatrix4 prepare(YGLPrepareInfo* info) override
    {
        ++prepares;
        projection = info->treeProjection;
        return YGLSceneObject::prepare(info);
    }
    void render(YGLRenderInfo* info) override
    {
        ++draws;
        float rgba[4];
        if (info->picking) {
            if (!pickingId) return;
            YGLRenderManager::colorForId(pickingId, rgba);
        } else {
            for (int i = 0; i < 4; ++i)
                rgba[i] = float(color[size_t(i)]) / 255.0f;
        }
        YGLRenderManager* manager = renderManager();
        YGLStateManager* states = manager->stateManager();
        YSmartPtr<YGLEffect> effect = manager->shaderRepo()->effectForKey(4);
        if (!effect || !effect->attach(states)) return;
        if (!quad) {
            const float vertices[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
            const uint32_t indices[] = {0, 1, 2, 2, 3, 0};
            YGLModelSettings settings;
            settings.floatsPerVertex = 3;
            settings.componentCounts[YGLModelSettings::kVertex] = 3;
            quad = YGLModel::createWithData(vertices, 12, indices, 6, false, settings);
        }
        if (!quad->attach(states)) return;
        YGLMatrix4 model = YGLMatrix4::product(
            worldMatrix(), YGLMatrix4::makeScaleTranslate(float(rect.width), float(rect.height), 1, float(rect.x),
                                                          float(rect.y), 0));
        YGLMatrix4 mvp = YGLMatrix4::product(info->contextTransform, YGLMatrix4::product(projection, model));
        states->pushBlendState();
        states->setBlend(0);
        effect->program()->activate();
        effect->setMVPMatrix(mvp.m);
        effect->setColor(rgba);
        quad->vertexBuffer()->bind();
        quad->vertexBuffer()->connectToEffect(effect.get(), 0);
        quad->vertexBuffer()->draw(4);
        effect->program()->deactivate();
        states->popBlendState();
    }

    YRect rect;
    std::array<uint8_t, 4> color = {0, 0, 0, 255};
    uint32_t pickingId = 0;
    YGLMatrix4 projection;
    YSmartPtr<YGLModel> quad;
    int prepares = 0;
    int draws = 0;
};

// A render manager bound to the fixture's context, stopped at the end.
class SceneFixture : public GLFixture {
protected:
    void SetUp() override
    {
        GLFixture::SetUp();
        manager = YGLRenderManager::create();
        manager->bindContext(context.get());
        ASSERT_TRUE(manager->stateManager());
        manager->stateManager()->setViewPort(0, 0, kWidth, kHeight, false);
    }
    void TearDown() override
    {
        if (manager) manager->stop();
        pumpPending();
        manager = nullptr;
        GLFixture::TearDown();
    }
    // The posted commit, then one frame.
    bool frame()
    {
        pumpPending();
        manager->setNeedsRedraw();
        return manager->renderFrame();
    }
    // The manager's target, rows from the bottom.
    std::vector<uint8_t> sceneReadBack(int32_t width = kWidth, int32_t height = kHeight)
    {
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
        manager->stateManager()->readPixels(0, 0, width, height, pixels.data(), 0);
        return pixels;
    }

    YSmartPtr<YGLRenderManager> manager;
};

} // namespace halvane::test
