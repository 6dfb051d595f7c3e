/*
 * Owns the widgets drawn over the remote desktop and turns requests to show or change them into
 * layout work. makeTree comes first, then makeOverlays, which fills the tree; drop lets everything
 * go. Methods that show something which has to be placed return a flag of the scroll renderer, or
 * 0 when the widget does not exist, and layout later places the widgets whose flags it is given.
 * Toolbar and panel are set from outside and placed by layoutBars instead.
 */
#include "Engine/ViewerScene/Layers/HVGLRendererOverlays.h"

#include "Engine/ViewerScene/Layers/HVGLScrollRenderer.h"
#include "Engine/ViewerScene/Widgets/HVGLBlinkNotifier.h"
#include "Engine/ViewerScene/Widgets/HVGLConnectionInfoPanel.h"
#include "Engine/ViewerScene/Widgets/HVGLCursor.h"
#include "Engine/ViewerScene/Widgets/HVGLNotifier.h"
#include "Engine/ViewerScene/Widgets/HVGLPanel.h"
#include "Engine/ViewerScene/Widgets/HVGLReconnectScreen.h"
#include "Engine/ViewerScene/Widgets/HVGLToolbar.h"

#include "ZoduDideruz/GLToolkit/YGLAnimatedSprite.h"
#include "ZoduDideruz/GLToolkit/YGLButton.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLRenderTree.h"
#include "ZoduDideruz/GLToolkit/YGLTextLabel.h"

#include "ZoduDideruz/Bitmap/YBitmap.h"

#include <algorithm>
#include <cmath>

namespace {

// Used for both fading in and fading out the connection info panel.
constexpr float kHVGLRendererOverlaysFadeSeconds = 0.25f;
// In points, from the right and the bottom edge of the view.
constexpr double kHVGLRendererOverlaysCornerInset = 10;

} // namespace

HVGLRendererOverlays::HVGLRendererOverlays() = default;
HVGLRendererOverlays::~HVGLRendererOverlays() = default;

// Has to run before makeOverlays, setPanel, setToolbar and cornerButton, which all add children to
// this tree. Its place among the manager's renderers decides what it covers, so it is to be added
// after the trees it lies over.
void HVGLRendererOverlays::makeTree(YGLRenderManager* manager)
{
    overlayTree_ = YGLRenderTree::create(manager);
    // A mask of 0 clears nothing, so the desktop drawn by the earlier trees stays under the
    // overlays.
    overlayTree_->setClearMask(0);
    manager->addRenderer(overlayTree_.get());
}

// Spreads the widgets over three parents: the cursor goes to the scroll renderer, the three
// message notifiers to the manager's root, and the rest to the overlay tree.
void HVGLRendererOverlays::makeOverlays(YGLRenderManager* manager, HVGLScrollRenderer* scroll)
{
    cursor_ = HVGLCursor::create(manager);
    // Children keep the order in which they are added, so calling this after the layer holder has
    // been added puts the cursor behind it in the list, over the layers.
    scroll->addChild(cursor_.get());
    largeAnimation_ = YGLAnimatedSprite::create(manager);
    smallAnimation_ = YGLAnimatedSprite::create(manager);
    largeAnimation_->setVisible(false);
    smallAnimation_->setVisible(false);
    overlayTree_->addChild(largeAnimation_.get());
    overlayTree_->addChild(smallAnimation_.get());

    YGLSceneObject* root = manager->root();
    // Set just when the root is a render tree; the cast gives null for another kind of object or
    // for no root at all.
    if (YGLRenderTree* rootTree = YCastPtr<YGLRenderTree>(root)) rootTree->automaticProjection = false;
    iconNotifier_ = HVGLNotifier::create(manager);
    iconNotifier_->setPlacement(0);
    textNotifier_ = HVGLNotifier::create(manager);
    textNotifier_->setPlacement(4);
    combiningNotifier_ = HVGLNotifier::create(manager);
    combiningNotifier_->setPlacement(6);
    // Without a root the three notifiers still exist and take calls, but have no parent in the
    // scene.
    if (root) {
        root->addChild(iconNotifier_.get());
        root->addChild(textNotifier_.get());
        root->addChild(combiningNotifier_.get());
    }
    recordingNotifier_ = HVGLBlinkNotifier::create(manager);
    recordingNotifier_->setPlacement(2);
    // Hidden until setRecordingActive shows it.
    recordingNotifier_->setVisible(false);
    overlayTree_->addChild(recordingNotifier_.get());
    reconnectScreen_ = HVGLReconnectScreen::create(manager);
    overlayTree_->addChild(reconnectScreen_.get());
    connectionInfoPanel_ = HVGLConnectionInfoPanel::create(manager);
    overlayTree_->addChild(connectionInfoPanel_.get());
}

// Gives up the references without taking the widgets out of their parents or the tree out of the
// manager. Afterwards the setters do nothing and the getters return null.
void HVGLRendererOverlays::drop()
{
    overlayTree_ = nullptr;
    cursor_ = nullptr;
    largeAnimation_ = nullptr;
    smallAnimation_ = nullptr;
    panel_ = nullptr;
    toolbar_ = nullptr;
    iconNotifier_ = nullptr;
    textNotifier_ = nullptr;
    combiningNotifier_ = nullptr;
    reconnectScreen_ = nullptr;
    connectionInfoPanel_ = nullptr;
    recordingNotifier_ = nullptr;
    cornerButton_ = nullptr;
}

YGLRenderTree* HVGLRendererOverlays::tree() const
{
    return overlayTree_.get();
}

HVGLCursor* HVGLRendererOverlays::cursor() const
{
    return cursor_.get();
}

HVGLNotifier* HVGLRendererOverlays::iconNotifier() const
{
    return iconNotifier_.get();
}

HVGLNotifier* HVGLRendererOverlays::textNotifier() const
{
    return textNotifier_.get();
}

HVGLReconnectScreen* HVGLRendererOverlays::reconnectScreen() const
{
    return reconnectScreen_.get();
}

HVGLConnectionInfoPanel* HVGLRendererOverlays::connectionInfoPanel() const
{
    return connectionInfoPanel_.get();
}

// Null when the panel is missing, so callers may ask at any time.
YGLButton* HVGLRendererOverlays::connectionInfoCopyButton() const
{
    return connectionInfoPanel_ ? connectionInfoPanel_->copyButton() : nullptr;
}

HVGLPanel* HVGLRendererOverlays::panel() const
{
    return panel_.get();
}

HVGLToolbar* HVGLRendererOverlays::toolbar() const
{
    return toolbar_.get();
}

// --- Layout.

void HVGLRendererOverlays::layoutBars(YRect& rect)
{
    // rect belongs to the caller. A pinned toolbar takes its height off it, for example 200
    // becomes 156 under a bar of 44, and the panel below is then placed in what is left.
    if (toolbar_) toolbar_->layout(rect);
    if (!panel_) return;
    // A panel with a size range takes the view's width less 16 points a side, within it; one
    // without keeps its own size, no wider than that.
    YGLBBox box = panel_->appliedBoundingBox();
    // In an area 300 wide the limit is 268: a panel of 400 shrinks to 268 and one of 200 stays as
    // it is.
    double width = std::min(box.width, rect.width - 32);
    double height = box.height;
    // A maximum above 0 marks a panel with a size range. With a range from 100 to 200 the 268
    // becomes 200; in an area 100 wide, 68 is raised to 100 and the side margins are given up. The
    // minimum must not exceed the maximum, as std::clamp requires.
    if (panel_->maximumSize(0) > 0)
        width = std::clamp(rect.width - 32, panel_->minimumSize(0), panel_->maximumSize(0));
    // The height takes its maximum outright and is not compared with the area's height.
    if (panel_->maximumSize(1) > 0) height = panel_->maximumSize(1);
    // Centred and rounded to a whole point, so the left edge does not fall between two: (300 -
    // 201) × 0.5 = 49.5 becomes 50. y points up, so the panel stands 16 above the lower edge.
    panel_->setFrame({rect.x + std::round((rect.width - width) * 0.5), rect.y + 16, width, height});
    panel_->showAndScheduleHide();
}

// Places the widgets whose bits are set; several may be set at once. The widgets are used without
// a null check, so this may run between makeOverlays and drop but not outside them.
void HVGLRendererOverlays::layout(YRect rect, uint32_t flags, HVGLScrollRenderer* scroll)
{
    if (flags & HVGLScrollRenderer::kReconnectScreenFlag) reconnectScreen_->layout(rect);
    if (flags & HVGLScrollRenderer::kIconNotifierFlag) iconNotifier_->layout(rect);
    if (flags & HVGLScrollRenderer::kTextNotifierFlag) textNotifier_->layout(rect);
    if (flags & HVGLScrollRenderer::kCombiningNotifierFlag) combiningNotifier_->layout(rect);
    if (flags & HVGLScrollRenderer::kRecordingNotifierFlag) recordingNotifier_->layout(rect);
    if (flags & HVGLScrollRenderer::kInfoPanelFlag) connectionInfoPanel_->layout(rect);
    if (flags & HVGLScrollRenderer::kCursorFlag) placeCursorSprite(scroll);
    if (flags & HVGLScrollRenderer::kCornerButtonFlag) placeCornerButton(rect, scroll);
}

// Turns the cursor's position, with y from the top of the content, into the scroll renderer's
// coordinates with y up. With a content height of 200 and a frame at (0, 0), the position (120,
// 80) becomes (120, 120). A cursor without a bitmap has nothing to place.
void HVGLRendererOverlays::placeCursorSprite(HVGLScrollRenderer* scroll)
{
    if (!cursor_->appliedBitmap()) return;
    YPoint p = cursor_->appliedPosition();
    YRect frame = scroll->appliedFrame();
    double contentHeight = scroll->appliedContentRect().height;
    cursor_->applyPlacement({p.x - frame.x, contentHeight - p.y - frame.y});
}

// Does nothing until cornerButton has made the button and an image has been set, because the size
// comes from that image.
void HVGLRendererOverlays::placeCornerButton(YRect rect, HVGLScrollRenderer* scroll)
{
    if (!cornerButton_) return;
    YSmartPtr<YBitmap> bitmap = cornerButton_->imageBitmap(false);
    if (!bitmap) return;
    float scale = scroll->appliedContentsScale();
    // Pixels to points, cut to whole points: 41 pixels at scale 2 give 20. The right edge then
    // stays exactly at the inset, as the width is taken off after the cut.
    double w = std::trunc(double(bitmap->size().width) / scale);
    double h = std::trunc(double(bitmap->size().height) / scale);
    cornerButton_->applyFrame({rect.x + rect.width - kHVGLRendererOverlaysCornerInset - w,
                               rect.y + kHVGLRendererOverlaysCornerInset, w, h});
}

// --- The cursor.

void HVGLRendererOverlays::setCursorBitmap(YBitmap* bitmap, YIntPoint hotSpot)
{
    // No flag is returned here, so the caller has to ask for the cursor's layout itself if the new
    // bitmap needs placing.
    if (!cursor_) return;
    cursor_->setBitmap(bitmap);
    cursor_->setHotSpot(hotSpot);
}

uint32_t HVGLRendererOverlays::showCursor(float scale)
{
    if (!cursor_) return 0;
    cursor_->setScale(scale);
    cursor_->setVisible(true);
    return HVGLScrollRenderer::kCursorFlag;
}

// Moving the cursor also shows it, so a hidden cursor reappears with the next position it is
// given.
uint32_t HVGLRendererOverlays::placeCursor(YPoint position)
{
    if (!cursor_) return 0;
    cursor_->setPosition(position);
    cursor_->setVisible(true);
    return HVGLScrollRenderer::kCursorFlag;
}

// The position is kept, and with nothing to place there is no flag to return. revealCursor shows
// the cursor again where it was.
void HVGLRendererOverlays::hideCursor()
{
    if (cursor_) cursor_->setVisible(false);
}

uint32_t HVGLRendererOverlays::revealCursor()
{
    if (!cursor_) return 0;
    cursor_->setVisible(true);
    return HVGLScrollRenderer::kCursorFlag;
}

// --- Notifiers, panels and the dimmer.

uint32_t HVGLRendererOverlays::showIconNotifier(YBitmap* icon, YString* text, YDictionary* style,
                                                double fadeIn, double hold, double fadeOut)
{
    if (!iconNotifier_) return 0;
    if (iconNotifier_->icon()) iconNotifier_->icon()->setBitmap(icon);
    if (iconNotifier_->label()) iconNotifier_->label()->setText(text);
    // Content and style are both in place before show starts the times, and the returned flag has
    // the notifier laid out for them.
    iconNotifier_->setStyle(style);
    iconNotifier_->show(float(fadeIn), float(hold), float(fadeOut));
    return HVGLScrollRenderer::kIconNotifierFlag;
}

uint32_t HVGLRendererOverlays::showNotifier(YString* text, YDictionary* style, double fadeIn, double hold,
                                            double fadeOut)
{
    // Shares its widget with showPersistentNotifier: whichever is called last replaces the text
    // and style of the other.
    if (!textNotifier_) return 0;
    if (textNotifier_->label()) textNotifier_->label()->setText(text);
    textNotifier_->setStyle(style);
    textNotifier_->show(float(fadeIn), float(hold), float(fadeOut));
    return HVGLScrollRenderer::kTextNotifierFlag;
}

uint32_t HVGLRendererOverlays::showPersistentNotifier(YString* text, YDictionary* style, double fadeIn)
{
    if (!textNotifier_) return 0;
    if (textNotifier_->label()) textNotifier_->label()->setText(text);
    textNotifier_->setStyle(style);
    // Fades in with no hold time, so the text stays until hideNotifier or until showNotifier takes
    // the widget over.
    textNotifier_->fadeIn(float(fadeIn));
    return HVGLScrollRenderer::kTextNotifierFlag;
}

// Fades out the text notifier whichever of the two calls has shown it.
void HVGLRendererOverlays::hideNotifier(double fadeOut)
{
    if (textNotifier_) textNotifier_->fadeOut(float(fadeOut));
}

uint32_t HVGLRendererOverlays::showCombiningString(YString* text, YDictionary* style)
{
    if (!combiningNotifier_) return 0;
    if (combiningNotifier_->label()) combiningNotifier_->label()->setText(text);
    combiningNotifier_->setStyle(style);
    // A fade of 0 seconds, so the string appears without delay; hideCombiningString removes it in
    // the same way.
    combiningNotifier_->fadeIn(0);
    return HVGLScrollRenderer::kCombiningNotifierFlag;
}

void HVGLRendererOverlays::hideCombiningString()
{
    if (combiningNotifier_) combiningNotifier_->fadeOut(0);
}

void HVGLRendererOverlays::setRecordingBitmap(YBitmap* bitmap)
{
    if (recordingNotifier_ && recordingNotifier_->icon()) recordingNotifier_->icon()->setBitmap(bitmap);
}

// Independent of the bitmap, which may be set before or after.
void HVGLRendererOverlays::setRecordingActive(bool active)
{
    if (recordingNotifier_) recordingNotifier_->setVisible(active);
}

void HVGLRendererOverlays::setConnectionInfoBitmaps(YBitmap* background, YBitmap* normal, YBitmap* fourth,
                                                    YBitmap* second)
{
    if (!connectionInfoPanel_) return;
    connectionInfoPanel_->setBackground(background);
    // The background is set even when the panel has no copy button; just the button's three images
    // are skipped then.
    if (YGLButton* copy = connectionInfoPanel_->copyButton()) {
        copy->setImageBitmap(normal, false);
        copy->setFourthLayerBitmap(fourth, false);
        copy->setSecondLayerBitmap(second, false);
    }
}

void HVGLRendererOverlays::setConnectionInfoCopyTitle(YString* title)
{
    if (connectionInfoPanel_ && connectionInfoPanel_->copyButton())
        connectionInfoPanel_->copyButton()->setHintText(title);
}

// Fills in all four parts on each call, so nothing of an earlier connection's details remains, and
// then fades the panel in.
uint32_t HVGLRendererOverlays::showConnectionInfoPanel(YBitmap* icon, YString* title, YString* subtitle,
                                                       YString* details)
{
    if (!connectionInfoPanel_) return 0;
    connectionInfoPanel_->setIconBitmap(icon);
    connectionInfoPanel_->setTitle(title);
    connectionInfoPanel_->setSubtitle(subtitle);
    connectionInfoPanel_->setDetails(details);
    connectionInfoPanel_->fadeIn(kHVGLRendererOverlaysFadeSeconds);
    return HVGLScrollRenderer::kInfoPanelFlag;
}

void HVGLRendererOverlays::hideConnectionInfoPanel()
{
    if (connectionInfoPanel_) connectionInfoPanel_->fadeOut(kHVGLRendererOverlaysFadeSeconds);
}

uint32_t HVGLRendererOverlays::setDimmerText(YString* text, bool reconnecting)
{
    if (!reconnectScreen_) return 0;
    if (reconnectScreen_->label()) reconnectScreen_->label()->setText(text);
    // A null text means hide. The label has already received the null, and 0 is returned because a
    // hidden screen needs no layout.
    if (!text) {
        reconnectScreen_->setVisible(false);
        return 0;
    }
    reconnectScreen_->setVisible(true);
    // Spinner and icon exclude each other: the spinner stands for reconnecting, the icon for any
    // other reason. Gestures are blocked while reconnecting and let through otherwise.
    if (reconnectScreen_->spinner()) reconnectScreen_->spinner()->setVisible(reconnecting);
    if (reconnectScreen_->icon()) reconnectScreen_->icon()->setVisible(!reconnecting);
    reconnectScreen_->setBlocksGestures(reconnecting);
    return HVGLScrollRenderer::kReconnectScreenFlag;
}

void HVGLRendererOverlays::setReconnectBitmap(YBitmap* bitmap)
{
    if (reconnectScreen_ && reconnectScreen_->spinner()) reconnectScreen_->spinner()->setBitmap(bitmap);
}

void HVGLRendererOverlays::setDisplaySleepBitmap(YBitmap* bitmap)
{
    if (reconnectScreen_ && reconnectScreen_->icon()) reconnectScreen_->icon()->setBitmap(bitmap);
}

// True when a panel has been put in; false when one was just taken out or there is no tree yet.
// The old panel leaves the tree before its reference is replaced.
bool HVGLRendererOverlays::setPanel(HVGLPanel* panel)
{
    if (!overlayTree_) return false;
    if (panel_) panel_->removeFromParent();
    panel_ = panel;
    if (!panel) return false;
    overlayTree_->addChild(panel);
    return true;
}

// Returns true for a null toolbar as well, unlike setPanel, since taking a pinned toolbar away
// changes the area left for the desktop. Needs the icon notifier from makeOverlays when a toolbar
// is given.
bool HVGLRendererOverlays::setToolbar(HVGLToolbar* toolbar)
{
    if (!overlayTree_) return false;
    if (toolbar_) {
        // The hot area is a child of the overlay tree in its own right, so removing the toolbar
        // alone would leave it in the scene.
        toolbar_->handler()->removeFromParent();
        toolbar_->removeFromParent();
    }
    toolbar_ = toolbar;
    if (toolbar) {
        // The toolbar draws its background bar itself; its hot area, which brings a hidden
        // toolbar back, is a sprite of its own.
        overlayTree_->addChild(toolbar->handler());
        overlayTree_->addChild(toolbar);
        // The last of the four margins is the top one: a toolbar 44 high gives 10 + 44 = 54.
        iconNotifier_->setMargins({10, 10, 10, 10 + toolbar->cachedLayoutBox().height});
    }
    return true;
}

// Made on the first request and handed out again on later ones, hidden until the caller shows it.
// Null before makeTree and after drop.
YGLButton* HVGLRendererOverlays::cornerButton(YGLRenderManager* manager)
{
    if (!overlayTree_) return nullptr;
    if (!cornerButton_) {
        cornerButton_ = YGLButton::create(manager);
        cornerButton_->setVisible(false);
        overlayTree_->addChild(cornerButton_.get());
    }
    return cornerButton_.get();
}
