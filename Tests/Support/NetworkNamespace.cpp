/*
 * Runs the current test case again under "unshare -rn" and judges it by the child's exit status
 * and printed summary; within that child, a PeerNamespace keeps a second network namespace alive
 * on a thread. Callers hand this thread work through one mutex and one condition variable: a
 * filled task_ means work is pending, and an emptied one means it is done. link() sets up one end
 * from the calling thread and the other through the peer thread, since a command inherits the
 * network namespace of the thread that starts it.
 */
#include "Tests/Support/NetworkNamespace.h"

#include "Tests/Support/ExternalTool.h"

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace halvane::test {

namespace {

constexpr const char* kChildVariable = "HALVANE_NETNS_CHILD";

// The body of runCaseInNamespaces: a function of its own, so that its assertions end only it.
void runChild(const std::string& caseName)
{
    HALVANE_REQUIRE_TOOL("unshare");
    HALVANE_REQUIRE_TOOL("ip");
    HALVANE_REQUIRE_TOOL("nft");
    HALVANE_REQUIRE(sh("unshare -rn true 2>/dev/null"),
                    "user and network namespaces are not available (unshare -rn)");
    char self[4096] = {};
    // readlink() writes no terminator, so the buffer starts zeroed and its last byte is held back.
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    // The child runs this one case whole: a sharded parent's shard variables would make it run none.
    const std::string command = "env -u GTEST_SHARD_INDEX -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_STATUS_FILE " +
                                std::string(kChildVariable) + "=1 unshare -rn '" + self + "' --gtest_filter=" +
                                caseName + " 2>&1";
    FILE* child = popen(command.c_str(), "r");
    ASSERT_TRUE(child);
    std::string output;
    char buffer[4096];
    while (size_t count = fread(buffer, 1, sizeof buffer, child))
        output.append(buffer, count);
    const int status = pclose(child);
    EXPECT_EQ(status, 0) << output;
    // The exit status alone would not do: gtest also exits with 0 when the case skips or the
    // filter matches nothing.
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

} // namespace

bool insideNamespaceChild()
{
    return std::getenv(kChildVariable) != nullptr;
}

bool sh(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

void runCaseInNamespaces()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    runChild(std::string(info->test_suite_name()) + "." + info->name());
}

PeerNamespace::PeerNamespace()
{
    thread_ = std::thread([this] { serve(); });
    std::unique_lock<std::mutex> lock(mutex_);
    // Waiting here means that entered_ and tid_ are final before a caller can read them without
    // the lock.
    changed_.wait(lock, [this] { return started_; });
}

PeerNamespace::~PeerNamespace()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void PeerNamespace::run(std::function<void()> task)
{
    std::unique_lock<std::mutex> lock(mutex_);
    task_ = std::move(task);
    changed_.notify_all();
    // serve() empties task_ only after the call has returned, so a task may capture the caller's
    // locals by reference, as sh() does with done.
    changed_.wait(lock, [this] { return !task_; });
}

bool PeerNamespace::sh(const std::string& command)
{
    bool done = false;
    run([&] { done = ::halvane::test::sh(command); });
    return done;
}

bool PeerNamespace::link()
{
    // The qualified name picks the free function, which acts in the caller's namespace; the plain
    // sh() further down is the member and acts in the peer's.
    const bool localUp = ::halvane::test::sh(
        "ip link set lo up && ip link add hv0 type veth peer name hv1 netns " + std::to_string(tid_) +
        " && ip addr add 10.77.0.1/24 dev hv0 && ip link set hv0 up && "
        "ip route add default dev hv0");
    if (!localUp || !sh("ip link set lo up && ip addr add 10.77.0.2/24 dev hv1 && ip link set hv1 up")) return false;
    // The pair's carrier comes up a moment after both ends are up (later on a loaded machine);
    // until then a route over it leaves from a link that is not running.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!::halvane::test::sh("ip link show hv0 | grep -q LOWER_UP")) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void PeerNamespace::serve()
{
    std::unique_lock<std::mutex> lock(mutex_);
    entered_ = unshare(CLONE_NEWNET) == 0;
    // The kernel's thread id is needed, because the process id would lead "ip ... netns" to the
    // main thread's namespace.
    tid_ = static_cast<pid_t>(syscall(SYS_gettid));
    started_ = true;
    changed_.notify_all();
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || task_; });
        if (stopping_) return;
        // The task runs with mutex_ held, so it must not call run() or sh() on the same object.
        task_();
        task_ = nullptr;
        changed_.notify_all();
    }
}

} // namespace halvane::test
