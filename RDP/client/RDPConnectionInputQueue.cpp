/*
 * Turns pointer states into press, release and move events and hands queued events out oldest
 * first. pushPointer compares each mask with the one it stored last, so masks must arrive in the
 * order they happened; reset drops both the queue and that mask.
 */
#include "RDP/client/RDPConnectionInputQueue.h"

#include "RDP/client/RDPMouseEvent.h"

namespace {

constexpr uint16_t kRDPConnectionInputQueueMove = 0x0800;

// Press and release flags of the buttons, in the order they are compared.
struct RDPConnectionInputQueueButton {
    int32_t bit;
    uint16_t press;
    uint16_t release;
};
constexpr RDPConnectionInputQueueButton kRDPConnectionInputQueueButtons[] = {
    {0x1, 0x9000, 0x1000}, // left
    {0x4, 0xA000, 0x2000}, // right
    {0x2, 0xC000, 0x4000}, // middle
};

} // namespace

void RDPConnectionInputQueue::push(RDPEvent* event)
{
    events_.push_back(YSmartPtr<RDPEvent>(event));
}

YSmartPtr<RDPEvent> RDPConnectionInputQueue::takeNext()
{
    if (events_.empty()) return nullptr;
    YSmartPtr<RDPEvent> event = events_.front();
    events_.pop_front();
    return event;
}

void RDPConnectionInputQueue::pushPointer(int32_t buttonMask, uint16_t x, uint16_t y)
{
    bool changed = false;
    for (const RDPConnectionInputQueueButton& button : kRDPConnectionInputQueueButtons) {
        // Mask 5 after mask 1 finds the left bit unchanged and queues only 0xA000. A bit outside
        // the table, such as 8, matches no button and ends as a move.
        const bool was = lastButtonMask_ & button.bit, is = buttonMask & button.bit;
        if (was == is) continue;
        push(new RDPMouseEvent(is ? button.press : button.release, x, y, false));
        changed = true;
    }
    if (!changed) push(new RDPMouseEvent(kRDPConnectionInputQueueMove, x, y, false));
    lastButtonMask_ = uint16_t(buttonMask);
}

void RDPConnectionInputQueue::reset()
{
    events_.clear();
    lastButtonMask_ = 0;
}
