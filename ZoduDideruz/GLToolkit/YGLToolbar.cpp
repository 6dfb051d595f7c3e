#include "ZoduDideruz/GLToolkit/YGLToolbar.h"

#include "ZoduDideruz/GLToolkit/YGLLayouterBox.h"
#include "ZoduDideruz/GLToolkit/YGLTapEvent.h"

#include <cmath>

const YClassName YGLToolbar::kClassName = "YGLToolbar";

YSmartPtr<YGLToolbar> YGLToolbar::create(YGLRenderManager* manager)
{
    YSmartPtr<YGLToolbar> toolbar = YMake<YGLToolbar>();
    toolbar->setDefaultsFromRenderManager(manager);
    return toolbar;
}

YGLToolbar::~YGLToolbar() { overflowContent_ = nullptr; }

void* YGLToolbar::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLSprite::cast(name);
}

void YGLToolbar::handleMouseEvent(YGLMouseEvent*) {}

void YGLToolbar::handleEvent(YGLHiLevelEvent* event)
{
    const YGLTapEvent* tap = YCastPtr<YGLTapEvent>(event);
    if (!tap || tap->tapCount != 2) return;
    YSmartPtr<YGLToolbar> hold(this);
    doubleTapCallbacks.call(this);
}

void YGLToolbar::setOverflowContent(YGLSceneObject* content)
{
    if (overflowContent_) removeChild(overflowContent_.get());
    overflowContent_ = content;
    if (!content) return;
    content->applyVisible(false);
    addChild(content);
}

void YGLToolbar::overflowItemSize(double& width, double& height, double& depth)
{
    width = height = depth = 0;
    if (!overflowContent_) return;
    YGLBBox box = overflowContent_->frameBox();
    width = box.width;
    height = box.height;
    depth = box.depth;
}

void YGLToolbar::layout()
{
    YSmartPtr<YGLSceneObject> content = overflowContent_;
    const bool wasVisible = content && content->isVisible();
    if (content) content->setVisible(false);
    YGLSprite::layout();
    const YGLLayouterBox* box = YCastPtr<YGLLayouterBox>(layouter());
    if (!content) return;
    if (box && box->overflowed) {
        YGLBBox own = frameBox(), size = content->frameBox();
        if (YGLSprite* sprite = YCastPtr<YGLSprite>(content.get()))
            sprite->setFrame(YMakeTruncatedRect(own.width - size.width, (own.height - size.height) / 2, size.width,
                                                size.height));
        content->setVisible(true);
        if (!wasVisible) overflowCallbacks.call(this, true);
    } else if (wasVisible) {
        overflowCallbacks.call(this, false);
    }
}
