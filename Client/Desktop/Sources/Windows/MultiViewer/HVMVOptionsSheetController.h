#pragma once
// The multi-viewer's options sheet: the slideshow's page delay (a slider with its hint in
// seconds), whether the tiles show the computer's information, the title of a tile (name or
// address) and the user icon (both only while the information shows), and whether connecting
// moves the remote mouse to wake the screen; Close or Escape closes it. Its controls take the
// settings once, when it is made: later showings keep them as the user left them. Main thread
// only.

#include "Client/Desktop/Sources/Windows/MultiViewer/HVMVOptionsSheetDelegate.h"
#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVPopUpButton.h"
#include "Client/Desktop/Sources/Models/UI/HVSlider.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "RizuDuvadudova/YObject.h"

class YDictionary;

class HVMVOptionsSheetController : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // The delegate is not retained: the window controller owns this sheet.
    HVMVOptionsSheetController(HVMVOptionsSheetDelegate* delegate, YDictionary* properties);
    ~HVMVOptionsSheetController() override;
    void* cast(YClassName name) const override;
    HVUIWindow* window() const { return window_.get(); }

    void closeAction();
    void slideshowPeriodAction();
    void showServerInfoAction();
    void itemTitleTypeAction();
    void showUserIconAction();
    void moveMouseAction();

    HVSlider* slideshowPeriodSlider() const { return slider_.get(); }
    HVTextField* slideshowPeriodHint() const { return hint_.get(); }
    HVButton* showServerInfoSwitch() const { return serverInfoSwitch_.get(); }
    HVPopUpButton* itemTitleSelector() const { return titleSelector_.get(); }
    HVButton* showUserIconSwitch() const { return userIconSwitch_.get(); }
    HVButton* moveMouseSwitch() const { return moveMouseSwitch_.get(); }
    HVButton* closeButton() const { return closeButton_.get(); }

private:
    void loadWindow(YDictionary* properties);
    void layout();
    void updateSliderHint();
    void updateDependentControls();

    HVMVOptionsSheetDelegate* delegate_;
    YSmartPtr<HVUIWindow> window_;
    YSmartPtr<HVView> content_;
    YSmartPtr<HVTextField> periodLabel_;
    YSmartPtr<HVSlider> slider_;
    YSmartPtr<HVTextField> hint_;
    YSmartPtr<HVTextField> serverInfoLabel_;
    YSmartPtr<HVButton> serverInfoSwitch_;
    YSmartPtr<HVPopUpButton> titleSelector_;
    YSmartPtr<HVButton> userIconSwitch_;
    YSmartPtr<HVTextField> moveMouseLabel_;
    YSmartPtr<HVButton> moveMouseSwitch_;
    YSmartPtr<HVButton> closeButton_;
};
