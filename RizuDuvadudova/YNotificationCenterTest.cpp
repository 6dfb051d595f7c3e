#include "RizuDuvadudova/YNotificationCenter.h"

#include "RizuDuvadudova/YThread.h"
#include "Tests/Support/RunLoopPump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

YSmartPtr<YString> text(const char* value) { return YString::stringWithUTF8String(value); }

class Observer : public YObject {
public:
    explicit Observer(std::string name, YNotificationCenter* center = nullptr) : name_(std::move(name)), center_(center) {}
    ~Observer() override
    {
        if (center_) center_->removeObserver(this, nullptr, nullptr);
    }
    void observe(YNotification* notification)
    {
        seen.push_back(name_ + ":" + (notification->sender() ? "s" : "-"));
        onMain = onMain && YThread::isMainThread();
        if (action) action(notification);
    }

    std::vector<std::string> seen;
    std::function<void(YNotification*)> action;
    bool onMain = true;

private:
    std::string name_;
    YNotificationCenter* center_;
};

} // namespace

TEST(YNotificationCenter, ObserversFilterBySenderAndMatchNamesByText)
{
    YSmartPtr<YNotificationCenter> center = YMake<YNotificationCenter>();
    YSmartPtr<Observer> any = YMake<Observer>("any"), only = YMake<Observer>("only");
    YSmartPtr<YObject> sender = YMake<Observer>("sender"), other = YMake<Observer>("other");
    center->addObserver(YMakeSelectorMethod(any.get(), &Observer::observe), text("Changed"), nullptr);
    center->addObserver(YMakeSelectorMethod(only.get(), &Observer::observe), text("Changed"), sender);

    center->postNotificationName(text("Changed"), nullptr, nullptr); // a separately made name
    center->postNotificationName(text("Changed"), other, nullptr);
    center->postNotificationName(text("Changed"), sender, nullptr);
    center->postNotificationName(text("Unrelated"), sender, nullptr);
    EXPECT_EQ(any->seen, (std::vector<std::string>{"any:-", "any:s", "any:s"}));
    EXPECT_EQ(only->seen, std::vector<std::string>{"only:s"});
    EXPECT_EQ(center->observerCount(), 2u);
}

TEST(YNotificationCenter, RemoveObserverByObserverAloneOrByName)
{
    YSmartPtr<YNotificationCenter> center = YMake<YNotificationCenter>();
    YSmartPtr<Observer> a = YMake<Observer>("a");
    center->addObserver(YMakeSelectorMethod(a.get(), &Observer::observe), text("One"), nullptr);
    center->addObserver(YMakeSelectorMethod(a.get(), &Observer::observe), text("Two"), nullptr);
    center->addObserver(YMakeSelectorMethod(a.get(), &Observer::observe), text("Two"), nullptr);
    center->removeObserver(a, text("One"), nullptr);
    EXPECT_EQ(center->observerCount(), 2u);
    center->postNotificationName(text("Two"), nullptr, nullptr);
    EXPECT_EQ(a->seen.size(), 2u); // added twice, called twice
    center->removeObserver(a, nullptr, nullptr);
    EXPECT_EQ(center->observerCount(), 0u);
}

TEST(YNotificationCenter, AnObserverMayAddRemoveAndPostDuringItsCall)
{
    YSmartPtr<YNotificationCenter> center = YMake<YNotificationCenter>();
    YSmartPtr<Observer> first = YMake<Observer>("first"), second = YMake<Observer>("second");
    YSmartPtr<Observer> late = YMake<Observer>("late");
    first->action = [&](YNotification* notification) {
        if (first->seen.size() > 1) return;
        center->removeObserver(second, nullptr, nullptr);
        center->addObserver(YMakeSelectorMethod(late.get(), &Observer::observe), text("Ping"), nullptr);
        center->postNotificationName(notification->name(), nullptr, nullptr);
    };
    center->addObserver(YMakeSelectorMethod(first.get(), &Observer::observe), text("Ping"), nullptr);
    center->addObserver(YMakeSelectorMethod(second.get(), &Observer::observe), text("Ping"), nullptr);
    center->postNotificationName(text("Ping"), nullptr, nullptr);
    EXPECT_EQ(first->seen.size(), 2u);
    EXPECT_TRUE(second->seen.empty());
    EXPECT_EQ(late->seen.size(), 2u); // by the nested post and by the outer one's later position
}

TEST(YNotificationCenter, MainThreadPostsRunLaterOnTheMainThread)
{
    YSmartPtr<YNotificationCenter> center = YMake<YNotificationCenter>();
    YSmartPtr<Observer> a = YMake<Observer>("a");
    center->addObserver(YMakeSelectorMethod(a.get(), &Observer::observe), text("Later"), nullptr);
    center->postNotificationNameOnMainThread(text("Later"), nullptr, nullptr);
    EXPECT_TRUE(a->seen.empty());
    std::thread other([&] { center->postNotificationNameOnMainThread(text("Later"), a, nullptr); });
    other.join();
    EXPECT_TRUE(halvane::test::pumpUntil([&] { return a->seen.size() == 2; }));
    EXPECT_EQ(a->seen, (std::vector<std::string>{"a:-", "a:s"}));
    EXPECT_TRUE(a->onMain);
}

TEST(YNotificationCenter, AnObserverDestroyedOnAnotherThreadDuringPostsIsNeverCalledDead)
{
    YSmartPtr<YNotificationCenter> center = YMake<YNotificationCenter>();
    for (int round = 0; round < 50; ++round) {
        YSmartPtr<Observer> observer = YMake<Observer>("o", center.get());
        center->addObserver(YMakeSelectorMethod(observer.get(), &Observer::observe), text("Tick"), nullptr);
        std::atomic<bool> go{false};
        std::thread poster([&] {
            go = true;
            for (int i = 0; i < 20; ++i) center->postNotificationName(text("Tick"), nullptr, nullptr);
        });
        while (!go.load()) std::this_thread::yield();
        observer = nullptr; // its destructor removes its entry
        poster.join();
        EXPECT_EQ(center->observerCount(), 0u);
    }
}

TEST(YNotificationCenter, TheDefaultCenterIsOne)
{
    EXPECT_EQ(YNotificationCenter::defaultCenter().get(), YNotificationCenter::defaultCenter().get());
}
