/*
 * Builds a drop-down list on top of the button. Changes to items, frame, scale or face images mark
 * the text or the item images stale, and the next prepare pass lays out the face, draws the items
 * and places the list, in that order. The item buttons hang under a separate holder that enters
 * the scene's root on opening and leaves it on closing. While the list is open, mouse events
 * arriving here are handed to the item under the pointer, and the items report their releases
 * through two callbacks that select and close, or take the pointer capture back.
 */
#include "ZoduDideruz/GLToolkit/YGLCombobox.h"

#include "ZoduDideruz/GLToolkit/YGLHoverEvent.h"
#include "ZoduDideruz/GLToolkit/YGLModel.h"
#include "ZoduDideruz/GLToolkit/YGLMouseEvent.h"
#include "ZoduDideruz/GLToolkit/YGLMouseOverWindowEvent.h"
#include "ZoduDideruz/GLToolkit/YGLNotifierRenderer.h"
#include "ZoduDideruz/GLToolkit/YGLPrepareInfo.h"
#include "ZoduDideruz/GLToolkit/YGLRenderInfo.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLSpriteModelDrawing.h"
#include "ZoduDideruz/GLToolkit/YGLStateManager.h"
#include "ZoduDideruz/GLToolkit/YGLTransformValue.h"

#include "ZoduDideruz/Bitmap/YBitmapCanvas.h"
#include "ZoduDideruz/Bitmap/YFont.h"

#include "RizuDuvadudova/YNumber.h"

#include <algorithm>
#include <cmath>

const YClassName YGLCombobox::kClassName = "YGLCombobox";

namespace {

// Eight vertices in four columns of two, even ones at y 0 and odd ones at full height; each row of
// six indices below makes one of three quads: left cap, middle, right cap.
const uint32_t kFaceIndices[18] = {0, 2, 3, 3, 1, 0, 2, 4, 5, 5, 3, 2, 4, 6, 7, 7, 5, 4};

YGLNotifierRenderer* rootOf(const YGLSceneObject* object)
{
    YGLRenderManager* manager = object->renderManager();
    return manager ? YCastPtr<YGLNotifierRenderer>(manager->root()) : nullptr;
}

} // namespace

YSmartPtr<YGLCombobox> YGLCombobox::create(YGLRenderManager* manager)
{
    // The defaults make the label and the list holder, which prepare uses without a null check, so
    // a combobox needs this second step after its constructor.
    YSmartPtr<YGLCombobox> combobox = YMake<YGLCombobox>();
    combobox->setDefaultsFromRenderManager(manager);
    return combobox;
}

YGLCombobox::YGLCombobox()
    : itemBackground_(YColor::colorWithRGBA(255, 255, 255, 255)), itemHighlight_(YColor::colorWithRGBA(0, 100, 255, 255))
{
}

YGLCombobox::~YGLCombobox()
{
    // The item buttons may outlive the combobox in the root's children.
    for (int64_t i = 0; YSmartPtr<YGLButton> item = itemButton(i); ++i) {
        item->clickedCallbacks.removeTarget(this);
        item->releasedOutsideCallbacks.removeTarget(this);
    }
    listHolder_ = nullptr;
    hoveredItem_ = nullptr;
    itemHighlight_ = nullptr;
    itemBackground_ = nullptr;
    items_ = nullptr;
    label_ = nullptr;
}

void* YGLCombobox::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLButton::cast(name);
}

void YGLCombobox::setDefaultsFromRenderManager(YGLRenderManager* manager)
{
    YGLButton::setDefaultsFromRenderManager(manager);
    label_ = YGLTextLabel::create(manager);
    label_->applyFont(YFont::boldSystemFontOfSize(12).get());
    label_->applyTextAlignment(0);
    label_->applyLineBreakMode(4);
    applyAddChild(label_.get());
    // The holder is not added as a child here: setExpanded puts it into the root, and it stays
    // outside the scene while the list is closed.
    listHolder_ = YMake<YGLSceneObject>();
    listHolder_->setDefaultsFromRenderManager(manager);
}

bool YGLCombobox::setValueForProperty(YObject* value, int32_t key)
{
    // A value that is no number counts as false or index 0; for the items key, one that is no
    // array empties the list.
    const YNumber* number = YCastPtr<YNumber>(value);
    switch (key) {
    case kExpandedKey: applyExpanded(number && number->boolValue()); return true;
    case kSelectedIndexKey: applySelectedIndex(number ? number->intValue() : 0); return true;
    case kItemsKey:
        items_ = YCastPtr<YArray>(value);
        rebuildItemButtons();
        return true;
    default: break;
    }
    bool taken = YGLButton::setValueForProperty(value, key);
    // The text starts after the left part of the face image, so a new image can move it.
    if (key >= kFirstImageKey && key < kFirstImageKey + kImageCount) textNeedsLayout_ = true;
    return taken;
}

YSmartPtr<YObject> YGLCombobox::valueForProperty(int32_t key) const
{
    if (key == kExpandedKey) return YNumber::numberWithBool(expanded_);
    if (key == kSelectedIndexKey) return YNumber::numberWithInt(selectedIndex_);
    if (key == kItemsKey) return items_;
    return YGLButton::valueForProperty(key);
}

void YGLCombobox::applyFaceImage(YBitmap* bitmap)
{
    applyImageBitmap(bitmap, false);
    textNeedsLayout_ = true;
}
void YGLCombobox::applyFacePressedImage(YBitmap* bitmap)
{
    applySecondLayerBitmap(bitmap, false);
    textNeedsLayout_ = true;
}
void YGLCombobox::applyFaceDisabledImage(YBitmap* bitmap)
{
    applyThirdLayerBitmap(bitmap, false);
    textNeedsLayout_ = true;
}
void YGLCombobox::applyFaceHoverImage(YBitmap* bitmap)
{
    applyFourthLayerBitmap(bitmap, false);
    textNeedsLayout_ = true;
}

// --- Items and selection.

YSmartPtr<YGLButton> YGLCombobox::itemButton(int64_t index) const
{
    const YMutableArray* buttons = listHolder_ ? listHolder_->appliedChildren() : nullptr;
    // Null past the end is what stops the loops over the items in this class.
    if (!buttons || index < 0 || index >= int64_t(buttons->count())) return nullptr;
    return YSmartPtr<YGLButton>(YCastPtr<YGLButton>(buttons->objectAtIndex(uint64_t(index))));
}

void YGLCombobox::rebuildItemButtons()
{
    // Old buttons may still be referenced elsewhere, so they are unhooked before being dropped.
    for (int64_t i = 0; YSmartPtr<YGLButton> item = itemButton(i); ++i) {
        item->clickedCallbacks.removeTarget(this);
        item->releasedOutsideCallbacks.removeTarget(this);
    }
    hoveredItem_ = nullptr;
    listHolder_->applyRemoveAllChildren();
    for (uint64_t i = 0; items_ && i < items_->count(); ++i) {
        YSmartPtr<YGLButton> item = YGLButton::create(renderManager());
        // The tag carries the item's index to itemReleasedInside.
        item->tag = int32_t(i);
        item->applyVisible(false);
        item->clickedCallbacks.addSynchronous(this, &YGLCombobox::itemReleasedInside);
        item->releasedOutsideCallbacks.addSynchronous(this, &YGLCombobox::itemReleasedOutside);
        listHolder_->applyAddChild(item.get());
    }
    textNeedsLayout_ = true;
    itemsNeedRedraw_ = true;
}

YSmartPtr<YArray> YGLCombobox::items() const { return YCast<YArray>(pendingProperty(kItemsKey).get()); }
void YGLCombobox::setItems(YArray* items) { submitProperty(items, kItemsKey); }

int32_t YGLCombobox::selectedIndex() const
{
    // Reads the property rather than selectedIndex_, which changes only when the value is applied.
    YSmartPtr<YNumber> number = YCast<YNumber>(pendingProperty(kSelectedIndexKey).get());
    return number ? number->intValue() : 0;
}

void YGLCombobox::setSelectedIndex(int32_t index)
{
    submitProperty(YNumber::numberWithInt(index).get(), kSelectedIndexKey);
}

void YGLCombobox::applySelectedIndex(int32_t index)
{
    // With three items, -1 and 3 leave the old selection in place. Without items every index is
    // ignored, so the items have to be applied before the index.
    if (index < 0 || !items_ || uint64_t(index) >= items_->count()) return;
    selectedIndex_ = index;
    textNeedsLayout_ = true;
}

bool YGLCombobox::isExpanded() const
{
    YSmartPtr<YNumber> number = YCast<YNumber>(pendingProperty(kExpandedKey).get());
    return number && number->boolValue();
}

void YGLCombobox::setExpanded(bool expanded)
{
    submitProperty(YNumber::numberWithBool(expanded).get(), kExpandedKey);
    // Visibility follows the property, but the place in the scene is changed here; without a root
    // only the property is set.
    YGLNotifierRenderer* root = rootOf(this);
    if (!root) return;
    if (expanded) root->addChild(listHolder_.get());
    else root->removeChild(listHolder_.get());
}

void YGLCombobox::applyExpanded(bool expanded)
{
    expanded_ = expanded;
    for (int64_t i = 0; YSmartPtr<YGLButton> item = itemButton(i); ++i)
        item->applyVisible(expanded);
    // The member is emptied before the hover event goes out. Kind 2 tells a button that the
    // pointer left, 0 that it entered and 1 that it moved within.
    if (YSmartPtr<YGLButton> hovered = std::exchange(hoveredItem_, nullptr))
        hovered->handleEvent(YGLHoverEvent::create(2, 0, 0).get());
}

void YGLCombobox::collapse()
{
    setExpanded(false);
    YGLRenderManager* manager = renderManager();
    // Lets go of the capture only when it is held here, so that another control's capture
    // survives.
    if (manager && manager->pointerCapture() == this) manager->setPointerCapture(nullptr);
}

void YGLCombobox::dropLayout()
{
    // Item images and positions are computed from the frame and the scale, so an open list is
    // closed at once instead of being shown with old sizes. This happens on each call, even when
    // the new value equals the old one.
    if (expanded_) {
        applyExpanded(false);
        if (YGLNotifierRenderer* root = rootOf(this)) root->removeChild(listHolder_.get());
        YGLRenderManager* manager = renderManager();
        if (manager && manager->pointerCapture() == this) manager->setPointerCapture(nullptr);
    }
    textNeedsLayout_ = true;
    itemsNeedRedraw_ = true;
}

void YGLCombobox::applyContentsScale(float scale)
{
    YGLButton::applyContentsScale(scale);
    dropLayout();
}

void YGLCombobox::applyFontScale(float scale)
{
    YGLButton::applyFontScale(scale);
    dropLayout();
}

void YGLCombobox::applyFrame(YRect frame)
{
    YGLButton::applyFrame(frame);
    dropLayout();
}

// --- Layout and drawing.

YIntSize YGLCombobox::faceImageSize() const
{
    YGLTexture* texture = appliedTexture();
    return texture ? texture->size() : YIntSize{0, 0};
}

YGLMatrix4 YGLCombobox::prepare(YGLPrepareInfo* info)
{
    YRect f = appliedFrame();
    // Without an area there is nothing to lay out; the stale flags stay set for a later pass.
    if (f.width == 0 || f.height == 0) return YGLButton::prepare(info);
    if (label_->isDirty()) {
        textNeedsLayout_ = true;
        itemsNeedRedraw_ = true;
    }
    // The order matters: the layout also rebuilds the face model, and placeList needs the width
    // that drawItemImages gives the first item. Placing is repeated on every pass, so the list
    // follows the face.
    if (textNeedsLayout_) layoutText();
    const YMutableArray* buttons = listHolder_->appliedChildren();
    const bool hasButtons = buttons && buttons->count() > 0;
    if (itemsNeedRedraw_ && items_ && items_->count() > 0 && hasButtons) drawItemImages();
    if (hasButtons) placeList();
    return YGLButton::prepare(info);
}

void YGLCombobox::layoutText()
{
    YRect f = appliedFrame();
    const bool hasItems = items_ && items_->count() > 0;
    label_->applyText(hasItems ? YCastPtr<YString>(items_->objectAtIndex(uint64_t(selectedIndex_))) : nullptr);
    label_->applyFrame({0, 0, f.width, f.height});
    const double scale = appliedContentsScale();
    const double imageWidth = double(faceImageSize().width);
    const double textHeight = label_->textSize().height;
    // Image sizes are in pixels and the frame is not, hence the division by the scale. With an
    // image 41 wide, cap fraction 0.5, scale 2 and a frame of 120 by 30, text 14 high gets x = 20
    // / 2 = 10, y = 8 and width 120 - 20.5 = 99.5.
    label_->applyTextRect({std::floor(imageWidth * capFraction_) / scale, (f.height - textHeight) / 2,
                           f.width - imageWidth / scale, textHeight});
    rebuildFaceModel();
    textNeedsLayout_ = false;
}

void YGLCombobox::faceVertices(float out[40]) const
{
    YRect f = appliedFrame();
    const float W = float(f.width), H = float(f.height), c = capFraction_;
    // The image's width in frame units. The caps keep that size and both inner columns use the
    // same texture position, so the middle stretches a single column of the image: W 100, b 20 and
    // c 0.5 put the columns at x 0, 10, 90 and 100 with texture positions 0, 0.5, 0.5 and 1.
    const float b = float(double(faceImageSize().width) * appliedBitmapScale() / appliedContentsScale());
    const float floats[40] = {0, 0, 0, 0, 1,        0, H, 0, 0, 0,        b * c, 0, 0, c, 1,
                              b * c, H, 0, c, 0,    W - b * (1 - c), 0, 0, c, 1,
                              W - b * (1 - c), H, 0, c, 0,                W, 0, 0, 1, 1,
                              W, H, 0, 1, 0};
    std::copy(floats, floats + 40, out);
}

void YGLCombobox::rebuildFaceModel()
{
    YRect f = appliedFrame();
    YIntSize image = faceImageSize();
    const int64_t now[4] = {int64_t(f.width), int64_t(f.height), image.width, image.height};
    // The stored sizes start at -1, so the first call builds the model; later calls with equal
    // whole-number sizes keep it.
    if (std::equal(now, now + 4, faceSize_)) return;
    std::copy(now, now + 4, faceSize_);
    float floats[40];
    faceVertices(floats);
    YGLModelSettings settings;
    // Three position and two texture floats, so the 40 floats make eight vertices.
    settings.floatsPerVertex = 5;
    settings.componentCounts[YGLModelSettings::kVertex] = 3;
    settings.componentCounts[YGLModelSettings::kTexCoord] = 2;
    applyModel(YGLModel::createWithData(floats, 40, kFaceIndices, 18, false, settings).get());
}

void YGLCombobox::render(YGLRenderInfo* info)
{
    YGLTexture* texture = appliedTexture();
    YGLModel* model = appliedModel();
    YGLEffect* effect = appliedEffect();
    // A picking pass draws nothing here. The first stored size stays -1 until rebuildFaceModel has
    // run, which keeps any earlier model from being drawn as the face.
    if (!info || info->picking || !isVisibleApplied() || !texture || !texture->isFilled() || !model ||
        !model->vertexBuffer() || !effect || faceSize_[0] < 0)
        return;
    YRect f = appliedFrame();
    YGLDrawSpriteModel(this, info, model, effect, texture, f.x, f.y, 1);
}

void YGLCombobox::drawItemImage(YBitmap* bitmap, YBitmapCanvas* canvas, const YString* text, YFont* font,
                                YColor* textColor, YColor* fill, bool first, bool last, double textX)
{
    YIntSize size = bitmap->size();
    const double width = double(size.width), height = double(size.height);
    canvas->fillWithColor(fill);
    if (text && font) {
        canvas->setFillColor(textColor);
        // Centres the capital letters rather than the whole line and cuts to a whole pixel: height
        // 30 and cap height 9 give 10.5, so 10.
        const double y = std::trunc((height - font->capHeight()) / 2);
        canvas->drawText(text, font, 0, 0, {textX, y, width - textX, height - y});
    }
    YSmartPtr<YColor> black = YColor::colorWithRGBA(0, 0, 0, 255);
    canvas->setStrokeColor(black.get());
    canvas->setLineWidth(1.0f);
    // Half-pixel positions let a line of width 1 cover exactly one column or row. Only the first
    // and the last item get a cross line, so the items share one outer border with no lines
    // between them.
    canvas->drawLine(0.5, -1.5, 0.5, height);
    canvas->drawLine(width - 0.5, -1.5, width - 0.5, height);
    if (first) canvas->drawLine(0, 0.5, width, 0.5);
    if (last) canvas->drawLine(0, height - 0.5, width, height - 0.5);
}

void YGLCombobox::drawItemImages()
{
    // Cleared up front, so when no bitmap can be made the next try waits for another change that
    // marks the images stale.
    itemsNeedRedraw_ = false;
    YGLRenderManager* manager = renderManager();
    YRect f = appliedFrame();
    const double scale = appliedContentsScale();
    YFont* font = label_->scaledFont();
    YSmartPtr<YColor> textColor = label_->textColor();
    const double faceWidth = double(faceImageSize().width);
    // In pixels: the face's width, or the widest text plus the face image's width if that is more.
    // A frame of 100 at scale 2 gives 200; a text of 190 with an image of 40 raises it to 230, and
    // the items become 115 wide.
    double listWidth = f.width * scale;
    const uint64_t count = items_->count();
    for (uint64_t i = 0; i < count; ++i) {
        const YString* text = YCastPtr<YString>(items_->objectAtIndex(i));
        const double textWidth = (text && font && manager) ? manager->textSize(text, font).width : 0;
        listWidth = std::max(listWidth, textWidth + faceWidth);
    }
    // One bitmap serves all the images in turn. This works because the direct image calls upload
    // to the button's own texture before the next drawing overwrites the pixels.
    YSmartPtr<YBitmap> bitmap =
        YBitmap::bitmapWithFormat(kYBitmapFormatBGRA32, manager ? manager->context() : nullptr);
    if (!bitmap || bitmap->setSize(int64_t(listWidth), int64_t(f.height * scale)) != 0) return;
    const double textX = faceWidth * capFraction_;
    for (uint64_t i = 0; i < count; ++i) {
        YSmartPtr<YGLButton> item = itemButton(int64_t(i));
        if (!item) break;
        const YString* text = YCastPtr<YString>(items_->objectAtIndex(i));
        bitmap->beginDrawing();
        {
            // The inner block releases the canvas before endDrawing is called on its bitmap.
            YSmartPtr<YBitmapCanvas> canvas = YBitmapCanvas::create(bitmap.get());
            drawItemImage(bitmap.get(), canvas.get(), text, font, textColor.get(), itemBackground_.get(), i == 0,
                          i + 1 == count, textX);
        }
        bitmap->endDrawing();
        item->applyImageBitmap(bitmap.get(), false);
        bitmap->beginDrawing();
        {
            YSmartPtr<YBitmapCanvas> canvas = YBitmapCanvas::create(bitmap.get());
            drawItemImage(bitmap.get(), canvas.get(), text, font, textColor.get(), itemHighlight_.get(), i == 0,
                          i + 1 == count, textX);
        }
        bitmap->endDrawing();
        // Pressed and hovered items share the highlighted picture.
        item->applySecondLayerBitmap(bitmap.get(), false);
        item->applyFourthLayerBitmap(bitmap.get(), false);
        // Items stack downwards from the holder's origin: at height 30 the first three sit at -30,
        // -60 and -90.
        item->applyFrame({0, -f.height * double(i + 1), std::trunc(listWidth / scale), f.height});
    }
}

void YGLCombobox::placeList()
{
    YRect f = appliedFrame();
    double x = f.x + frameOffset().x, y = f.y + frameOffset().y;
    YSmartPtr<YGLButton> first = itemButton(0);
    if (YGLNotifierRenderer* root = rootOf(this); root && first) {
        YRect area = root->areaRect();
        // A root without an area keeps the list where it is.
        if (area.width > 0) x -= std::max(0.0, x + first->appliedFrame().width - (area.x + area.width));
    }
    listHolder_->setValueForProperty(YGLTransformValue::create(YGLMatrix4::makeTranslation(float(x), float(y), 0)).get(),
                                     kTransformKey);
}

// --- Events.

bool YGLCombobox::hitTestMouse(YGLMouseEvent* event)
{
    // An open list widens the target beyond the face to its items.
    if (YGLButton::hitTestMouse(event)) return true;
    if (!expanded_) return false;
    for (int64_t i = 0; YSmartPtr<YGLButton> item = itemButton(i); ++i)
        if (item->hitTestMouse(event)) return true;
    return false;
}

void YGLCombobox::handleMouseEvent(YGLMouseEvent* event)
{
    if (!event) return;
    if (!expanded_) {
        YGLButton::handleMouseEvent(event);
        return;
    }
    YSmartPtr<YGLButton> item;
    // When no item is hit, the loop ends with item null, which the test below relies on.
    for (int64_t i = 0; (item = itemButton(i)); ++i)
        if (item->hitTestMouse(event)) break;
    if (item) {
        if (event->kind == YGLMouseEvent::kMove) {
            const bool already = item == hoveredItem_;
            // The new item is told of the pointer before the old one is told that it left.
            item->handleEvent(YGLHoverEvent::create(already ? 1 : 0, event->location.x, event->location.y).get());
            if (!already) {
                if (hoveredItem_)
                    hoveredItem_->handleEvent(
                        YGLHoverEvent::create(2, event->location.x, event->location.y).get());
                hoveredItem_ = item;
            }
        }
        item->handleMouseEvent(event);
        return;
    }
    // Closing or clicking can run callbacks that drop the last other reference, so this one keeps
    // the combobox alive until the end.
    YSmartPtr<YGLCombobox> hold(this);
    // A release on the face is left to the button below, whose click closes the list; closing here
    // as well would make that click open it again.
    if (event->kind == YGLMouseEvent::kLeftUp && !YGLButton::hitTestMouse(event)) collapse();
    YGLButton::handleMouseEvent(event);
}

void YGLCombobox::handleEvent(YGLHiLevelEvent* event)
{
    // The press survives the pointer leaving the view.
    if (YCastPtr<YGLMouseOverWindowEvent>(event)) return;
    YGLButton::handleEvent(event);
}

void YGLCombobox::click()
{
    // The clicked callbacks run first, and the expanded state is read only after them.
    YGLButton::click();
    YGLRenderManager* manager = renderManager();
    if (isExpanded()) {
        collapse();
        return;
    }
    setExpanded(true);
    // With the capture, moves and releases outside the face also arrive here, which hovering the
    // items and closing on an outside release depend on.
    if (manager) manager->setPointerCapture(this);
}

void YGLCombobox::itemReleasedInside(YGLControl* item)
{
    YSmartPtr<YGLCombobox> hold(this);
    // Selection and closing are submitted before the callbacks run. They are also called when the
    // item chosen was already selected.
    setSelectedIndex(item->tag);
    collapse();
    selectionChangedCallbacks.call(this);
}

void YGLCombobox::itemReleasedOutside(YGLControl*)
{
    // The item held the capture during its press, so it is taken back to keep the open list
    // receiving events.
    if (YGLRenderManager* manager = renderManager()) manager->setPointerCapture(this);
    // Makes the next move over an item count as entering it, even if it is the same one.
    hoveredItem_ = nullptr;
}
