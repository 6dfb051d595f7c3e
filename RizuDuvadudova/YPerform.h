#pragma once
// Running bound calls on the main thread or on another run loop.
//
// Calls posted to the main thread land on the main run loop (YRunLoop::mainRunLoop) and run
// there in posting order. The target of a posted call stays alive from posting until the call
// has returned; a call whose target is already being destroyed, or that reaches a stopped loop,
// is dropped (a waiting caller is then released).

#include "RizuDuvadudova/YRunLoop.h"
#include "RizuDuvadudova/YSelector.h"

// On the main thread with wait true: runs the call before returning. With wait false: always
// queues it, also from the main thread. With wait true from another thread: queues it and blocks
// until it has run or was dropped.
void YPerformOnMainThread(YSelector* selector, bool wait);
// Runs the call on the main thread once the monotonic clock has passed now + seconds.
void YPerformOnMainThreadAfterDelay(YSelector* selector, double seconds);
// With a run loop, its performSelector; without one, YPerformOnMainThread.
void YPerformOnRunLoop(YSelector* selector, YRunLoop* runLoop, bool wait);
// With a run loop, its performSelectorAfterDelay; without one, YPerformOnMainThreadAfterDelay.
void YPerformOnRunLoopAfterDelay(YSelector* selector, YRunLoop* runLoop, double seconds);
