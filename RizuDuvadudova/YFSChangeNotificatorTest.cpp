// The inotify change watcher, delivering on the main run loop; inotifywait as a second witness.

#include "RizuDuvadudova/YFSChangeNotificator.h"

#include "RizuDuvadudova/YRunLoop.h"
#include "RizuDuvadudova/YString.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using halvane::test::pumpPending;
using halvane::test::pumpUntil;
using halvane::test::testHome;

class Listener : public YObject {
public:
    void changed(YFSChangeNotificator* notificator, YString* path)
    {
        ++calls;
        lastPath = path ? path->UTF8String() : "";
        lastNotificator = notificator;
        callingThread = std::this_thread::get_id();
    }
    int calls = 0;
    std::string lastPath;
    YFSChangeNotificator* lastNotificator = nullptr;
    std::thread::id callingThread;
};

void append(const std::string& path, const char* text)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, text, std::char_traits<char>::length(text)),
              static_cast<ssize_t>(std::char_traits<char>::length(text)));
    ::close(fd);
}

TEST(YFSChangeNotificator, CallsEveryCallbackOncePerEventAndRestartsAfterStop)
{
    std::string path = testHome() + "/watched";
    ::close(::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    YSmartPtr<YFSChangeNotificator> watcher = YFSChangeNotificator::create();
    ASSERT_TRUE(watcher);
    YSmartPtr<Listener> first = YMake<Listener>();
    YSmartPtr<Listener> second = YMake<Listener>();
    watcher->onChange.addSynchronous(first.get(), &Listener::changed);
    watcher->onChange.addSynchronous(second.get(), &Listener::changed);
    EXPECT_EQ(watcher->start(), -5);
    watcher->setPath(YString::stringWithUTF8String(path.c_str()).get());
    EXPECT_EQ(watcher->start(), 0);
    EXPECT_EQ(watcher->start(), 0);
    YSmartPtr<YRunLoop> loop = YRunLoop::mainRunLoop();
    EXPECT_EQ(loop->sourceCount() >= 1, true);

    append(path, "one");
    ASSERT_TRUE(pumpUntil([&] { return first->calls >= 1 && second->calls >= 1; }));
    pumpPending();
    EXPECT_EQ(first->calls, 1);
    EXPECT_EQ(second->calls, 1);
    EXPECT_EQ(first->lastPath, path);
    EXPECT_EQ(first->lastNotificator, watcher.get());
    EXPECT_EQ(first->callingThread, std::this_thread::get_id());

    int64_t sources = loop->sourceCount();
    watcher->stop();
    EXPECT_EQ(loop->sourceCount(), sources - 1);
    append(path, "unseen");
    pumpPending();
    EXPECT_EQ(first->calls, 1);

    EXPECT_EQ(watcher->start(), 0);
    append(path, "two");
    ASSERT_TRUE(pumpUntil([&] { return first->calls >= 2; }));
    pumpPending();
    EXPECT_EQ(first->calls, 2);
    EXPECT_EQ(second->calls, 2);
    watcher->stop();

    YSmartPtr<YFSChangeNotificator> missing = YFSChangeNotificator::create();
    missing->setPath(YString::stringWithUTF8String((testHome() + "/none").c_str()).get());
    EXPECT_EQ(missing->start(), -506);
    EXPECT_FALSE(missing->isStarted());
}

// inotifywait sees the same write as a modification, so both watchers agree on what happened.
TEST(YFSChangeNotificator, AgreesWithInotifywait)
{
    HALVANE_REQUIRE_TOOL("inotifywait");
    std::string folder = testHome() + "/folder";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    YSmartPtr<YFSChangeNotificator> watcher = YFSChangeNotificator::create();
    YSmartPtr<Listener> listener = YMake<Listener>();
    watcher->onChange.addSynchronous(listener.get(), &Listener::changed);
    watcher->setPath(YString::stringWithUTF8String(folder.c_str()).get());
    ASSERT_EQ(watcher->start(), 0);

    FILE* witness = ::popen(("inotifywait -t 10 -e create '" + folder + "' 2>&1").c_str(), "r");
    ASSERT_TRUE(witness);
    char line[512];
    // inotifywait says when its watch is in place.
    while (std::fgets(line, sizeof line, witness) &&
           std::string(line).find("Watches established") == std::string::npos) {
    }
    ::close(::open((folder + "/new").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    std::string event = std::fgets(line, sizeof line, witness) ? line : "";
    ::pclose(witness);
    EXPECT_NE(event.find("CREATE new"), std::string::npos) << event;
    ASSERT_TRUE(pumpUntil([&] { return listener->calls >= 1; }));
    pumpPending();
    EXPECT_EQ(listener->calls, 1);
    watcher->stop();
}

} // namespace
