/*
 * Serves two sources that share no state: the C library's random() sequence, one per process and
 * moved on by each draw, and getrandom(), read in a loop until the buffer is full.
 */
#include "RizuDuvadudova/YRandom.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YResult.h"

#include <sys/random.h>
#include <sys/time.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

void YRandom::seedWithTime()
{
    timeval now{};
    gettimeofday(&now, nullptr);
    // Computed with 32-bit wrap-around, as the seed has always been.
    uint32_t seed = static_cast<uint32_t>(now.tv_sec) * 1000000u + static_cast<uint32_t>(now.tv_usec);
    srandom(seed);
}

void YRandom::setSeed(uint32_t seed) { srandom(seed); }

int64_t YRandom::pseudoRandom()
{
    static std::once_flag seeded;
    std::call_once(seeded, seedWithTime);
    return random();
}

YResult YRandom::fillRandomBytes(void* buffer, size_t length)
{
    // Tested before the pointer, so a null buffer with zero length succeeds.
    if (length == 0) return kYResultOK;
    if (!buffer) return kYResultInvalidArguments;
    auto* bytes = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < length) {
        ssize_t count = getrandom(bytes + done, length - done, 0);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            YLog("YRandom", nullptr, kYLogLevelDebug, "error reading system RNG, requested %llu, remains %llu.",
                 static_cast<unsigned long long>(length), static_cast<unsigned long long>(length - done));
            return kYResultFail;
        }
        // One call may return less than asked: of 33558528 bytes the first can give at most
        // 33554431, and the next pass asks for the remaining 4097.
        done += static_cast<size_t>(count);
    }
    return kYResultOK;
}
