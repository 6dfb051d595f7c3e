#pragma once
// Test streams of the HVP transport tests: an output that records each write (the bytes of every
// write, so packets can be told apart), whose writes can wait at a gate or fail, and a parser of
// the transport packets it received.

#include "RizuDuvadudova/Common/YReadByteBuffer.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "RizuDuvadudova/YResult.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class HVPTestOutput : public YOutputStream {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVPTestOutput(bool open = true, YResult failWith = kYResultOK) : open_(open), failWith_(failWith) {}

    YResult write(const void* bytes, uint64_t length) override
    {
        std::unique_lock<std::mutex> lock(gate_);
        ++writesStarted_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return open_ || closed_; });
        if (closed_) return kYResultCancelled;
        if (failWith_ < 0) return failWith_;
        const uint8_t* start = static_cast<const uint8_t*>(bytes);
        writes_.emplace_back(start, start + length);
        total_ += length;
        changed_.notify_all();
        return kYResultOK;
    }
    void cancel() override
    {
        std::lock_guard<std::mutex> lock(gate_);
        closed_ = true;
        changed_.notify_all();
    }
    void* cast(YClassName name) const override { return name == kClassName ? self() : YOutputStream::cast(name); }

    void open()
    {
        std::lock_guard<std::mutex> lock(gate_);
        open_ = true;
        changed_.notify_all();
    }
    // Until the condition on (writes started, bytes received) holds; false after 20 s.
    bool waitFor(const std::function<bool(int, uint64_t)>& done)
    {
        std::unique_lock<std::mutex> lock(gate_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return done(writesStarted_, total_); });
    }
    std::vector<std::vector<uint8_t>> writes()
    {
        std::lock_guard<std::mutex> lock(gate_);
        return writes_;
    }

private:
    std::mutex gate_;
    std::condition_variable changed_;
    bool open_;
    bool closed_ = false;
    YResult failWith_;
    int writesStarted_ = 0;
    uint64_t total_ = 0;
    std::vector<std::vector<uint8_t>> writes_;
};
inline const YClassName HVPTestOutput::kClassName = "HVPTestOutput";

struct HVPTestPacket {
    uint8_t type = 0;
    int64_t channel = 0;
    std::vector<uint8_t> payload;
};

// The transport packets of the bytes ([u8 type][varint channel][varint length][payload]); parsing
// stops at the first one that is not whole.
inline std::vector<HVPTestPacket> HVPTestPackets(const std::vector<uint8_t>& bytes)
{
    std::vector<HVPTestPacket> packets;
    YReadByteBuffer reader(bytes.data(), bytes.size());
    while (reader.remaining() > 0) {
        HVPTestPacket packet;
        packet.type = bytes[reader.position++];
        int64_t length = 0;
        if (reader.readVarInt(&packet.channel) < 0 || reader.readVarInt(&length) < 0 || length < 0 ||
            uint64_t(length) > reader.remaining())
            break;
        packet.payload.assign(bytes.begin() + int64_t(reader.position), bytes.begin() + int64_t(reader.position) + length);
        reader.position += uint64_t(length);
        packets.push_back(std::move(packet));
    }
    return packets;
}

#include "RizuDuvadudova/YMutableData.h"
#include "ZoduDideruz/Sockets/MMultichannelDest.h"
#include "ZoduDideruz/Sockets/MNetworkRateInfo.h"
#include "ZoduDideruz/Sockets/MStreamSocketInfo.h"
#include "ZoduDideruz/Sockets/YSocket.h"

#include <map>

// A socket with no descriptor of its own, for test sockets that carry their bytes otherwise:
// every socket call fails.
class HVPTestSocketBase : public YSocket {
public:
    YResult bind(const YSocketEndpoint*) override { return kYResultFail; }
    YResult connect(const YSocketEndpoint*) override { return kYResultFail; }
    YResult receiveFrom(void*, uint64_t, uint64_t*, YSmartPtr<YSocketEndpoint>*) override { return kYResultFail; }
    YResult sendTo(const void*, uint64_t, uint64_t*, const YSocketEndpoint*) override { return kYResultFail; }
    YResult waitForConnect(double) override { return kYResultFail; }
    YResult pollReadWithTimeout(double) override { return kYResultFail; }
    YResult pollWriteWithTimeout(double) override { return kYResultFail; }
    YResult waitReadableOrWritable(bool*, bool*, double) override { return kYResultFail; }
    YSmartPtr<YSocketEndpoint> localEndpoint() const override { return nullptr; }
    YSmartPtr<YSocketEndpoint> peerEndpoint() const override { return nullptr; }
    void close() override {}
    int32_t descriptor() const override { return -1; }
};

// A socket that carries channels itself, as the UDP transport's does: each channel is an
// HVPTestOutput, and it reports a fixed rate.
class HVPTestChannelSocket : public HVPTestSocketBase, public MMultichannelDest, public MNetworkRateInfo {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    using YSocket::className;
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        if (name == MMultichannelDest::kClassName) return static_cast<MMultichannelDest*>(const_cast<HVPTestChannelSocket*>(this));
        if (name == MNetworkRateInfo::kClassName) return static_cast<MNetworkRateInfo*>(const_cast<HVPTestChannelSocket*>(this));
        return HVPTestSocketBase::cast(name);
    }

    YSmartPtr<YOutputStream> destStreamForChannel(uint8_t channel) override { return channel_(channel); }
    YSmartPtr<HVPTestOutput> channel_(uint8_t channel)
    {
        std::lock_guard<std::mutex> lock(mutex);
        YSmartPtr<HVPTestOutput>& stream = channels[channel];
        if (!stream) stream = YMake<HVPTestOutput>();
        return stream;
    }
    YResult writeMessage(uint16_t, const void*, uint64_t, double) override { return kYResultFail; }
    YNetworkRateInfo rateInfo() override { return YNetworkRateInfo{7, 8, 9, 10}; }


    std::mutex mutex;
    std::map<uint8_t, YSmartPtr<HVPTestOutput>> channels;
};
inline const YClassName HVPTestChannelSocket::kClassName = "HVPTestChannelSocket";

// An output stream that names a socket beneath it.
class HVPTestSocketOutput : public HVPTestOutput, public MStreamSocketInfo {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    explicit HVPTestSocketOutput(YSocket* socket) : socket_(socket) {}
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        if (name == MStreamSocketInfo::kClassName) return static_cast<MStreamSocketInfo*>(const_cast<HVPTestSocketOutput*>(this));
        return HVPTestOutput::cast(name);
    }
    using HVPTestOutput::className;
    YSmartPtr<YSocket> socket() const override { return socket_; }

private:
    YSmartPtr<YSocket> socket_;
};
inline const YClassName HVPTestSocketOutput::kClassName = "HVPTestSocketOutput";
