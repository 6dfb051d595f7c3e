/*
 * Builds the options sheet once from a dictionary of settings and then passes each change the user
 * makes to the delegate. The constructor runs loadWindow, which creates the controls with their
 * starting values, then fills in the hint, sets which controls are enabled and lays everything
 * out; those last steps read the controls, so they must follow their creation. After that an
 * action method runs for a control, refreshes whatever depends on it and hands the delegate the
 * value read back from the control. The dictionary is only read: storing a changed setting is left
 * to the delegate.
 */
#include "Client/Desktop/Sources/Windows/MultiViewer/HVMVOptionsSheetController.h"

#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVInitDialogRequesterViewController.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <algorithm>
#include <initializer_list>

const YClassName HVMVOptionsSheetController::kClassName = "HVMVOptionsSheetController";

namespace {

const char* const kHVMVOptionsSheetTag = "MVOptionsSheet";
// With five rows the sheet is 5 * 32 + 60 + 24 = 244 high, a height that loadWindow and layout
// share and that does not depend on the labels' text.
constexpr double kRowHeight = 32;
// The rows, and the Close button in a row of its own under them.
constexpr double kHeight = 5 * kRowHeight + 60 + 24;

// Gives 0 when there is no dictionary or the value is not a number. For the callers that means a
// switch that starts off and a title selector that starts on its first entry.
double optionNumber(YDictionary* properties, const char* key)
{
    auto* number = properties ? YCastPtr<YNumber>(properties->objectForKey(YStr(key).get())) : nullptr;
    return number ? number->doubleValue() : 0;
}

YSmartPtr<HVTextField> optionLabel(const char* text)
{
    return HVInitDialogRequesterViewController::makeLabelWithText(
        YLocalizedString(text, "MultiViewer options sheet - label").get(), YRect{0, 0, 100, 20}, true);
}

YSmartPtr<HVButton> optionSwitch(const char* title, bool on, std::function<void()> action)
{
    YSmartPtr<HVButton> button = YMake<HVButton>(YRect{0, 0, 100, 20});
    button->setButtonType(HVButtonType::switchButton);
    button->setTitle(YLocalizedString(title, "MultiViewer options sheet - switch").get());
    button->setState(on);
    // Set after the state, so the starting value cannot reach the delegate as if the user had
    // changed it. The control passed in is ignored, because the action methods read the member
    // controls themselves.
    button->setAction([action = std::move(action)](HVControl*) { action(); });
    return button;
}

// A view that reports no width of its own, zero or negative, gets the fallback, so it cannot
// collapse its column.
double fittingWidth(HVView* view, double fallback)
{
    const double width = view->intrinsicContentSize().width;
    return width > 0 ? width : fallback;
}

} // namespace

HVMVOptionsSheetController::HVMVOptionsSheetController(HVMVOptionsSheetDelegate* delegate, YDictionary* properties)
    : delegate_(delegate)
{
    YLog(kHVMVOptionsSheetTag, this, kYLogLevelDebug, "init {%p}.", static_cast<void*>(this));
    loadWindow(properties);
}

HVMVOptionsSheetController::~HVMVOptionsSheetController()
{
    YLog(kHVMVOptionsSheetTag, this, kYLogLevelDebug, "fini {%p}.", static_cast<void*>(this));
}

void* HVMVOptionsSheetController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void HVMVOptionsSheetController::loadWindow(YDictionary* properties)
{
    window_ = YMake<HVUIWindow>(YRect{0, 0, 480, kHeight});
    window_->setTitle(YLocalizedString("MultiView Options", "MultiViewer Options - window title").get());
    content_ = YMake<HVView>(YRect{0, 0, 480, kHeight});
    window_->setContentView(content_.get());
    periodLabel_ = optionLabel("Slideshow page delay:");
    slider_ = YMake<HVSlider>(YRect{0, 0, 200, 20});
    slider_->setMinValue(1);
    slider_->setMaxValue(30);
    slider_->setDoubleValue(optionNumber(properties, "multiViewerSlideshowPeriod"));
    // The lambda holds a plain pointer to the controller; a counted one would make the controller
    // and its slider keep each other alive.
    slider_->setAction([this](HVControl*) { slideshowPeriodAction(); });
    hint_ = optionLabel("");
    HVTextStyle hintStyle;
    hintStyle.fontSize = 11;
    hint_->setTextStyle(hintStyle);
    serverInfoLabel_ = optionLabel("Computer information:");
    serverInfoSwitch_ = optionSwitch("Show computer information", optionNumber(properties, "multiViewerShowServerInfo") != 0,
                                     [this] { showServerInfoAction(); });
    titleSelector_ = YMake<HVPopUpButton>(YRect{0, 0, 120, 24});
    titleSelector_->addItemWithTitle(YLocalizedString("Name", "MultiViewer options sheet - selector").get());
    titleSelector_->addItemWithTitle(YLocalizedString("Address", "MultiViewer options sheet - selector").get());
    // The stored type is used directly as the item index, 0 for Name and 1 for Address, so the
    // order of the two items above must match the stored values.
    titleSelector_->selectItemAtIndex(int64_t(optionNumber(properties, "multiViewerServerTitleType")));
    titleSelector_->setAction([this](HVControl*) { itemTitleTypeAction(); });
    userIconSwitch_ = optionSwitch("Show user icon", optionNumber(properties, "multiViewerShowUserIcon") != 0,
                                   [this] { showUserIconAction(); });
    moveMouseLabel_ = optionLabel("Wake screensaver:");
    moveMouseSwitch_ = optionSwitch("Move mouse on connect", optionNumber(properties, "multiViewerMoveMouseOnConnect") != 0,
                                    [this] { moveMouseAction(); });
    closeButton_ = YMake<HVButton>(YRect{0, 12, 80, 28});
    closeButton_->setTitle(YLocalizedString("Close", "MultiViewer options sheet - button").get());
    closeButton_->setKeyEquivalent(YStr("\x1b").get());
    closeButton_->setAction([this](HVControl*) { closeAction(); });
    for (HVView* view : std::initializer_list<HVView*>{periodLabel_.get(), slider_.get(), hint_.get(), serverInfoLabel_.get(),
                                                       serverInfoSwitch_.get(), titleSelector_.get(), userIconSwitch_.get(),
                                                       moveMouseLabel_.get(), moveMouseSwitch_.get(), closeButton_.get()})
        content_->addSubview(view);
    updateSliderHint();
    updateDependentControls();
    layout();
}

// Needs all the controls to exist with their final titles, since the column widths come from
// measuring them. Only the width varies with the language; the height stays kHeight.
void HVMVOptionsSheetController::layout()
{
    // Labels end where the controls begin, the widest of each deciding the sheet's width.
    double labels = 0, controls = 0;
    for (HVView* label : {static_cast<HVView*>(periodLabel_.get()), static_cast<HVView*>(serverInfoLabel_.get()),
                          static_cast<HVView*>(moveMouseLabel_.get())})
        labels = std::max(labels, fittingWidth(label, 160));
    for (HVView* control : {static_cast<HVView*>(slider_.get()), static_cast<HVView*>(serverInfoSwitch_.get()),
                            static_cast<HVView*>(titleSelector_.get()), static_cast<HVView*>(userIconSwitch_.get()),
                            static_cast<HVView*>(moveMouseSwitch_.get())})
        controls = std::max(controls, std::max(fittingWidth(control, 200), 200.0));
    // A margin of 20, the labels, a gap of 4, the controls and a margin of 20. With the smallest
    // control column and labels of 160 this is 160 + 20 + 4 + 200 + 20 = 404.
    const double width = labels + 20 + 4 + controls + 20;
    // The y axis points up, so the first row has the largest y: row(0) is 244 - 20 - 32 = 192 and
    // row(4) is 64. The mouse switch at row(4) - 16 = 48 then stays 8 above the top of the Close
    // button, at 12 + 28 = 40.
    auto row = [&](int index) { return kHeight - 20 - kRowHeight * (index + 1); };
    periodLabel_->setFrame(YRect{20, row(0), labels, 20});
    slider_->setFrame(YRect{labels + 24, row(0), controls, 20});
    hint_->setFrame(YRect{labels + 24, row(1) + 12, 200, 16});
    HVTextStyle left;
    left.fontSize = 11;
    hint_->setTextStyle(left);
    serverInfoLabel_->setFrame(YRect{20, row(2) + 8, labels, 20});
    serverInfoSwitch_->setFrame(YRect{labels + 24, row(2) + 8, controls, 20});
    // This selector and the user icon switch stand 20 further in than the information switch,
    // showing that they depend on it. The icon switch is 20 narrower to end at the same right
    // edge.
    titleSelector_->setFrame(YRect{labels + 44, row(3) + 12, 140, 24});
    userIconSwitch_->setFrame(YRect{labels + 44, row(4) + 16, controls - 20, 20});
    moveMouseLabel_->setFrame(YRect{20, row(4) - 16, labels, 20});
    moveMouseSwitch_->setFrame(YRect{labels + 24, row(4) - 16, controls, 20});
    // Right-aligned: in a sheet 404 wide a button of 72 + 8 = 80 starts at 404 - 12 - 80 = 312.
    const double close = fittingWidth(closeButton_.get(), 72) + 8;
    closeButton_->setFrame(YRect{width - 12 - close, 12, close, 28});
    const YRect frame = window_->frame();
    window_->setFrame(YRect{frame.x, frame.y, width, kHeight});
    content_->setFrame(YRect{0, 0, width, kHeight});
}

// The format string itself is localized, so each translation must keep exactly one floating-point
// conversion for the slider's value. A value of 12.5 reads "12.5 sec" in the English text.
void HVMVOptionsSheetController::updateSliderHint()
{
    hint_->setStringValue(
        YString::stringWithFormat(YLocalizedString("%.1f sec", "MultiViewer options sheet - slideshow period hint")->UTF8String(),
                                  slider_->doubleValue())
            .get());
}

// Only enables or disables: the selector's choice and the icon switch's state are kept while the
// information is hidden and apply again when it returns.
void HVMVOptionsSheetController::updateDependentControls()
{
    const bool shown = serverInfoSwitch_->state();
    titleSelector_->setEnabled(shown);
    userIconSwitch_->setEnabled(shown);
}

// --- Actions.

void HVMVOptionsSheetController::closeAction()
{
    YLogAction(kHVMVOptionsSheetTag, this, "close.");
    // The delegate may be null, here and in the other actions; the sheet does not close its window
    // itself.
    if (delegate_) delegate_->optionsSheetClose();
}

// The delegate gets the slider's exact value while the hint rounds to one decimal, so 4.26 is
// reported as 4.26 but shown as 4.3.
void HVMVOptionsSheetController::slideshowPeriodAction()
{
    YLogAction(kHVMVOptionsSheetTag, this, "slideshow period.");
    updateSliderHint();
    if (delegate_) delegate_->optionsSheetSlideshowPeriod(slider_->doubleValue());
}

void HVMVOptionsSheetController::showServerInfoAction()
{
    YLogAction(kHVMVOptionsSheetTag, this, "server info.");
    // Done before the delegate is told, so the dependent controls already match the switch when it
    // reacts.
    updateDependentControls();
    if (delegate_) delegate_->optionsSheetShowServerInfo(serverInfoSwitch_->state());
}

// Reports the selected index as the type, the same numbering loadWindow uses to restore the
// selection.
void HVMVOptionsSheetController::itemTitleTypeAction()
{
    YLogAction(kHVMVOptionsSheetTag, this, "title type.");
    if (delegate_) delegate_->optionsSheetItemTitleType(int32_t(titleSelector_->indexOfSelectedItem()));
}

void HVMVOptionsSheetController::showUserIconAction()
{
    YLogAction(kHVMVOptionsSheetTag, this, "user icon.");
    if (delegate_) delegate_->optionsSheetShowUserIcon(userIconSwitch_->state());
}

void HVMVOptionsSheetController::moveMouseAction()
{
    YLogAction(kHVMVOptionsSheetTag, this, "move mouse.");
    if (delegate_) delegate_->optionsSheetMoveMouse(moveMouseSwitch_->state());
}
