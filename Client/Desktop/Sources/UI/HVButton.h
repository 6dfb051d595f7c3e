#pragma once
// The push-button role: a title, a key equivalent ("\r" makes it the default button, "\x1b" the
// cancel button), a bezel or none, and the action sent on a click.

#include "Client/Desktop/Sources/UI/HVControl.h"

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

    // As a click: the action when the button is enabled; true when it was sent.
    bool performClick() { return sendAction(); }
    YSize intrinsicContentSize() const override;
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
};
