#pragma once
// Runs a run loop (the main one by default) on the calling thread until a predicate holds or a
// time-out of real time passes. It blocks in the loop's own poller, so it wakes as soon as work is
// posted; it never sleeps. Works with a FakeClock installed: the time-out is real time.

#include "RizuDuvadudova/YRunLoop.h"

#include <functional>

namespace halvane::test {

// True once the predicate held (it is tested before every iteration and after the last one). The
// default bound is for waits that should succeed: on a loaded two-core machine with sanitizers a
// peer can take many seconds to answer, and a passing wait ends as soon as its predicate holds.
bool pumpUntil(const std::function<bool()>& predicate, double timeoutSeconds = 60.0, YRunLoop* loop = nullptr);
// Serves everything that is ready now (performs, events, due delayed calls), without waiting.
void pumpPending(YRunLoop* loop = nullptr);

} // namespace halvane::test
