#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVRolesInitDialogWindowControllerPages.h"

#include "RizuDuvadudova/YLocalizedString.h"

YSmartPtr<HVTextField> HVRolesInitDialogWindowControllerPages::label(YRect frame, double fontSize, HVTextAlignment alignment)
{
    YSmartPtr<HVTextField> label = YMake<HVInitDialogTextField>(frame);
    label->setEditable(false);
    label->setBezeled(false);
    label->setDrawsBackground(false);
    HVTextStyle style;
    style.fontSize = fontSize;
    style.alignment = alignment;
    style.wraps = true;
    label->setTextStyle(style);
    return label;
}

void HVRolesInitDialogWindowControllerPages::load()
{
    loadConnectingAndProgressViews();
    loadErrorAndSessionViews();
}

void HVRolesInitDialogWindowControllerPages::loadConnectingAndProgressViews()
{
    connectingView_ = YMake<HVView>(YRect{0, 0, 440, 52});
    connectingLabel_ = label(YRect{0, 30, 440, 20}, 13, HVTextAlignment::left);
    connectingBar_ = YMake<HVInitDialogProgressBar>(YRect{0, 8, 320, 10});
    connectingBar_->setIndeterminate(true);
    connectingButton_ = YMake<HVButton>(YRect{340, 0, 100, 28});
    for (HVView* view : {static_cast<HVView*>(connectingLabel_.get()), static_cast<HVView*>(connectingBar_.get()),
                         static_cast<HVView*>(connectingButton_.get())})
        connectingView_->addSubview(view);
    progressView_ = YMake<HVView>(YRect{0, 0, 440, 46});
    progressLabel_ = label(YRect{0, 24, 440, 20}, 13, HVTextAlignment::left);
    progressBar_ = YMake<HVInitDialogProgressBar>(YRect{0, 4, 440, 10});
    progressView_->addSubview(progressLabel_.get());
    progressView_->addSubview(progressBar_.get());
}

void HVRolesInitDialogWindowControllerPages::loadErrorAndSessionViews()
{
    errorView_ = YMake<HVView>(YRect{0, 0, 440, 48});
    errorLabel_ = YCast<HVInitDialogTextField>(label(YRect{66, 0, 376, 17}, 13, HVTextAlignment::left).get());
    errorView_->addSubview(errorLabel_.get());

    // The question over two lines, each choice's button with its hint under it, the picture
    // beside the virtual session's.
    sessionSelectView_ = YMake<HVView>(YRect{0, 0, 440, 204});
    sessionSelectLabel_ = label(YRect{0, 164, 440, 40}, 13, HVTextAlignment::left);
    sessionSelectGuestButton_ = YMake<HVButton>(YRect{80, 128, 200, 28});
    sessionSelectGuestHint_ = label(YRect{80, 88, 360, 38}, 11, HVTextAlignment::left);
    sessionSelectVirtualImage_ = YMake<HVImageView>(YRect{0, 12, 64, 64});
    sessionSelectVirtualButton_ = YMake<HVButton>(YRect{80, 50, 200, 28});
    sessionSelectVirtualHint_ = label(YRect{80, 6, 360, 42}, 11, HVTextAlignment::left);
    sessionSelectGuestButton_->setTitle(YLocalizedString("Share Display", "Init Dialog - button").get());
    sessionSelectVirtualButton_->setTitle(YLocalizedString("Log In", "Init Dialog - button").get());
    for (HVView* view : {static_cast<HVView*>(sessionSelectLabel_.get()), static_cast<HVView*>(sessionSelectGuestButton_.get()),
                         static_cast<HVView*>(sessionSelectGuestHint_.get()), static_cast<HVView*>(sessionSelectVirtualImage_.get()),
                         static_cast<HVView*>(sessionSelectVirtualButton_.get()),
                         static_cast<HVView*>(sessionSelectVirtualHint_.get())})
        sessionSelectView_->addSubview(view);
}
