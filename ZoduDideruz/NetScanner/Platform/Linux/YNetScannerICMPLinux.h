#pragma once
// The ping scanner over an ICMP datagram socket. Records whose first address is not IPv4 are
// not pinged.

#include "ZoduDideruz/NetScanner/Platform/Linux/YICMPQueryLinux.h"
#include "ZoduDideruz/NetScanner/YNetScannerICMP.h"

class YNetScannerICMPLinux : public YNetScannerICMP {
    Y_DECLARE_CLASS_NAME()
public:
    static void registerClass();

    YNetScannerICMPLinux();
    void* cast(YClassName name) const override;

    // Whether the system lets this process open an ICMP datagram socket.
    bool isAvailable() override;

protected:
    void run() override;

private:
    static YObject* create();
    struct Pass {
        bool pending = false;
        bool progress = false;
    };
    void requestEcho(YNetScannerServer* server, Pass& pass);
    // Reads one answer, if any; true when a record became alive.
    bool takeReply();

    YSmartPtr<YICMPQueryLinux> query_;
};
