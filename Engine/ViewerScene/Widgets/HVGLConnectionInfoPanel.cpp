/*
 * Builds the connection-info panel from child sprites, labels and a button, and places them anew
 * from their current sizes whenever layout runs. Background, margins, icon size and spacing are
 * submitted as keyed properties and stored by setValueForProperty, while texts, fonts and the icon
 * bitmap go straight to the children. The children are created in setDefaultsFromRenderManager,
 * which create calls, so the setters that forward to them may be used only after that. Fading
 * works through applyAlpha, which passes the panel's alpha on to each child.
 */
#include "Engine/ViewerScene/Widgets/HVGLConnectionInfoPanel.h"

#include "Engine/ViewerScene/Widgets/HVGLFading.h"

#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLShaderRepo.h"
#include "ZoduDideruz/GLToolkit/YGLVertexRepo.h"

#include "ZoduDideruz/Bitmap/YBitmapCanvas.h"
#include "ZoduDideruz/Bitmap/YColor.h"
#include "ZoduDideruz/Bitmap/YFont.h"

#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YString.h"

#include <algorithm>
#include <cmath>

const YClassName HVGLConnectionInfoPanel::kClassName = "HVGLConnectionInfoPanel";

namespace {

// The viewer's own icon effect; until the viewer's shaders are in the repository the icon keeps
// the sprite's texture effect.
constexpr int32_t kIconEffect = 12;

YSmartPtr<YGLTextLabel> makeLabel(YGLRenderManager* manager, float size, YColor* color)
{
    YSmartPtr<YGLTextLabel> label = YGLTextLabel::create(manager);
    label->applyFont(YFont::systemFontOfSize(size).get());
    label->applyTextColor(color);
    return label;
}

// A missing value or one of another type counts as 0, which is how a property is cleared.
double numberOrZero(YObject* value)
{
    const YNumber* number = YCastPtr<YNumber>(value);
    return number ? number->doubleValue() : 0;
}

} // namespace

YSmartPtr<HVGLConnectionInfoPanel> HVGLConnectionInfoPanel::create(YGLRenderManager* manager)
{
    // Set up in two steps, since a virtual call made from a base constructor would not reach this
    // class's override.
    YSmartPtr<HVGLConnectionInfoPanel> panel = YMake<HVGLConnectionInfoPanel>();
    panel->setDefaultsFromRenderManager(manager);
    return panel;
}

HVGLConnectionInfoPanel::~HVGLConnectionInfoPanel()
{
    background_ = nullptr;
}

void* HVGLConnectionInfoPanel::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLLayer::cast(name);
}

void HVGLConnectionInfoPanel::setDefaultsFromRenderManager(YGLRenderManager* manager)
{
    YGLLayer::setDefaultsFromRenderManager(manager);
    icon_ = YGLSprite::create(manager);
    icon_->setModelByKey(YGLVertexRepo::kFlippedQuad);
    // Looked up once, during setup; nothing here switches the icon over if the effect is added
    // later.
    if (manager && manager->shaderRepo() && manager->shaderRepo()->effectForKey(kIconEffect))
        icon_->setEffectByKey(kIconEffect);
    YSmartPtr<YColor> white = YColor::colorWithRGBA(255, 255, 255, 255);
    // Readable at the desktop's default text size: the details as large as the subtitle, in a
    // light grey that stands out from the dark panel (a mid grey barely did).
    title_ = makeLabel(manager, 14, white.get());
    subtitle_ = makeLabel(manager, 12, white.get());
    details_ = makeLabel(manager, 12, YColor::colorWithRGBA(210, 210, 210, 255).get());
    details_->applyTextAlignment(0);
    copyButton_ = YGLButton::create(manager);
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (YGLSceneObject* child :
         {static_cast<YGLSceneObject*>(icon_.get()), static_cast<YGLSceneObject*>(title_.get()),
          static_cast<YGLSceneObject*>(subtitle_.get()), static_cast<YGLSceneObject*>(details_.get()),
          static_cast<YGLSceneObject*>(copyButton_.get())})
        addChild(child);
    // Starts hidden and fully transparent. This comes after the children exist so that applyAlpha
    // reaches them as well.
    applyVisible(false);
    applyAlpha(0);
}

// Returns true for the keys handled here and leaves the others to YGLLayer. A value of the wrong
// type acts like none at all: the cast gives null and the property falls back to empty or 0.
bool HVGLConnectionInfoPanel::setValueForProperty(YObject* value, int32_t key)
{
    switch (key) {
    case kBackgroundKey:
        background_ = YCastPtr<YBitmap>(value);
        // Only the background is painted by drawContent, so only it marks the content dirty; the
        // other three are just read by layout.
        markDirty();
        return true;
    case kMarginsKey: {
        const YGLMarginValue* margins = YCastPtr<YGLMarginValue>(value);
        margins_ = margins ? margins->value() : YGLMargins{};
        return true;
    }
    case kIconSizeKey:
        iconSize_ = numberOrZero(value);
        return true;
    case kSpacingKey:
        spacing_ = numberOrZero(value);
        return true;
    default:
        return YGLLayer::setValueForProperty(value, key);
    }
}

void HVGLConnectionInfoPanel::setBackground(YBitmap* bitmap)
{
    submitProperty(bitmap, kBackgroundKey);
}
void HVGLConnectionInfoPanel::setMargins(const YGLMargins& margins)
{
    submitProperty(YGLMarginValue::create(margins).get(), kMarginsKey);
}
void HVGLConnectionInfoPanel::setIconSize(double size)
{
    submitProperty(YNumber::numberWithDouble(size).get(), kIconSizeKey);
}
void HVGLConnectionInfoPanel::setSpacing(double spacing)
{
    submitProperty(YNumber::numberWithDouble(spacing).get(), kSpacingKey);
}
void HVGLConnectionInfoPanel::setIconBitmap(YBitmap* bitmap)
{
    icon_->setBitmap(bitmap);
}
void HVGLConnectionInfoPanel::setTitle(YString* text)
{
    title_->setText(text);
}
void HVGLConnectionInfoPanel::setSubtitle(YString* text)
{
    subtitle_->setText(text);
}
void HVGLConnectionInfoPanel::setDetails(YString* text)
{
    details_->setText(text);
}
void HVGLConnectionInfoPanel::setTitleFont(YFont* font)
{
    title_->setFont(font);
}
void HVGLConnectionInfoPanel::setSubtitleFont(YFont* font)
{
    subtitle_->setFont(font);
}
void HVGLConnectionInfoPanel::setDetailsFont(YFont* font)
{
    details_->setFont(font);
}

void HVGLConnectionInfoPanel::fadeIn(float duration)
{
    HVGLFadeIn(this, duration);
}
void HVGLConnectionInfoPanel::fadeOut(float duration)
{
    HVGLFadeOut(this, duration);
}
bool HVGLConnectionInfoPanel::show(float fadeIn, float hold, float fadeOut)
{
    return HVGLShowFor(this, fadeIn, hold, fadeOut);
}

void HVGLConnectionInfoPanel::render(YGLRenderInfo* info)
{
    // The layer is drawn first and the hiding check follows, so it judges the alpha after this
    // frame's drawing.
    YGLLayer::render(info);
    HVGLHideWhenFaded(this);
}

void HVGLConnectionInfoPanel::applyAlpha(float alpha)
{
    YGLLayer::applyAlpha(alpha);
    // The children are null until setDefaultsFromRenderManager has made them, so each is checked
    // in case an alpha is applied earlier.
    for (YGLSprite* child :
         {static_cast<YGLSprite*>(icon_.get()), static_cast<YGLSprite*>(title_.get()),
          static_cast<YGLSprite*>(subtitle_.get()), static_cast<YGLSprite*>(details_.get()),
          static_cast<YGLSprite*>(copyButton_.get())})
        if (child) child->applyAlpha(alpha);
}

void HVGLConnectionInfoPanel::drawContent(YRect, YBitmapCanvas* canvas)
{
    // Leaves before beginDrawing, so that each beginDrawing is matched by its endDrawing.
    if (!canvas || !background_) return;
    background_->beginDrawing();
    canvas->drawBitmapStretched(background_.get(), YRect{0.5, 0.5, 0, 0});
    background_->endDrawing();
}

// Sizes are in points and y grows upwards: the details and the button sit on the bottom margin,
// the icon and titles in a row above. Without a background it returns early and the frames stay as
// they were.
void HVGLConnectionInfoPanel::layout(YRect view)
{
    if (!background_) return;
    const double g = spacing_;
    const double s = iconSize_ * double(appliedFontScale());
    // Without an icon bitmap the icon's width, height and gap are all 0, so the titles start right
    // at the left spacing.
    const double iw = icon_->appliedBitmap() ? s : 0, ih = iw;
    const YSize t1 = title_->textSize(), t2 = subtitle_->textSize(), t3 = details_->textSize();
    const YIntSize button = copyButton_->scaledBitmapSize();
    const double bw = double(button.width), bh = double(button.height);
    // Height of the upper row: the icon size if there is an icon or both titles are present,
    // otherwise the height of the one title shown, or 0 with neither.
    const double header = ih > 0 ? s : t1.height > 0 ? (t2.height > 0 ? s : t1.height) : t2.height;
    const double detailsGap = t3.height > 0 ? g : 0, iconGap = iw > 0 ? g / 2 : 0;
    // With spacing 10, icon size 28 at font scale 1 and details 100 by 15, rowY is 10 + 15 + 10 =
    // 35 and textX is 10 + 28 + 5 = 43.
    const double rowY = g + t3.height + detailsGap;
    const double textX = g + iw + iconGap;
    const double scale = double(appliedContentsScale());
    const YIntSize pixels = background_->size();
    // The wider of the two rows decides. Continuing the example with a 20 point button and titles
    // 80 and 60 wide: max(100 + 10 + 20, 28 + 5 + 80) = 130, plus 20 for both sides, gives 150.
    // The height is 28 + 20 + 15 + 10 = 73.
    double width =
        2 * g + std::max(t3.width + (bw > 0 ? g + bw : 0), iw + iconGap + std::max(t1.width, t2.width));
    double height = header + 2 * g + t3.height + detailsGap;
    // The panel is never smaller than its background image, whose pixels are converted to points
    // first: 400 pixels at scale 2 ask for at least 200 points.
    width = std::max(width, std::round(double(pixels.width) / scale));
    height = std::max(height, std::round(double(pixels.height) / scale));
    icon_->applyFrame(YMakeTruncatedRect(g, rowY, iw, ih));
    // The title hangs from the top of the row and the subtitle stands on its bottom. In the
    // example a title 17 high gets y 35 + 28 - 17 = 46, the subtitle y 35.
    title_->applyFrame(YMakeTruncatedRect(textX, rowY + header - t1.height, t1.width, t1.height));
    subtitle_->applyFrame(YMakeTruncatedRect(textX, rowY, t2.width, t2.height));
    details_->applyFrame(YMakeTruncatedRect(g, g, t3.width, t3.height));
    copyButton_->applyFrame(YMakeTruncatedRect(width - bw - g, g, bw, bh));
    // Comes last because the position depends on the final width: the right edge is pinned to the
    // view's margin, so a longer text makes the panel grow to the left.
    applyFrame(YMakeTruncatedRect(view.x + view.width - width - margins_.right, view.y + margins_.bottom,
                                  width, height));
}
