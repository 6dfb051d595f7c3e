// Fuzzes the dispatcher's frame reader: the input is the link's incoming bytes, read to their
// end with a listener on port 1 and a connect to port 0 waiting, so requests, accepts, data and
// disconnects all find a handle. Reading must end (the input's end fails every handle), never
// crash or read past a frame.

#include "ZoduDideruz/Sockets/YSocketDispatcherVirtual.h"
#include "ZoduDideruz/Sockets/YSocketVirtual.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDataInputStream.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YOutputStream.h"

#include <cstdint>

namespace {

void checkVirtualFrames(bool condition)
{
    if (!condition) __builtin_trap();
}

// Below the receive buffer of one handle, so no delivery waits for a reader.
constexpr size_t kVirtualFramesFuzzLimit = 65536;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kVirtualFramesFuzzLimit) return 0;
    YSmartPtr<YMutableData> written = YMutableData::data();
    auto dispatcher = YSocketDispatcherVirtual::dispatcherWithStreams(
        YDataInputStream::inputStreamWithData(YData::dataWithBytes(data, size)), YOutputStream::outputStreamWithData(written));
    auto listener = dispatcher->socketWithPort(1);
    checkVirtualFrames(listener && listener->listen(2) == 0);
    auto connecting = dispatcher->socket();
    checkVirtualFrames(connecting->connect(YSocketEndpoint::endpointWithIPv4(0, 0)) == kYResultSocketInProgress);
    dispatcher->readFrames();
    // Failed with the link, or closed by a disconnect before (a closed handle has left).
    const YVirtualSocketState state = connecting->socketHandle()->state();
    checkVirtualFrames(state == kYVirtualSocketStateFailed || state == kYVirtualSocketStateClosed);
    checkVirtualFrames(!dispatcher->socket());
    dispatcher->cancel();
    return 0;
}
