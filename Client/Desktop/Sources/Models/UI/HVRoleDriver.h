#pragma once
// For tests: a user at the keyboard and mouse, for scenarios that run the same controller on both back ends:
// the fake plays each action straight into the roles, the Qt driver sends the events with QTest
// into the widgets, so the path through the toolkit is the program's own.

#include "RizuDuvadudova/YPoint.h"
#include "RizuDuvadudova/YSize.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class HVButton;
class HVMenuItem;
class HVSegmentedControl;
class HVTextField;
class HVUIBackend;
class HVView;
class HVUIWindow;

class HVRoleDriver {
public:
    virtual ~HVRoleDriver() = default;
    virtual const char* name() const = 0;
    // Installs the driver's back end as the shared one.
    virtual void install() = 0;
    // Types the text key by key at the end of the field.
    virtual void type(HVTextField* field, const std::string& text) = 0;
    // Pastes the text in one edit, replacing the field's text.
    virtual void paste(HVTextField* field, const std::string& text) = 0;
    // Presses a key (Mac key code and modifier flags) in the field.
    virtual void pressKey(HVTextField* field, int32_t macKeyCode, uint32_t modifierFlags = 0) = 0;
    virtual void click(HVButton* button) = 0;
    // Clicks one segment of the control.
    virtual void clickSegment(HVSegmentedControl* control, int64_t segment) = 0;
    // The control's segments as they show: each one's label (its tool tip when it shows an
    // image), "*" after a selected one, " (disabled)" after a disabled one.
    virtual std::vector<std::string> segments(HVSegmentedControl* control) = 0;
    virtual void clickCloseBox(HVUIWindow* window) = 0;
    virtual void resizeByUser(HVUIWindow* window, YSize size) = 0;
    // Lets the toolkit deliver what is pending.
    virtual void settle() = 0;
    // The window's menu bar as it shows: each menu's title, its items indented by two spaces,
    // " (disabled)" after a disabled item, "-" for a separator.
    virtual std::vector<std::string> menuBar(HVUIWindow* window) = 0;
    // Opens the top-level menu of that title in the window's bar (its items are validated) and
    // chooses the item.
    virtual void chooseMenuItem(HVUIWindow* window, const std::string& menu, HVMenuItem* item) = 0;
    // Whether the window is on screen as the toolkit shows it.
    virtual bool isShown(HVUIWindow* window) = 0;
    // The window's toolbar as it shows, left to right: each item's tool tip, "<space>" for a
    // flexible space; empty while no toolbar shows.
    virtual std::vector<std::string> toolbar(HVUIWindow* window) = 0;
    // Tables and grids: a key held in the view through that many auto-repeats, then released;
    // a click at a point of the view (its own points), reaching whatever view lies there; the
    // wheel turned over the view's middle by so many points (positive: towards the top).
    virtual void pressKeyInView(HVView* view, int32_t macKeyCode, uint32_t modifierFlags = 0, int autoRepeats = 0) = 0;
    virtual void clickInView(HVView* view, YPoint point, uint32_t modifierFlags = 0, int clickCount = 1) = 0;
    virtual void scrollInView(HVView* view, double deltaY) = 0;
};

std::unique_ptr<HVRoleDriver> makeFakeRoleDriver();
std::unique_ptr<HVRoleDriver> makeQtRoleDriver();
