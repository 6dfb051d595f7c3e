#pragma once
// Test helper: a file client whose channel stream is a buffer the test reads, and whose
// transport backlog (for flow control) the test sets.

#include "Engine/HVP/Client/FileClient/HVPFileClient.h"
#include "RizuDuvadudova/YDataOutputStream.h"
#include "RizuDuvadudova/YMutableData.h"
#include "Tests/Support/ExternalCommand.h"

#include <atomic>
#include <string>
#include <vector>

namespace hvpft_test {

// A transport's measure whose backlog the test sets; it counts how often it was asked.
class BacklogRateInfo : public YObject, public MNetworkRateInfo {
    Y_IMPLEMENTS_INTERFACES()
public:
    void* cast(YClassName name) const override
    {
        if (name == MNetworkRateInfo::kClassName)
            return const_cast<MNetworkRateInfo*>(static_cast<const MNetworkRateInfo*>(this));
        return YObject::cast(name);
    }
    YNetworkRateInfo rateInfo() override
    {
        ++asked;
        YNetworkRateInfo info;
        info.bytesWaiting = waiting.load();
        return info;
    }
    std::atomic<int64_t> waiting{0};
    std::atomic<uint64_t> asked{0};
};

class LoopbackFileClient : public HVPFileClient {
public:
    LoopbackFileClient()
    {
        sent_ = YMutableData::data();
        channelStream_ = YMake<YDataOutputStream>(sent_.get());
        backlog = YMake<BacklogRateInfo>();
        rateInfo_ = YSmartPtr<MNetworkRateInfo>(static_cast<MNetworkRateInfo*>(backlog.get()));
    }
    // The messages sent since the last call, without their length prefixes, in hex.
    std::vector<std::string> takeSent()
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        std::vector<std::string> messages;
        YReadByteBuffer reader(sent_->bytes(), sent_->length());
        int64_t length = 0;
        while (reader.remaining() > 0 && reader.readVarInt(&length) == 0 && length >= 0 &&
               static_cast<uint64_t>(length) <= reader.remaining()) {
            messages.push_back(halvane::test::hex(reader.bytes + reader.position, static_cast<size_t>(length)));
            reader.position += static_cast<uint64_t>(length);
        }
        sent_->setLength(0);
        return messages;
    }

    YSmartPtr<BacklogRateInfo> backlog;

private:
    YSmartPtr<YMutableData> sent_;
};

} // namespace hvpft_test
