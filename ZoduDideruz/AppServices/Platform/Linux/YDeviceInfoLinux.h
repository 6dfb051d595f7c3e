#pragma once
// The device information of a Linux machine: /etc/os-release, /etc/machine-id,
// /etc/machine-info, /proc/cpuinfo, DMI and the power supplies under /sys, the password
// database and the host name. The files are read below a root folder ("/" for the machine, a
// folder made by a test otherwise).

#include "ZoduDideruz/AppServices/YDeviceInfo.h"

#include <string>

class YDeviceInfoLinux : public YDeviceInfo {
    Y_DECLARE_CLASS_NAME()
public:
    explicit YDeviceInfoLinux(std::string root = "");
    void* cast(YClassName name) const override;
    static void registerClass();

    YSmartPtr<YString> deviceUID() override;
    YSmartPtr<YString> serialNumber() override;
    YSmartPtr<YString> model() override;
    YSmartPtr<YString> localHostName() override;
    YSmartPtr<YString> computerName() override;
    YSmartPtr<YString> cpuModel() override;
    int32_t logicalCPUCount() override;
    int32_t cpuMHz() override;
    // Processor time of the whole process (getrusage) over the monotonic clock.
    double cpuUsage() override;
    int32_t osType() override;
    void osVersion(int32_t* major, int32_t* minor, int32_t* patch) override;
    YSmartPtr<YString> osReleaseName() override;
    YSmartPtr<YString> userName() override;
    YSmartPtr<YString> fullUserName() override;
    YResult powerSourceState(bool* hasBattery, bool* externalPower, double* charge, double* secondsLeft) override;
    YSmartPtr<YString> applicationVersion() override;

    // The application identifier of the machine identifier given as 32 hex digits: HMAC-SHA256
    // keyed with its 16 bytes over the program's fixed id, cut to a version-4 UUID. Empty when
    // the text is not a machine identifier.
    static std::string applicationSpecificID(const std::string& machineID);

private:
    std::string path(const char* relative) const;
    void readOSRelease();
    void readCPUInfo();

    std::string root_;
    int32_t major_ = 0, minor_ = 0, patch_ = 0;
    std::string codename_;
    std::string cpuModel_;
    int32_t cpuMHz_ = 0;
    int32_t cpuCount_ = 0;
    std::string deviceUID_;
    double sampleCPUSeconds_ = -1.0;
    double sampleSeconds_ = -1.0;
};
