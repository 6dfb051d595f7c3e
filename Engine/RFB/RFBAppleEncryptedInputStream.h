#pragma once
// Reads the packets an Apple Remote Desktop server sends once encryption is on (the format is in
// RFBAppleEncryptedPacket.h) and hands out their payloads as one byte stream. Each packet is
// decrypted in place with the cryptor's decrypting chain, which runs on from packet to packet,
// and checked against its SHA-1 digest, which covers the packet counter.
//
// read never blocks: while a packet is still arriving it keeps what came and answers -102, so
// the read-exactly loop of the base waits on the inner stream instead of spinning. Any malformed
// packet (a length that is no whole number of blocks, below 32 or above 32800 bytes; a payload
// length that does not fit; a wrong digest) fails the stream for good with -1: the chain
// position is lost, and the session ends the connection.
//
// Only the session thread reads; cancel may come from any thread.

#include "RizuDuvadudova/YInputStream.h"

#include <cstdint>
#include <memory>
#include <vector>

class RFBNetworkSource;
class YAESCryptorCBC;
class YSHA;

class RFBAppleEncryptedInputStream : public YInputStream {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kPlainBufferSize = 65600;

    // Over the inner stream and the cryptor (both retained). `pending` bytes, already taken from
    // the inner stream by whoever read it before, are read first.
    RFBAppleEncryptedInputStream(YInputStream* inner, YAESCryptorCBC* cryptor, const void* pending = nullptr,
                                 uint64_t pendingLength = 0);
    ~RFBAppleEncryptedInputStream() override;

    // From now on every byte the source reads is the payload of the encrypted packets the server
    // sends, decrypted with the cryptor (retained) by a stream of this class that replaces the
    // source's inner stream and reads the bytes the source already read ahead first. -5 for no
    // cryptor, -1 without an inner stream.
    static YResult startDecryption(RFBNetworkSource* source, YAESCryptorCBC* cryptor);
    void* cast(YClassName name) const override;

    // 0 with the count of payload bytes handed out; -102 while no payload byte is there; the
    // inner stream's failure; -1 once the stream has failed.
    YResult read(void* buffer, uint64_t length, uint64_t* count) override;
    // 0 at once when payload or read-ahead bytes wait; otherwise the inner stream's wait.
    YResult waitForBytes(double seconds) override;
    void cancel() override;
    YSmartPtr<MRunLoopSource> runLoopSource() override;

    YInputStream* innerStream() const { return inner_.get(); }

private:
    // Brings the packet in progress up to `wanted` bytes: 0 when there, -102 when the inner
    // stream has no more now, or its failure.
    YResult gather(int32_t wanted);
    // Takes one whole packet when it can: 0 when one was taken or some bytes came, -102 when
    // none did, a failure otherwise.
    YResult takePacket();
    YResult failWith(const char* text);
    uint64_t handOut(uint8_t* destination, uint64_t wanted);

    YSmartPtr<YInputStream> inner_;
    YSmartPtr<YSHA> digest_;
    YSmartPtr<YAESCryptorCBC> cryptor_;
    std::unique_ptr<uint8_t[]> packet_;
    int32_t packetGathered_ = 0;
    std::unique_ptr<uint8_t[]> plain_;
    int32_t plainLength_ = 0;
    uint32_t packetCounter_ = 0;
    std::vector<uint8_t> pending_;
    size_t pendingPosition_ = 0;
    bool failed_ = false;
};
