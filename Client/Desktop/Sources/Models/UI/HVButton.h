#pragma once
// The push-button role: a title, a key equivalent ("\r" makes it the default button, "\x1b" the
// cancel button), a bezel or none, and the action sent on a click. A button of the switch type is
// a check box and one of the radio type a radio button: both keep an on or off state, which a
// click turns over (a radio button only on) before the action is sent. The type is chosen before
// the button first shows.

#include "Client/Desktop/Sources/Models/UI/HVControl.h"

enum class HVButtonType { momentaryPushIn, switchButton, radio };

class HVButton : public HVControl {
    Y_DECLARE_CLASS_NAME()
public:
    using HVControl::HVControl;
    void* cast(YClassName name) const override;

    YString* title() const { return title_.get(); }
    void setTitle(const YString* title);
    YString* keyEquivalent() const { return keyEquivalent_.get(); }
    void setKeyEquivalent(const YString* key);
    bool isBordered() const { return bordered_; }
    void setBordered(bool bordered);

    HVButtonType buttonType() const { return type_; }
    void setButtonType(HVButtonType type) { type_ = type; }
    bool state() const { return state_; }
    void setState(bool on);

    // As a click: the state turns over, then the action, when the button is enabled; true when
    // it was sent.
    bool performClick();
    // From the toolkit: the user clicked, and a switch or radio button shows that state now.
    void userClicked(bool checked);
    YSize intrinsicContentSize() const override;
    // Push buttons, check boxes and radio buttons all take the keyboard.
    bool canBecomeKeyView() const override { return true; }
    // A button that draws itself whole in drawRect, instead of over the toolkit's bezel and title.
    virtual bool drawsItself() const { return false; }

protected:
    std::unique_ptr<HVViewPeer> makePeer() override;
    void configurePeer() override;
    HVButtonPeer* buttonPeer();

private:
    YSmartPtr<YString> title_ = YString::string();
    YSmartPtr<YString> keyEquivalent_;
    bool bordered_ = true;
    HVButtonType type_ = HVButtonType::momentaryPushIn;
    bool state_ = false;
};
