/*
 * Lets the mere presence of a timer stand for the typing mark, with no separate flag to keep in
 * step; firing does not clear it, so the target must call stop() itself.
 */
#include "Client/Desktop/Sources/Models/Chat/HVChatDialogTyping.h"

HVChatDialogTyping::HVChatDialogTyping() = default;

HVChatDialogTyping::~HVChatDialogTyping()
{
    if (typingTimer_) typingTimer_->invalidate();
}

bool HVChatDialogTyping::isOn() const
{
    return typingTimer_ != nullptr;
}

void HVChatDialogTyping::start(YTimer::Target* expired, double interval)
{
    if (typingTimer_) typingTimer_->invalidate();
    typingTimer_ = YTimer::scheduledTimer(expired, false, nullptr, interval);
}

bool HVChatDialogTyping::isCurrent(const YTimer* timer) const
{
    return timer == typingTimer_.get();
}

void HVChatDialogTyping::stop()
{
    if (typingTimer_) typingTimer_->invalidate();
    typingTimer_ = nullptr;
}
