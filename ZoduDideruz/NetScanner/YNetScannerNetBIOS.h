#pragma once
// The NetBIOS name scanner: asks every record that has not answered yet for its names with the
// node status query (UDP port 137), in three cycles over the list. A record that answers is
// marked named, takes its computer name, its messenger name and the hardware address it reports,
// and is reported once. Requests go out at least 1 ms apart, one per 10 ms read wait while the
// network is quiet; after each cycle's requests the scanner waits for late answers, cycle n
// waiting n times the smoothed response time plus four mean deviations (2 to 60 s). Every
// spacing and wait is measured on the clock seam. One socket serves the whole run; stop closes
// it, so a stopped scanner is not started again.

#include "ZoduDideruz/NetScanner/YNetBIOSNodeStatus.h"
#include "ZoduDideruz/NetScanner/YNetScannerIPRange.h"
#include "ZoduDideruz/Sockets/YSocket.h"

class YNetScannerNetBIOS : public YNetScannerIPRange {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kPort = 137;
    static constexpr int32_t kCycles = 3;
    static constexpr double kSendSpacing = 0.001;
    static constexpr double kReadWait = 0.01;
    static constexpr double kSleepStep = 0.01;
    static constexpr size_t kReceiveCapacity = 1024;

    YNetScannerNetBIOS();
    ~YNetScannerNetBIOS() override;
    void* cast(YClassName name) const override;

    // Whether the socket could be made.
    bool isAvailable() override;
    void stop() override;

    // The whole seconds cycle n (1 to 3) waits: n times (smoothed + 4 * deviation), truncated,
    // held between 2 and 60.
    static int32_t cycleWaitSeconds(int32_t cycle, float smoothed, float deviation);

protected:
    void run() override;
    void workerCancelled() override;

private:
    // One pass of a cycle's sending: a read wait, then a reply or the next request. False when
    // the cycle's sending is over.
    bool sendingStep();
    // Reads one datagram; true when the send step may follow.
    bool receiveOne();
    void handleReply(const YNetBIOSNodeStatus& status, const YSocketEndpoint* sender);
    void sendNext();
    void updateEstimate(const YNetBIOSNodeStatus& status);
    // Sleeps in steps until the deadline of the clock seam; false when cancelled meanwhile.
    bool sleepUntil(double deadline);

    YSmartPtr<YSocket> socket_;
    uint8_t buffer_[kReceiveCapacity] = {};
    double startSecond_ = 0;
    float smoothed_ = 0.0f;
    float deviation_ = 0.75f;
    uint64_t cursor_ = 0;
    bool hasSent_ = false;
    double lastSend_ = 0;
    bool cycleDone_ = false;
};
