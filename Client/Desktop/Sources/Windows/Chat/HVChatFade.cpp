/*
 * Drives an opacity from 0 to 1 with a repeating timer, working each step out from the elapsed
 * time rather than a count of ticks, so late ticks do not lengthen the fade.
 */
#include "Client/Desktop/Sources/Windows/Chat/HVChatFade.h"

#include "RizuDuvadudova/YTime.h"
#include "RizuDuvadudova/YTimer.h"

const YClassName HVChatFade::kClassName = "HVChatFade";

HVChatFade::HVChatFade(std::function<void(double)> apply) : m_apply(std::move(apply)) {}

HVChatFade::~HVChatFade() { invalidateTimer(); }

void* HVChatFade::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void HVChatFade::start()
{
    invalidateTimer();
    m_started = YMonotonicMicroseconds();
    set(0);
    m_timer = YTimer::scheduledTimer(YMakeSelectorMethod(this, &HVChatFade::tick).get(), true, nullptr, 1.0 / 60);
}

void HVChatFade::stop()
{
    invalidateTimer();
    // A cell that is already opaque gets no needless callback.
    if (m_alpha != 1) set(1);
}

void HVChatFade::tick(YTimer*)
{
    // After 0.0625 s the fraction is 0.25, and the easing below gives 0.0625 * 2.5 = 0.15625.
    double fraction = static_cast<double>(YMonotonicMicroseconds() - m_started) / 1e6 / kDuration;
    if (fraction >= 1) {
        stop();
        return;
    }
    // Eased in and out, as the platform's default animation timing is.
    set(fraction * fraction * (3 - 2 * fraction));
}

void HVChatFade::set(double alpha)
{
    m_alpha = alpha;
    if (m_apply) m_apply(alpha);
}

void HVChatFade::invalidateTimer()
{
    if (m_timer) m_timer->invalidate();
    m_timer = nullptr;
}
