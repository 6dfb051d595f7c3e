/*
 * Draws one bitmap as a grid of tiles, each with its own mesh and texture, and uploads again only
 * the tiles that changed. A new bitmap, content size or tile size just sets tilesDirty_; prepare()
 * or updateDirtyTiles() then remakes the whole grid through rebuildTiles(). Smaller changes gather
 * in dirtyRect_ until updateDirtyTiles() uploads the tiles they touch, and the next prepare()
 * outside picking reports the uploads as damage. Models, textures and rectangles share one index,
 * row times columns plus column. Tile rows count upwards from the bottom while bitmap rows count
 * downwards from the top, so several steps flip between the two.
 */
#include "ZoduDideruz/GLToolkit/YGLTileGridSprite.h"

#include "ZoduDideruz/GLToolkit/YGLEffect.h"
#include "ZoduDideruz/GLToolkit/YGLModel.h"
#include "ZoduDideruz/GLToolkit/YGLModelSettings.h"
#include "ZoduDideruz/GLToolkit/YGLPrepareInfo.h"
#include "ZoduDideruz/GLToolkit/YGLProgram.h"
#include "ZoduDideruz/GLToolkit/YGLRenderInfo.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLStateManager.h"
#include "ZoduDideruz/GLToolkit/YGLTexture.h"
#include "ZoduDideruz/GLToolkit/YGLSpriteModelDrawing.h"
#include "ZoduDideruz/GLToolkit/YGLYIntRectValue.h"
#include "ZoduDideruz/GLToolkit/YGLYIntSizeValue.h"

#include "ZoduDideruz/Bitmap/YBitmap.h"

#include "RizuDuvadudova/YNull.h"
#include "RizuDuvadudova/YNumber.h"

#include <algorithm>
#include <cmath>

const YClassName YGLTileGridSprite::kClassName = "YGLTileGridSprite";

namespace {

// Position, the tile's own texture coordinate and the coordinate in the whole content.
constexpr int kFloatsPerVertex = 6;

// Rounds up, so 300 over 128 gives 3. Zero or negative arguments give 0, which turns an unset tile
// size into an empty grid instead of a division by zero.
int64_t ceilDiv(int64_t a, int64_t b) { return b > 0 && a > 0 ? (a + b - 1) / b : 0; }

} // namespace

YGLTileGridSprite::YGLTileGridSprite() : tileTextures_(YMutableArray::array()), tileModels_(YMutableArray::array()) {}

YGLTileGridSprite::~YGLTileGridSprite()
{
    // The GPU objects must go on the drawing thread.
    YGLRenderManager* manager = renderManager();
    if (manager && tileTextures_) manager->releaseLater(tileTextures_.get());
    if (manager && tileModels_) manager->releaseLater(tileModels_.get());
}

void* YGLTileGridSprite::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLSprite::cast(name);
}

bool YGLTileGridSprite::setValueForProperty(YObject* value, int32_t key)
{
    // The sprite draws its own tile meshes, so a model given from outside is taken as handled and
    // dropped.
    if (key == kModelKey) return true;
    if (key != kTileSizeKey) return YGLSprite::setValueForProperty(value, key);
    const YGLYIntSizeValue* size = YCastPtr<YGLYIntSizeValue>(value);
    tileSize_ = size ? size->value() : YIntSize{};
    tilesDirty_ = true;
    return true;
}

YSmartPtr<YObject> YGLTileGridSprite::valueForProperty(int32_t key) const
{
    if (key == kTileSizeKey) return YGLYIntSizeValue::create(tileSize_);
    return YGLSprite::valueForProperty(key);
}

void YGLTileGridSprite::setDefaultsFromRenderManager(YGLRenderManager* manager)
{
    setRenderManager(manager);
    setEffectByKey(kTileEffect);
}

YIntSize YGLTileGridSprite::tileSize() const
{
    YGLRenderManager* manager = renderManager();
    YSmartPtr<YGLYIntSizeValue> size = manager ? manager->propertyValue<YGLYIntSizeValue>(this, kTileSizeKey) : nullptr;
    return size ? size->value() : tileSize_;
}

void YGLTileGridSprite::setTileSize(YIntSize size) { submitProperty(YGLYIntSizeValue::create(size).get(), kTileSizeKey); }

void YGLTileGridSprite::setContentSizeDirect(YIntSize size)
{
    contentSize_ = size;
    tilesDirty_ = true;
}

void YGLTileGridSprite::applyBitmap(YBitmap* bitmap)
{
    // Only stored: the pixels go into the tile textures at the rebuild, and no texture for the
    // whole bitmap is made here.
    storeBitmap(bitmap);
    tilesDirty_ = true;
}

void YGLTileGridSprite::applyFilteringMode(YGLTextureFilteringMode mode)
{
    YGLSprite::applyFilteringMode(mode);
    for (uint64_t i = 0; tileTextures_ && i < tileTextures_->count(); ++i)
        if (YGLTexture* texture = YCastPtr<YGLTexture>(tileTextures_->objectAtIndex(i))) texture->setFilteringMode(mode);
}

// --- Rebuilding.

YIntRect YGLTileGridSprite::clipToBitmap(YIntRect rect) const
{
    YBitmap* bitmap = appliedBitmap();
    YIntSize size = bitmap ? bitmap->size() : YIntSize{};
    // A rectangle starting outside the pixels reads none of them.
    if (rect.x < 0 || rect.y < 0 || rect.x >= size.width || rect.y >= size.height) return {rect.x, rect.y, 0, 0};
    // A tile at x 256, 128 wide, in a bitmap 300 wide keeps 44 columns.
    rect.width = std::min(rect.width, size.width - rect.x);
    rect.height = std::min(rect.height, size.height - rect.y);
    return rect;
}

// Writes (g + 1) x (g + 1) vertices, bottom row first, replacing what v held. It needs
// subdivisions_ of at least 1 and a content size above zero; rebuildTiles() meets the second
// because an empty content has no tiles to build.
void YGLTileGridSprite::buildTileMesh(int64_t x0, int64_t y0, int64_t w, int64_t h, std::vector<float>& v) const
{
    const int g = subdivisions_;
    const double W = double(contentSize_.width), H = double(contentSize_.height);
    // The tile's share of the whole content: at x 128, 128 wide, in a content 300 wide it spans
    // about 0.427 to 0.853.
    double s0 = double(x0) / W, s1 = double(x0 + w) / W, t0 = double(y0) / H, t1 = double(y0 + h) / H;
    v.clear();
    for (int i = 0; i <= g; ++i)
        for (int k = 0; k <= g; ++k) {
            v.push_back(float(double(x0) + k * double(w) / g));
            v.push_back(float(double(y0) + i * double(h) / g));
            v.push_back(float(double(k) / g));
            // The tile's own vertical coordinate runs against the vertex rows: the bottom row gets
            // 1 and the top row 0, while the whole-content coordinate below rises with them.
            v.push_back(float(double(g - i) / g));
            v.push_back(float(s0 + k * (s1 - s0) / g));
            v.push_back(float(t0 + i * (t1 - t0) / g));
        }
}

// Trims or extends the list to the count and keeps the textures already there. False means a
// texture could not be made; the ones made so far stay in the list.
bool YGLTileGridSprite::ensureTextures(size_t count)
{
    YGLRenderManager* manager = renderManager();
    YGLStateManager* states = manager ? manager->stateManager() : nullptr;
    while (tileTextures_->count() > count)
        tileTextures_->removeLastObject();
    while (tileTextures_->count() < count) {
        if (!states) return false;
        YSmartPtr<YGLTexture> texture = states->newTexture(appliedFilteringMode());
        if (!texture) return false;
        tileTextures_->addObject(texture.get());
    }
    return true;
}

void YGLTileGridSprite::uploadTile(size_t index, YIntRect source, bool update)
{
    YBitmap* bitmap = appliedBitmap();
    YGLTexture* texture =
        index < tileTextures_->count() ? YCastPtr<YGLTexture>(tileTextures_->objectAtIndex(index)) : nullptr;
    // A tile outside the pixels stays as it is rather than reading past them.
    if (!texture || !bitmap || source.width <= 0 || source.height <= 0) return;
    const uint8_t* pixels = bitmap->pixelsOfRow(source.y);
    if (!pixels) return;
    // The pointer moves to the tile's first pixel while the row stride stays the whole bitmap's,
    // so a part can be passed on without copying it out here: x 128 at 4 bytes a pixel is 512
    // bytes in.
    pixels += source.x * bitmap->bytesPerPixel();
    YIntSize size{source.width, source.height};
    YGLTextureFormat format = YGLTextureFormat(bitmap->pixelFormat());
    if (update) texture->updateBytes(pixels, size, format, bitmap->bytesPerRow(), bitmap->isFlipped());
    else texture->setBytes(pixels, size, format, bitmap->bytesPerRow(), bitmap->isFlipped());
}

void YGLTileGridSprite::rebuildTiles()
{
    contentSize_ = contentSizeForRebuild();
    const int64_t W = std::max<int64_t>(contentSize_.width, 0), H = std::max<int64_t>(contentSize_.height, 0);
    const int64_t tw = tileSize_.width, th = tileSize_.height;
    columns_ = int32_t(ceilDiv(W, tw));
    rows_ = int32_t(ceilDiv(H, th));
    const int g = subdivisions_;
    std::vector<uint32_t> indices;
    for (int j = 0; j < g; ++j)
        for (int k = 0; k < g; ++k) {
            // Two triangles per cell, over vertex rows of g + 1. With g = 2 the first cell gives
            // 0, 1, 4 and 4, 3, 0. All tiles share this list, since only their vertex values
            // differ.
            uint32_t a = uint32_t(j * (g + 1) + k);
            for (uint32_t index : {a, a + 1, a + g + 2, a + g + 2, a + g + 1, a})
                indices.push_back(index);
        }
    YGLModelSettings settings;
    settings.floatsPerVertex = kFloatsPerVertex;
    settings.componentCounts[YGLModelSettings::kVertex] = 2;
    settings.componentCounts[YGLModelSettings::kTexCoord] = 2;
    settings.componentCounts[YGLModelSettings::kGlobalTexCoord] = 2;

    size_t count = size_t(columns_) * size_t(rows_);
    // When textures are lacking, the meshes are still built and only the uploads are left out.
    bool textures = ensureTextures(count);
    tileModels_->removeAllObjects();
    tileRects_.clear();
    YGLRenderManager* manager = renderManager();
    YGLStateManager* states = manager ? manager->stateManager() : nullptr;
    YBitmap* bitmap = appliedBitmap();
    if (bitmap) bitmap->beginDrawing();
    std::vector<float> vertices;
    int64_t y0 = 0;
    for (int32_t r = 0; r < rows_; ++r) {
        // The short row lies at the bottom: content 300 high with tiles 128 high gives rows of 44,
        // 128 and 128, starting at 0, 44 and 172.
        int64_t h = r == 0 ? H - int64_t(rows_ - 1) * th : th;
        int64_t x0 = 0;
        for (int32_t c = 0; c < columns_; ++c) {
            int64_t w = c == columns_ - 1 ? W - int64_t(columns_ - 1) * tw : tw;
            buildTileMesh(x0, y0, w, h, vertices);
            tileRects_.push_back(YRect{double(x0), double(y0), double(w), double(h)});
            YSmartPtr<YGLModel> model = YGLModel::createWithData(vertices.data(), uint32_t(vertices.size()),
                                                                 indices.data(), uint32_t(indices.size()), false,
                                                                 settings);
            if (model && states) model->attach(states);
            // A failed model leaves a null object in its place, so that later models keep the
            // index of their texture and rectangle.
            if (model) tileModels_->addObject(model.get());
            else tileModels_->addObject(YNull::null().get());
            // Rows are flipped for the source: of 3 rows with tiles 128 high, row 0 asks for y 256
            // and row 2 for y 0.
            if (textures)
                uploadTile(size_t(r) * size_t(columns_) + size_t(c),
                           tileSourceRect({x0, int64_t(rows_ - 1 - r) * th}), false);
            x0 += w;
        }
        y0 += h;
    }
    if (bitmap) bitmap->endDrawing();
    tilesDirty_ = false;
    // Makes the next report damage the whole target, since the whole grid was replaced.
    uploadedAll_ = true;
}

// --- Changed regions.

void YGLTileGridSprite::mergeDirtyRect(YIntRect rect)
{
    if (dirtyRect_.width != 0 && dirtyRect_.height != 0) dirtyRect_ = YIntRectUnion(dirtyRect_, rect);
    else dirtyRect_ = rect;
    dirty_ = true;
}

void YGLTileGridSprite::clearDirty()
{
    dirtyRect_ = {};
    dirty_ = false;
}

// Serves three keys in a row from firstKey: run the update, set the flag, add a changed rectangle.
// A rectangle has to arrive before the update key to be part of that update. False leaves the key
// to the caller.
bool YGLTileGridSprite::applyUpdateKey(YObject* value, int32_t key, int32_t firstKey)
{
    if (key == firstKey) {
        updateDirtyTiles();
        return true;
    }
    if (key == firstKey + 1) {
        const YNumber* number = YCastPtr<YNumber>(value);
        optionFlag_ = number && number->boolValue();
        return true;
    }
    if (key == firstKey + 2) {
        const YGLYIntRectValue* rect = YCastPtr<YGLYIntRectValue>(value);
        mergeDirtyRect(rect ? rect->value() : YIntRect{});
        return true;
    }
    return false;
}

YSmartPtr<YObject> YGLTileGridSprite::updateKeyValue(int32_t key, int32_t firstKey) const
{
    if (key == firstKey + 1) return YNumber::numberWithBool(optionFlag_);
    if (key == firstKey + 2) return YGLYIntRectValue::create(dirtyRect_);
    return nullptr;
}

bool YGLTileGridSprite::optionFlagFor(int32_t key) const
{
    YGLRenderManager* manager = renderManager();
    YSmartPtr<YNumber> number = manager ? manager->propertyValue<YNumber>(this, key) : nullptr;
    return number ? number->boolValue() : optionFlag_;
}

void YGLTileGridSprite::updateDirtyTiles()
{
    // A pending rebuild goes through all tiles anyway, so the marked rectangle is dropped with it.
    if (tilesDirty_) {
        rebuildTiles();
        clearDirty();
        return;
    }
    const int64_t W = contentSize_.width, H = contentSize_.height;
    const int64_t tw = tileSize_.width, th = tileSize_.height;
    YIntRect d = dirtyRect_;
    if (!dirty_ || d.x > W || d.y > H || d.width <= 0 || d.height <= 0 || tw <= 0 || th <= 0 || !tileTextures_ ||
        columns_ <= 0 || rows_ <= 0) {
        clearDirty();
        return;
    }
    // Clipped to the content; what lies before its origin is not there either.
    int64_t x1 = std::min(d.x + d.width, W), y1 = std::min(d.y + d.height, H);
    int64_t x = std::max<int64_t>(d.x, 0), y = std::max<int64_t>(d.y, 0);
    if (x1 <= x || y1 <= y) {
        clearDirty();
        return;
    }
    const int64_t C = columns_, R = rows_;
    // The ends are exclusive, hence the - 1: with tiles of 128, a rectangle from 0 to 128 touches
    // only column 0. In content of 300 x 300, a change at (100, 100) of 50 x 50 gives columns 0 to
    // 1 and, flipped, rows 1 to 2, so tiles 3, 4, 6 and 7.
    int64_t firstColumn = x / tw, lastColumn = std::min((x1 - 1) / tw, C - 1);
    int64_t firstRow = std::max<int64_t>(0, R - 1 - (y1 - 1) / th), lastRow = std::min(R - 1 - y / th, R - 1);
    YBitmap* bitmap = appliedBitmap();
    if (bitmap) bitmap->beginDrawing();
    for (int64_t row = firstRow; row <= lastRow; ++row)
        for (int64_t column = firstColumn; column <= lastColumn; ++column)
            uploadTile(size_t(C * row + column), tileSourceRect({column * tw, (R - 1 - row) * th}), true);
    if (bitmap) bitmap->endDrawing();
    // Whole tiles: what they show is all read again, not only the marked part.
    const int64_t top = (R - 1 - lastRow) * th, bottom = std::min((R - firstRow) * th, H);
    const int64_t left = firstColumn * tw, right = std::min((lastColumn + 1) * tw, W);
    const YIntRect tiles{left, top, right - left, bottom - top};
    uploaded_ = uploaded_.width > 0 && uploaded_.height > 0 ? YIntRectUnion(uploaded_, tiles) : tiles;
    clearDirty();
}

// --- Passes.

YGLMatrix4 YGLTileGridSprite::prepare(YGLPrepareInfo* info)
{
    if (appliedBitmap() && tilesDirty_ && readyToRebuild()) rebuildTiles();
    YGLMatrix4 world = YGLSprite::prepare(info);
    // A picking pass reports nothing and leaves the record for the next drawing pass.
    if (!info->picking) reportUploads(info->contextTransform);
    return world;
}

void YGLTileGridSprite::reportUploads(const YGLMatrix4& contextTransform)
{
    YGLRenderManager* manager = renderManager();
    if (!manager) return;
    if (uploadedAll_) manager->addWholeDamage();
    else if (uploaded_.width > 0 && uploaded_.height > 0) {
        // Rows run upwards in the tiles' content units.
        const int64_t H = contentSize_.height;
        // Uploaded rows 0 to 256 of a content 300 high become y 44 to 300.
        const YRect area{double(uploaded_.x), double(H - uploaded_.y - uploaded_.height), double(uploaded_.width),
                         double(uploaded_.height)};
        YGLMatrix4 toTarget = YGLMatrix4::product(
            YGLMatrix4::product(YGLMatrix4::product(contextTransform, treeProjection()), worldMatrix()),
            tileMatrix());
        manager->addDamageOfRect(toTarget, area);
    }
    // Cleared once reported, so that an upload is not reported as damage again.
    uploaded_ = {};
    uploadedAll_ = false;
}

// Tests the same conditions under which renderTiles() skips a tile as not ready, so the two must
// change together; otherwise coversViewport() could answer true over a hole.
bool YGLTileGridSprite::drawsEveryTile() const
{
    const YGLEffect* effect = appliedEffect();
    const size_t count = size_t(columns_) * size_t(rows_);
    if (!effect || !effect->program() || count == 0 || !tileModels_ || !tileTextures_ ||
        tileModels_->count() < count || tileTextures_->count() < count)
        return false;
    for (size_t i = 0; i < count; ++i) {
        const YGLModel* tile = YCastPtr<YGLModel>(tileModels_->objectAtIndex(i));
        const YGLTexture* texture = YCastPtr<YGLTexture>(tileTextures_->objectAtIndex(i));
        if (!tile || !tile->vertexBuffer() || !texture || !texture->isFilled()) return false;
    }
    return true;
}

// True only when the filled tiles reach every edge of the viewport. Alpha plays no part in the
// answer.
bool YGLTileGridSprite::coversViewport(const YGLMatrix4& contextTransform) const
{
    YGLRenderManager* manager = renderManager();
    YGLStateManager* states = manager ? manager->stateManager() : nullptr;
    if (!states || !states->viewPortKnown() || !drawsEveryTile()) return false;
    int32_t viewport[4];
    states->getViewPort(&viewport[0], &viewport[1], &viewport[2], &viewport[3]);
    const YGLMatrix4 toTarget = YGLMatrix4::product(
        YGLMatrix4::product(YGLMatrix4::product(contextTransform, treeProjection()), worldMatrix()), tileMatrix());
    // Corners 0 (0, 0), 1 (w, 0), 2 (0, h), 3 (w, h) of the content, in target pixels.
    double x[4], y[4];
    for (int corner = 0; corner < 4; ++corner) {
        YGLVector4 v(float(corner & 1 ? contentSize_.width : 0), float(corner & 2 ? contentSize_.height : 0), 0, 1);
        toTarget.transformVector(v);
        // A corner behind the eye or beyond the near or far plane refuses. The tests are negated
        // so that NaN, for which both > and <= are false, refuses too.
        if (!(v.w > 0) || !(std::abs(v.z / v.w) <= 1)) return false;
        x[corner] = viewport[0] + (v.x / v.w + 1) * 0.5 * viewport[2];
        y[corner] = viewport[1] + (v.y / v.w + 1) * 0.5 * viewport[3];
    }
    // Left corners must share x and lower ones y, exactly: a rotated, skewed or perspective
    // outline is refused, for its bounds would claim more than it covers. A mirrored one still
    // passes, through min and max below.
    if (x[0] != x[2] || x[1] != x[3] || y[0] != y[1] || y[2] != y[3]) return false;
    return std::min(x[0], x[1]) <= viewport[0] && std::max(x[0], x[1]) >= double(viewport[0]) + viewport[2] &&
           std::min(y[0], y[2]) <= viewport[1] && std::max(y[0], y[2]) >= double(viewport[1]) + viewport[3];
}

void YGLTileGridSprite::render(YGLRenderInfo* info) { renderTiles(info, appliedEffect()); }

void YGLTileGridSprite::renderTiles(YGLRenderInfo* info, YGLEffect* effect)
{
    if (!info || !tileModels_ || tileModels_->count() == 0 || !effect || !effect->program()) return;
    // The same chain of matrices as in reportUploads() and coversViewport(); a change to one must
    // go to all three, or damage and coverage no longer match what is drawn.
    YGLMatrix4 model = YGLMatrix4::product(worldMatrix(), tileMatrix());
    YGLMatrix4 mvp = YGLMatrix4::product(YGLMatrix4::product(info->contextTransform, treeProjection()), model);
    YGLRenderManager* manager = renderManager();
    YGLStateManager* states = manager ? manager->stateManager() : nullptr;
    YGLProgram* program = effect->program();
    program->activate();
    effect->setMVPMatrix(mvp.m);
    effect->setAlpha(appliedAlpha());
    size_t count = std::min<size_t>(size_t(columns_) * size_t(rows_), tileModels_->count());
    for (size_t i = 0; i < count && i < tileTextures_->count(); ++i) {
        YGLModel* tile = YCastPtr<YGLModel>(tileModels_->objectAtIndex(i));
        YGLTexture* texture = YCastPtr<YGLTexture>(tileTextures_->objectAtIndex(i));
        // A tile that is not ready is skipped alone; the others still draw.
        if (!tile || !tile->vertexBuffer() || !texture || !texture->isFilled()) continue;
        // A frame that draws only what changed leaves out the tiles wholly outside that area:
        // each would cost a draw for no pixel.
        if (states && i < tileRects_.size() && states->frameClipExcludes(mvp, tileRects_[i])) continue;
        effect->setMapTexture(texture, 0);
        YGLDrawModelTriangles(effect, tile);
    }
    program->deactivate();
}
