#include "ZoduDideruz/NetScanner/YNetScannerSubnetHostScanners.h"

void YNetScannerSubnetHostScanners::setICMP(YNetScannerIPRange* scanner)
{
    icmpScanner_ = scanner;
    icmpRunning_ = scanner != nullptr;
}

void YNetScannerSubnetHostScanners::setNetBIOS(YNetScannerIPRange* scanner)
{
    netbiosScanner_ = scanner;
    netbiosRunning_ = scanner != nullptr;
}

void YNetScannerSubnetHostScanners::setPort(YNetScannerPort* scanner)
{
    portScanner_ = scanner;
    portRunning_ = scanner != nullptr;
}

void YNetScannerSubnetHostScanners::setARD(YNetScannerIPRange* scanner)
{
    ardScanner_ = scanner;
    ardRunning_ = scanner != nullptr;
}

bool YNetScannerSubnetHostScanners::isOurs(YNetScannerIPRange* scanner) const
{
    return scanner &&
           (scanner == icmpScanner_ || scanner == netbiosScanner_ ||
            scanner == static_cast<YNetScannerIPRange*>(portScanner_.get()) || scanner == ardScanner_);
}

void YNetScannerSubnetHostScanners::discoveryEnded(YNetScannerIPRange* scanner)
{
    if (scanner == icmpScanner_) icmpRunning_ = false;
    if (scanner == netbiosScanner_) netbiosRunning_ = false;
}

void YNetScannerSubnetHostScanners::probingEnded(YNetScannerIPRange* scanner)
{
    if (scanner == static_cast<YNetScannerIPRange*>(portScanner_.get())) portRunning_ = false;
    if (scanner == ardScanner_) ardRunning_ = false;
}

void YNetScannerSubnetHostScanners::clearRunning()
{
    icmpRunning_ = netbiosRunning_ = portRunning_ = ardRunning_ = false;
}

std::vector<YSmartPtr<YNetScannerIPRange>> YNetScannerSubnetHostScanners::all() const
{
    std::vector<YSmartPtr<YNetScannerIPRange>> scanners;
    for (YSmartPtr<YNetScannerIPRange> scanner :
         {icmpScanner_, netbiosScanner_, YSmartPtr<YNetScannerIPRange>(portScanner_.get()), ardScanner_})
        if (scanner) scanners.push_back(scanner);
    return scanners;
}

void YNetScannerSubnetHostScanners::clear()
{
    icmpScanner_ = netbiosScanner_ = ardScanner_ = nullptr;
    portScanner_ = nullptr;
    clearRunning();
}
