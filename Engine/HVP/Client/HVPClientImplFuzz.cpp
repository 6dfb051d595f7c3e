// Feeds arbitrary control messages to the client core: in the login state the first byte
// chooses, as the transport source would hand them over (type, body), and then as the stream
// the synchronous hello and relay request read. Every message must end in a result or an
// error event, never read outside its body.
#include "Engine/HVP/Client/HVPClientImpl.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDataInputStream.h"
#include "RizuDuvadudova/YDataOutputStream.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <cstddef>
#include <cstdint>

namespace {

// A pick byte below 128 is reduced modulo these 14 entries, so half of the byte values name a
// message the client knows: 15 % 14 = 1 gives kHVPCAuthTypes. Bytes from 128 up are passed on as
// the raw type.
const uint32_t kHVPClientImplFuzzTypes[] = {
    kHVPCServerHello, kHVPCAuthTypes, kHVPCAuthChallenge, kHVPCAuthResult, kHVPCEncryptionStarted,
    kHVPCServerInfo, kHVPCSessionList, kHVPCSessionSelectResult, kHVPCOpenConfirm, kHVPCRoundTripInfo,
    kHVPCServerError, kHVPCRelayReply, kHVPCEncryptionReply, kHVPCVirtualDispatcherReply,
};

// With keyed set, the client gets a tunnel hub with a 16-byte stream key; otherwise the hub
// pointer is null. Output goes to a memory buffer.
YSmartPtr<HVPClientImpl> HVPClientImplFuzzClient(YInputStream* input, bool keyed)
{
    YSmartPtr<HVPClientImpl> client = YMake<HVPClientImpl>();
    YSmartPtr<HVHyperConnection> hub;
    if (keyed) {
        hub = YMake<HVHyperConnection>();
        hub->setMode(HVHyperConnection::kModeTunnel);
        hub->setStreamKey(YData::dataWithBytes("0123456789abcdef", 16).get());
    }
    client->setStreams(input, YMake<YDataOutputStream>(YMutableData::data().get()).get(), hub.get());
    return client;
}

// Byte 0 sets the state and bit 0 of byte 1 the hub; then come records of pick, two length bytes
// and body. A tail shorter than 3 bytes is ignored.
void HVPClientImplFuzzLogin(const uint8_t* data, size_t size)
{
    YSmartPtr<YData> none = YData::dataWithBytes(nullptr, 0);
    YSmartPtr<HVPClientImpl> client =
        HVPClientImplFuzzClient(YDataInputStream::inputStreamWithData(none.get()).get(), (data[1] & 1) != 0);
    client->connectAsync(101, nullptr);
    // Must follow connectAsync, which sets kHelloSent and would overwrite the chosen state.
    client->setStateForTesting(data[0] % 10);
    YSmartPtr<HVPClientAuthCredentials> credentials = YMake<HVPClientAuthCredentials>();
    credentials->type = 6;
    credentials->login = YStr("user");
    credentials->secret = YStr("secret");
    size_t at = 2;
    while (at + 3 <= size) {
        const uint8_t pick = data[at];
        const uint32_t type = pick < 128 ? kHVPClientImplFuzzTypes[pick % std::size(kHVPClientImplFuzzTypes)] : pick;
        // Little endian: bytes 02 01 mean 258. A length past the end is cut to what remains, and
        // since at never exceeds size, the subtraction cannot wrap.
        size_t length = size_t(data[at + 1]) | size_t(data[at + 2]) << 8;
        at += 3;
        if (length > size - at) length = size - at;
        client->handleMessage(type, data + at, length);
        at += length;
        // Plays the application's part, without which the login would wait in these two states.
        if (client->state() == HVPClientImpl::kAuthTypes) client->authenticate(credentials.get());
        if (client->state() == HVPClientImpl::kSessionListRequested) client->selectSession(nullptr);
    }
    client->cancel();
}

void HVPClientImplFuzzSynchronous(const uint8_t* data, size_t size)
{
    // The subtraction relies on the size check in LLVMFuzzerTestOneInput.
    YSmartPtr<YData> bytes = YData::dataWithBytes(data + 2, size - 2);
    YSmartPtr<HVPClientImpl> client =
        HVPClientImplFuzzClient(YDataInputStream::inputStreamWithData(bytes.get()).get(), (data[1] & 1) != 0);
    if (client->handshake(true) == kYResultOK) {
        YSmartPtr<YInputStream> input;
        YSmartPtr<YOutputStream> output;
        client->startRelay(5900, true, &input, &output);
    }
    client->cancel();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    HVPClientImplFuzzLogin(data, size);
    HVPClientImplFuzzSynchronous(data, size);
    return 0;
}
