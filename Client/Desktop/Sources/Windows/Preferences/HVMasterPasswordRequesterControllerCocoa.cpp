/*
 * Asks for the master password in a window that is built on its first showing and kept afterwards.
 * Enter locks the field and has the shared password controller check the text. A match leads to
 * continueStartup, which hides the window and tells the dispatcher to finish the start-up; a
 * mismatch leads to shake, and the end of that animation unlocks the field for the next try. A
 * confirmed reset under Forgot reaches continueStartup as well. The button and animation handlers
 * hold a plain pointer to this object, so the destructor detaches them.
 */
#include "Client/Desktop/Sources/Windows/Preferences/HVMasterPasswordRequesterControllerCocoa.h"

#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Models/Settings/HVMasterPasswordController.h"
#include "Client/Desktop/Sources/Models/Settings/HVSettingsShell.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVDialogParts.h"
#include "Client/Desktop/Sources/Models/UI/HVAlert.h"
#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"


const YClassName HVMasterPasswordRequesterControllerCocoa::kClassName = "HVMasterPasswordRequesterControllerCocoa";

namespace {

constexpr const char* kHVMPassRequesterTag = "MPassRequester";
constexpr const char* kHVMPassButtonComment = "[Mac] Master Password - button";

// Puts the product name in by plain text replacement, not by formatting, so other percent signs in
// a translation do no harm. A translation without the placeholder comes back unchanged.
YSmartPtr<YString> HVMPassWithProduct(const char* text, const char* comment)
{
    YSmartPtr<YString> format = YLocalizedString(text, comment);
    return format->stringByReplacingOccurrencesOfString(
        YStr("%@").get(), YStr(HVMasterPasswordRequesterControllerCocoa::kProductName).get());
}

} // namespace

void HVMasterPasswordRequesterControllerCocoa::registerClass(YClassFactory* factory)
{
    factory->registerImplementation(kClassName, HVMasterPasswordRequesterController::kClassName, &create, 1);
}

YObject* HVMasterPasswordRequesterControllerCocoa::create() { return new HVMasterPasswordRequesterControllerCocoa; }

HVMasterPasswordRequesterControllerCocoa::HVMasterPasswordRequesterControllerCocoa() {}

HVMasterPasswordRequesterControllerCocoa::~HVMasterPasswordRequesterControllerCocoa()
{
    // A shake may still be running here, and its stop handler would call animationDidStop on a
    // destroyed object.
    for (auto& [key, animation] : m_animations) animation->setDidStop(nullptr);
    // The buttons are made together with the window; if it was never shown, these pointers are
    // null.
    if (!m_window) return;
    for (HVButton* button : {m_enterButton.get(), m_quitButton.get(), m_forgotButton.get()}) button->setAction(nullptr);
}

void* HVMasterPasswordRequesterControllerCocoa::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVMasterPasswordRequesterController::cast(name);
}

void HVMasterPasswordRequesterControllerCocoa::buildWindow()
{
    // The message on top, the field under it, "Forgot?" on the left and Quit and Enter on the right.
    m_window = HVDialogParts::window(420, 150);
    HVView* content = m_window->contentView();
    m_messageField = HVDialogParts::label(content, YRect{20, 96, 380, 34}, true);
    m_passwordField = HVDialogParts::field(content, YRect{20, 62, 380, 22}, true);
    m_forgotButton = HVDialogParts::button(content, YRect{20, 16, 90, 28});
    m_quitButton = HVDialogParts::button(content, YRect{214, 16, 90, 28});
    m_enterButton = HVDialogParts::button(content, YRect{310, 16, 90, 28}, "\r");
    m_enterButton->setAction([this](HVControl*) { enterAction(); });
    m_quitButton->setAction([this](HVControl*) { quitAction(); });
    m_forgotButton->setAction([this](HVControl*) { forgotAction(); });
    localizeThis();
}

void HVMasterPasswordRequesterControllerCocoa::localizeThis()
{
    m_window->setTitle(HVMPassWithProduct("%@ Master Password", "[Mac] Master Password - window title; product name").get());
    m_messageField->setStringValue(
        HVMPassWithProduct("%@ is password protected. Please enter the master password:",
                           "[Mac] Master Password - message; product name")
            .get());
    HVDialogParts::setLocalized(m_forgotButton.get(), "Forgot?", kHVMPassButtonComment);
    HVDialogParts::setLocalized(m_quitButton.get(), "Quit", kHVMPassButtonComment);
    HVDialogParts::setLocalized(m_enterButton.get(), "Enter", kHVMPassButtonComment);
}

void HVMasterPasswordRequesterControllerCocoa::showCentred()
{
    if (!m_window) buildWindow();
    // Centred only while hidden, so a second request does not move a window the user has already
    // placed.
    if (!m_window->isVisible()) m_window->center();
    m_window->makeKeyAndOrderFront();
    m_window->makeFirstResponder(m_passwordField.get());
}

void HVMasterPasswordRequesterControllerCocoa::continueStartup()
{
    if (m_window) m_window->orderOut();
    if (YSmartPtr<HVDispatcher> dispatcher = HVDispatcher::instance()) dispatcher->finishStartup();
}

void HVMasterPasswordRequesterControllerCocoa::enterAction()
{
    YLogAction(kHVMPassRequesterTag, nullptr, "enter.");
    YSmartPtr<YString> text(m_passwordField->stringValue());
    // Nothing but animationDidStop unlocks the field again, so the failing path below has to end
    // in shake().
    m_passwordField->setEnabled(false);
    YSmartPtr<HVMasterPasswordController> model = HVMasterPasswordController::sharedController();
    // With no shared controller the attempt counts as a wrong password.
    if (model && model->checkPassword(text)) {
        YLog(kHVMPassRequesterTag, this, kYLogLevelDebug, "SUCCESS.");
        continueStartup();
        if (YSmartPtr<HVSettingsShell> shell = HVSettingsShell::shared(YClassFactory::sharedFactory()))
            shell->activateApplication();
        return;
    }
    YLog(kHVMPassRequesterTag, this, kYLogLevelDebug, "FAIL.");
    shake();
}

void HVMasterPasswordRequesterControllerCocoa::quitAction()
{
    YLogAction(kHVMPassRequesterTag, nullptr, "quit.");
    if (HVApplication* application = HVApplication::shared()) application->requestTermination();
}

void HVMasterPasswordRequesterControllerCocoa::forgotAction()
{
    YLogAction(kHVMPassRequesterTag, nullptr, "forgot.");
    YSmartPtr<HVAlert> alert = YMake<HVAlert>();
    alert->setMessageText(YLocalizedString("I forgot", "[Mac] Master Password - title").get());
    alert->setInformativeText(
        YLocalizedString("All your stored passwords will be reset.", "[Mac] Master Password - message").get());
    alert->addButtonWithTitle(YLocalizedString("Reset Password", kHVMPassButtonComment).get());
    alert->addButtonWithTitle(YLocalizedString("Cancel", "").get());
    HVApplication* application = HVApplication::shared();
    // The alert hangs on the key window when there is one, otherwise on this window.
    HVUIWindow* parent = application && application->keyWindow() ? application->keyWindow() : m_window.get();
    // The alert is answered after this method has returned; the reference captured by the handler
    // keeps the controller alive until then.
    YSmartPtr<HVMasterPasswordRequesterControllerCocoa> keep(this);
    alert->beginSheetModalForWindow(parent, [this, keep](int64_t code) {
        // The first button is the one added first, Reset Password. Any other answer leaves the
        // passwords and the window as they are.
        if (code != kHVAlertFirstButtonReturn) {
            YLogAction(kHVMPassRequesterTag, nullptr, "alert: cancel.");
            return;
        }
        YLogAction(kHVMPassRequesterTag, nullptr, "alert: reset.");
        if (YSmartPtr<HVMasterPasswordController> model = HVMasterPasswordController::sharedController())
            model->resetCredentialsAndPassword();
        continueStartup();
    });
}

YSmartPtr<HVKeyframeAnimation> HVMasterPasswordRequesterControllerCocoa::shakeAnimation(YRect frame)
{
    // Four times left and right of the origin by a hundredth of the width, then back.
    double amplitude = double(kShakeAmplitude) * frame.width;
    // For a frame 420 wide at x = 100 the amplitude is about 4.2, so the window swings between
    // 95.8 and 104.2. The path has 10 points: the start, two for each of the 4 rounds, and the
    // start again, so that repeated failures do not make the window drift.
    std::vector<YPoint> path{YPoint{frame.x, frame.y}};
    for (int i = 0; i < kShakeCount; ++i) {
        path.push_back(YPoint{frame.x - amplitude, frame.y});
        path.push_back(YPoint{frame.x + amplitude, frame.y});
    }
    path.push_back(YPoint{frame.x, frame.y});
    return YMake<HVKeyframeAnimation>(std::move(path), kShakeDuration);
}

void HVMasterPasswordRequesterControllerCocoa::shake()
{
    if (!m_window) return;
    YRect frame = m_window->frame();
    YSmartPtr<HVKeyframeAnimation> animation = shakeAnimation(frame);
    animation->setDidStop([this](bool finished) { animationDidStop(finished); });
    // Stored before the start, so the map owns the animation while it runs and the destructor can
    // find it to detach the handler.
    m_animations = {{"frameOrigin", animation}};
    animation->start(m_window.get(), YPoint{frame.x, frame.y});
}

void HVMasterPasswordRequesterControllerCocoa::animationDidStop(bool)
{
    // The flag is ignored: a shake that was cut short must unlock the field too, or no further try
    // would be possible.
    m_passwordField->setEnabled(true);
    m_window->makeFirstResponder(m_passwordField.get());
    // The animation is dropped once this returns.
    YSmartPtr<HVMasterPasswordRequesterControllerCocoa> keep(this);
    // After the swap animations() is already empty, while this local map still owns the animation
    // whose handler is running. It is declared after `keep`, so it is released first and the
    // controller outlives it.
    std::map<std::string, YSmartPtr<HVKeyframeAnimation>> ended;
    ended.swap(m_animations);
    for (auto& [key, animation] : ended) animation->setDidStop(nullptr);
}
