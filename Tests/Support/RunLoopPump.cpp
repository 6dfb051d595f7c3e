/*
 * Serves the given run loop, or the main one, in short slices and tests the predicate between
 * them.
 */
#include "Tests/Support/RunLoopPump.h"

#include "RizuDuvadudova/Platform/Linux/YIOLoop.h"

#include <chrono>

namespace halvane::test {

namespace {

YSmartPtr<YIOLoop> loopOrMain(YRunLoop* loop)
{
    return YCast<YIOLoop>(loop ? loop : YRunLoop::mainRunLoop().get());
}

} // namespace

bool pumpUntil(const std::function<bool()>& predicate, double timeoutSeconds, YRunLoop* loop)
{
    YSmartPtr<YIOLoop> ioLoop = loopOrMain(loop);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (!predicate()) {
        auto now = std::chrono::steady_clock::now();
        // With no YIOLoop there is nothing to serve, so the predicate's present answer is final.
        if (!ioLoop || now >= deadline) return predicate();
        auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now).count();
        // The cap of 10000 microseconds has the predicate tested again soon; with 3000 left, the
        // slice is 3000.
        ioLoop->runOnce(left < 10000 ? left : 10000);
    }
    return true;
}

void pumpPending(YRunLoop* loop)
{
    if (YSmartPtr<YIOLoop> ioLoop = loopOrMain(loop)) ioLoop->runOnce(0);
}

} // namespace halvane::test
