#pragma once
// The toolkit under the roles: makes the peers of views, controls and windows, runs alerts, knows
// the screens and measures text. The program's back end is the Qt one; unit tests of controllers
// install the recording fake. Registered in the class factory under "HVUIBackend".

#include "Client/Desktop/Sources/Models/UI/HVPeers.h"
#include "Client/Desktop/Sources/Models/UI/HVScreenGeometry.h"
#include "RizuDuvadudova/YObject.h"

#include <functional>
#include <memory>

class HVAlert;
class HVMenu;
class HVButton;
class HVOpenGLView;
class HVSegmentedControl;
class HVSegmentedControlPeer;
class HVSlider;
class HVSliderPeer;
class HVPopUpButton;
class HVPopUpButtonPeer;
class HVComboBox;
class HVComboBoxPeer;
class HVCursor;
class HVStatusItem;
class HVTextField;
class HVTextView;
class HVTextViewPeer;
class HVView;
class HVUIWindow;

class HVUIBackend : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // The installed back end; on first use the class factory's first implementation.
    static HVUIBackend* shared();
    static void setShared(YSmartPtr<HVUIBackend> backend);

    virtual std::unique_ptr<HVViewPeer> makeViewPeer(HVView* view) = 0;
    virtual std::unique_ptr<HVTextFieldPeer> makeTextFieldPeer(HVTextField* field) = 0;
    virtual std::unique_ptr<HVTextViewPeer> makeTextViewPeer(HVTextView* view) = 0;
    virtual std::unique_ptr<HVButtonPeer> makeButtonPeer(HVButton* button) = 0;
    virtual std::unique_ptr<HVSegmentedControlPeer> makeSegmentedControlPeer(HVSegmentedControl* control) = 0;
    virtual std::unique_ptr<HVSliderPeer> makeSliderPeer(HVSlider* slider) = 0;
    virtual std::unique_ptr<HVPopUpButtonPeer> makePopUpButtonPeer(HVPopUpButton* button) = 0;
    virtual std::unique_ptr<HVViewPeer> makeComboBoxPeer(HVComboBox* box) = 0;
    virtual std::unique_ptr<HVWindowPeer> makeWindowPeer(HVUIWindow* window) = 0;
    virtual std::unique_ptr<HVOpenGLViewPeer> makeOpenGLViewPeer(HVOpenGLView* view) = 0;
    // The item shows in the status area while its peer lives.
    virtual std::unique_ptr<HVStatusItemPeer> makeStatusItemPeer(HVStatusItem* item) = 0;

    // Runs the alert in its own modal loop; the index of the button that ended it.
    virtual int64_t runAlert(HVAlert* alert) = 0;
    // Shows the alert as a sheet of the window; the completion gets the button's index.
    virtual void beginAlertSheet(HVAlert* alert, HVUIWindow* window, std::function<void(int64_t index)> completion) = 0;

    // Shows the menu at a point of the view (its own points) until the user picks or leaves.
    virtual void popUpContextMenu(HVMenu* menu, HVView* view, YPoint location) = 0;

    virtual HVScreenGeometry screens() const = 0;
    // Where the pointer is, in global bottom-left points (AppKit's mouseLocation).
    virtual YPoint mouseLocation() const { return {0, 0}; }
    // The size a single line of text takes in the system font of that size.
    virtual YSize textSize(const YString* text, double fontSize) const = 0;
    // The same in the bold system font; toolkits without one measure the regular font.
    virtual YSize boldTextSize(const YString* text, double fontSize) const { return textSize(text, fontSize); }
    // The size of the text wrapped at word breaks (and at its line breaks) to that width: the
    // width given, the height of all its lines.
    virtual YSize wrappedTextSize(const YString* text, double fontSize, double width) const = 0;
    // Shows the cursor now, until the pointer next enters a cursor rectangle; null gives the
    // toolkit back its own cursors.
    virtual void setCursor(HVCursor* cursor) = 0;
    // The keyboard's modifier flags at this moment (Caps Lock as its light shows it), not those
    // of the event being handled.
    virtual uint32_t currentModifierFlags() const { return 0; }
    // The longest time between the two clicks of a double click, in seconds.
    virtual double doubleClickInterval() const { return 0.5; }
};
