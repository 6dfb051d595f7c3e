/*
 * Draws nine bitmaps as a frame that stretches without distorting its corners. Submitted patches
 * reach applyPatches through setValueForProperty, which turns them into a list of nine textures;
 * render reads the sizes of those textures, lays them out with patchRects and draws one quad for
 * each. In the texture list the index is the patch number, so gaps are filled with a placeholder
 * and never closed up.
 */
#include "ZoduDideruz/GLToolkit/YGLNinePatchSprite.h"

#include "ZoduDideruz/GLToolkit/YGLEffect.h"
#include "ZoduDideruz/GLToolkit/YGLModel.h"
#include "ZoduDideruz/GLToolkit/YGLRenderInfo.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLStateManager.h"
#include "ZoduDideruz/GLToolkit/YGLTexture.h"

#include "ZoduDideruz/Bitmap/YBitmap.h"

#include "RizuDuvadudova/YNull.h"

const YClassName YGLNinePatchSprite::kClassName = "YGLNinePatchSprite";

YSmartPtr<YGLNinePatchSprite> YGLNinePatchSprite::create(YGLRenderManager* manager)
{
    YSmartPtr<YGLNinePatchSprite> sprite = YMake<YGLNinePatchSprite>();
    sprite->setDefaultsFromRenderManager(manager);
    return sprite;
}

YGLNinePatchSprite::~YGLNinePatchSprite()
{
    // Gives the textures to the manager's releaseLater, as applyPatches does when it replaces
    // them; without a manager they simply go with the member.
    if (YGLRenderManager* manager = renderManager(); manager && textures_) manager->releaseLater(textures_.get());
}

void* YGLNinePatchSprite::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLSprite::cast(name);
}

bool YGLNinePatchSprite::setValueForProperty(YObject* value, int32_t key)
{
    // Answers that the key was handled but ignores the value: the picture comes from the patches
    // alone.
    if (key == kBitmapKey) return true;
    if (key != kPatchesKey) return YGLSprite::setValueForProperty(value, key);
    applyPatches(YCastPtr<YArray>(value));
    return true;
}

YSmartPtr<YObject> YGLNinePatchSprite::valueForProperty(int32_t key) const
{
    if (key == kPatchesKey) return patches_;
    return YGLSprite::valueForProperty(key);
}

YSmartPtr<YArray> YGLNinePatchSprite::patches() const
{
    // Reads the property's pending value, whereas valueForProperty answers with patches_, the list
    // applied last.
    return YSmartPtr<YArray>(YCastPtr<YArray>(pendingProperty(kPatchesKey).get()));
}

void YGLNinePatchSprite::setPatches(YArray* patches) { submitProperty(patches, kPatchesKey); }

void YGLNinePatchSprite::applyPatches(YArray* patches)
{
    YGLRenderManager* manager = renderManager();
    // The old textures are handed over before textures_ is overwritten, while the member still
    // holds them.
    if (manager && textures_) manager->releaseLater(textures_.get());
    patches_ = patches;
    textures_ = nullptr;
    // A null list leaves textures_ null, and render then draws nothing.
    if (!patches) return;
    textures_ = YMutableArray::array();
    YGLStateManager* states = manager ? manager->stateManager() : nullptr;
    for (uint64_t i = 0; i < uint64_t(kPatchCount); ++i) {
        // The list may be shorter than nine or hold entries that are not bitmaps; both give a null
        // bitmap and so a placeholder. Entries beyond the ninth are ignored.
        YBitmap* bitmap = i < patches->count() ? YCastPtr<YBitmap>(patches->objectAtIndex(i)) : nullptr;
        YSmartPtr<YGLTexture> texture =
            bitmap && states ? states->newTextureWithBitmapAndFiltering(bitmap, appliedFilteringMode()) : nullptr;
        if (texture) textures_->addObject(texture.get());
        else textures_->addObject(YNull::null().get());
    }
}

void YGLNinePatchSprite::applyFilteringMode(YGLTextureFilteringMode mode)
{
    YGLSprite::applyFilteringMode(mode);
    // Textures made later take the applied mode in applyPatches, so only those that exist already
    // need changing. Placeholders fail the cast and are skipped.
    for (uint64_t i = 0; textures_ && i < textures_->count(); ++i)
        if (YGLTexture* texture = YCastPtr<YGLTexture>(textures_->objectAtIndex(i))) texture->setFilteringMode(mode);
}

std::array<YRect, YGLNinePatchSprite::kPatchCount> YGLNinePatchSprite::patchRects(
    YRect f, const std::array<YSize, kPatchCount>& s)
{
    // Corners use their own width and height, while an edge uses only its own thickness and gets
    // its length from the corners. In a frame at (10, 20) of 100 × 50 with top corners 4 × 5 and 6
    // × 7, the top edge starts at x = 14 and is 100 - 4 - 6 = 90 wide. The centre patch's own size
    // plays no part.
    const double x = f.x, y = f.y, w = f.width, h = f.height;
    // Each edge is sized by the corners at its own ends.
    return {{
        {x, y + h - s[0].height, s[0].width, s[0].height},
        {x + s[0].width, y + h - s[1].height, w - s[0].width - s[2].width, s[1].height},
        {x + w - s[2].width, y + h - s[2].height, s[2].width, s[2].height},
        {x, y + s[6].height, s[3].width, h - s[0].height - s[6].height},
        {x + s[0].width, y + s[6].height, w - s[0].width - s[2].width, h - s[0].height - s[6].height},
        {x + w - s[5].width, y + s[8].height, s[5].width, h - s[2].height - s[8].height},
        {x, y, s[6].width, s[6].height},
        {x + s[6].width, y, w - s[6].width - s[8].width, s[7].height},
        {x + w - s[8].width, y, s[8].width, s[8].height},
    }};
}

void YGLNinePatchSprite::render(YGLRenderInfo* info)
{
    YGLModel* model = appliedModel();
    YGLEffect* effect = appliedEffect();
    // The sprite's own texture is not asked for, since the quads use the patch textures.
    if (!info || !textures_ || !model || !model->vertexBuffer() || !effect || !effect->program()) return;
    std::array<YGLTexture*, kPatchCount> textures{};
    std::array<YSize, kPatchCount> sizes{};
    for (int i = 0; i < kPatchCount && uint64_t(i) < textures_->count(); ++i) {
        textures[size_t(i)] = YCastPtr<YGLTexture>(textures_->objectAtIndex(uint64_t(i)));
        // Missing patches keep the size 0 × 0 they were initialised with, so the neighbouring
        // edges extend into their place.
        if (textures[size_t(i)])
            sizes[size_t(i)] = {double(textures[size_t(i)]->size().width), double(textures[size_t(i)]->size().height)};
    }
    YRect f = appliedFrame();
    YPoint offset = frameOffset(), view = viewportOrigin();
    // Moves the frame by the sprite's offset and against the viewport's origin before the layout,
    // so all nine rectangles shift together.
    f.x += offset.x - view.x;
    f.y += offset.y - view.y;
    std::array<YRect, kPatchCount> rects = patchRects(f, sizes);
    // Corners are drawn first, then edges and centre. A texture that is not filled yet is skipped,
    // but its size has already shaped the layout.
    for (int i : {0, 2, 6, 8, 1, 3, 4, 5, 7}) {
        YGLTexture* texture = textures[size_t(i)];
        if (texture && texture->isFilled()) drawTexturedQuad(info, model, effect, texture, rects[size_t(i)], appliedAlpha());
    }
}
