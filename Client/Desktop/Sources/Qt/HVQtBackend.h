/*
 * Declares the one object through which roles reach Qt: it makes their peers and offers what
 * belongs to no single view, such as alerts, context menus, screens, the pointer and text
 * measuring. The peers come back as unique_ptr, so the caller owns them, while the widgets from
 * widgetOf() are only lent.
 */
#pragma once
// The Qt 6 Widgets back end of the roles, the program's: registered in the class factory as the
// first "HVUIBackend". Needs the QApplication.

#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"

// Declared only, so that including this header does not bring in Qt's widget headers.
class QWidget;

class HVQtBackend : public HVUIBackend {
    Y_DECLARE_CLASS_NAME()
public:
    static YObject* create();
    // Hands the factory the address of create() under the role's name.
    static void registerClasses();
    void* cast(YClassName name) const override;

    std::unique_ptr<HVViewPeer> makeViewPeer(HVView* view) override;
    std::unique_ptr<HVTextFieldPeer> makeTextFieldPeer(HVTextField* field) override;
    std::unique_ptr<HVButtonPeer> makeButtonPeer(HVButton* button) override;
    std::unique_ptr<HVSegmentedControlPeer> makeSegmentedControlPeer(HVSegmentedControl* control) override;
    std::unique_ptr<HVSliderPeer> makeSliderPeer(HVSlider* slider) override;
    std::unique_ptr<HVTextViewPeer> makeTextViewPeer(HVTextView* view) override;
    std::unique_ptr<HVPopUpButtonPeer> makePopUpButtonPeer(HVPopUpButton* button) override;
    std::unique_ptr<HVViewPeer> makeComboBoxPeer(HVComboBox* box) override;
    std::unique_ptr<HVWindowPeer> makeWindowPeer(HVUIWindow* window) override;
    std::unique_ptr<HVOpenGLViewPeer> makeOpenGLViewPeer(HVOpenGLView* view) override;
    std::unique_ptr<HVStatusItemPeer> makeStatusItemPeer(HVStatusItem* item) override;
    // Blocks until answered, unlike beginAlertSheet(), which returns at once and reports the same
    // kind of button index later.
    int64_t runAlert(HVAlert* alert) override;
    void beginAlertSheet(HVAlert* alert, HVUIWindow* window, std::function<void(int64_t)> completion) override;
    void popUpContextMenu(HVMenu* menu, HVView* view, YPoint location) override;
    HVScreenGeometry screens() const override;
    YPoint mouseLocation() const override;
    YSize textSize(const YString* text, double fontSize) const override;
    YSize boldTextSize(const YString* text, double fontSize) const override;
    YSize wrappedTextSize(const YString* text, double fontSize, double width) const override;
    void setCursor(HVCursor* cursor) override;
    // The state at the time of the call, not that of an event being handled.
    uint32_t currentModifierFlags() const override;
    double doubleClickInterval() const override;

    // The widgets under roles, for tests and for the Qt halves of other roles.
    static QWidget* widgetOf(HVView* view);
    // Gives the window's own widget, which beginAlertSheet() uses as the sheet's parent.
    static QWidget* widgetOf(HVUIWindow* window);
};
