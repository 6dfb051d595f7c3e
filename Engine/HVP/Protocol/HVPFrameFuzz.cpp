// Cuts frames from arbitrary bytes in both framings and decodes each body as every core record:
// whatever is cut lies inside the input, and a record that decodes writes back and decodes again.
#include "Engine/HVP/Protocol/HVP.h"
#include "Engine/HVP/Protocol/HVPFrame.h"

#include "RizuDuvadudova/Common/YReadByteBuffer.h"
#include "RizuDuvadudova/Common/YWriteByteBuffer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// One record for each distinct decode and encode pair. Types that merely inherit a shared base,
// such as the client hello beside the server hello, are covered by their sibling; a record with
// its own coding needs an entry here.
std::vector<std::unique_ptr<HVPCoreRecord>> HVPFrameFuzzRecords()
{
    std::vector<std::unique_ptr<HVPCoreRecord>> records;
    records.push_back(std::make_unique<HVPC_ServerHello>());
    records.push_back(std::make_unique<HVPC_RelayRequest>());
    records.push_back(std::make_unique<HVPC_RelayReply>());
    records.push_back(std::make_unique<HVPC_EncryptionReply>());
    records.push_back(std::make_unique<HVPC_AuthRequest>());
    records.push_back(std::make_unique<HVPC_VirtualDispatcherReply>());
    records.push_back(std::make_unique<HVPC_AuthTypes>());
    records.push_back(std::make_unique<HVPC_AuthResponse>());
    records.push_back(std::make_unique<HVPC_AuthChallenge>());
    records.push_back(std::make_unique<HVPC_AuthResult>());
    records.push_back(std::make_unique<HVPC_ClientInfo>());
    records.push_back(std::make_unique<HVPC_ServerInfo>());
    records.push_back(std::make_unique<HVPC_SessionList>());
    records.push_back(std::make_unique<HVPC_SessionSelect>());
    records.push_back(std::make_unique<HVPC_SessionSelectResult>());
    records.push_back(std::make_unique<HVPC_ChannelOpen>());
    records.push_back(std::make_unique<HVPC_OpenConfirm>());
    records.push_back(std::make_unique<HVPC_RoundTripInfo>());
    records.push_back(std::make_unique<HVPC_ServerError>());
    return records;
}

void HVPFrameFuzzBody(const uint8_t* body, uint64_t length)
{
    // Built once and reused for later bodies and inputs, so decoders also run on records that
    // still hold earlier values.
    static std::vector<std::unique_ptr<HVPCoreRecord>> records = HVPFrameFuzzRecords();
    for (const auto& record : records) {
        YReadByteBuffer reader(body, length);
        // Refusing arbitrary bytes is a normal outcome; the traps are for broken promises after a
        // success.
        if (record->decode(&reader) < 0) continue;
        if (reader.position > length) __builtin_trap();
        YWriteByteBuffer again;
        if (record->encode(&again) < 0) continue;
        YReadByteBuffer second(again.bytes(), again.length());
        // Tests that the record's own output is accepted, not that the values are equal.
        if (record->decode(&second) < 0) __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (bool varint : {false, true}) {
        uint64_t offset = 0;
        HVPFrame frame;
        // Any result other than 0, incomplete included, ends this framing's pass.
        while (offset < size && HVPFrameCut(data + offset, size - offset, varint, &frame) == 0) {
            // A frame of zero bytes would keep the offset in place and loop forever.
            if (frame.frameLength == 0 || frame.frameLength > size - offset) __builtin_trap();
            // A body of no bytes may sit right at the end of the frame.
            if (frame.body < data + offset || frame.body + frame.bodyLength > data + offset + frame.frameLength)
                __builtin_trap();
            HVPFrameFuzzBody(frame.body, frame.bodyLength);
            offset += frame.frameLength;
        }
    }
    // Feeds the input in without a frame too, so the decoders are reached even when no valid
    // header leads it.
    HVPFrameFuzzBody(data, size);
    return 0;
}
