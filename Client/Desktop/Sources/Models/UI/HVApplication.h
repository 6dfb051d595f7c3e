#pragma once
// The application role: the end of every responder chain, the list of windows with the key and
// the main one, a hook that sees every input event before any view does, and the terminate
// request its delegate may refuse.

#include "Client/Desktop/Sources/Models/UI/HVEvent.h"
#include "Client/Desktop/Sources/Models/UI/HVResponder.h"

#include <functional>
#include <map>
#include <vector>

class HVMenu;
class HVUIWindow;

class HVApplicationDelegate {
public:
    virtual ~HVApplicationDelegate() = default;
    // applicationShouldTerminate: false keeps the program running.
    virtual bool applicationShouldTerminate() { return true; }
    virtual void applicationWillTerminate() {}
    // The application-wide actions (the last responder of every chain).
    virtual bool performAction(std::string_view selector, YObject* sender) { (void)selector, (void)sender; return false; }
    virtual bool validateAction(std::string_view selector, bool* enabled) const { (void)selector, (void)enabled; return false; }
};

class HVApplication : public HVResponder {
    Y_DECLARE_CLASS_NAME()
public:
    // True when the hook took the event: it then goes to no view.
    using EventHook = std::function<bool(const HVEvent& event, HVUIWindow* window)>;

    static HVApplication* shared();

    void setDelegate(HVApplicationDelegate* delegate) { delegate_ = delegate; }
    // The one menu model every top-level window renders into its menu bar.
    HVMenu* mainMenu() const { return mainMenu_.get(); }
    void setMainMenu(HVMenu* menu);
    // Sends an action from a menu item or a control along the key window's chain (the
    // application alone without one).
    bool sendAction(std::string_view selector, YObject* sender);
    // The first responder of the key window, else the application.
    HVResponder* firstResponderOfKeyWindow();
    HVApplicationDelegate* delegate() const { return delegate_; }
    void setEventHook(EventHook hook) { hook_ = std::move(hook); }
    // The toolkit hands each input event here first; true when the hook took it.
    bool hookEvent(const HVEvent& event, HVUIWindow* window) const { return hook_ && hook_(event, window); }

    // The visible windows, most recently shown or made key last.
    const std::vector<HVUIWindow*>& windows() const { return windows_; }
    HVUIWindow* keyWindow() const { return keyWindow_; }
    // The key window unless it is a sheet; then its parent.
    HVUIWindow* mainWindow() const;

    // Asks the delegate; when it agrees, tells it and returns true (the caller ends the loop).
    bool terminate();
    bool isTerminating() const { return terminating_; }
    // A quit the user asked for (the Quit item, a quit button): the toolkit's loop asks
    // `terminate` and ends when it is granted; without a toolkit the role terminates alone.
    void requestTermination();

    bool performAction(std::string_view selector, YObject* sender) override;
    bool validateAction(std::string_view selector, bool* enabled) const override;

    // Screens: called when a screen came, went, moved or changed its scale (AppKit's
    // application-did-change-screen-parameters notification); the number removes it.
    int64_t addScreenObserver(std::function<void()> observer);
    void removeScreenObserver(int64_t token);
    // From the toolkit.
    void screenParametersChanged();

    // From windows.
    void windowShown(HVUIWindow* window);
    void windowHidden(HVUIWindow* window);
    void windowBecameKey(HVUIWindow* window);
    void windowGone(HVUIWindow* window) { windowHidden(window); }

private:
    HVApplicationDelegate* delegate_ = nullptr;
    YSmartPtr<HVMenu> mainMenu_;
    EventHook hook_;
    std::vector<HVUIWindow*> windows_;
    HVUIWindow* keyWindow_ = nullptr;
    bool terminating_ = false;
    std::map<int64_t, std::function<void()>> screenObservers_;
    int64_t nextScreenObserver_ = 1;
};
