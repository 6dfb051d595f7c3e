#include "Client/Desktop/Sources/Windows/Viewer/HVViewerToolbarController.h"

#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"
#include "Client/Desktop/Sources/Models/UI/HVPictureView.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Models/Viewer/HVViewerWithActions.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerToolbarImages.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <algorithm>
#include <charconv>
#include <string_view>

const YClassName HVViewerToolbarController::kClassName = "HVViewerToolbarController";

namespace {

const char* const kHVViewerToolbarTag = "ViewerToolbar";
const char* const kHVViewerToolbarSpaceIdentifier = "NSToolbarSpaceItemIdentifier";
constexpr double kHVViewerToolbarHeight = 22;
constexpr double kHVViewerToolbarSpaceWidth = 8;

std::string viewerToolbarType(const YDictionary* entry)
{
    YSmartPtr<YString> type = entry ? entry->stringForKey(YStr("type").get()) : nullptr;
    return type && type->UTF8String() ? type->UTF8String() : "";
}

bool isButtonGroup(const std::string& type)
{
    for (const char* group : {"zoomButtons", "controlObserveButtons", "lockButtons", "clipboardButton", "ftButton",
                              "chatButton", "screenshotButton", "cadButton", "connectionInfoButton"})
        if (type == group) return true;
    return false;
}

bool isSelector(const std::string& type)
{
    return type == "displaySelector" || type == "scaleSelector" || type == "otherSelector";
}

bool isSlider(const std::string& type)
{
    return type == "qualitySlider" || type == "ssQualitySlider" || type == "bppSlider";
}

bool flagOf(const YDictionary* dictionary, const char* key)
{
    return dictionary && dictionary->boolForKey(YStr(key).get());
}

YSmartPtr<YArray> arrayOf(const YDictionary* dictionary, const char* key)
{
    return dictionary ? dictionary->arrayForKey(YStr(key).get()) : nullptr;
}

// The index an item identifier stands for; -1 for the spaces and anything else.
int64_t viewerToolbarIndex(const std::string& identifier)
{
    int64_t index = -1;
    const char* end = identifier.data() + identifier.size();
    auto [stop, error] = std::from_chars(identifier.data(), end, index);
    return error == std::errc() && stop == end && index >= 0 ? index : -1;
}

double imageWidth(const HVImage* image) { return image ? image->size().width : 0; }

// One momentary segment showing the image (its title as tool tip), or the title without one.
YSmartPtr<HVSegmentedControl> viewerToolbarPushButton(HVImage* image, const YString* title)
{
    YSmartPtr<HVSegmentedControl> button = YMake<HVSegmentedControl>();
    button->setTrackingMode(HVSegmentSwitchTracking::momentary);
    button->setSegmentCount(1);
    if (image) {
        button->setImage(image, 0);
        button->setToolTip(title, 0);
    } else {
        button->setLabel(title ? YString::stringWithFormat("%s ", YUTF8OrEmpty(title)).get() : nullptr, 0);
    }
    button->setFrameSize(button->intrinsicContentSize());
    return button;
}

} // namespace

HVViewerToolbarController::HVViewerToolbarController(HVViewerWithActions* viewer) : m_viewer(viewer)
{
    m_toolbar = makeToolbar();
}

void* HVViewerToolbarController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVResponder::cast(name);
}

YSmartPtr<HVToolbar> HVViewerToolbarController::makeToolbar()
{
    YSmartPtr<HVToolbar> toolbar = YMake<HVToolbar>("HVToolbar");
    toolbar->setDelegate(this);
    toolbar->setAllowsUserCustomization(false);
    return toolbar;
}

bool HVViewerToolbarController::setModel(YDictionary* model)
{
    if (m_model && model && m_model->isEqual(model)) return false;
    std::vector<std::string> identifiers;
    YSmartPtr<YArray> items = arrayOf(model, "items");
    for (uint64_t i = 0; items && i < items->count(); ++i) {
        const std::string type = viewerToolbarType(YCastPtr<YDictionary>(items->objectAtIndex(i)));
        identifiers.push_back(type == "flex"    ? std::string(kHVToolbarFlexibleSpaceItemIdentifier)
                              : type == "space" ? std::string(kHVViewerToolbarSpaceIdentifier)
                                                : std::to_string(i));
    }
    if (identifiers == m_itemIdentifiers && m_model) {
        for (const YSmartPtr<HVToolbarItem>& item : m_toolbar->items()) updateViewForItem(item, model);
    } else {
        m_itemIdentifiers = identifiers;
        m_model = model;
        m_toolbar->setDelegate(nullptr);
        m_toolbar = makeToolbar();
    }
    m_model = model;
    return true;
}

void HVViewerToolbarController::updateRecControl(const YString* text)
{
    if (m_recControlLabel) m_recControlLabel->setStringValue(text);
}

YSmartPtr<HVImage> HVViewerToolbarController::imageForAction(const YString* action)
{
    static const struct {
        const char* action;
        const char* name;
    } names[] = {{"zoomActual", "ZoomActual"},
                 {"zoomFit", "ZoomFit"},
                 {"controlMode", "Control"},
                 {"observeMode", "Observe"},
                 {"clipboardAutosyncToggle", "ClipboardAutosync"},
                 {"screenLock", "Lock"},
                 {"screenUnlock", "Unlock"},
                 {"screenshot", "Screenshot"},
                 {"cadSequenceSend", "SendCAD"},
                 {"connectionInfoShow", "ConnectionInfo"},
                 {"connectionInfoHide", "ConnectionInfo"},
                 {"fileTransfer", "FileTransfer"},
                 {"chat", "Chat"}};
    for (const auto& entry : names)
        if (action && action->isEqualToString(YStr(entry.action).get()))
            return HVViewerToolbarImages::imageNamed(("VT" + std::string(entry.name) + "Template").c_str());
    return HVViewerToolbarImages::imageNamed("StatusNone");
}

YSmartPtr<HVMenuItem> HVViewerToolbarController::generateMenuItem(YDictionary* item)
{
    YSmartPtr<YString> title = item ? item->stringForKey(YStr("title").get()) : nullptr;
    YSmartPtr<HVMenuItem> menuItem = YMake<HVMenuItem>(title ? title.get() : YString::string().get(), kMenuItemAction, "");
    menuItem->setTarget(this);
    menuItem->setRepresentedObject(item);
    if (flagOf(item, "isActive")) menuItem->setState(kHVMenuItemStateOn);
    // Without its action the item shows disabled.
    if (flagOf(item, "isDisabled")) {
        menuItem->setAction("");
        menuItem->setEnabled(false);
    }
    return menuItem;
}

YSmartPtr<HVMenu> HVViewerToolbarController::generateMenu(YArray* entries)
{
    YSmartPtr<HVMenu> menu = YMake<HVMenu>(YString::string().get());
    for (uint64_t i = 0; entries && i < entries->count(); ++i) {
        auto* entry = YCastPtr<YDictionary>(entries->objectAtIndex(i));
        const std::string type = viewerToolbarType(entry);
        if (type == "menuitem") {
            menu->addItem(generateMenuItem(entry));
        } else if (type == "submenu") {
            YSmartPtr<YString> title = entry->stringForKey(YStr("title").get());
            YSmartPtr<HVMenuItem> item = YMake<HVMenuItem>(title ? title.get() : YString::string().get(), "", "");
            item->setSubmenu(generateMenu(arrayOf(entry, "children")));
            menu->addItem(item);
        } else if (type == "separator") {
            menu->addItem(HVMenuItem::separatorItem());
        } else {
            YLog(kHVViewerToolbarTag, this, kYLogLevelDebug, "unknown model item type: %s.",
                 entry && entry->objectForKey(YStr("type").get()) ? type.c_str() : "NULL");
        }
    }
    return menu;
}

YSmartPtr<HVMenuItem> HVViewerToolbarController::generateMenuForm(YDictionary* item)
{
    YSmartPtr<HVMenuItem> menuItem = generateMenuItem(item);
    if (YSmartPtr<YArray> children = arrayOf(item, "children")) menuItem->setSubmenu(generateMenu(children));
    return menuItem;
}

void HVViewerToolbarController::showMenu(HVMenu* menu, HVView* button)
{
    HVUIBackend* backend = HVUIBackend::shared();
    if (!backend || !menu || !button) return;
    // Just below the button (views count y upwards): over it, the click's release would choose
    // the item under the pointer.
    backend->popUpContextMenu(menu, button, YPoint{0, -2});
}

std::vector<std::string> HVViewerToolbarController::toolbarAllowedItemIdentifiers(HVToolbar*) { return m_itemIdentifiers; }

std::vector<std::string> HVViewerToolbarController::toolbarDefaultItemIdentifiers(HVToolbar*) { return m_itemIdentifiers; }

YSmartPtr<HVToolbarItem> HVViewerToolbarController::toolbarItemForItemIdentifier(HVToolbar*, const std::string& identifier,
                                                                                 bool)
{
    YSmartPtr<HVToolbarItem> item = YMake<HVToolbarItem>(identifier);
    if (identifier == kHVViewerToolbarSpaceIdentifier) {
        item->setView(YMake<HVView>(YRect{0, 0, kHVViewerToolbarSpaceWidth, kHVViewerToolbarHeight}).get());
        return item;
    }
    if (viewerToolbarIndex(identifier) < 0) return nullptr;
    setupViewForItem(item);
    item->setEnabled(!flagOf(m_model, "isDisabled"));
    return item;
}

YSmartPtr<YDictionary> HVViewerToolbarController::entryAt(const YDictionary* model, int64_t index) const
{
    YSmartPtr<YArray> items = arrayOf(model, "items");
    if (!items || index < 0 || uint64_t(index) >= items->count()) return nullptr;
    return YCast<YDictionary>(items->objectAtIndex(uint64_t(index)));
}

void HVViewerToolbarController::setupViewForItem(HVToolbarItem* item)
{
    const bool modelDisabled = flagOf(m_model, "isDisabled");
    const int64_t index = viewerToolbarIndex(item->identifier());
    YSmartPtr<YDictionary> entry = entryAt(m_model, index);
    const std::string type = viewerToolbarType(entry);
    YSmartPtr<HVView> view;
    if (isButtonGroup(type)) view = buttonGroupView(entry, index, modelDisabled);
    else if (isSelector(type)) view = selectorView(entry, index, modelDisabled);
    else if (isSlider(type)) view = sliderView(entry, index, modelDisabled);
    else if (type == "recLabel") view = recordingView();
    else view = YMake<HVView>(YRect{0, 0, 0, 0});
    item->setView(view);
    if (YSmartPtr<YDictionary> form = entry ? entry->dictionaryForKey(YStr("menuForm").get()) : nullptr)
        item->setMenuFormRepresentation(generateMenuForm(form));
}

YSmartPtr<HVView> HVViewerToolbarController::buttonGroupView(const YDictionary* entry, int64_t index, bool modelDisabled)
{
    YSmartPtr<YArray> buttons = arrayOf(entry, "items");
    YSmartPtr<HVSegmentedControl> control = YMake<HVSegmentedControl>();
    control->setTrackingMode(HVSegmentSwitchTracking::selectAny);
    control->setSegmentCount(buttons ? int64_t(buttons->count()) : 0);
    for (int64_t i = 0; i < control->segmentCount(); ++i) {
        auto* button = YCastPtr<YDictionary>(buttons->objectAtIndex(uint64_t(i)));
        control->setEnabled(!flagOf(button, "isDisabled") && !modelDisabled, i);
        control->setSelected(flagOf(button, "isActive"), i);
        control->setImage(imageForAction(button ? button->stringForKey(YStr("action").get()) : nullptr), i);
        control->setToolTip(button ? button->stringForKey(YStr("title").get()) : nullptr, i);
    }
    control->setAction([this, index](HVControl* sender) { buttonAction(static_cast<HVSegmentedControl*>(sender), index); });
    control->setFrameSize(control->intrinsicContentSize());
    return control;
}

YSmartPtr<HVView> HVViewerToolbarController::selectorView(const YDictionary* entry, int64_t index, bool modelDisabled)
{
    const std::string type = viewerToolbarType(entry);
    const char* name = type == "displaySelector" ? "VTDisplaysTemplate"
                       : type == "otherSelector" ? "VTOtherTemplate"
                                                 : "VTScaleTemplate";
    YSmartPtr<YString> title = entry->stringForKey(YStr("title").get());
    YSmartPtr<HVSegmentedControl> button = viewerToolbarPushButton(HVViewerToolbarImages::imageNamed(name), title);
    button->setEnabled(!modelDisabled);
    button->setAction([this, index](HVControl* sender) { selectorAction(sender, index); });
    return button;
}

YSmartPtr<HVView> HVViewerToolbarController::sliderView(const YDictionary* entry, int64_t index, bool modelDisabled)
{
    const std::string type = viewerToolbarType(entry);
    const bool dark = HVAppearance::isDark();
    const char* left = type == "ssQualitySlider" ? "VTSSQualityLow" : type == "bppSlider" ? "VTBPPLow" : dark ? "VTQMin" : "VTQMinLight";
    const char* right = type == "ssQualitySlider" ? "VTSSQualityHigh" : type == "bppSlider" ? "VTBPPHigh" : dark ? "VTQMax" : "VTQMaxLight";
    const double spacing = type == "qualitySlider" ? 8 : 2;
    YSmartPtr<HVImage> leftImage = HVViewerToolbarImages::imageNamed(left);
    YSmartPtr<HVImage> rightImage = HVViewerToolbarImages::imageNamed(right);
    const double leftWidth = imageWidth(leftImage);
    const double rightWidth = imageWidth(rightImage);
    // The slider at its widest: the item's largest size.
    const double sliderWidth = 120;
    YSmartPtr<HVView> container =
        YMake<HVView>(YRect{0, 0, leftWidth + spacing + sliderWidth + spacing + rightWidth, kHVViewerToolbarHeight});
    YSmartPtr<HVPictureView> leftIcon = YMake<HVPictureView>(YRect{0, 0, leftWidth, kHVViewerToolbarHeight});
    leftIcon->setImage(leftImage);
    YSmartPtr<HVSlider> slider = YMake<HVSlider>(YRect{leftWidth + spacing, 0, sliderWidth, kHVViewerToolbarHeight});
    const int64_t minimum = entry->longLongForKey(YStr("valueMin").get());
    const int64_t maximum = entry->longLongForKey(YStr("valueMax").get());
    slider->setMinValue(double(minimum));
    slider->setMaxValue(double(std::max(minimum, maximum)));
    slider->setNumberOfTickMarks(std::max<int64_t>(maximum - minimum + 1, 0));
    slider->setAllowsTickMarkValuesOnly(true);
    slider->setDoubleValue(double(entry->longLongForKey(YStr("valueSelected").get())));
    slider->setEnabled(!modelDisabled);
    slider->setAction([this, index](HVControl* sender) { sliderAction(static_cast<HVSlider*>(sender), index); });
    YSmartPtr<HVPictureView> rightIcon =
        YMake<HVPictureView>(YRect{leftWidth + spacing + sliderWidth + spacing, 0, rightWidth, kHVViewerToolbarHeight});
    rightIcon->setImage(rightImage);
    container->addSubview(leftIcon);
    container->addSubview(slider);
    container->addSubview(rightIcon);
    return container;
}

YSmartPtr<HVView> HVViewerToolbarController::recordingView()
{
    YSmartPtr<HVImage> dot = HVViewerToolbarImages::imageNamed("VTRecIndicator");
    YSmartPtr<HVSegmentedControl> stop =
        viewerToolbarPushButton(HVViewerToolbarImages::imageNamed("VTRecStopTemplate"), YStr("Stop Recording").get());
    stop->setAction([this](HVControl*) { recordingStopAction(); });
    const double dotWidth = imageWidth(dot);
    const double stopWidth = stop->frame().width;
    // 90 points hold the longest text in the system's small font; a larger toolkit font gets
    // the room its widest text takes, so that the hours never scroll out of sight.
    HVUIBackend* backend = HVUIBackend::shared();
    const double measured = backend ? backend->textSize(YStr("REC: 00:00:00").get(), 12).width + 8 : 0;
    const double labelWidth = std::max(90.0, measured);
    YSmartPtr<HVView> container =
        YMake<HVView>(YRect{0, 0, dotWidth + 8 + labelWidth + stopWidth, kHVViewerToolbarHeight});
    YSmartPtr<HVPictureView> indicator = YMake<HVPictureView>(YRect{0, 0, dotWidth, kHVViewerToolbarHeight});
    indicator->setImage(dot);
    m_recControlLabel = YMake<HVTextField>(YRect{dotWidth + 6, 2, labelWidth, 17});
    m_recControlLabel->setEditable(false);
    m_recControlLabel->setBezeled(false);
    m_recControlLabel->setDrawsBackground(false);
    HVTextStyle style;
    style.fontSize = 12;
    m_recControlLabel->setTextStyle(style);
    stop->setFrameOrigin(YPoint{dotWidth + 8 + labelWidth, (kHVViewerToolbarHeight - stop->frame().height) / 2});
    container->addSubview(indicator);
    container->addSubview(m_recControlLabel);
    container->addSubview(stop);
    return container;
}

void HVViewerToolbarController::updateViewForItem(HVToolbarItem* item, const YDictionary* model)
{
    const bool modelDisabled = flagOf(model, "isDisabled");
    const int64_t index = viewerToolbarIndex(item->identifier());
    if (index < 0) return;
    YSmartPtr<YDictionary> entry = entryAt(model, index);
    const std::string type = viewerToolbarType(entry);
    if (auto* control = isButtonGroup(type) ? YCastPtr<HVSegmentedControl>(item->view()) : nullptr) {
        YSmartPtr<YArray> buttons = arrayOf(entry, "items");
        for (int64_t i = 0; buttons && i < control->segmentCount() && uint64_t(i) < buttons->count(); ++i) {
            auto* button = YCastPtr<YDictionary>(buttons->objectAtIndex(uint64_t(i)));
            control->setEnabled(!flagOf(button, "isDisabled") && !modelDisabled, i);
            control->setSelected(flagOf(button, "isActive"), i);
        }
    }
    if (isSlider(type) && item->view())
        for (const YSmartPtr<HVView>& subview : item->view()->subviews())
            if (auto* slider = YCastPtr<HVSlider>(subview.get())) slider->setEnabled(!modelDisabled);
    if (isSelector(type))
        if (auto* control = YCastPtr<HVControl>(item->view())) control->setEnabled(!modelDisabled);
    item->setEnabled(!modelDisabled);
}

void HVViewerToolbarController::buttonAction(HVSegmentedControl* control, int64_t index)
{
    const int64_t segment = control->selectedSegment();
    // The segment keeps showing the model's state until the next model says otherwise.
    control->setSelected(!control->isSelectedForSegment(segment), segment);
    YSmartPtr<YArray> buttons = arrayOf(entryAt(m_model, index), "items");
    if (!buttons || segment < 0 || uint64_t(segment) >= buttons->count() || !m_viewer) return;
    YSmartPtr<YDictionary> button = YCast<YDictionary>(buttons->objectAtIndex(uint64_t(segment)));
    YSmartPtr<YString> action = button ? button->stringForKey(YStr("action").get()) : nullptr;
    if (action) m_viewer->performAction(action, button->objectForKey(YStr("param").get()).get());
}

void HVViewerToolbarController::selectorAction(HVView* button, int64_t index)
{
    YSmartPtr<HVMenu> menu = generateMenu(arrayOf(entryAt(m_model, index), "children"));
    showMenu(menu, button);
}

void HVViewerToolbarController::sliderAction(HVSlider* slider, int64_t index)
{
    YSmartPtr<YArray> values = arrayOf(entryAt(m_model, index), "values");
    const int64_t position = slider->integerValue();
    if (!values || position < 0 || uint64_t(position) >= values->count() || !m_viewer) return;
    auto* value = YCastPtr<YDictionary>(values->objectAtIndex(uint64_t(position)));
    YSmartPtr<YString> action = value ? value->stringForKey(YStr("action").get()) : nullptr;
    if (action) m_viewer->performAction(action, value->objectForKey(YStr("param").get()).get());
}

void HVViewerToolbarController::recordingStopAction()
{
    if (m_viewer) m_viewer->performAction("recordingStop");
}

bool HVViewerToolbarController::performAction(std::string_view selector, YObject* sender)
{
    if (selector != kMenuItemAction) return HVResponder::performAction(selector, sender);
    menuItemAction(YCastPtr<HVMenuItem>(sender));
    return true;
}

bool HVViewerToolbarController::validateAction(std::string_view selector, bool* enabled) const
{
    if (selector != kMenuItemAction) return HVResponder::validateAction(selector, enabled);
    *enabled = true;
    return true;
}

void HVViewerToolbarController::menuItemAction(HVMenuItem* item)
{
    auto* entry = item ? YCastPtr<YDictionary>(item->representedObject()) : nullptr;
    YSmartPtr<YString> action = entry ? entry->stringForKey(YStr("action").get()) : nullptr;
    if (!action || !m_viewer) return;
    m_viewer->performAction(action, entry->objectForKey(YStr("param").get()).get());
}
