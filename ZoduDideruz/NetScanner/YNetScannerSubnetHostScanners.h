#pragma once
// The host scanners a subnet scan runs (ping, NetBIOS names, ports and Apple Remote Desktop) and
// which of them are still at work. Not locked: the scanner's mutex guards it.

#include "RizuDuvadudova/YSmartPtr.h"
#include "ZoduDideruz/NetScanner/YNetScannerIPRange.h"
#include "ZoduDideruz/NetScanner/YNetScannerPort.h"

#include <vector>

class YNetScannerSubnetHostScanners {
public:
    // The scanner started and at work, or none (it could not start or was not asked for).
    void setICMP(YNetScannerIPRange* scanner);
    void setNetBIOS(YNetScannerIPRange* scanner);
    void setPort(YNetScannerPort* scanner);
    void setARD(YNetScannerIPRange* scanner);

    bool isOurs(YNetScannerIPRange* scanner) const;
    // The ping or the name scanner ended.
    void discoveryEnded(YNetScannerIPRange* scanner);
    // The port or the Apple Remote Desktop scanner ended.
    void probingEnded(YNetScannerIPRange* scanner);
    // The ping or the name scanner is at work: records may still become alive or named.
    bool discoveryRunning() const { return icmpRunning_ || netbiosRunning_; }
    // A scanner the scan waits for is at work (the Apple Remote Desktop one is not waited for).
    bool awaited() const { return icmpRunning_ || netbiosRunning_ || portRunning_; }
    YNetScannerPort* port() const { return portScanner_; }

    // None is at work any more; the scanners stay known.
    void clearRunning();
    // Those there are, in the order ping, names, ports, Apple Remote Desktop.
    std::vector<YSmartPtr<YNetScannerIPRange>> all() const;
    // Forgets them all.
    void clear();

private:
    YSmartPtr<YNetScannerIPRange> icmpScanner_;
    YSmartPtr<YNetScannerIPRange> netbiosScanner_;
    YSmartPtr<YNetScannerPort> portScanner_;
    YSmartPtr<YNetScannerIPRange> ardScanner_;
    bool icmpRunning_ = false;
    bool netbiosRunning_ = false;
    bool portRunning_ = false;
    bool ardRunning_ = false;
};
