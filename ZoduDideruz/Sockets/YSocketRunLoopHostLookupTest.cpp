/*
 * Checks that run loops find the socket-based lookup through the registered service and get their
 * answers on the thread that pumps them. It also lets a loop go while a lookup may still be
 * running. A numeric address is used throughout, so no name server is needed.
 */
#include "ZoduDideruz/Sockets/YSocketRunLoopHostLookup.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YRunLoop.h"
#include "RizuDuvadudova/YString.h"
#include "Tests/Support/RunLoopPump.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using halvane::test::pumpUntil;

namespace {

// Collects what the delegate is told, and the thread it is told on. Entries that are not socket
// addresses are skipped, and a null list adds no texts.
class Answers : public YObject {
public:
    void resolved(int32_t id, YString* host, YArray* addresses)
    {
        ids.push_back(id);
        hosts.push_back(host ? host->UTF8String() : "");
        thread = std::this_thread::get_id();
        if (!addresses) return;
        for (uint64_t i = 0; i < addresses->count(); ++i)
            if (YSmartPtr<YSocketAddress> address = YCast<YSocketAddress>(addresses->objectAtIndex(i)))
                texts.push_back(address->stringValue()->UTF8String());
    }
    std::vector<int32_t> ids;
    std::vector<std::string> hosts;
    std::vector<std::string> texts;
    std::thread::id thread;
};

} // namespace

TEST(YSocketRunLoopHostLookup, IsTheLookupServiceOfRunLoops)
{
    EXPECT_TRUE(YCast<YSocketRunLoopHostLookup>(YRunLoopHostLookup::create()));
}

TEST(YSocketRunLoopHostLookup, ARunLoopResolvesThroughTheResolverOnItsOwnThread)
{
    YSmartPtr<YRunLoop> loop = YRunLoop::create();
    YSmartPtr<Answers> answers = YMake<Answers>();
    auto delegate = YMakeSelectorMethod(answers.get(), &Answers::resolved);
    EXPECT_EQ(loop->resolveHost(YString::stringWithUTF8String("127.0.0.1"), delegate, "numeric"), 0);
    EXPECT_TRUE(pumpUntil([&] { return !answers->ids.empty(); }, 10.0, loop));
    EXPECT_EQ(answers->ids, std::vector<int32_t>{0});
    EXPECT_EQ(answers->hosts, std::vector<std::string>{"127.0.0.1"});
    EXPECT_EQ(answers->texts, std::vector<std::string>{"127.0.0.1"});
    // The answer must come out on the thread that pumps the loop, even though the resolver works
    // on another.
    EXPECT_EQ(answers->thread, std::this_thread::get_id());
}

TEST(YSocketRunLoopHostLookup, ALoopLetGoWithALookupInFlightIsFreedSafely)
{
    YSmartPtr<Answers> answers = YMake<Answers>();
    {
        // The inner scope drops the loop right after the lookup is started, without ever pumping
        // it.
        YSmartPtr<YRunLoop> loop = YRunLoop::create();
        loop->resolveHost(YString::stringWithUTF8String("127.0.0.1"),
                          YMakeSelectorMethod(answers.get(), &Answers::resolved), nullptr);
    }
    // The loop let go of the delegate's target with its lookup; the worker's answer, whenever
    // it comes, goes nowhere.
    EXPECT_EQ(answers->retainCount(), 1);
    // Without a pump nothing could be delivered, so an entry here would mean that the worker
    // called the delegate directly.
    EXPECT_TRUE(answers->ids.empty());
}
