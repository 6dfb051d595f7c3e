/*
 * Covers the scene with a dimmer that carries three children and arranges those children by hand
 * on each layout call. create runs the virtual defaults, which make the spinner, the still icon
 * and the label, and then hides the whole. The owner picks an icon through its visibility, and
 * layout reads that choice together with the current text size.
 */
#include "Engine/ViewerScene/Widgets/HVGLReconnectScreen.h"

#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"

#include "ZoduDideruz/Bitmap/YColor.h"
#include "ZoduDideruz/Bitmap/YFont.h"

#include "RizuDuvadudova/YRect.h"

#include <cmath>

const YClassName HVGLReconnectScreen::kClassName = "HVGLReconnectScreen";

YSmartPtr<HVGLReconnectScreen> HVGLReconnectScreen::create(YGLRenderManager* manager)
{
    YSmartPtr<HVGLReconnectScreen> screen = YMake<HVGLReconnectScreen>();
    screen->setDefaultsFromRenderManager(manager);
    screen->applyVisible(false);
    return screen;
}

void* HVGLReconnectScreen::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVGLDimmer::cast(name);
}

void HVGLReconnectScreen::setDefaultsFromRenderManager(YGLRenderManager* manager)
{
    HVGLDimmer::setDefaultsFromRenderManager(manager);
    setDimmed(true);
    applyColor(YColor::colorWithRGBA(48, 48, 48, 255).get());
    setBlocksGestures(true);
    spinner_ = HVGLSpinner::create(manager);
    spinner_->applyVisible(false);
    addChild(spinner_.get());
    icon_ = YGLSprite::create(manager);
    icon_->applyVisible(false);
    addChild(icon_.get());
    label_ = YGLTextLabel::create(manager);
    label_->applyFont(YFont::systemFontOfSize(kFontSize).get());
    label_->applyTextColor(YColor::whiteColor().get());
    addChild(label_.get());
}

void HVGLReconnectScreen::layout(YRect view)
{
    if (!isShown()) return;
    YSize text = label_->textSize();
    // With the spinner hidden, the still icon is measured even if it is hidden too; without a
    // bitmap it has no size and the text is centred alone.
    YGLSprite* shownIcon = spinner_->isVisible() ? static_cast<YGLSprite*>(spinner_.get()) : icon_.get();
    YIntSize size = shownIcon->bitmapSize();
    double iw = double(size.width), ih = double(size.height);
    // y grows upwards, so the text takes the bottom of the pair. With view.y 2, a view height of
    // 44, an icon 12 high and a text 16 high, pairBottom is (44 - 12 - 16) / 2 + 2 = 10, and the
    // icon starts at 26.
    double pairBottom = (view.height - ih - text.height) / 2 + view.y;
    shownIcon->applyFrame(
        YMakeTruncatedRect((view.width - iw) / 2 + view.x, pairBottom + text.height, iw, ih));
    label_->applyFrame(
        YMakeTruncatedRect((view.width - text.width) / 2 + view.x, pairBottom, text.width, text.height));
    if (YGLRenderManager* manager = renderManager())
        if (const YGLSprite* root = YCastPtr<YGLSprite>(manager->root())) applyFrame(root->appliedFrame());
}
