/*
 * Builds the advanced settings window on demand and moves values between its controls, the
 * settings store and the shared updater. loadWindow creates the controls once, then titles, sizes
 * and fills them through awakeFromNib; updateControls and showCentred call it first, so either may
 * be the first call. Switch states travel from the store in updateControls and back to it in
 * okAction, while the updater's values are only displayed. The action handlers use the window
 * directly and so need it to be built already.
 */
#include "Client/Desktop/Sources/Windows/Preferences/HVAdvancedSettingsWindowControllerCocoa.h"

#include "Client/Desktop/Sources/Models/UI/HVScreenGeometry.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/Updater/YUpdater.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include <cmath>

const YClassName HVAdvancedSettingsWindowControllerCocoa::kClassName = "HVAdvancedSettingsWindowControllerCocoa";

namespace {

constexpr const char* kHVAdvancedSettingsTag = "AdvancedSettings";
constexpr double kHVAdvancedWidth = 520;
constexpr double kHVAdvancedHeight = 236;
// The order is a contract: updateControls and okAction pair these keys with their arrays of
// switches by index, and loadWindow takes the titles from the same positions. Reordering one list
// alone would store a switch under another's key.
const char* const kHVAdvancedKeys[3] = {"adv.allowConnectionToItself", "adv.disableOfflineRenderers",
                                        "adv.disableLockOnHover"};

YSmartPtr<HVTextField> HVAdvancedReadOnlyField(YRect frame)
{
    YSmartPtr<HVTextField> field = YMake<HVTextField>(frame);
    field->setEditable(false);
    field->setEnabled(false);
    HVTextStyle style;
    style.fontSize = 10;
    field->setTextStyle(style);
    return field;
}

} // namespace

void HVAdvancedSettingsWindowControllerCocoa::registerClass(YClassFactory* factory)
{
    factory->registerImplementation(kClassName, HVAdvancedSettingsWindowController::kClassName, &create, 1);
}

YObject* HVAdvancedSettingsWindowControllerCocoa::create() { return new HVAdvancedSettingsWindowControllerCocoa; }

// Made with the settings controller at start-up, before the toolkit runs: the window is built
// the first time it is needed.
HVAdvancedSettingsWindowControllerCocoa::HVAdvancedSettingsWindowControllerCocoa() = default;

void HVAdvancedSettingsWindowControllerCocoa::loadWindow()
{
    // This guard also ends a recursion: the awakeFromNib call below reaches updateControls, which
    // calls loadWindow again. It returns here because m_window is set before anything else is
    // built.
    if (m_window) return;
    // Three switches, the feed's address with its (idle) selector and the check interval, then
    // the buttons.
    m_window = YMake<HVUIWindow>(YRect{0, 0, kHVAdvancedWidth, kHVAdvancedHeight});
    m_window->setTitle(YLocalizedString("Advanced Settings", "[Mac] Advanced Settings - window title").get());
    m_window->setContentView(YMake<HVView>(YRect{0, 0, kHVAdvancedWidth, kHVAdvancedHeight}).get());
    // Frames count upwards from the bottom edge, so the first switch, at 196 of 236, is the top
    // row. The right-hand column ends 20 short of the width: 150 + 350 and 404 + 96 both give 500
    // of 520.
    m_allowConnectionToItselfSwitch = YMake<HVButton>(YRect{20, 196, 440, 18});
    m_disableOfflineRenderersSwitch = YMake<HVButton>(YRect{20, 172, 440, 18});
    m_disableLockOnHoverSwitch = YMake<HVButton>(YRect{20, 148, 440, 18});
    m_appcastURLSelector = YMake<HVSegmentedControl>(YRect{20, 106, 120, 24});
    m_appcastURLField = HVAdvancedReadOnlyField(YRect{150, 106, 350, 24});
    m_appcastCheckIntervalField = HVAdvancedReadOnlyField(YRect{150, 72, 120, 24});
    m_cancelButton = YMake<HVButton>(YRect{304, 18, 96, 28});
    m_okButton = YMake<HVButton>(YRect{404, 18, 96, 28});
    // Return presses OK and Escape presses Cancel.
    m_okButton->setKeyEquivalent(YStr("\r").get());
    m_cancelButton->setKeyEquivalent(YStr("\x1b").get());
    m_appcastURLSelector->setSegmentCount(2);
    m_appcastURLSelector->setLabel(YStr("standard").get(), 0);
    m_appcastURLSelector->setLabel(YStr("testing").get(), 1);
    m_appcastURLSelector->setAction([this](HVControl*) { appcastURLSelectorAction(); });
    HVView* content = m_window->contentView();
    for (HVButton* box : {m_allowConnectionToItselfSwitch.get(), m_disableOfflineRenderersSwitch.get(),
                          m_disableLockOnHoverSwitch.get()}) {
        box->setButtonType(HVButtonType::switchButton);
        content->addSubview(box);
    }
    // The three keys are the switches' own names: no text of the product names them.
    m_allowConnectionToItselfSwitch->setTitle(YStr(kHVAdvancedKeys[0]).get());
    m_disableOfflineRenderersSwitch->setTitle(YStr(kHVAdvancedKeys[1]).get());
    m_disableLockOnHoverSwitch->setTitle(YStr(kHVAdvancedKeys[2]).get());
    // The element type is spelled out because the list mixes control classes, from which the
    // compiler could not deduce a common pointer type.
    for (HVView* view : std::initializer_list<HVView*>{m_appcastURLSelector.get(), m_appcastURLField.get(),
                                                       m_appcastCheckIntervalField.get(), m_cancelButton.get(),
                                                       m_okButton.get()})
        content->addSubview(view);
    m_okButton->setAction([this](HVControl*) { okAction(); });
    m_cancelButton->setAction([this](HVControl*) { cancelAction(); });
    // Must stay last: it measures the switch titles and fills controls that have to exist by now.
    awakeFromNib();
}

HVAdvancedSettingsWindowControllerCocoa::~HVAdvancedSettingsWindowControllerCocoa()
{
    // Without a window no control was ever made, and the pointers below are null. Otherwise the
    // actions are cleared because their lambdas capture this, and a control still held elsewhere
    // could call into a destroyed controller.
    if (!m_window) return;
    m_okButton->setAction(nullptr);
    m_cancelButton->setAction(nullptr);
    m_appcastURLSelector->setAction(nullptr);
}

void* HVAdvancedSettingsWindowControllerCocoa::cast(YClassName name) const
{
    // Answers for its own class name and leaves other names to the base class.
    if (name == kClassName) return self();
    return HVAdvancedSettingsWindowController::cast(name);
}

void HVAdvancedSettingsWindowControllerCocoa::awakeFromNib()
{
    localizeThis();
    updateControls();
}

void HVAdvancedSettingsWindowControllerCocoa::localizeThis()
{
    m_okButton->setTitle(YLocalizedString("OK", "").get());
    m_cancelButton->setTitle(YLocalizedString("Cancel", "").get());
    // Each switch as wide as its title, so that a click beside it is no click on it.
    for (HVButton* box : {m_allowConnectionToItselfSwitch.get(), m_disableOfflineRenderersSwitch.get(),
                          m_disableLockOnHoverSwitch.get()})
        box->setFrameSize(YSize{box->intrinsicContentSize().width, box->frame().height});
}

// Rereads everything from the store and the updater, so switch changes not yet stored by okAction
// are overwritten.
void HVAdvancedSettingsWindowControllerCocoa::updateControls()
{
    loadWindow();
    YSmartPtr<YAppSettings> settings = m_store.settings();
    HVButton* boxes[3] = {m_allowConnectionToItselfSwitch.get(), m_disableOfflineRenderersSwitch.get(),
                          m_disableLockOnHoverSwitch.get()};
    // With no settings object, all three switches show off.
    for (int i = 0; i < 3; ++i) boxes[i]->setState(settings && YAppSettings::boolForKey(settings, YStr(kHVAdvancedKeys[i]).get()));
    YSmartPtr<YUpdater> updater = YUpdater::sharedUpdater();
    YSmartPtr<YString> address = updater ? updater->appcastURL() : nullptr;
    // The temporary empty string lives until the end of this statement, so its raw pointer stays
    // valid during the call.
    m_appcastURLField->setStringValue(address ? address.get() : YString::string().get());
    m_appcastURLField->setEnabled(false);
    // The cast drops any fraction, so 90.5 would show as 90; without an updater the field shows 0.
    long long seconds = updater ? static_cast<long long>(updater->checkInterval()) : 0;
    m_appcastCheckIntervalField->setStringValue(YString::stringWithFormat("%lld", seconds).get());
    m_appcastCheckIntervalField->setEnabled(false);
    m_appcastURLSelector->setEnabled(false);
}

void HVAdvancedSettingsWindowControllerCocoa::showCentred()
{
    loadWindow();
    // A window already on screen stays where the user has moved it and is only brought to the
    // front.
    if (!m_window->isVisible()) m_window->center();
    m_window->makeKeyAndOrderFront();
}

void HVAdvancedSettingsWindowControllerCocoa::okAction()
{
    YLogAction(kHVAdvancedSettingsTag, nullptr, "ok.");
    YSmartPtr<YAppSettings> settings = m_store.settings();
    HVButton* boxes[3] = {m_allowConnectionToItselfSwitch.get(), m_disableOfflineRenderersSwitch.get(),
                          m_disableLockOnHoverSwitch.get()};
    if (settings) {
        // Writes every switch, changed or not, and synchronizes once after the third. Without
        // settings nothing is stored, yet the window still closes.
        for (int i = 0; i < 3; ++i) YAppSettings::setBoolForKey(settings, boxes[i]->state(), YStr(kHVAdvancedKeys[i]).get());
        settings->synchronize();
    }
    m_window->close();
}

void HVAdvancedSettingsWindowControllerCocoa::cancelAction()
{
    YLogAction(kHVAdvancedSettingsTag, nullptr, "cancel.");
    m_window->close();
}
