/*
 * Draws one flat quad through a tilted, turned and zoomed YGLRotateRenderTree and works out the
 * same picture separately with GLM. The GLM matrix projects the quad's four corners to pixels, and
 * a distance test against those corners decides which colour each read-back pixel must have.
 * Offset, zoom, angles and perspective are given to both halves, so a number changed in one has to
 * change in the other.
 */
#include "ZoduDideruz/GLToolkit/OpenGL/GLSceneTestSupport.h"
#include "ZoduDideruz/GLToolkit/YGLRotateRenderTree.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>

using namespace halvane::test;

namespace {

class YGLRotateRenderTreeOpenGLTest : public SceneFixture {};

TEST_F(YGLRotateRenderTreeOpenGLTest, AQuadOnTheContentPlaneReadsBackWhereTheCameraMatrixPutsIt)
{
    YSmartPtr<YGLRotateRenderTree> tree = YGLRotateRenderTree::create(manager.get());
    tree->automaticProjection = false;
    tree->setFrame({0, 0, kWidth, kHeight});
    tree->setContentRect({0, 0, 1000, 1000});
    tree->setContentOffset({500, 500});
    tree->setZoomScale(4);
    tree->setTiltAngle(-0.5f);
    tree->setTurnAngle(0.3f);
    const float fov = 0.9f, aspect = float(kWidth) / kHeight;
    tree->setPerspective(fov, aspect, 0.1f, 100);
    manager->addRenderer(tree.get());
    // The content plane is x and z; the quad is turned into it.
    const YRect rect{460, 440, 100, 60};
    YSmartPtr<FlatRect> quad = FlatRect::create(manager.get(), rect, {200, 30, 90, 255});
    // This sends the quad's y to z: its corner (460, 440, 0) lands at (460, 0, 440). The GLM side
    // gets the same result with the opposite sign.
    quad->setTransform(YGLMatrix4::makeRotationX(-float(M_PI / 2)));
    tree->addChild(quad.get());
    ASSERT_TRUE(frame());
    std::vector<uint8_t> pixels = sceneReadBack();
    writeReadBack("rotate-tree-content-plane", pixels, kWidth, kHeight);

    // The camera's steps, built with GLM.
    const float ox = 500, oz = 500, v = kWidth, s = 4 * 2 / 1000.0f;
    glm::mat4 m = glm::lookAt(glm::vec3(ox, 3, oz), glm::vec3(ox, 0, oz), glm::vec3(0, 0, 1));
    m = glm::translate(m, glm::vec3(ox - 0 / v, 0, 0 / v + oz));
    // The toolkit's rotations turn the other way from GLM's (its matrix tests hold it so).
    m = glm::rotate(m, 0.5f, glm::vec3(1, 0, 0));
    m = glm::rotate(m, -0.3f, glm::vec3(0, 1, 0));
    m = glm::scale(m, glm::vec3(s));
    // Each GLM call multiplies on the right, so this last one acts first on a point. It brings the
    // content offset to the origin, where scale, turn and tilt then pivot: corner (460, 440)
    // becomes (-40, -60), then (-0.32, -0.48) at scale 0.008.
    m = glm::translate(m, glm::vec3(-ox, 0, -oz));
    glm::mat4 mvp = glm::perspective(fov, aspect, 0.1f, 100.0f) * m *
                    glm::rotate(glm::mat4(1), float(M_PI / 2), glm::vec3(1, 0, 0));
    glm::vec2 corners[4];
    const glm::vec2 content[4] = {{rect.x, rect.y},
                                  {rect.x + rect.width, rect.y},
                                  {rect.x + rect.width, rect.y + rect.height},
                                  {rect.x, rect.y + rect.height}};
    for (int i = 0; i < 4; ++i) {
        glm::vec4 clip = mvp * glm::vec4(content[i], 0, 1);
        corners[i] = {(clip.x / clip.w + 1) * kWidth / 2, (clip.y / clip.w + 1) * kHeight / 2};
    }
    // Signed distance of a pixel centre inside the projected quad (negative outside).
    auto inside = [&](glm::vec2 p) {
        // Twice the signed area. Its sign gives the winding of the corners and flips the side test
        // below, so that inside is positive either way round.
        float area = 0;
        for (int i = 0; i < 4; ++i) {
            glm::vec2 a = corners[i], b = corners[(i + 1) % 4];
            area += a.x * b.y - b.x * a.y;
        }
        float nearest = 1e9f;
        for (int i = 0; i < 4; ++i) {
            glm::vec2 a = corners[i], b = corners[(i + 1) % 4], e = b - a;
            float side = (e.x * (p.y - a.y) - e.y * (p.x - a.x)) / glm::length(e);
            nearest = std::min(nearest, area > 0 ? side : -side);
        }
        return nearest;
    };
    int covered = 0, wrong = 0;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            float d = inside({x + 0.5f, y + 0.5f});
            if (std::fabs(d) < 1) continue; // an edge pixel may go either way
            Pixel want = d > 0 ? Pixel{200, 30, 90, 255} : Pixel{255, 255, 255, 255};
            covered += d > 0;
            if (pixelAt(pixels, x, y) != want && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << ", " << y << (d > 0 ? " inside" : " outside");
        }
    EXPECT_EQ(wrong, 0);
    // If the quad fell outside the view, an empty white picture would match everywhere; this count
    // rules that out.
    EXPECT_GT(covered, 40) << "the quad should cover a good part of the view";
}

} // namespace
