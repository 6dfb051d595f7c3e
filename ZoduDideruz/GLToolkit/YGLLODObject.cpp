/*
 * Swaps the drawn model for one picked by the object's size on screen. Each prepare pass projects
 * the applied bounding box, turns the size into an index in the level list and replaces the model
 * before the poly object prepares itself. The list travels as a property: setLevels submits it,
 * and applyLevels stores it once the key is applied.
 */
#include "ZoduDideruz/GLToolkit/YGLLODObject.h"

#include "ZoduDideruz/GLToolkit/YGLPrepareInfo.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"

#include "RizuDuvadudova/YSize.h"

#include <algorithm>
#include <cmath>

const YClassName YGLLODObject::kClassName = "YGLLODObject";

YGLLODObject::~YGLLODObject()
{
    // The manager takes the list before the member lets go of it; without a manager it is simply
    // dropped here.
    if (levels_)
        if (YGLRenderManager* manager = renderManager()) manager->releaseLater(levels_.get());
    levels_ = nullptr;
}

void* YGLLODObject::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLPolyObject::cast(name);
}

bool YGLLODObject::setValueForProperty(YObject* value, int32_t key)
{
    if (key == kLevelsKey) {
        applyLevels(YCastPtr<YArray>(value));
        return true;
    }
    return YGLPolyObject::setValueForProperty(value, key);
}

YSmartPtr<YObject> YGLLODObject::valueForProperty(int32_t key) const
{
    if (key == kLevelsKey) return levels_;
    return YGLPolyObject::valueForProperty(key);
}

void YGLLODObject::setLevels(YArray* levels)
{
    submitProperty(levels, kLevelsKey);
    // A null or empty list gives a null first level, so the model is then submitted as null too.
    setModel(levelAtIndex(levels, 0).get());
}

YSmartPtr<YGLModel> YGLLODObject::levelAtIndex(const YArray* levels, uint64_t index)
{
    if (!levels || index >= levels->count()) return nullptr;
    return YCast<YGLModel>(levels->objectAtIndex(index));
}

uint64_t YGLLODObject::levelIndexForSize(const YArray* levels, double size)
{
    uint64_t n = levels ? levels->count() : 0;
    // With no level or a single one there is nothing to choose, and the loop below can rely on n
    // being at least 2.
    if (n <= 1) return 0;
    for (uint64_t i = n - 1; i >= 1; --i) {
        YSmartPtr<YGLModel> level = levelAtIndex(levels, i);
        if (level && level->settings().lodThreshold > size) return i == n - 1 ? i : i + 1;
    }
    return 0;
}

double YGLLODObject::projectedSize(const YGLPrepareInfo* info) const
{
    // The object's own transform applies first, then the parent's world matrix, then the
    // projection.
    YGLMatrix4 m = YGLMatrix4::product(YGLMatrix4::product(info->treeProjection, info->parentWorldMatrix),
                                       appliedTransform());
    const YGLBBox& b = appliedBoundingBox();
    float x0 = float(b.x), y0 = float(b.y), z0 = float(b.z);
    float x1 = float(b.x + b.width), y1 = float(b.y + b.height), z1 = float(b.z + b.depth);
    YGLVector4 points[4] = {{x0, y0, z0, 1}, {x1, y1, z1, 1}, {x1, y0, z0, 1}, {x0, y1, z1, 1}};
    YSize viewport = YMakeSize(info->viewport.width, info->viewport.height);
    for (YGLVector4& p : points) m.project(p, viewport);
    auto squared = [](const YGLVector4& a, const YGLVector4& c) {
        double dx = a.x - c.x, dy = a.y - c.y, dz = a.z - c.z;
        return dx * dx + dy * dy + dz * dz;
    };
    // Squares are compared so that one root is enough: 900 and 1600 give 40.
    return std::sqrt(std::max(squared(points[0], points[1]), squared(points[2], points[3])));
}

void YGLLODObject::selectLevel(YGLPrepareInfo* info)
{
    if (!info || !levels_) return;
    YSmartPtr<YGLModel> level = levelAtIndex(levels_.get(), levelIndexForSize(levels_.get(), projectedSize(info)));
    // An entry that is not a model arrives here as null and replaces the model all the same.
    replaceModel(level.get());
    YGLRenderManager* manager = renderManager();
    if (YGLStateManager* states = manager ? manager->stateManager() : nullptr)
        if (level && !level->vertexBuffer()) level->attach(states);
}

YGLMatrix4 YGLLODObject::prepare(YGLPrepareInfo* info)
{
    // Must come first, so that the base class prepares the model chosen for this pass.
    selectLevel(info);
    return YGLPolyObject::prepare(info);
}
