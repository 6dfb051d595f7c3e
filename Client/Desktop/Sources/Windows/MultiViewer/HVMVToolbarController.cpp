/*
 * Builds the multi-viewer's toolbar and links its controls to the viewer. A prototype item is made
 * once for each tool, holding the control and an equivalent menu, and the items handed to the
 * toolbar borrow both from it. State set from outside is kept in fields and pushed into control
 * and menu by the update methods; those for the slideshow and the quality do nothing until their
 * item is in the toolbar, and adding an item runs its update again. User input, from a control or
 * from its menu, ends in the same action methods, which report to the viewer if there is one.
 */
#include "Client/Desktop/Sources/Windows/MultiViewer/HVMVToolbarController.h"

#include "Client/Desktop/Sources/Models/MultiViewer/HVMVCocoaViewer.h"
#include "Client/Desktop/Sources/Windows/MultiViewer/HVMVImages.h"
#include "Client/Desktop/Sources/Windows/MultiViewer/HVMVToolbarPalette.h"
#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"
#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNotificationCenter.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <algorithm>
#include <string>

const YClassName HVMVToolbar::kClassName = "HVMVToolbar";
const YClassName HVMVToolbarController::kClassName = "HVMVToolbarController";

namespace {

const char* const kHVMVToolbarTag = "MVToolbar";
const char* const kToolbarLabelComment = "MultiViewer Toolbar - label";
const char* const kToolbarToolTipComment = "MultiViewer Toolbar - tooltip";
const char* const kToolbarMenuComment = "MultiViewer Toolbar - menuForm item";
// The one selector that the menu forms' entries carry. performAction() accepts no other, and tells
// the entries apart by the menu they sit in and by their tag.
const char* const kToolbarMenuAction = "toolbarMenuAction:";
// An 18-point template image with room on either side.
constexpr double kSegmentWidth = 34;

YSmartPtr<YString> toolbarLabel(const char* text) { return YLocalizedString(text, kToolbarLabelComment); }
YSmartPtr<YString> toolbarToolTip(const char* text) { return YLocalizedString(text, kToolbarToolTipComment); }

} // namespace

void* HVMVToolbar::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVToolbar::cast(name);
}

// Validates nothing itself and does not call the base class: it only posts a notification, leaving
// the refresh to whoever observes it.
void HVMVToolbar::validateVisibleItems()
{
    YNotificationCenter::defaultCenter()->postNotificationName(YStr("HVToolbarInvalidated").get(), nullptr, nullptr);
}

// The order matters: showImages() dereferences the controls that createItemPrototypes() makes, so
// the prototypes come first. The viewer may be null, as the actions test it before each call.
HVMVToolbarController::HVMVToolbarController(HVMVCocoaViewer* viewer) : viewer_(viewer)
{
    toolbar_ = YMake<HVMVToolbar>("HVMultiViewerToolbar");
    toolbar_->setAllowsUserCustomization(true);
    toolbar_->setAutosavesConfiguration(true);
    toolbar_->setDelegate(this);
    createItemPrototypes();
    showImages();
    // The images are set again on each change of appearance. The callback captures this, so the
    // destructor has to remove the observer with the value kept here.
    appearanceObserver_ = HVAppearance::addObserver([this](bool) { showImages(); });
    YLog(kHVMVToolbarTag, this, kYLogLevelDebug, "inited.");
}

HVMVToolbarController::~HVMVToolbarController()
{
    HVAppearance::removeObserver(appearanceObserver_);
    // The palette exists only if customisation was opened at least once.
    if (palette_) palette_->close();
}

void* HVMVToolbarController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVResponder::cast(name);
}

// --- Prototypes.

YSmartPtr<HVSegmentedControl> HVMVToolbarController::segmented(int64_t count, HVSegmentSwitchTracking tracking,
                                                               const std::vector<const char*>& labels)
{
    // Sized to fit the images.
    YSmartPtr<HVSegmentedControl> control = YMake<HVSegmentedControl>(YRect{0, 0, double(count) * kSegmentWidth, 24});
    // The width follows the count: three segments give 102 points, one gives 34. The labels list
    // must hold at least count entries, since it is indexed unchecked.
    control->setTrackingMode(tracking);
    // Set before the labels, which are addressed by segment index.
    control->setSegmentCount(count);
    // The segments' names stand for their images when these cannot be read.
    for (int64_t i = 0; i < count; ++i) control->setLabel(YLocalizedString(labels[size_t(i)], kToolbarLabelComment).get(), i);
    return control;
}

// Builds the menu that stands for a tool. Without titles the item itself is the command and
// carries the action; with titles it only opens a submenu, whose entries carry the action instead.
YSmartPtr<HVMenuItem> HVMVToolbarController::menuForm(const char* text, const std::vector<const char*>& titles)
{
    YSmartPtr<HVMenuItem> item = YMake<HVMenuItem>(toolbarLabel(text).get(), titles.empty() ? kToolbarMenuAction : "", "");
    if (titles.empty()) {
        item->setTarget(this);
        return item;
    }
    YSmartPtr<HVMenu> menu = YMake<HVMenu>(toolbarLabel(text).get());
    for (size_t i = 0; i < titles.size(); ++i) {
        YSmartPtr<HVMenuItem> entry = YMake<HVMenuItem>(YLocalizedString(titles[i], kToolbarMenuComment).get(), kToolbarMenuAction, "");
        // The tag is the entry's position and matches the control's segment, so one action method
        // serves both: "Curtain" is the third title, gets tag 2 and acts like segment 2.
        entry->setTag(int64_t(i));
        entry->setTarget(this);
        menu->addItem(entry.get());
    }
    item->setSubmenu(menu.get());
    return item;
}

// Keeps the control and menu form that later items of this identifier will share. A null tip
// leaves the item without a tool tip, as for the connect tool, whose segments have their own; the
// menu must not be null.
void HVMVToolbarController::addPrototype(const char* identifier, const char* text, const char* tip, HVView* view, HVMenuItem* menu)
{
    YSmartPtr<HVToolbarItem> item = YMake<HVToolbarItem>(identifier);
    item->setLabel(toolbarLabel(text).get());
    if (tip) item->setToolTip(toolbarToolTip(tip).get());
    item->setView(view);
    menu->setRepresentedObject(YStr(identifier).get());
    item->setMenuFormRepresentation(menu);
    prototypes_.push_back(item);
}

void HVMVToolbarController::createItemPrototypes()
{
    // Momentary segments act as push buttons and keep no selection, so the segment is read inside
    // the action callback. Its index is what the viewer gets as the action number.
    slideshowControl_ = segmented(3, HVSegmentSwitchTracking::momentary, {"Previous", "Play", "Next"});
    slideshowControl_->setAction([this](HVControl*) { slideshowControlAction(slideshowControl_->selectedSegment()); });
    // The play segment's name comes with the first state update.
    addPrototype(kNavigation, "Navigation", "Navigation", slideshowControl_.get(),
                 menuForm("Navigation", {"Previous Page", "", "Next Page"}).get());

    connectControl_ = segmented(3, HVSegmentSwitchTracking::momentary, {"Observe", "Control", "Curtain"});
    connectControl_->setToolTip(toolbarToolTip("Connect in Observe Mode").get(), 0);
    connectControl_->setToolTip(toolbarToolTip("Connect in Control Mode").get(), 1);
    connectControl_->setToolTip(toolbarToolTip("Connect in Curtain Mode").get(), 2);
    connectControl_->setAction([this](HVControl*) { connectControlAction(connectControl_->selectedSegment()); });
    addPrototype(kConnect, "Connect", nullptr, connectControl_.get(), menuForm("Connect", {"Observe", "Control", "Curtain"}).get());

    removeControl_ = segmented(1, HVSegmentSwitchTracking::momentary, {"Remove"});
    removeControl_->setAction([this](HVControl*) {
        if (viewer_) viewer_->toolbarAction(HVMVCocoaViewer::kActionRemove);
    });
    addPrototype(kRemove, "Remove", "Remove selected server", removeControl_.get(), menuForm("Remove", {}).get());

    // The slider between its small and large icons.
    itemWidthSliderView_ = YMake<HVView>(YRect{0, 0, 180, 24});
    // The slider spans 30 to 150 of the view's 180 points, leaving 29 points for an icon at either
    // end with a one-point gap. Its value runs from 0 to 1, the scale that the menu's steps are
    // converted to.
    itemWidthSlider_ = YMake<HVSlider>(YRect{30, 0, 120, 24});
    itemWidthSlider_->setMinValue(0);
    itemWidthSlider_->setMaxValue(1);
    itemWidthSlider_->setAction([this](HVControl*) { itemWidthSliderAction(); });
    itemWidthSliderView_->addSubview(itemWidthSlider_.get());
    itemWidthSmallIcon_ = YMake<HVPictureView>(YRect{0, 0, 29, 24});
    itemWidthLargeIcon_ = YMake<HVPictureView>(YRect{151, 0, 29, 24});
    itemWidthSliderView_->addSubview(itemWidthSmallIcon_.get());
    itemWidthSliderView_->addSubview(itemWidthLargeIcon_.get());
    addPrototype(kItemWidth, "Item Size", nullptr, itemWidthSliderView_.get(),
                 menuForm("Item Size", {"Min", "2", "3", "4", "Max"}).get());

    // Unlike the momentary controls this one keeps its selection, which updateQualityMenu() reads
    // back to place the tick.
    qualityControl_ = segmented(2, HVSegmentSwitchTracking::selectOne, {"Low", "High"});
    // Passes false because a click has already moved the selection; only the menu path still has
    // to set it.
    qualityControl_->setAction([this](HVControl*) { qualityControlAction(qualityControl_->selectedSegment(), false); });
    addPrototype(kQuality, "Quality", nullptr, qualityControl_.get(), menuForm("Quality", {"Low", "High"}).get());

    optionsControl_ = segmented(1, HVSegmentSwitchTracking::momentary, {"Options"});
    optionsControl_->setAction([this](HVControl*) {
        if (viewer_) viewer_->toolbarAction(HVMVCocoaViewer::kActionShowOptions);
    });
    addPrototype(kOptions, "Options", nullptr, optionsControl_.get(), menuForm("Options", {}).get());

    // These three start disabled, segment by segment, until an update method enables them. Item
    // size, quality and options have no enabled state here and stay usable.
    for (HVSegmentedControl* control : {slideshowControl_.get(), connectControl_.get(), removeControl_.get()})
        for (int64_t i = 0; i < control->segmentCount(); ++i) control->setEnabled(false, i);
}

// Gives each segment its image for the current appearance. The play segment's image depends on
// slideshowPlaying_, so an appearance change during a running slideshow keeps the pause image.
void HVMVToolbarController::showImages()
{
    const struct {
        HVSegmentedControl* control;
        int64_t segment;
        const char* image;
    } images[] = {{slideshowControl_.get(), 0, "MVSlideshowRwdTemplate"},
                  {slideshowControl_.get(), 1, slideshowPlaying_ ? "MVSlideshowPauseTemplate" : "MVSlideshowPlayTemplate"},
                  {slideshowControl_.get(), 2, "MVSlideshowFwdTemplate"},
                  {connectControl_.get(), 0, "MVObserveTemplate"},
                  {connectControl_.get(), 1, "MVControlTemplate"},
                  {connectControl_.get(), 2, "MVCurtainTemplate"},
                  {removeControl_.get(), 0, "MVRemoveTemplate"},
                  {qualityControl_.get(), 0, "MVQualityLowTemplate"},
                  {qualityControl_.get(), 1, "MVQualityHighTemplate"},
                  {optionsControl_.get(), 0, "MVOptionsTemplate"}};
    for (const auto& entry : images) entry.control->setImage(HVMVImages::templateImage(entry.image).get(), entry.segment);
    itemWidthSmallIcon_->setImage(HVMVImages::templateImage("MVZoomSmallTemplate").get());
    itemWidthLargeIcon_->setImage(HVMVImages::templateImage("MVZoomLargeTemplate").get());
}

// Returns null for an identifier without a prototype, such as the space items. Callers that use
// the result unchecked must pass one of the identifiers registered in createItemPrototypes().
HVToolbarItem* HVMVToolbarController::prototype(const std::string& identifier) const
{
    for (const auto& item : prototypes_)
        if (item->identifier() == identifier) return item.get();
    return nullptr;
}

// --- The toolbar's delegate.

std::vector<std::string> HVMVToolbarController::toolbarDefaultItemIdentifiers(HVToolbar*)
{
    return {kNavigation, kConnect, kRemove, kHVToolbarFlexibleSpaceItemIdentifier, kItemWidth, kQuality, kOptions};
}

std::vector<std::string> HVMVToolbarController::paletteItemIdentifiers()
{
    return {kHVToolbarSpaceItemIdentifier, kHVToolbarFlexibleSpaceItemIdentifier, kNavigation, kItemWidth, kQuality, kOptions};
}

// Finds the window that shows this toolbar and opens the palette over it; with no such window
// nothing happens. The palette is created on first use and kept for the next.
void HVMVToolbarController::toolbarRunCustomizationPalette(HVToolbar* toolbar)
{
    HVUIWindow* shown = nullptr;
    for (HVUIWindow* window : HVApplication::shared()->windows())
        if (window->toolbar() == toolbar) shown = window;
    if (!shown) return;
    if (!palette_) palette_ = YMake<HVMVToolbarPalette>(this);
    palette_->showOver(shown);
}

std::vector<std::string> HVMVToolbarController::toolbarAllowedItemIdentifiers(HVToolbar*)
{
    // Connect and remove are meant to show by default only, outside the customisation palette;
    // a toolbar here shows no default it does not allow, so they are allowed too.
    return {"NSToolbarSpaceItem", kHVToolbarFlexibleSpaceItemIdentifier, kNavigation, kConnect, kRemove, kItemWidth, kQuality, kOptions};
}

YSmartPtr<HVToolbarItem> HVMVToolbarController::toolbarItemForItemIdentifier(HVToolbar*, const std::string& identifier, bool inserted)
{
    HVToolbarItem* model = prototype(identifier);
    // Only the tools with a prototype are built here; the space identifiers get null.
    if (!model) return nullptr;
    YSmartPtr<HVToolbarItem> item = YMake<HVToolbarItem>(identifier);
    item->setLabel(model->label());
    item->setToolTip(model->toolTip());
    // The prototype's control is shared: every item shows the one control.
    item->setView(model->view());
    // The prototype's own menu form is handed on, since targetMenu() changes that form and
    // performAction() looks for the chosen entry in it.
    item->setMenuFormRepresentation(model->menuFormRepresentation());
    // An item that is not being inserted stays out of added_, so it does not count as being in the
    // toolbar and triggers no update.
    if (inserted) toolbarWillAddItem(item.get());
    return item;
}

// Records the item and brings its tool up to date, catching up on state that was set while it was
// absent. A null item or one already recorded is ignored, so a repeated call does no harm.
void HVMVToolbarController::toolbarWillAddItem(HVToolbarItem* item)
{
    if (!item || std::find(added_.begin(), added_.end(), item) != added_.end()) return;
    // Must come before the updates: those for the slideshow and the quality return early unless
    // inToolbar() finds their item.
    added_.push_back(item);
    const std::string& identifier = item->identifier();
    if (identifier == kNavigation) updateSlideshowControl();
    else if (identifier == kConnect) updateConnectControl();
    else if (identifier == kRemove) updateRemoveControl();
    else if (identifier == kQuality) updateQualityMenu();
}

// Once no item of an identifier is left, inToolbar() returns null for it and the guarded updates
// pause. Removing an item that was never recorded changes nothing.
void HVMVToolbarController::toolbarDidRemoveItem(HVToolbarItem* item)
{
    added_.erase(std::remove(added_.begin(), added_.end(), item), added_.end());
}

HVToolbarItem* HVMVToolbarController::inToolbar(const char* identifier) const
{
    for (HVToolbarItem* item : added_)
        if (item->identifier() == identifier) return item;
    return nullptr;
}

// --- State.

void HVMVToolbarController::setSlideshowEnabled(bool enabled)
{
    // An unchanged value causes no update. A changed one is stored even when the navigation item
    // is absent, and is applied when that item is added.
    if (enabled == slideshowEnabled_) return;
    slideshowEnabled_ = enabled;
    updateSlideshowControl();
}

void HVMVToolbarController::setSlideshowPlaying(bool playing)
{
    if (playing == slideshowPlaying_) return;
    slideshowPlaying_ = playing;
    updateSlideshowControl();
}

void HVMVToolbarController::setObserveEnabled(bool observe, bool control, bool curtain)
{
    // The three modes are compared and stored together, so a change to several of them costs a
    // single update.
    if (observe == observeEnabled_ && control == controlEnabled_ && curtain == curtainEnabled_) return;
    observeEnabled_ = observe;
    controlEnabled_ = control;
    curtainEnabled_ = curtain;
    updateConnectControl();
}

void HVMVToolbarController::setRemoveEnabled(bool enabled)
{
    if (enabled == removeEnabled_) return;
    removeEnabled_ = enabled;
    updateRemoveControl();
}

// Only moves the slider and does not report to the viewer; the value belongs to the slider's range
// of 0 to 1.
void HVMVToolbarController::setItemWidth(double width) { itemWidthSlider_->setDoubleValue(width); }

// The number is a segment index: 0 for low, 1 for high. The control holds the current quality,
// with no separate field for it here, so it is set before the menu's tick is worked out from it.
void HVMVToolbarController::setQuality(int32_t quality)
{
    qualityControl_->setSelectedSegment(quality);
    updateQualityMenu();
}

// Applies the enabled flags to a tool's menu entries in order. A form without a submenu, like
// Remove, counts as a single entry. Pairs are handled up to the shorter of the two lists, so
// entries beyond the flags keep their state.
void HVMVToolbarController::targetMenu(const char* identifier, const std::vector<bool>& enabled)
{
    HVMenuItem* form = prototype(identifier)->menuFormRepresentation();
    std::vector<HVMenuItem*> entries;
    if (form->submenu())
        for (const auto& entry : form->submenu()->items()) entries.push_back(entry.get());
    else
        entries.push_back(form);
    for (size_t i = 0; i < entries.size() && i < enabled.size(); ++i) {
        // A disabled entry loses its target as well as its enabled state, so it no longer points
        // at this controller.
        entries[i]->setTarget(enabled[i] ? this : nullptr);
        entries[i]->setEnabled(enabled[i]);
    }
}

void HVMVToolbarController::updateSlideshowControl()
{
    if (!inToolbar(kNavigation)) return;
    // Counted after the guard, so a call made while the item is absent does not add to the total.
    ++updates_;
    for (int64_t i = 0; i < 3; ++i) slideshowControl_->setEnabled(slideshowEnabled_, i);
    targetMenu(kNavigation, {slideshowEnabled_, slideshowEnabled_, slideshowEnabled_});
    const char* play = slideshowPlaying_ ? "Stop Slideshow" : "Start Slideshow";
    // The pause or play template image, its name standing for it when the image is missing.
    slideshowControl_->setLabel(toolbarLabel(slideshowPlaying_ ? "Pause" : "Play").get(), 1);
    slideshowControl_->setImage(
        HVMVImages::templateImage(slideshowPlaying_ ? "MVSlideshowPauseTemplate" : "MVSlideshowPlayTemplate").get(), 1);
    slideshowControl_->setToolTip(toolbarToolTip("Previous Page").get(), 0);
    slideshowControl_->setToolTip(toolbarToolTip("Next Page").get(), 2);
    slideshowControl_->setToolTip(toolbarToolTip(play).get(), 1);
    // Index 1 is the play entry between previous and next. Its title names what choosing it will
    // do: "Stop Slideshow" while playing, "Start Slideshow" otherwise.
    prototype(kNavigation)->menuFormRepresentation()->submenu()->items()[1]->setTitle(YLocalizedString(play, kToolbarMenuComment).get());
}

void HVMVToolbarController::updateConnectControl()
{
    ++updates_;
    // In the order of the segments and of the menu entries, so the same index serves both loops:
    // observe, control, curtain.
    const std::vector<bool> enabled = {observeEnabled_, controlEnabled_, curtainEnabled_};
    for (int64_t i = 0; i < 3; ++i) connectControl_->setEnabled(enabled[size_t(i)], i);
    targetMenu(kConnect, enabled);
}

void HVMVToolbarController::updateRemoveControl()
{
    ++updates_;
    removeControl_->setEnabled(removeEnabled_, 0);
    targetMenu(kRemove, {removeEnabled_});
}

void HVMVToolbarController::updateQualityMenu()
{
    if (!inToolbar(kQuality)) return;
    ++updates_;
    const auto& entries = prototype(kQuality)->menuFormRepresentation()->submenu()->items();
    // Ticks the entry whose tag equals the selected segment and clears the other: with segment 1
    // selected, "High" gets 1 and "Low" gets 0. A selection that matches neither tag leaves both
    // clear.
    for (const auto& entry : entries) entry->setState(entry->tag() == qualityControl_->selectedSegment() ? 1 : 0);
}

// --- Actions.

void HVMVToolbarController::slideshowControlAction(int64_t segment)
{
    // Takes segments and menu tags alike; a value outside 0 to 2, such as one standing for no
    // selection, is dropped before it could become another action's number.
    if (segment < 0 || segment > 2 || !viewer_) return;
    viewer_->toolbarAction(int32_t(segment));
}

void HVMVToolbarController::connectControlAction(int64_t segment)
{
    if (segment < 0 || segment > 2 || !viewer_) return;
    // The segment is an offset from the observe action, so the viewer's observe, control and
    // curtain actions must stay consecutive and in this order: curtain is kActionObserve + 2.
    viewer_->toolbarAction(HVMVCocoaViewer::kActionObserve + int32_t(segment));
}

void HVMVToolbarController::itemWidthSliderAction()
{
    if (viewer_) viewer_->toolbarItemWidthChanged(itemWidthSlider_->doubleValue());
}

void HVMVToolbarController::itemWidthMenuAction(int64_t tag)
{
    // Spreads the five menu entries evenly over the slider's range: "Min" has tag 0 and gives 0,
    // "3" has tag 2 and gives 0.5, "Max" has tag 4 and gives 1.
    const double width = double(tag) * 0.25;
    YLog(kHVMVToolbarTag, this, kYLogLevelDebug, "item width menu action, width: %lf.", width);
    // The slider is moved first because itemWidthSliderAction() reads the width to report from it.
    itemWidthSlider_->setDoubleValue(width);
    itemWidthSliderAction();
}

// Serves both the control and the menu. The menu path selects the segment first, so that control
// and tick agree with the choice; the viewer is told even if the level is the one already set.
void HVMVToolbarController::qualityControlAction(int64_t level, bool fromMenu)
{
    if (fromMenu) qualityControl_->setSelectedSegment(level);
    if (viewer_) viewer_->toolbarQualityChanged(int32_t(level));
    updateQualityMenu();
}

// Receives the menu entries' action. Other selectors, and senders that are not menu items, go on
// to the base class.
bool HVMVToolbarController::performAction(std::string_view selector, YObject* sender)
{
    auto* entry = YCastPtr<HVMenuItem>(sender);
    if (selector != kToolbarMenuAction || !entry) return HVResponder::performAction(selector, sender);
    // The menu form the entry belongs to names the item.
    for (const auto& item : prototypes_) {
        HVMenuItem* form = item->menuFormRepresentation();
        // An entry belongs to a tool if it is the tool's form itself, as for Remove and Options,
        // or sits in the form's submenu. Tags alone would not do, since they start at 0 in each
        // menu.
        const bool own = form == entry || (form->submenu() && std::any_of(form->submenu()->items().begin(), form->submenu()->items().end(),
                                                                        [entry](const auto& e) { return e.get() == entry; }));
        if (!own) continue;
        const std::string& identifier = item->identifier();
        if (identifier == kNavigation) slideshowControlAction(entry->tag());
        else if (identifier == kConnect) connectControlAction(entry->tag());
        else if (identifier == kRemove && viewer_) viewer_->toolbarAction(HVMVCocoaViewer::kActionRemove);
        else if (identifier == kItemWidth) itemWidthMenuAction(entry->tag());
        else if (identifier == kQuality) qualityControlAction(entry->tag(), true);
        else if (identifier == kOptions && viewer_) viewer_->toolbarAction(HVMVCocoaViewer::kActionShowOptions);
        // The action counts as handled once its tool is found, even when there is no viewer to
        // tell. An entry found in none of the forms gives false.
        return true;
    }
    return false;
}
