/*
 * Draws bytes from a process-wide replacement function when one is set, otherwise from
 * crypto_nonce; the atomic pointer lets threads draw while it is being changed.
 */
#include "RDP/portability/sspi/SspiRandom.h"

#include "RDP/encoding/Crypto.h"

#include <atomic>

namespace {

std::atomic<SspiRandomSource>& source()
{
    static std::atomic<SspiRandomSource> current{nullptr};
    return current;
}

} // namespace

bool sspi_random(uint8_t* bytes, size_t length)
{
    if (SspiRandomSource fixed = source().load()) return fixed(bytes, length);
    return crypto_nonce(bytes, length) != 0;
}

void sspi_set_random_source(SspiRandomSource fixed)
{
    source().store(fixed);
}
