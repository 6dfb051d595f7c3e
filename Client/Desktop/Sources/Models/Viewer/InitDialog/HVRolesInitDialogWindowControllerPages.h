#pragma once
// The views the connection dialog shows one at a time in its content area: the connecting message
// with its indeterminate bar and Stop button, the progress message with its bar, the error text,
// and the Apple session choice (the question over two lines, each choice's button with its hint
// under it, the picture beside the virtual session's). Built once; the dialog sets their texts and
// actions as it shows them.

#include "Client/Desktop/Sources/Models/Controls/HVImageView.h"
#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVInitDialogProgressBar.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVInitDialogTextField.h"

class HVRolesInitDialogWindowControllerPages {
public:
    void load();

    HVView* connectingView() const { return connectingView_.get(); }
    HVTextField* connectingLabel() const { return connectingLabel_.get(); }
    HVInitDialogProgressBar* connectingBar() const { return connectingBar_.get(); }
    HVButton* connectingButton() const { return connectingButton_.get(); }
    HVView* progressView() const { return progressView_.get(); }
    HVTextField* progressLabel() const { return progressLabel_.get(); }
    HVInitDialogProgressBar* progressBar() const { return progressBar_.get(); }
    HVView* errorView() const { return errorView_.get(); }
    HVInitDialogTextField* errorLabel() const { return errorLabel_.get(); }
    HVView* sessionSelectView() const { return sessionSelectView_.get(); }
    HVTextField* sessionSelectLabel() const { return sessionSelectLabel_.get(); }
    HVButton* sessionSelectGuestButton() const { return sessionSelectGuestButton_.get(); }
    HVTextField* sessionSelectGuestHint() const { return sessionSelectGuestHint_.get(); }
    HVButton* sessionSelectVirtualButton() const { return sessionSelectVirtualButton_.get(); }
    HVTextField* sessionSelectVirtualHint() const { return sessionSelectVirtualHint_.get(); }
    HVImageView* sessionSelectVirtualImage() const { return sessionSelectVirtualImage_.get(); }

    // A label of the dialog: not editable, without bezel or background, wrapping.
    static YSmartPtr<HVTextField> label(YRect frame, double fontSize, HVTextAlignment alignment);

private:
    void loadConnectingAndProgressViews();
    void loadErrorAndSessionViews();

    YSmartPtr<HVView> connectingView_;
    YSmartPtr<HVTextField> connectingLabel_;
    YSmartPtr<HVInitDialogProgressBar> connectingBar_;
    YSmartPtr<HVButton> connectingButton_;
    YSmartPtr<HVView> progressView_;
    YSmartPtr<HVTextField> progressLabel_;
    YSmartPtr<HVInitDialogProgressBar> progressBar_;
    YSmartPtr<HVView> errorView_;
    YSmartPtr<HVInitDialogTextField> errorLabel_;
    YSmartPtr<HVView> sessionSelectView_;
    YSmartPtr<HVTextField> sessionSelectLabel_;
    YSmartPtr<HVButton> sessionSelectGuestButton_;
    YSmartPtr<HVTextField> sessionSelectGuestHint_;
    YSmartPtr<HVButton> sessionSelectVirtualButton_;
    YSmartPtr<HVTextField> sessionSelectVirtualHint_;
    YSmartPtr<HVImageView> sessionSelectVirtualImage_;
};
