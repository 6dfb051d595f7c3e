/*
 * Keeps the button's title, key, bezel and state itself and mirrors them to the toolkit's peer.
 * Setters store first and pass the value on only if a peer exists; configurePeer hands the stored
 * values to the peer. Clicks arrive by performClick, which changes the state, or by userClicked,
 * which records what the toolkit already shows; both end in sendAction.
 */
#include "Client/Desktop/Sources/Models/UI/HVButton.h"

#include "Client/Desktop/Sources/Models/UI/HVStringCopy.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"

const YClassName HVButton::kClassName = "HVButton";

void* HVButton::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVControl::cast(name);
}

std::unique_ptr<HVViewPeer> HVButton::makePeer() { return HVUIBackend::shared()->makeButtonPeer(this); }

// Null without a peer or with one of another kind; the setters then only store.
HVButtonPeer* HVButton::buttonPeer() { return hasPeer() ? dynamic_cast<HVButtonPeer*>(peer()) : nullptr; }

void HVButton::configurePeer()
{
    HVControl::configurePeer();
    HVButtonPeer* button = buttonPeer();
    button->setTitle(title_.get());
    button->setBordered(bordered_);
    if (keyEquivalent_) button->setKeyEquivalent(keyEquivalent_.get());
    if (type_ != HVButtonType::momentaryPushIn) button->setState(state_);
}

void HVButton::setState(bool on)
{
    state_ = on;
    if (HVButtonPeer* button = buttonPeer()) button->setState(on);
}

bool HVButton::performClick()
{
    if (!isEnabled()) return false;
    if (type_ == HVButtonType::switchButton) setState(!state_);
    // A radio button that is already on stays on, and its action is still sent.
    if (type_ == HVButtonType::radio) setState(true);
    return sendAction();
}

void HVButton::userClicked(bool checked)
{
    // The action may drop the last reference to this button, so one is held until the return.
    YSmartPtr<HVButton> keep(this);
    // Stored before the action goes out, so its receiver reads the new state.
    if (type_ != HVButtonType::momentaryPushIn) state_ = checked;
    sendAction();
}

void HVButton::setTitle(const YString* title)
{
    title_ = HVCopyString(title);
    if (HVButtonPeer* button = buttonPeer()) button->setTitle(title_.get());
}

void HVButton::setKeyEquivalent(const YString* key)
{
    keyEquivalent_ = HVCopyStringOrNull(key);
    // The peer is handed a string even when the key was removed, never null.
    if (HVButtonPeer* button = buttonPeer()) button->setKeyEquivalent(keyEquivalent_ ? keyEquivalent_.get() : YString::string().get());
}

void HVButton::setBordered(bool bordered)
{
    bordered_ = bordered;
    if (HVButtonPeer* button = buttonPeer()) button->setBordered(bordered);
}

YSize HVButton::intrinsicContentSize() const
{
    // A title 40 wide gives 62 by 18 for a check box or radio button and 68 by 21 for a bordered
    // push button; a borderless one is as large as its text.
    YSize text = HVUIBackend::shared()->textSize(title_.get(), 13);
    // The box or circle before the title.
    if (type_ != HVButtonType::momentaryPushIn) return YSize{text.width + 22, 18};
    return bordered_ ? YSize{text.width + 28, 21} : YSize{text.width, text.height};
}
