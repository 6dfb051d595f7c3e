/*
 * Answers questions about a Linux machine from files below a root folder and from system calls.
 * The constructor reads the release, processor and machine-id values once, so those answers stay
 * fixed for the object's life, while the product, host, user and power answers are fetched again
 * at each call. Text that can't be found becomes a null string and a number becomes 0, except
 * where a method has a fallback of its own. The processor usage keeps a sample between calls, so
 * its answer depends on when it was last asked.
 */
#include "ZoduDideruz/AppServices/Platform/Linux/YDeviceInfoLinux.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YTime.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <unistd.h>

const YClassName YDeviceInfoLinux::kClassName = "YDeviceInfoLinux";

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// The program's fixed id: the machine identifier is only ever published mixed with it.
const unsigned char kApplicationID[16] = {0x5c, 0x1e, 0x8a, 0x37, 0x02, 0xd4, 0x4b, 0x96,
                                          0xa1, 0x6f, 0x3e, 0x70, 0xc8, 0x25, 0x9b, 0x4d};

// Small files only (one line values, cpuinfo): the cap keeps a garbled or endless file harmless.
std::string readFile(const std::string& path, size_t limit = 1 << 20)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::string text(limit, '\0');
    // A file shorter than the limit sets the stream's fail bit here, but gcount still tells how
    // many bytes came in, and the resize cuts the zero padding. Reading up to the end, not by file
    // size, matters for /proc, whose files report a size of 0.
    in.read(text.data(), std::streamsize(limit));
    text.resize(size_t(in.gcount()));
    return text;
}

std::string trim(std::string text)
{
    size_t end = text.find_last_not_of(" \t\r\n");
    // Text of blanks alone leaves here, so the search for the first character below always finds
    // one.
    if (end == std::string::npos) return {};
    size_t begin = text.find_first_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

// The value of KEY=value in an os-release style file, quotes removed.
std::string shellValue(const std::string& text, const std::string& key)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // The "=" is part of the comparison, so VERSION does not match a VERSION_ID line. The key
        // must start the line, and the first match wins even when its value is empty.
        if (line.compare(0, key.size() + 1, key + "=") != 0) continue;
        std::string value = trim(line.substr(key.size() + 1));
        // The size check keeps a lone quote from being taken as both the opening and the closing
        // one.
        if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return {};
}

YSmartPtr<YString> stringOrNone(const std::string& text)
{
    // Absent and empty values look the same to callers: both are null.
    return text.empty() ? nullptr : YString::stringWithBytes(text.data(), text.size(), kYStringEncodingUTF8);
}

YObject* createYDeviceInfoLinux()
{
    // No root is passed, so an object made by the factory reads the machine's own files.
    return new YDeviceInfoLinux();
}

int32_t intValue(const std::string& text)
{
    // Parsing stops at the first character that isn't a digit, so "55%" gives 55. Zero, negative
    // numbers and anything from 1000000000 up give 0, which keeps the cast within int32_t.
    long value = std::strtol(text.c_str(), nullptr, 10);
    return value > 0 && value < 1000000000 ? int32_t(value) : 0;
}

} // namespace

YDeviceInfoLinux::YDeviceInfoLinux(std::string root) : root_(std::move(root))
{
    readOSRelease();
    readCPUInfo();
    long count = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf gives -1 on failure; callers then get one processor.
    cpuCount_ = count > 0 ? int32_t(count) : 1;
    std::string machineID = trim(readFile(path("/etc/machine-id"), 256));
    deviceUID_ = applicationSpecificID(machineID);
    if (deviceUID_.empty()) deviceUID_ = "__no_device_uid__";
}

void* YDeviceInfoLinux::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YDeviceInfo::cast(name);
}

void YDeviceInfoLinux::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YDeviceInfo::kClassName, &createYDeviceInfoLinux, 1);
}

std::string YDeviceInfoLinux::path(const char* relative) const
{
    // Plain joining: the argument has to begin with a slash, and an empty root leaves the absolute
    // path as it is.
    return root_ + relative;
}

void YDeviceInfoLinux::readOSRelease()
{
    std::string text = readFile(path("/etc/os-release"), 64 * 1024);
    if (text.empty()) text = readFile(path("/usr/lib/os-release"), 64 * 1024);
    std::string version = shellValue(text, "VERSION_ID");
    // Up to three dotted numbers are taken: "24.04.1" gives 24, 4, 1 and "12" gives 12, 0, 0. A
    // part that doesn't start with a digit ends the loop, and the remaining fields keep their 0.
    int32_t* parts[3] = {&major_, &minor_, &patch_};
    size_t at = 0;
    for (int32_t* part : parts) {
        if (at >= version.size() || !std::isdigit(static_cast<unsigned char>(version[at]))) break;
        size_t end = version.find('.', at);
        *part = intValue(version.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    codename_ = shellValue(text, "VERSION_CODENAME");
}

void YDeviceInfoLinux::readCPUInfo()
{
    std::istringstream lines(readFile(path("/proc/cpuinfo")));
    std::string line;
    // Stops as soon as both values are known, so the first processor listed decides and the blocks
    // of the others are not parsed.
    while (std::getline(lines, line) && (cpuModel_.empty() || cpuMHz_ == 0)) {
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string key = trim(line.substr(0, colon));
        std::string value = trim(line.substr(colon + 1));
        // The speed is rounded by adding 0.5 before the cast: 2400.600 becomes 2401. Text that
        // isn't a number gives 0, so a later "cpu MHz" line can still fill the field.
        if (key == "model name" && cpuModel_.empty()) cpuModel_ = value;
        else if (key == "cpu MHz" && cpuMHz_ == 0) cpuMHz_ = int32_t(std::strtod(value.c_str(), nullptr) + 0.5);
    }
    if (cpuMHz_ < 0 || cpuMHz_ > 1000000) cpuMHz_ = 0;
}

std::string YDeviceInfoLinux::applicationSpecificID(const std::string& machineID)
{
    if (machineID.size() != 32) return {};
    unsigned char key[16];
    for (size_t i = 0; i < 16; ++i) {
        char pair[3] = {machineID[2 * i], machineID[2 * i + 1], 0};
        // strtoul alone would accept a sign or a leading blank, so both characters are checked
        // first.
        if (!std::isxdigit(static_cast<unsigned char>(pair[0])) || !std::isxdigit(static_cast<unsigned char>(pair[1])))
            return {};
        key[i] = static_cast<unsigned char>(std::strtoul(pair, nullptr, 16));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key, sizeof(key), kApplicationID, sizeof(kApplicationID), digest, &length)) return {};
    // Only the first 16 of the 32 digest bytes are used. These two lines set the UUID version and
    // variant bits: 0x7a in byte 6 becomes 0x4a, and 0xff in byte 8 becomes 0xbf.
    digest[6] = (digest[6] & 0x0f) | 0x40;
    digest[8] = (digest[8] & 0x3f) | 0x80;
    // 32 hex digits, 4 hyphens and the closing zero make 37.
    char text[37];
    std::snprintf(text, sizeof(text), "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  digest[0], digest[1], digest[2], digest[3], digest[4], digest[5], digest[6], digest[7], digest[8],
                  digest[9], digest[10], digest[11], digest[12], digest[13], digest[14], digest[15]);
    return text;
}

YSmartPtr<YString> YDeviceInfoLinux::deviceUID()
{
    Lock lock(mutex());
    return stringOrNone(deviceUID_);
}

YSmartPtr<YString> YDeviceInfoLinux::serialNumber()
{
    Lock lock(mutex());
    // Readable by root only on most systems: none otherwise.
    return stringOrNone(trim(readFile(path("/sys/class/dmi/id/product_serial"), 4096)));
}

YSmartPtr<YString> YDeviceInfoLinux::model()
{
    Lock lock(mutex());
    std::string product = trim(readFile(path("/sys/class/dmi/id/product_name"), 4096));
    // Without a DMI product name the answer is the hardware name of the kernel, such as x86_64.
    if (product.empty()) {
        struct utsname names {};
        if (uname(&names) == 0) product = names.machine;
    }
    return stringOrNone(product);
}

YSmartPtr<YString> YDeviceInfoLinux::localHostName()
{
    Lock lock(mutex());
    // The zeroed buffer and the length of one less keep the name terminated even when it is cut.
    char name[256] = {};
    if (gethostname(name, sizeof(name) - 1) != 0 || !name[0]) return YString::stringWithUTF8String("<unknown>");
    return YString::stringWithUTF8String(name);
}

YSmartPtr<YString> YDeviceInfoLinux::computerName()
{
    Lock lock(mutex());
    std::string pretty = shellValue(readFile(path("/etc/machine-info"), 64 * 1024), "PRETTY_HOSTNAME");
    if (YSmartPtr<YString> name = stringOrNone(pretty)) return name;
    // localHostName() takes the same mutex again while it is held here, which works because the
    // mutex is recursive.
    return localHostName();
}

YSmartPtr<YString> YDeviceInfoLinux::cpuModel()
{
    Lock lock(mutex());
    return stringOrNone(cpuModel_);
}

int32_t YDeviceInfoLinux::logicalCPUCount()
{
    // Needs no lock: the field is written only during construction.
    return cpuCount_;
}

int32_t YDeviceInfoLinux::cpuMHz()
{
    return cpuMHz_;
}

double YDeviceInfoLinux::cpuUsage()
{
    Lock lock(mutex());
    struct rusage usage {};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0.0;
    double cpu = double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1000000.0 +
                 double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) / 1000000.0;
    double now = double(YMonotonicMicroseconds()) / 1000000.0;
    // The first call has nothing to compare with: it stores the sample and answers 0.
    if (sampleCPUSeconds_ < 0 || sampleSeconds_ < 0) {
        sampleCPUSeconds_ = cpu;
        sampleSeconds_ = now;
        return 0.0;
    }
    // Within a second of the sample the answer is 0 and the sample stays, so frequent calls don't
    // shorten the interval being measured.
    if (now - sampleSeconds_ < 1.0) return 0.0;
    // The share is of one processor: 3 seconds of processor time within 2 seconds give 150, so
    // several busy threads can pass 100.
    double percent = (cpu - sampleCPUSeconds_) * 100.0 / (now - sampleSeconds_);
    sampleCPUSeconds_ = cpu;
    sampleSeconds_ = now;
    return percent;
}

int32_t YDeviceInfoLinux::osType()
{
    return kYDeviceInfoOSTypeLinux;
}

void YDeviceInfoLinux::osVersion(int32_t* major, int32_t* minor, int32_t* patch)
{
    if (major) *major = major_;
    if (minor) *minor = minor_;
    if (patch) *patch = patch_;
}

YSmartPtr<YString> YDeviceInfoLinux::osReleaseName()
{
    return stringOrNone(codename_);
}

YSmartPtr<YString> YDeviceInfoLinux::userName()
{
    Lock lock(mutex());
    struct passwd* entry = getpwuid(geteuid());
    return entry && entry->pw_name ? stringOrNone(entry->pw_name) : nullptr;
}

YSmartPtr<YString> YDeviceInfoLinux::fullUserName()
{
    Lock lock(mutex());
    struct passwd* entry = getpwuid(geteuid());
    if (!entry || !entry->pw_gecos) return nullptr;
    std::string gecos = entry->pw_gecos;
    // The full name is the part before the first comma; without a comma find gives npos and the
    // whole field is taken.
    return stringOrNone(gecos.substr(0, gecos.find(',')));
}

YResult YDeviceInfoLinux::powerSourceState(bool* hasBattery, bool* externalPower, double* charge, double* secondsLeft)
{
    Lock lock(mutex());
    std::string folder = path("/sys/class/power_supply");
    DIR* directory = opendir(folder.c_str());
    // Leaves before any output is written, so the caller's values survive a machine without this
    // folder.
    if (!directory) return -1;
    bool battery = false, mains = false, charging = false;
    double fraction = 0.0, seconds = 0.0;
    while (struct dirent* entry = readdir(directory)) {
        if (entry->d_name[0] == '.') continue;
        std::string supply = folder + "/" + entry->d_name + "/";
        std::string type = trim(readFile(supply + "type", 256));
        if (type == "Mains") {
            // One online supply is enough, whatever the others say.
            mains = mains || trim(readFile(supply + "online", 256)) == "1";
        } else if (type == "Battery" && !battery) {
            battery = true;
            std::string status = trim(readFile(supply + "status", 256));
            // "Full" counts as being on external power, as "Charging" does. Only the first battery
            // that readdir returns is looked at.
            charging = status == "Charging" || status == "Full";
            int32_t capacity = intValue(trim(readFile(supply + "capacity", 256)));
            // An unreadable capacity and a capacity of 0 both leave the fraction at 0, and then
            // the caller's charge is not written below.
            if (capacity > 0) fraction = capacity > 100 ? 1.0 : capacity / 100.0;
            seconds = intValue(trim(readFile(supply + "time_to_empty_now", 256)));
        }
    }
    closedir(directory);
    if (hasBattery) *hasBattery = battery;
    // A machine without a battery is reported as externally powered even when no mains supply is
    // listed.
    if (externalPower) *externalPower = !battery || charging || mains;
    if (charge && battery && fraction > 0) *charge = fraction;
    if (secondsLeft) *secondsLeft = seconds;
    return kYResultOK;
}

YSmartPtr<YString> YDeviceInfoLinux::applicationVersion()
{
    return YString::stringWithUTF8String(HALVANE_APP_VERSION);
}
