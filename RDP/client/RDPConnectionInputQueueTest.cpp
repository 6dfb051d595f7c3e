// The RDP session's input queue without a session: button masks become the protocol's press and
// release events (left, right, middle) against the buttons last pressed, the events leave in
// order, and a new attempt starts with nothing queued and no button down.

#include "RDP/client/RDPConnectionInputQueue.h"
#include "RDP/client/RDPKeybEvent.h"
#include "RDP/client/RDPMouseEvent.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint16_t> rdpConnectionInputQueueFlags(RDPConnectionInputQueue& queue)
{
    std::vector<uint16_t> flags;
    while (YSmartPtr<RDPEvent> event = queue.takeNext()) {
        auto* mouse = YCastPtr<RDPMouseEvent>(event.get());
        flags.push_back(mouse ? mouse->flags : 0);
    }
    return flags;
}

} // namespace

TEST(RDPConnectionInputQueue, ButtonMasksBecomePressesAndReleasesOfTheButtonsThatChanged)
{
    const struct {
        const char* what;
        int32_t before;
        int32_t after;
        std::vector<uint16_t> flags;
    } cases[] = {
        {"a move", 0, 0, {0x0800}},
        {"a move with the left button held", 1, 1, {0x0800}},
        {"left down", 0, 1, {0x9000}},
        {"left up", 1, 0, {0x1000}},
        {"middle down", 0, 2, {0xC000}},
        {"right down", 0, 4, {0xA000}},
        {"all down, left, right, middle", 0, 7, {0x9000, 0xA000, 0xC000}},
        {"left up, right down", 1, 4, {0x1000, 0xA000}},
        {"a wheel bit alone is a move", 0, 8, {0x0800}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RDPConnectionInputQueue queue;
        queue.pushPointer(c.before, 1, 1);
        rdpConnectionInputQueueFlags(queue);
        queue.pushPointer(c.after, 300, 200);
        YSmartPtr<RDPEvent> first = queue.takeNext();
        auto* mouse = YCastPtr<RDPMouseEvent>(first.get());
        ASSERT_NE(mouse, nullptr);
        EXPECT_EQ(mouse->x, 300);
        EXPECT_EQ(mouse->y, 200);
        EXPECT_FALSE(mouse->extended);
        std::vector<uint16_t> flags{mouse->flags};
        for (uint16_t more : rdpConnectionInputQueueFlags(queue))
            flags.push_back(more);
        EXPECT_EQ(flags, c.flags);
    }
}

TEST(RDPConnectionInputQueue, EventsLeaveInOrderAndANewAttemptForgetsQueueAndButtons)
{
    RDPConnectionInputQueue queue;
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_EQ(queue.takeNext().get(), nullptr);
    queue.push(new RDPKeybEvent(0x1E, true));
    queue.pushPointer(1, 10, 20);
    queue.push(new RDPKeybEvent(0x1E, false));
    EXPECT_EQ(rdpConnectionInputQueueFlags(queue), (std::vector<uint16_t>{0, 0x9000, 0}));
    EXPECT_TRUE(queue.isEmpty());

    // The left button is down: after a reset, a mask with it pressed is a press again.
    queue.pushPointer(1, 10, 20);
    queue.reset();
    EXPECT_TRUE(queue.isEmpty());
    queue.pushPointer(1, 10, 20);
    EXPECT_EQ(rdpConnectionInputQueueFlags(queue), (std::vector<uint16_t>{0x9000}));
}
