/*
 * Covers a sprite's frame with repeated copies of its bitmap, one textured quad per cell. Applying
 * a bitmap or a frame only sets rebuild_; prepare makes the geometry once frame, texture and
 * effect are all usable, and render draws the model the last rebuild left. A change therefore
 * shows only if prepare runs before render.
 */
#include "ZoduDideruz/GLToolkit/YGLMosaicSprite.h"

#include "ZoduDideruz/GLToolkit/YGLEffect.h"
#include "ZoduDideruz/GLToolkit/YGLModel.h"
#include "ZoduDideruz/GLToolkit/YGLModelSettings.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLSpriteModelDrawing.h"
#include "ZoduDideruz/GLToolkit/YGLTexture.h"

#include <cmath>

const YClassName YGLMosaicSprite::kClassName = "YGLMosaicSprite";

namespace {

constexpr int32_t kMosaicEffect = 3;
// Must equal the sum of the component counts given to the model in rebuildMosaic (3 + 2), and the
// width of a quad row in mosaicVertices.
constexpr int kFloatsPerVertex = 5;

} // namespace

YSmartPtr<YGLMosaicSprite> YGLMosaicSprite::create(YGLRenderManager* manager)
{
    YSmartPtr<YGLMosaicSprite> sprite = YMake<YGLMosaicSprite>();
    sprite->setDefaultsFromRenderManager(manager);
    return sprite;
}

void* YGLMosaicSprite::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLSprite::cast(name);
}

bool YGLMosaicSprite::setValueForProperty(YObject* value, int32_t key)
{
    // Answers that the key was handled but drops the value, so a model from outside cannot replace
    // the one built here.
    if (key == kModelKey) return true;
    return YGLSprite::setValueForProperty(value, key);
}

void YGLMosaicSprite::setDefaultsFromRenderManager(YGLRenderManager* manager)
{
    YGLSprite::setDefaultsFromRenderManager(manager);
    // Comes after the base defaults, so this effect stands over whatever they choose.
    setEffectByKey(kMosaicEffect);
}

void YGLMosaicSprite::applyBitmap(YBitmap* bitmap)
{
    YGLSprite::applyBitmap(bitmap);
    rebuild_ = true;
}

void YGLMosaicSprite::applyFrame(YRect frame)
{
    YGLSprite::applyFrame(frame);
    rebuild_ = true;
}

std::vector<float> YGLMosaicSprite::mosaicVertices(double w, double h, double tw, double th)
{
    std::vector<float> v;
    // Written as negated comparisons so that NaN is refused too; a zero picture size must not
    // reach the divisions below.
    if (!(w > 0) || !(h > 0) || !(tw > 0) || !(th > 0)) return v;
    int64_t columns = int64_t(std::ceil(w / tw)), rows = int64_t(std::ceil(h / th));
    double y = 0;
    for (int64_t r = 0; r < rows; ++r) {
        // The cut row comes first, at y = 0, so the whole rows above it end exactly at h. With h
        // 50 and th 32 there are 2 rows and row 0 is 50 - 32 = 18 high; with h 64 it is a full 32.
        double ch = r == 0 ? h - th * double(rows - 1) : th;
        double x = 0;
        for (int64_t c = 0; c < columns; ++c) {
            double cw = c == columns - 1 ? w - tw * double(columns - 1) : tw;
            // A column 4 wide of a 32 wide picture gets s = 0.125. In each quad t is 0 at the
            // upper edge, so a cut row shows the part a full row shows at its top.
            const double s = cw / tw, t = ch / th;
            const double quad[4][5] = {
                {x, y, 0, 0, t}, {x + cw, y, 0, s, t}, {x + cw, y + ch, 0, s, 0}, {x, y + ch, 0, 0, 0}};
            for (const auto& vertex : quad)
                for (double value : vertex)
                    v.push_back(float(value));
            x += cw;
        }
        y += ch;
    }
    return v;
}

void YGLMosaicSprite::rebuildMosaic()
{
    // Uses the texture unchecked; prepare makes sure of it before calling.
    YGLTexture* texture = appliedTexture();
    YRect f = appliedFrame();
    std::vector<float> vertices =
        mosaicVertices(f.width, f.height, double(texture->size().width), double(texture->size().height));
    std::vector<uint32_t> indices;
    // Two triangles per cell over its four vertices: cell 1 gives 4, 5, 6 and 6, 7, 4. The count
    // has to be read before the vertices are moved into the model.
    for (uint32_t k = 0; k < vertices.size() / (4 * kFloatsPerVertex); ++k)
        for (uint32_t i : {0u, 1u, 2u, 2u, 3u, 0u})
            indices.push_back(4 * k + i);
    YGLModelSettings settings;
    settings.key = 1;
    settings.floatsPerVertex = kFloatsPerVertex;
    settings.componentCounts[YGLModelSettings::kVertex] = 3;
    settings.componentCounts[YGLModelSettings::kTexCoord] = 2;
    YSmartPtr<YGLModel> model = YGLModel::createAdopting(std::move(vertices), std::move(indices), false, settings);
    YGLRenderManager* manager = renderManager();
    if (model && manager && manager->stateManager()) model->attach(manager->stateManager());
    replaceModel(model.get());
    rebuild_ = false;
}

YGLMatrix4 YGLMosaicSprite::prepare(YGLPrepareInfo* info)
{
    YRect f = appliedFrame();
    YGLTexture* texture = appliedTexture();
    // While one of these is missing rebuild_ stays set, so a later prepare tries again.
    if (rebuild_ && f.width > 0 && f.height > 0 && texture && texture->size().width > 0 &&
        texture->size().height > 0 && appliedEffect())
        rebuildMosaic();
    return YGLSprite::prepare(info);
}

void YGLMosaicSprite::render(YGLRenderInfo* info)
{
    YRect f = appliedFrame();
    YGLTexture* texture = appliedTexture();
    YGLEffect* effect = appliedEffect();
    YGLModel* model = appliedModel();
    if (!info || f.width == 0 || f.height == 0 || !texture || !effect || !effect->program() || !model ||
        !model->vertexBuffer())
        return;
    // The quads stand in the sprite's own coordinates from (0, 0).
    YGLDrawSpriteModel(this, info, model, effect, texture, 0, 0, 1);
}
