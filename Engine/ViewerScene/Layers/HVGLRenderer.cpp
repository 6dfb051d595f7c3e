#include "Engine/ViewerScene/Layers/HVGLRenderer.h"

#include "RizuDuvadudova/YClassFactory.h"

#include <algorithm>
#include <mutex>

const YClassName HVGLRenderer::kClassName = "HVGLRenderer";

namespace {

YObject* createRenderer()
{
    return new HVGLRenderer();
}

} // namespace

void HVGLRenderer::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, MHVPRenderer::kClassName,
                                                           createRenderer, 1);
}

void* HVGLRenderer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* found = YObject::cast(name)) return found;
    if (name == MObject::kClassName || name == MHVPRenderer::kClassName)
        return const_cast<MHVPRenderer*>(static_cast<const MHVPRenderer*>(this));
    return nullptr;
}

void HVGLRenderer::addLayer(HVPLayer* layer)
{
    HVGLLayer* held = YCastPtr<HVGLLayer>(layer);
    if (!held) return;
    std::lock_guard<YMutexInline> guard(mutex_);
    layers_.emplace_back(held);
}

void HVGLRenderer::removeLayer(HVPLayer* layer)
{
    if (!layer) return;
    std::lock_guard<YMutexInline> guard(mutex_);
    std::erase_if(layers_, [layer](const YSmartPtr<HVGLLayer>& held) {
        return YObject::equalObjects(held.get(), layer);
    });
}

YIntRect HVGLRenderer::desktopRect() const
{
    std::lock_guard<YMutexInline> guard(mutex_);
    return desktopRect_;
}

void HVGLRenderer::setDesktopRect(YIntRect rect)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    desktopRect_ = rect;
}

int64_t HVGLRenderer::layerCount() const
{
    std::lock_guard<YMutexInline> guard(mutex_);
    return static_cast<int64_t>(layers_.size());
}

YSmartPtr<HVGLLayer> HVGLRenderer::layerAtIndex(int64_t index) const
{
    std::lock_guard<YMutexInline> guard(mutex_);
    if (index < 0 || index >= static_cast<int64_t>(layers_.size())) return nullptr;
    return layers_[static_cast<size_t>(index)];
}
