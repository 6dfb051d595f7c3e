#pragma once
// The port scanner: connects, without blocking, to every service port of every record and runs
// the service's probe on the open connection; a record is reported once per valid service. At
// most maxConnecting connections are open at once (from the connect until the service is
// closed); a connect that does not complete within connectTimeout seconds ends its service.
// With onlyAliveHosts the run waits until host discovery has finished and probes only records
// that answered a ping or a name query.

#include "ZoduDideruz/NetScanner/YNetScannerIPRange.h"

class YNetScannerPort : public YNetScannerIPRange {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kMaxConnecting = 10;
    static constexpr double kConnectTimeout = 5.0;
    static constexpr double kIdlePause = 0.01;

    explicit YNetScannerPort(bool onlyAliveHosts);
    void* cast(YClassName name) const override;

    // No more records will become alive or named.
    void setHostDiscoveryFinished();
    bool onlyAliveHosts() const { return onlyAliveHosts_; }

protected:
    void run() override;

private:
    struct Pass {
        bool pending = false;
        bool progress = false;
    };
    void scanServer(YNetScannerServer* server, Pass& pass);
    // One step of the service's state machine; true when it made progress.
    bool step(YNetScannerServer* server, YSocketAddress* address, YNetScannerService* service);
    bool connectService(YSocketAddress* address, YNetScannerService* service);
    bool checkConnect(YNetScannerService* service);
    void closeService(YNetScannerService* service);
    int32_t countOpenConnections() const;

    bool onlyAliveHosts_;
    bool hostDiscoveryFinished_ = false;
    int32_t maxConnecting_ = kMaxConnecting;
    double connectTimeout_ = kConnectTimeout;
    int32_t open_ = 0;
};
