/*
 * Keeps the shown windows in the order they were shown, plus the key window, from which the main
 * window and the start of each action's chain are worked out. Windows report through windowShown,
 * windowHidden and windowBecameKey, and the key window is kept either null or one of the list. An
 * action starts at the key window's first responder; one that reaches the application goes to the
 * delegate before the built-in "terminate:". Quitting then runs through requestTermination to the
 * toolkit's loop, or straight to terminate() without one.
 */
#include "Client/Desktop/Sources/Models/UI/HVApplication.h"

#include "Client/Desktop/Sources/Models/UI/HVApplicationMain.h"
#include "Client/Desktop/Sources/Models/UI/HVMenu.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "RizuDuvadudova/YNotificationCenter.h"

#include <algorithm>

const YClassName HVApplication::kClassName = "HVApplication";

HVApplication* HVApplication::shared()
{
    // Lives as long as the program: windows may outlive any owner we could name.
    static HVApplication* application = [] {
        HVApplication* made = new HVApplication;
        made->retain();
        return made;
    }();
    return application;
}

HVUIWindow* HVApplication::mainWindow() const
{
    HVUIWindow* window = keyWindow_;
    while (window && window->sheetParent()) window = window->sheetParent();
    return window;
}

void HVApplication::setMainMenu(HVMenu* menu)
{
    mainMenu_ = menu;
    for (HVUIWindow* window : windows_)
        if (window->showsMainMenu()) window->peer()->setMainMenu(menu);
}

HVResponder* HVApplication::firstResponderOfKeyWindow()
{
    return keyWindow_ ? keyWindow_->firstResponder() : this;
}

bool HVApplication::sendAction(std::string_view selector, YObject* sender)
{
    return firstResponderOfKeyWindow()->tryToPerform(selector, sender);
}

bool HVApplication::terminate()
{
    // A refusal must return before the flag is set, or the program would go on running while
    // marked as terminating.
    if (delegate_ && !delegate_->applicationShouldTerminate()) return false;
    // Set before the delegate is told, so isTerminating() already answers true inside
    // applicationWillTerminate.
    terminating_ = true;
    if (delegate_) delegate_->applicationWillTerminate();
    return true;
}

bool HVApplication::performAction(std::string_view selector, YObject* sender)
{
    // The delegate comes first and can take over "terminate:" too; validateAction asks in the same
    // order.
    if (delegate_ && delegate_->performAction(selector, sender)) return true;
    if (selector == "terminate:") {
        requestTermination();
        return true;
    }
    return false;
}

void HVApplication::requestTermination()
{
    // Terminating the role alone would leave the program's loop running with its services gone.
    if (YSmartPtr<HVApplicationMain> main = HVApplicationMain::shared())
        main->requestTermination();
    else
        terminate();
}

bool HVApplication::validateAction(std::string_view selector, bool* enabled) const
{
    if (delegate_ && delegate_->validateAction(selector, enabled)) return true;
    if (selector == "terminate:") {
        *enabled = true;
        return true;
    }
    return false;
}

void HVApplication::windowShown(HVUIWindow* window)
{
    // Takes out an earlier entry first, so a window shown twice is listed once, at the end.
    windowHidden(window);
    windows_.push_back(window);
    keyWindow_ = window;
}

void HVApplication::windowHidden(HVUIWindow* window)
{
    windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
    // The key role falls to the remaining window shown last, or to none.
    if (keyWindow_ == window) keyWindow_ = windows_.empty() ? nullptr : windows_.back();
}

void HVApplication::windowBecameKey(HVUIWindow* window)
{
    // A window that is not listed as shown can't become key, and nothing is posted for it.
    if (std::find(windows_.begin(), windows_.end(), window) == windows_.end()) return;
    keyWindow_ = window;
    // As AppKit tells: whoever follows the key window (the menus) hears it, the window as sender.
    YNotificationCenter::defaultCenter()->postNotificationName(
        YString::stringWithUTF8String("NSWindowDidBecomeKeyNotification").get(), window, nullptr);
}

int64_t HVApplication::addScreenObserver(std::function<void()> observer)
{
    // Numbers are not reused, so removing with an old one can't hit a newer observer.
    int64_t token = nextScreenObserver_++;
    screenObservers_[token] = std::move(observer);
    return token;
}

void HVApplication::removeScreenObserver(int64_t token) { screenObservers_.erase(token); }

void HVApplication::screenParametersChanged()
{
    // A copy: an observer may remove itself.
    std::map<int64_t, std::function<void()>> observers = screenObservers_;
    // The look into the live map skips an observer that an earlier one removed during this round;
    // one added meanwhile waits for the next change.
    for (auto& [token, observer] : observers)
        if (screenObservers_.count(token)) observer();
}
