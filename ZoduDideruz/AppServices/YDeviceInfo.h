#pragma once
// What machine this is: identifiers, operating system, processor, users, host names, power
// source and the program's version. One shared object serves the whole process; the platform
// registers its implementation under "YDeviceInfo". Every operation takes the object's
// recursive mutex, so the shared object can be asked from any thread.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>
#include <mutex>

class YDictionary;
class YMutableDictionary;

inline constexpr int32_t kYDeviceInfoOSTypeMac = 0;
inline constexpr int32_t kYDeviceInfoOSTypeLinux = 6;

class YDeviceInfo : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    // The class factory's shared instance (made on first request); null when none is registered.
    static YSmartPtr<YDeviceInfo> sharedInfo();

    // Family and identifier by OS type code; none and "unknown" for codes outside the table.
    static const char* familyNameOfOSType(int32_t type);
    static const char* identifierOfOSType(int32_t type);

    virtual YSmartPtr<YString> extraDescription();
    virtual YSmartPtr<YDictionary> extraInfo();
    YSmartPtr<YString> description() const override;
    virtual YSmartPtr<YMutableDictionary> infoDictionary();
    virtual YSmartPtr<YString> deviceUID() = 0;
    // Made on first use and kept in the settings store under "__ydeviceinfouidsw__".
    virtual YSmartPtr<YString> softwareDeviceUID();
    virtual void makeSoftwareDeviceUID();
    virtual YSmartPtr<YString> uniqueDeviceUID();
    virtual YSmartPtr<YString> serialNumber() = 0;
    virtual YSmartPtr<YString> model() = 0;
    virtual YSmartPtr<YString> localHostName();
    virtual YSmartPtr<YString> computerName();
    virtual YSmartPtr<YString> cpuModel();
    virtual int32_t logicalCPUCount() = 0;
    virtual int32_t logicalCoreCount();
    virtual int32_t physicalCoreCount();
    virtual int32_t cpuMHz() = 0;
    // Percent of one processor used by this process since the previous sample.
    virtual double cpuUsage();
    virtual int32_t osType() = 0;
    virtual void osVersion(int32_t* major, int32_t* minor, int32_t* patch) = 0;
    virtual YSmartPtr<YString> osFamilyName();
    virtual YSmartPtr<YString> osVersionString();
    virtual YSmartPtr<YString> osReleaseName();
    virtual YSmartPtr<YString> osEdition();
    virtual YSmartPtr<YString> osServicePack();
    virtual YSmartPtr<YString> osIdentifier();
    // macOS 10.6 to 10.15, in that order; false on any other system.
    virtual bool isMacOSAtLeast10_6() { return isMacOSAtLeast(6); }
    virtual bool isMacOSAtLeast10_7() { return isMacOSAtLeast(7); }
    virtual bool isMacOSAtLeast10_8() { return isMacOSAtLeast(8); }
    virtual bool isMacOSAtLeast10_9() { return isMacOSAtLeast(9); }
    virtual bool isMacOSAtLeast10_10() { return isMacOSAtLeast(10); }
    virtual bool isMacOSAtLeast10_11() { return isMacOSAtLeast(11); }
    virtual bool isMacOSAtLeast10_12() { return isMacOSAtLeast(12); }
    virtual bool isMacOSAtLeast10_13() { return isMacOSAtLeast(13); }
    virtual bool isMacOSAtLeast10_14() { return isMacOSAtLeast(14); }
    virtual bool isMacOSAtLeast10_15() { return isMacOSAtLeast(15); }
    // Checks kept for releases of platforms this program does not run on: never true here.
    virtual bool isOtherPlatformAtLeast1() { return false; }
    virtual bool isOtherPlatformAtLeast2() { return false; }
    virtual bool isOtherPlatformAtLeast3() { return false; }
    virtual bool isOtherPlatformAtLeast4() { return false; }
    virtual bool isOtherPlatformAtLeast5() { return false; }
    virtual bool isOtherPlatformAtLeast6() { return false; }
    virtual bool isOtherPlatformAtLeast7() { return false; }
    virtual int32_t cpuArchitecture();
    virtual YSmartPtr<YString> cpuArchitectureName();
    virtual YSmartPtr<YString> userName();
    virtual YSmartPtr<YString> fullUserName();
    // Outputs: has a battery, on external power, charge fraction (0 to 1), seconds to empty.
    // -7 when the platform has no answer at all; each output may be null.
    virtual YResult powerSourceState(bool* hasBattery, bool* externalPower, double* charge, double* secondsLeft);
    virtual YSmartPtr<YString> applicationVersion();

protected:
    YDeviceInfo() = default;
    std::recursive_mutex& mutex() const { return mutex_; }

private:
    bool isMacOSAtLeast(int32_t minor);

    mutable std::recursive_mutex mutex_;
};
