/*
 * Replaces the monotonic clock with a number that moves only when a test moves it. The clock
 * source is a plain function, so the time and the read count are file-wide atomics shared by all
 * instances.
 */
#include "Tests/Support/FakeClock.h"

#include "RizuDuvadudova/YTime.h"

#include <atomic>
#include <cmath>

namespace halvane::test {

namespace {

std::atomic<uint64_t> gNowNanoseconds{0};
std::atomic<uint64_t> gReads{0};

uint64_t fakeNanoseconds()
{
    gReads.fetch_add(1, std::memory_order_acq_rel);
    return gNowNanoseconds.load(std::memory_order_acquire);
}

} // namespace

FakeClock::FakeClock(uint64_t startMicroseconds)
{
    // The start time is stored before the source is installed, so the first read already sees it.
    gNowNanoseconds.store(startMicroseconds * 1000, std::memory_order_release);
    YSetMonotonicClockSource(&fakeNanoseconds);
}

FakeClock::~FakeClock()
{
    YSetMonotonicClockSource(nullptr);
}

uint64_t FakeClock::nowMicroseconds() const
{
    return gNowNanoseconds.load(std::memory_order_acquire) / 1000;
}

uint64_t FakeClock::reads() const
{
    return gReads.load(std::memory_order_acquire);
}

void FakeClock::advanceMicroseconds(uint64_t microseconds)
{
    gNowNanoseconds.fetch_add(microseconds * 1000, std::memory_order_acq_rel);
    // This comes after the new time is stored, so code that reads the clock in response sees it.
    YMonotonicClockDidAdvance();
}

void FakeClock::advanceSeconds(double seconds)
{
    if (seconds > 0) advanceMicroseconds(static_cast<uint64_t>(std::llround(seconds * 1e6)));
}

} // namespace halvane::test
