#pragma once
// The acknowledgements a transport source owes the agent: after the agent's request (an interval
// in microseconds, or -1 for none) one goes out whenever that interval has passed since the
// last, carrying the channel bytes received so far and when the last of them came. Times are
// the source's clock in microseconds; the source's mutex guards it.

#include <cstdint>

class HVPTransportSrcAcks {
public:
    // The agent's request: every `interval` microseconds from `now`, or none for -1.
    void request(int64_t interval, int64_t now);
    bool isAnswering() const { return acking_ && interval_ > 0; }
    // Seconds until the next one is due, 0 when it is (only while answering).
    double secondsUntilDue(int64_t now) const;
    bool isDue(int64_t now) const { return isAnswering() && now - lastAck_ >= interval_; }
    void noteSent(int64_t now) { lastAck_ = now; }

    void noteData(uint64_t length, int64_t now);
    uint64_t receivedBytes() const { return receivedBytes_; }
    int64_t lastDataTime() const { return lastData_; }

private:
    bool acking_ = false;
    int64_t interval_ = 0;
    uint64_t receivedBytes_ = 0;
    int64_t lastData_ = 0;
    int64_t lastAck_ = 0;
};
