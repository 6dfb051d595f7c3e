#pragma once
// The answering side of an HVP session through the hub for the HVP agent, which speaks one TCP
// stream. Relayed, the hub streams are that stream and are copied as they are. On the
// peer-to-peer path the streams are a YUDP socket's, which carries the session's channels
// itself: the side then stands where the agent's own network layer would. It passes the login
// frames of channel 0 as they are; from the client's StartTransport on it wraps each channel's
// bytes in the agent's transport packets, and from the agent's server information on it
// unwraps the agent's data packets onto the socket's channels (its control packets are the
// TCP transport's own and stay here). Given the stream key, it keys the socket as the agent
// answers the encryption request: reading at once (the client enciphers from that answer on),
// writing from the agent's next bytes (the answer itself crosses in the clear).

#include "Engine/HVP/HVPTestFraming.h"
#include "Engine/Hub/HubTestSupport.h"

#include "RizuDuvadudova/YData.h"
#include "ZoduDideruz/Sockets/MMultichannelSource.h"
#include "ZoduDideruz/Sockets/MStreamSocketInfo.h"
#include "ZoduDideruz/YUDP/YSocketYUDP.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hvp_session_test {

// Cuts one direction of the session: the frames of the login, then transport packets.
class HubBridgeFrames {
public:
    struct Frame {
        int64_t type = 0;
        std::vector<uint8_t> bytes;
    };
    void add(const uint8_t* bytes, size_t length) { pending_.insert(pending_.end(), bytes, bytes + length); }
    // The next whole frame from what was added; false while there is none.
    bool next(Frame* frame)
    {
        size_t end = 0;
        int64_t type = 0;
        if (!HVPTestFrameAt(pending_, first_, &type, &end)) return false;
        first_ = false;
        frame->type = type;
        frame->bytes.assign(pending_.begin(), pending_.begin() + ptrdiff_t(end));
        pending_.erase(pending_.begin(), pending_.begin() + ptrdiff_t(end));
        return true;
    }
    // What was added and no frame took (the start of the transport's bytes).
    std::vector<uint8_t> rest()
    {
        std::vector<uint8_t> out;
        out.swap(pending_);
        return out;
    }
    // A transport packet: [type][varint channel][varint time when bit 7 of the type is
    // set][varint length][payload]; false while there is no whole one.
    bool nextPacket(uint8_t* type, int64_t* channel, std::vector<uint8_t>* payload)
    {
        size_t at = 1;
        int64_t time = 0, length = 0;
        if (pending_.empty() || !HVPTestTakeVarint(pending_, &at, channel) || ((pending_[0] & 0x80) && !HVPTestTakeVarint(pending_, &at, &time)) ||
            !HVPTestTakeVarint(pending_, &at, &length) || length < 0 || pending_.size() - at < size_t(length))
            return false;
        *type = pending_[0] & 0x7F;
        payload->assign(pending_.begin() + ptrdiff_t(at), pending_.begin() + ptrdiff_t(at + size_t(length)));
        pending_.erase(pending_.begin(), pending_.begin() + ptrdiff_t(at + size_t(length)));
        return true;
    }

    // A data packet (type 0) of the channel.
    static std::vector<uint8_t> dataPacket(int64_t channel, const uint8_t* bytes, size_t length)
    {
        std::vector<uint8_t> packet{0};
        HVPTestPutVarint(&packet, channel);
        HVPTestPutVarint(&packet, int64_t(length));
        packet.insert(packet.end(), bytes, bytes + length);
        return packet;
    }

private:
    bool first_ = true;
    std::vector<uint8_t> pending_;
};

class HubBridge : public halvane::test::hub::HubAnsweringSide {
public:
    // The client's StartTransport and the agent's ServerInfo end the frames of each direction;
    // the agent's EncryptionStarted switches the stream key on.
    static constexpr int64_t kClientLastFrame = 10, kAgentLastFrame = 41, kEncryptionStarted = 19;

    HubBridge(const YArray* tunnels, int32_t serverPort, const std::string& token, const std::string& keyHex)
        : HubAnsweringSide(tunnels, serverPort, token)
    {
        std::vector<uint8_t> key;
        for (size_t i = 0; i + 1 < keyHex.size(); i += 2) key.push_back(uint8_t(std::stoi(keyHex.substr(i, 2), nullptr, 16)));
        if (!key.empty()) key_ = YData::dataWithBytes(key.data(), key.size());
    }
    ~HubBridge() override { stop(); }

    // Whether the peer-to-peer socket carried the session, and was keyed both ways.
    bool bridged() const { return bridged_; }
    bool keyed() const { return keyedReads_ && keyedWrites_; }

protected:
    void relay(YSmartPtr<YInputStream> in, YSmartPtr<YOutputStream> out, YSmartPtr<YInputStream> serverIn,
               YSmartPtr<YOutputStream> serverOut) override
    {
        MStreamSocketInfo* info = YCastPtr<MStreamSocketInfo>(in.get());
        YSmartPtr<YSocket> socket = info ? info->socket() : nullptr;
        YSmartPtr<YSocketYUDP> yudp(YCastPtr<YSocketYUDP>(socket.get()));
        if (!yudp) return HubAnsweringSide::relay(in, out, serverIn, serverOut);
        bridged_ = true;
        relays_.emplace_back([this, in, yudp, serverOut] { toAgent(in, yudp, serverOut); });
        relays_.emplace_back([this, yudp, serverIn] { toClient(serverIn, yudp); });
    }

private:
    // A wait for bytes that came to nothing (nothing there yet, or its time-out) is no end.
    static bool idle(YResult result) { return result == kYResultSocketEmpty || result == kYResultTimeout; }

    void toAgent(YSmartPtr<YInputStream> in, YSmartPtr<YSocketYUDP> yudp, YSmartPtr<YOutputStream> agent)
    {
        MMultichannelSource* source = YCastPtr<MMultichannelSource>(yudp.get());
        HubBridgeFrames frames;
        bool transport = false;
        uint8_t buffer[16384];
        while (!stopping_) {
            const YResult waited = in->waitForBytes(0.2);
            if (idle(waited)) continue;
            if (waited < 0) return;
            uint8_t channel = 0;
            uint64_t count = 0;
            const YResult read = source->readFromChannel(&channel, buffer, sizeof buffer, &count);
            if (idle(read)) continue;
            if (read < 0) return;
            if (transport) {
                const std::vector<uint8_t> packet = HubBridgeFrames::dataPacket(channel, buffer, count);
                if (agent->write(packet.data(), packet.size()) < 0) return;
                continue;
            }
            frames.add(buffer, count);
            HubBridgeFrames::Frame frame;
            while (!transport && frames.next(&frame)) {
                if (agent->write(frame.bytes.data(), frame.bytes.size()) < 0) return;
                transport = frame.type == kClientLastFrame;
            }
            if (transport) {
                const std::vector<uint8_t> rest = frames.rest();
                const std::vector<uint8_t> packet = HubBridgeFrames::dataPacket(0, rest.data(), rest.size());
                if (!rest.empty() && agent->write(packet.data(), packet.size()) < 0) return;
            }
        }
    }

    void toClient(YSmartPtr<YInputStream> agent, YSmartPtr<YSocketYUDP> yudp)
    {
        HubBridgeFrames frames;
        bool transport = false, keyNextWrite = false;
        uint8_t buffer[16384];
        const auto send = [&](int64_t channel, const std::vector<uint8_t>& bytes) {
            if (keyNextWrite) {
                keyedWrites_ = yudp->enableWriteEncryption(key_.get()) == 0;
                keyNextWrite = false;
            }
            YSmartPtr<YOutputStream> out = yudp->destStreamForChannel(uint8_t(channel));
            return out && out->write(bytes.data(), bytes.size()) >= 0;
        };
        while (!stopping_) {
            const YResult waited = agent->waitForBytes(0.2);
            if (idle(waited)) continue;
            if (waited < 0) return;
            uint64_t count = 0;
            const YResult read = agent->read(buffer, sizeof buffer, &count);
            frames.add(buffer, count);
            HubBridgeFrames::Frame frame;
            while (!transport && frames.next(&frame)) {
                const bool started = frame.type == kEncryptionStarted && key_;
                if (started) keyedReads_ = yudp->enableReadEncryption(key_.get()) == 0;
                if (!send(0, frame.bytes)) return;
                keyNextWrite = keyNextWrite || started;
                transport = frame.type == kAgentLastFrame;
            }
            uint8_t type = 0;
            int64_t channel = 0;
            std::vector<uint8_t> payload;
            while (transport && frames.nextPacket(&type, &channel, &payload))
                if (type == 0 && !send(channel, payload)) return;
            if (read < 0 && !idle(read)) return;
        }
    }

    YSmartPtr<YData> key_;
    std::atomic<bool> bridged_{false}, keyedReads_{false}, keyedWrites_{false};
};

} // namespace hvp_session_test
