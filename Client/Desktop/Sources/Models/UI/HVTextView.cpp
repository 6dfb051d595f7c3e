/*
 * Keeps the text and font in the view and mirrors them to the toolkit's peer once there is one.
 * Program changes go down to the peer; user edits come up through userDidEdit, which stores them
 * and tells the delegate without writing back to the peer.
 */
#include "Client/Desktop/Sources/Models/UI/HVTextView.h"

#include "Client/Desktop/Sources/Models/UI/HVStringCopy.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"

const YClassName HVTextView::kClassName = "HVTextView";

void* HVTextView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVControl::cast(name);
}

std::unique_ptr<HVViewPeer> HVTextView::makePeer() { return HVUIBackend::shared()->makeTextViewPeer(this); }

HVTextViewPeer* HVTextView::textPeer() { return hasPeer() ? dynamic_cast<HVTextViewPeer*>(peer()) : nullptr; }

void HVTextView::configurePeer()
{
    HVControl::configurePeer();
    // Hands a new peer whatever was set before it existed; the setters skip the peer until then.
    if (HVTextViewPeer* view = textPeer()) {
        view->setFont(fontFamily_, fontSize_);
        view->setText(text_.get());
    }
}

void HVTextView::setString(const YString* text)
{
    text_ = HVCopyString(text);
    if (HVTextViewPeer* view = textPeer()) view->setText(text_.get());
}

void HVTextView::setFont(const std::string& family, double size)
{
    fontFamily_ = family;
    fontSize_ = size;
    if (HVTextViewPeer* view = textPeer()) view->setFont(family, size);
}

void HVTextView::userDidEdit(const YString* text)
{
    text_ = HVCopyString(text);
    // Holds a reference through the callback, since the delegate may release the last other one.
    YSmartPtr<HVTextView> keep(this);
    if (delegate_) delegate_->textDidChange(this);
}

bool HVTextView::doCommandBySelector(std::string_view selector)
{
    return delegate_ && delegate_->textViewDoCommandBySelector(this, selector);
}
