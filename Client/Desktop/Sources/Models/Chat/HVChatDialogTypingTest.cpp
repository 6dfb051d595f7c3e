// The typing mark on the test clock: it lasts the interval after the last start, a replaced
// timer's late call is told apart from the running one's, and neither a stopped nor a destroyed
// mark calls its target again.

#include "Client/Desktop/Sources/Models/Chat/HVChatDialogTyping.h"

#include "Tests/Support/FakeClock.h"
#include "Tests/Support/RunLoopPump.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace halvane::test;

// Records which timer fired and asks the mark whether it was the running one.
class Expiry : public YObject {
public:
    void fired(YTimer* timer)
    {
        calls.push_back(timer);
        if (typing && typing->isCurrent(timer)) typing->stop();
    }
    HVChatDialogTyping* typing = nullptr;
    std::vector<YTimer*> calls;
};

TEST(HVChatDialogTypingTest, TheMarkLastsTheIntervalAfterTheLastStart)
{
    FakeClock clock;
    YSmartPtr<Expiry> expiry = YMake<Expiry>();
    HVChatDialogTyping typing;
    expiry->typing = &typing;
    EXPECT_FALSE(typing.isOn());

    typing.start(YMakeSelectorMethod(expiry.get(), &Expiry::fired), 5.0);
    EXPECT_TRUE(typing.isOn());
    clock.advanceSeconds(3);
    pumpPending();
    typing.start(YMakeSelectorMethod(expiry.get(), &Expiry::fired), 5.0);
    clock.advanceSeconds(4.9);
    pumpPending();
    EXPECT_TRUE(typing.isOn());
    EXPECT_TRUE(expiry->calls.empty()); // the first timer was invalidated, not just outrun

    clock.advanceSeconds(0.2);
    EXPECT_TRUE(pumpUntil([&] { return !typing.isOn(); }, 5));
    EXPECT_EQ(expiry->calls.size(), 1u);
    EXPECT_FALSE(typing.isCurrent(expiry->calls[0]));
}

TEST(HVChatDialogTypingTest, AStoppedOrDestroyedMarkCallsNothing)
{
    FakeClock clock;
    YSmartPtr<Expiry> expiry = YMake<Expiry>();
    HVChatDialogTyping stopped;
    stopped.start(YMakeSelectorMethod(expiry.get(), &Expiry::fired), 1.0);
    stopped.stop();
    EXPECT_FALSE(stopped.isOn());
    stopped.stop();
    {
        auto destroyed = std::make_unique<HVChatDialogTyping>();
        destroyed->start(YMakeSelectorMethod(expiry.get(), &Expiry::fired), 1.0);
    }
    clock.advanceSeconds(2);
    pumpPending();
    EXPECT_TRUE(expiry->calls.empty());
}

} // namespace
