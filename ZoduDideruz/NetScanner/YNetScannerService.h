#pragma once
// One service of a found server and the state of the probe that confirms it on an open TCP
// port. The port scanner opens the connection, stores it here, sets the state to connected and
// then polls until the probe has finished; each poll does at most one read or write on the
// non-blocking connection, so one thread drives many probes. This class is the plain port
// (kind 2: an accepted connection is the whole test) and the banner probe its subclasses use.
//
// Kinds: 0 RFB, 1 SSH, 2 plain TCP port, 3 Apple Remote Desktop, 4 Intel AMT, 5 the agent
// (announced only). The probe takes no lock: its scanner's worker drives it, and other threads
// read it only after the scanner has reported it.

#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"
#include "ZoduDideruz/Sockets/YSocket.h"

#include <atomic>
#include <cstdint>

class YNetScannerService : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    enum Kind : int32_t { kRFB = 0, kSSH = 1, kPlainPort = 2, kARD = 3, kAMT = 4, kAgent = 5 };
    enum State : int32_t {
        kNotConnected = 0,
        kConnecting = 1,
        kConnected = 2,
        kSending = 3,
        kReading = 4,
        kFinished = 5,
        kClosed = 6,
    };

    // A new service of the class for the kind (RFB takes the version), in state 0.
    static YSmartPtr<YNetScannerService> create(int32_t kind, int64_t port, bool valid, int32_t major = 0,
                                                int32_t minor = 0);

    YNetScannerService(int32_t kind, int64_t port, bool valid);
    void* cast(YClassName name) const override;
    // "[YNetScannerService <peer address> proto <kind> valid <0|1>]".
    YSmartPtr<YString> description() const override;

    // Total bytes the probe reads.
    virtual int32_t expectedLength() const;
    // Whether the bytes read are the expected banner.
    virtual bool validate();
    // One step of the probe; the timeout is the longest silence allowed since lastActivity.
    // True when the step made progress.
    virtual bool poll(double timeout);

    YSmartPtr<YSocket> connection() const { return connection_; }
    void setConnection(YSocket* connection) { connection_ = connection; }
    // The state may be watched from other threads while the probe runs.
    int32_t state() const { return state_.load(std::memory_order_acquire); }
    void setState(int32_t state) { state_.store(state, std::memory_order_release); }
    int32_t kind() const { return kind_; }
    int64_t port() const { return port_; }
    YSmartPtr<YMutableData> received() const { return received_; }
    double lastActivity() const { return lastActivity_; }
    void setLastActivity(double seconds) { lastActivity_ = seconds; }
    // Read by the ping's reports on another thread while the probe runs, as the state is; the
    // probe's findings (versions, names) are written before it.
    bool isValid() const { return valid_.load(std::memory_order_acquire); }
    void setValid(bool valid) { valid_.store(valid, std::memory_order_release); }

    YSmartPtr<YString> serviceName() const { return serviceName_; }
    void setServiceName(const YString* name) { serviceName_ = const_cast<YString*>(name); }
    YSmartPtr<YString> serviceDomain() const { return serviceDomain_; }
    void setServiceDomain(const YString* domain) { serviceDomain_ = const_cast<YString*>(domain); }
    YSmartPtr<YString> serviceType() const { return serviceType_; }
    void setServiceType(const YString* type) { serviceType_ = const_cast<YString*>(type); }
    YSmartPtr<YDictionary> txtRecord() const { return txtRecord_; }
    void setTXTRecord(const YDictionary* record) { txtRecord_ = const_cast<YDictionary*>(record); }

protected:
    // The peer endpoint's text for messages ("(null)" without a connection).
    YSmartPtr<YString> peerText() const;
    // The silence since lastActivity exceeds the timeout: logs it and finishes the probe.
    bool finishWhenSilent(const char* tag, double now, double timeout);

private:
    YSmartPtr<YSocket> connection_;
    std::atomic<int32_t> state_{kNotConnected};
    int32_t kind_;
    int64_t port_;
    YSmartPtr<YMutableData> received_;
    double lastActivity_ = 0;
    std::atomic<bool> valid_;
    YSmartPtr<YString> serviceName_;
    YSmartPtr<YString> serviceDomain_;
    YSmartPtr<YString> serviceType_;
    YSmartPtr<YDictionary> txtRecord_;
};
