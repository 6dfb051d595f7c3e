// The Linux device information over fake roots made by the test, and over this machine with
// the system's own tools as second opinions.

#include "ZoduDideruz/AppServices/Platform/Linux/YDeviceInfoLinux.h"

#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/AppServices/Platform/Linux/YUserDefaultsFile.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ctime>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <thread>
#include <vector>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using halvane::test::runPython;
using halvane::test::trimmed;

std::string text(const YString* value)
{
    // Null gets a visible text, so a missing value can be compared like any other; the shell
    // commands below print the same word for an unset value.
    return value ? value->UTF8String() : "<none>";
}

std::string command(const std::string& line)
{
    std::string output;
    // The pipe is closed by pclose on each way out. The exit status isn't looked at, so a command
    // that fails shows only through its output, often an empty one.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(line.c_str(), "r"), pclose);
    if (!pipe) return output;
    char buffer[512];
    while (size_t read = fread(buffer, 1, sizeof(buffer), pipe.get())) output.append(buffer, read);
    return trimmed(output);
}

// A folder tree that stands in for the machine's root. Nothing is removed when the object goes, so
// two of them under the same test home see each other's files; a test that needs a fresh tree has
// to pick its own subfolder.
class FakeRoot {
public:
    FakeRoot() : root_(halvane::test::testHome() + "/root") { fs::create_directories(root_); }
    void write(const std::string& relative, const std::string& contents) const
    {
        // Joined as strings on purpose: with the path operator / an absolute right side such as
        // "/etc/os-release" would replace the root, and the test would write to the real machine.
        fs::path file = root_ + relative;
        fs::create_directories(file.parent_path());
        // The unnamed stream closes at the end of this statement, so the contents are on file
        // before the next line runs.
        std::ofstream(file) << contents;
    }
    const std::string& path() const { return root_; }

private:
    std::string root_;
};

std::string machineName()
{
    struct utsname names {};
    uname(&names);
    return names.machine;
}

bool hasKey(const YDictionary* info, const char* key)
{
    return info->objectForKey(YString::stringWithUTF8String(key).get()) != nullptr;
}

TEST(YDeviceInfoLinux, ReadsEachValueFromItsFileBelowTheRoot)
{
    FakeRoot root;
    // The quotes around 12 have to go, and the two absent parts count as 0, which gives 12.0.0.
    root.write("/etc/os-release", "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nVERSION_ID=\"12\"\n"
                                  "VERSION_CODENAME=bookworm\nID=debian\n");
    // Two processors with different values show that the first block is the one reported.
    root.write("/proc/cpuinfo", "processor\t: 0\nmodel name\t: Test CPU @ 2.40GHz\ncpu MHz\t\t: 2400.600\n\n"
                                "processor\t: 1\nmodel name\t: Other\ncpu MHz\t\t: 800.000\n");
    root.write("/sys/class/dmi/id/product_name", "Test Board 9000\n");
    root.write("/sys/class/dmi/id/product_serial", "SN-1234\n");
    root.write("/etc/machine-info", "PRETTY_HOSTNAME=\"Pat's desk\"\n");
    root.write("/etc/machine-id", "0123456789abcdef0123456789abcdef\n");
    // The object comes after the files because its constructor reads most of them; a release or
    // cpuinfo file written later would go unnoticed.
    YSmartPtr<YDeviceInfoLinux> info = YMake<YDeviceInfoLinux>(root.path());

    EXPECT_EQ(text(info->osVersionString().get()), "12.0.0");
    EXPECT_EQ(text(info->osReleaseName().get()), "bookworm");
    EXPECT_EQ(text(info->osFamilyName().get()), "Linux");
    EXPECT_EQ(text(info->osIdentifier().get()), "linux");
    EXPECT_EQ(text(info->model().get()), "Test Board 9000");
    EXPECT_EQ(text(info->serialNumber().get()), "SN-1234");
    EXPECT_EQ(text(info->cpuModel().get()), "Test CPU @ 2.40GHz");
    // 2400.600 is rounded to the nearest whole number, not cut.
    EXPECT_EQ(info->cpuMHz(), 2401);
    EXPECT_EQ(text(info->computerName().get()), "Pat's desk");

    YSmartPtr<YMutableDictionary> dictionary = info->infoDictionary();
    for (const char* key : {"model", "deviceuid", "serial", "os", "os_version", "os_name", "cpu_arch",
                            "cpu_logical_cores", "cpu_physical_cores", "cpu_model", "cpu_mhz"})
        EXPECT_TRUE(hasKey(dictionary.get(), key)) << key;
    // Linux has no edition to report, so the key must be left out of the dictionary.
    EXPECT_FALSE(hasKey(dictionary.get(), "os_edition"));

    std::string description = text(info->description().get());
    // The physical count is expected to equal the logical one here, which is why the same number
    // is used after both l: and p:.
    std::string expected = "Linux 12.0.0 Test Board 9000 cpus: Test CPU @ 2.40GHz " +
                           text(info->cpuArchitectureName().get()) + " l:" + std::to_string(info->logicalCPUCount()) +
                           " p:" + std::to_string(info->logicalCPUCount()) + " 2401 MHz s/n: SN-1234";
    // Only the beginning is compared, so the description may go on after the serial number.
    EXPECT_EQ(description.substr(0, expected.size()), expected);
}

TEST(YDeviceInfoLinux, MissingOrGarbledFilesGiveTheFallBacks)
{
    FakeRoot root;
    // Three ways to be unusable: a key with an empty value, a key without "=", and bytes that are
    // no entry at all.
    root.write("/etc/os-release", "VERSION_ID=\nVERSION_CODENAME\n\x01\x02garbage");
    // The first line has no colon and is skipped; the second has one, but "lots" reads as the
    // number 0.
    root.write("/proc/cpuinfo", "model name\ncpu MHz : lots\n");
    root.write("/etc/machine-id", "not-a-machine-id\n");
    // A root with garbled files and a root that doesn't exist must give the same answers.
    for (const std::string& base : {root.path(), root.path() + "/absent"}) {
        YSmartPtr<YDeviceInfoLinux> info = YMake<YDeviceInfoLinux>(base);
        EXPECT_EQ(text(info->osVersionString().get()), "0.0.0");
        EXPECT_EQ(info->osReleaseName(), nullptr);
        EXPECT_EQ(info->cpuModel(), nullptr);
        EXPECT_EQ(info->cpuMHz(), 0);
        EXPECT_EQ(info->serialNumber(), nullptr);
        // No product name exists below either root, so the model falls back to what uname reports.
        EXPECT_EQ(text(info->model().get()), machineName());
        EXPECT_EQ(text(info->deviceUID().get()), "__no_device_uid__");
        EXPECT_EQ(text(info->computerName().get()), text(info->localHostName().get()));
        YSmartPtr<YMutableDictionary> dictionary = info->infoDictionary();
        // An unknown value has its key left out, so readers of the dictionary never meet a speed
        // of 0 or an empty serial number here.
        EXPECT_FALSE(hasKey(dictionary.get(), "cpu_mhz"));
        EXPECT_FALSE(hasKey(dictionary.get(), "serial"));
        EXPECT_FALSE(hasKey(dictionary.get(), "cpu_model"));
        EXPECT_EQ(text(info->description().get()).find(" MHz"), std::string::npos);
        // Neither root has a power supply folder, so the call fails; all four outputs may be null.
        EXPECT_EQ(info->powerSourceState(nullptr, nullptr, nullptr, nullptr), -1);
        // These starting values differ from what a successful call without a battery would write,
        // so the check below proves that a failed call leaves them alone.
        bool battery = true, external = false;
        double charge = 0.25, secondsLeft = 42;
        EXPECT_EQ(info->powerSourceState(&battery, &external, &charge, &secondsLeft), -1);
        EXPECT_TRUE(battery && !external && charge == 0.25 && secondsLeft == 42);
    }
}

TEST(YDeviceInfoLinux, TheDeviceUIDIsTheApplicationSpecificHMACOfTheMachineID)
{
    const std::string machineID = "4b1c0f7e2d9a46b8a3c5e6f708192a3b";
    std::string ours = YDeviceInfoLinux::applicationSpecificID(machineID);
    // Python works the identifier out again with its own HMAC and UUID code. The app bytes repeat
    // the program's fixed id, so a change there has to be made here too, and it would give every
    // machine a new identifier.
    std::string script = "import hmac, hashlib, uuid\n"
                         "key = bytes.fromhex(\"" + machineID + "\")\n"
                         "app = bytes.fromhex(\"5c1e8a3702d44b96a16f3e70c8259b4d\")\n"
                         "d = hmac.new(key, app, hashlib.sha256).digest()[:16]\n"
                         "print(str(uuid.UUID(bytes=d, version=4)).upper())\n";
    EXPECT_EQ(ours, trimmed(runPython(script, {})));
    EXPECT_NE(ours, machineID);
    // 31 digits: one short of a machine identifier.
    EXPECT_EQ(YDeviceInfoLinux::applicationSpecificID("4b1c0f7e2d9a46b8a3c5e6f708192a3"), "");
    // The length is right, but "z" is not a hex digit.
    EXPECT_EQ(YDeviceInfoLinux::applicationSpecificID("zz1c0f7e2d9a46b8a3c5e6f708192a3b"), "");
}

TEST(YDeviceInfoLinux, OnThisMachineEachValueMatchesTheSystemsOwnTools)
{
    YSmartPtr<YDeviceInfo> shared = YDeviceInfo::sharedInfo();
    // The shared object is reached through the base class, so this also shows that the Linux class
    // is the one chosen for it.
    ASSERT_TRUE(shared && YCast<YDeviceInfoLinux>(shared));
    EXPECT_EQ(shared.get(), YDeviceInfo::sharedInfo().get());
    // 6 is the code of Linux, the same position that "Linux" has in the family table tested
    // further down.
    EXPECT_EQ(shared->osType(), 6);
    // Linux versions can be higher than 10, so these questions have to look at the system type as
    // well as at the numbers.
    EXPECT_FALSE(shared->isMacOSAtLeast10_6() || shared->isMacOSAtLeast10_7() || shared->isMacOSAtLeast10_8() ||
                 shared->isMacOSAtLeast10_9() || shared->isMacOSAtLeast10_10() || shared->isMacOSAtLeast10_11() ||
                 shared->isMacOSAtLeast10_12() || shared->isMacOSAtLeast10_13() || shared->isMacOSAtLeast10_14() ||
                 shared->isMacOSAtLeast10_15());
    EXPECT_FALSE(shared->isOtherPlatformAtLeast1() || shared->isOtherPlatformAtLeast2() ||
                 shared->isOtherPlatformAtLeast3() || shared->isOtherPlatformAtLeast4() ||
                 shared->isOtherPlatformAtLeast5() || shared->isOtherPlatformAtLeast6() ||
                 shared->isOtherPlatformAtLeast7());
    // nproc --all counts installed processors while the object counts those online, so the two
    // agree on a machine with none switched off.
    EXPECT_EQ(std::to_string(shared->logicalCPUCount()), command("nproc --all"));
    EXPECT_EQ(text(shared->localHostName().get()), command("hostname"));
    EXPECT_EQ(text(shared->cpuArchitectureName().get()), machineName() == "x86_64" ? "x86_64" : "Unknown");
    std::string version = command(". /etc/os-release && echo $VERSION_ID");
    // Pads the version to three parts: "12" becomes "12.0" here and "12.0.0" on the next line. The
    // second test is true when the first and the last dot are the same one.
    if (version.find('.') == std::string::npos) version += ".0";
    if (version.find('.') == version.rfind('.')) version += ".0";
    EXPECT_EQ(text(shared->osVersionString().get()), version);
    EXPECT_EQ(text(shared->osReleaseName().get()), command(". /etc/os-release && echo ${VERSION_CODENAME:-'<none>'}"));
    std::string passwd = command("getent passwd $(id -u)");
    EXPECT_EQ(text(shared->userName().get()), passwd.substr(0, passwd.find(':')));
    // Field 5 of the password entry, up to its first comma, is the full name; an empty one is
    // expected as null.
    std::string gecos = command("getent passwd $(id -u) | cut -d: -f5 | cut -d, -f1");
    EXPECT_EQ(text(shared->fullUserName().get()), gecos.empty() ? "<none>" : gecos);
    std::string model = command("grep -m1 '^model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'");
    EXPECT_EQ(text(shared->cpuModel().get()), model.empty() ? "<none>" : model);
    EXPECT_EQ(text(shared->applicationVersion().get()), HALVANE_APP_VERSION);
    std::string uid = text(shared->deviceUID().get());
    // The raw machine identifier must not be handed out as the device identifier.
    EXPECT_NE(uid, command("cat /etc/machine-id 2>/dev/null"));
    // A second object, made directly, gives the same identifier, since it is worked out from the
    // machine-id file and not drawn at random.
    EXPECT_EQ(uid, text(YMake<YDeviceInfoLinux>()->deviceUID().get()));
}

TEST(YDeviceInfoLinux, TheSoftwareDeviceUIDIsMadeOnceAndKeptInTheSettings)
{
    YSmartPtr<YDeviceInfo> info = YDeviceInfo::sharedInfo();
    YSmartPtr<YAppSettings> settings = YAppSettings::sharedSettings();
    ASSERT_TRUE(info && settings);
    YSmartPtr<YString> key = YString::stringWithUTF8String("__ydeviceinfouidsw__");
    // A value left by an earlier run would hide whether one is made, so the key is removed first.
    settings->removeObjectForKey(key.get());
    std::string first = text(info->softwareDeviceUID().get());
    // 32 hex digits and 4 hyphens; the loop checks the hyphens at 8, 13, 18 and 23 and capital
    // digits elsewhere.
    ASSERT_EQ(first.size(), 36u);
    for (size_t i = 0; i < first.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) EXPECT_EQ(first[i], '-');
        else EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(first[i])) && !std::islower(first[i])) << first;
    }
    EXPECT_EQ(text(info->softwareDeviceUID().get()), first);
    EXPECT_EQ(text(info->uniqueDeviceUID().get()), first);
    EXPECT_EQ(text(YAppSettings::stringForKey(settings.get(), key.get()).get()), first);
    // A new process reads it from the settings file.
    std::string file = text(YUserDefaultsFile::standardDefaults()->path().get());
    std::string script = "import plistlib\nprint(plistlib.load(open(\"" + file + "\", \"rb\"))[\"__ydeviceinfouidsw__\"])\n";
    // Python reads the property list from the file itself, so a value held only in memory would
    // not pass.
    EXPECT_EQ(trimmed(runPython(script, {})), first);
    // With the stored value gone the next call has to make another one, which shows that nothing
    // else keeps the old one alive.
    settings->removeObjectForKey(key.get());
    EXPECT_NE(text(info->softwareDeviceUID().get()), first);
}

// Threads ask for the software device UID while the shared objects are made and the settings
// folder has to be made again: the settings file is never locked while the class factory is asked
// for something (the factory holds its lock while it makes the shared store, which reads the file).
TEST(YDeviceInfoLinux, TheSoftwareDeviceUIDIsMadeFromAnyThread)
{
    YSmartPtr<YDeviceInfo> info = YDeviceInfo::sharedInfo();
    ASSERT_TRUE(info && YAppSettings::sharedSettings());
    fs::path folder = fs::path(text(YUserDefaultsFile::standardDefaults()->path().get())).parent_path();
    std::error_code ignored;
    // With the folder gone, storing an identifier has to create it again while several threads are
    // asking at once.
    fs::remove_all(folder, ignored);
    std::vector<std::thread> threads;
    // Each thread writes only its own element, and the vector keeps its size while they run, so
    // the answers need no lock.
    std::vector<std::string> answers(4);
    for (size_t t = 0; t < answers.size(); ++t)
        threads.emplace_back([&info, &answers, t] {
            // Making and reading are separate calls, so another thread may make an identifier
            // between them. The check at the end therefore asks for a complete identifier from
            // each thread, not for the same one.
            for (int round = 0; round < 5; ++round) {
                info->makeSoftwareDeviceUID();
                answers[t] = text(info->softwareDeviceUID().get());
            }
        });
    for (std::thread& thread : threads) thread.join();
    for (const std::string& answer : answers) EXPECT_EQ(answer.size(), 36u) << answer;
    // The file can exist only if its folder was made again after the removal above.
    EXPECT_TRUE(fs::exists(folder / "settings.plist"));
}

TEST(YDeviceInfoLinux, PowerSourcesComeFromThePowerSupplyClass)
{
    struct Supply {
        const char* name;
        const char* type;
        const char* status;   // battery status, or mains "online"
        const char* capacity; // percent
        const char* secondsLeft;
    };
    struct Case {
        std::vector<Supply> supplies;
        bool battery, external;
        double charge, secondsLeft;
    };
    // A charge of -1 means that the output was not written: it is the value the variable starts
    // with below. In the third case the battery is discharging, yet the online mains supply alone
    // makes the power external.
    const Case cases[] = {
        {{{"BAT0", "Battery", "Discharging", "55", "5400"}}, true, false, 0.55, 5400},
        {{{"BAT0", "Battery", "Charging", "80", "0"}}, true, true, 0.80, 0},
        {{{"BAT0", "Battery", "Discharging", "40", "600"}, {"AC", "Mains", "1", "", ""}}, true, true, 0.40, 600},
        {{{"AC", "Mains", "1", "", ""}}, false, true, -1, 0},
        {{}, false, true, -1, 0},
    };
    int index = 0;
    for (const Case& c : cases) {
        FakeRoot root;
        // Each case has its own numbered folder, because supplies written by the case before would
        // still be there.
        std::string base = "/case" + std::to_string(index++) + "/sys/class/power_supply/";
        // Made even for the case without supplies: an empty folder is a machine without a battery,
        // while a missing one would be a failure.
        fs::create_directories(root.path() + base);
        for (const Supply& supply : c.supplies) {
            std::string folder = base + supply.name + "/";
            root.write(folder + "type", std::string(supply.type) + "\n");
            // A mains supply has just its "online" file, so the battery files are skipped.
            if (std::string(supply.type) == "Mains") {
                root.write(folder + "online", std::string(supply.status) + "\n");
                continue;
            }
            root.write(folder + "status", std::string(supply.status) + "\n");
            root.write(folder + "capacity", std::string(supply.capacity) + "\n");
            root.write(folder + "time_to_empty_now", std::string(supply.secondsLeft) + "\n");
        }
        // The root ends before "/sys", so the first case uses "/case0" below the fake root.
        YSmartPtr<YDeviceInfoLinux> info = YMake<YDeviceInfoLinux>(root.path() + base.substr(0, base.find("/sys")));
        // Both flags start as the opposite of what is expected, so a flag that isn't written fails
        // the case.
        bool battery = !c.battery, external = !c.external;
        double charge = -1, secondsLeft = -1;
        ASSERT_EQ(info->powerSourceState(&battery, &external, &charge, &secondsLeft), 0) << index;
        EXPECT_EQ(battery, c.battery) << index;
        EXPECT_EQ(external, c.external) << index;
        EXPECT_DOUBLE_EQ(charge, c.charge) << index;
        EXPECT_DOUBLE_EQ(secondsLeft, c.secondsLeft) << index;
    }
}

double processSeconds()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // User and system time are added up as cpuUsage() does it, so the two figures can be compared.
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000000.0;
}

// Spins until the calling thread has used the given processor time.
void burn(double seconds)
{
    // This clock counts the calling thread's own processor time; time spent waiting for a
    // processor doesn't bring the end nearer.
    auto threadSeconds = [] {
        timespec now {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    };
    double until = threadSeconds() + seconds;
    // volatile makes each addition a real memory access, so the loop body can't be optimised away.
    volatile uint64_t sink = 0;
    while (threadSeconds() < until) sink = sink + 1;
}

TEST(YDeviceInfoLinux, CPUUsageIsThePercentageOverTheWholeIntervalSinceTheSample)
{
    halvane::test::FakeClock clock;
    YSmartPtr<YDeviceInfoLinux> info = YMake<YDeviceInfoLinux>();
    // The first call only stores the sample, and the processor time is read right after it so that
    // both start at nearly the same point.
    EXPECT_EQ(info->cpuUsage(), 0.0);
    double start = processSeconds();
    // The work is done by another thread that has ended before the next reading, so the figure has
    // to cover the whole process and not just the calling thread.
    std::thread([] { burn(0.05); }).join();
    clock.advanceSeconds(0.9);
    // Only 0.9 seconds have passed on the fake clock, so the answer is 0 and the first sample must
    // stay in place.
    EXPECT_EQ(info->cpuUsage(), 0.0);
    clock.advanceSeconds(1.1);
    double used = processSeconds() - start;
    // 0.9 + 1.1 seconds since the first sample make the divisor 2.0: with 0.05 seconds used the
    // answer is 2.5 percent. Had the call before replaced the sample, the interval would be 1.1
    // seconds and the burnt time would be missing.
    double percent = info->cpuUsage();
    EXPECT_GE(used, 0.05);
    // The object's own reads lie a few microseconds outside the test's.
    EXPECT_NEAR(percent, used * 100.0 / 2.0, 0.1);
    // The last call stored a new sample, so this one covers the 4 quiet seconds that follow and
    // has to be lower.
    clock.advanceSeconds(4.0);
    EXPECT_LT(info->cpuUsage(), used * 100.0 / 2.0);
}

TEST(YDeviceInfo, TheTablesByCode)
{
    // The position in both tables is the system type code, so the order of the names matters.
    const char* const families[] = {"Mac OS X", "iOS", "Android", "Windows", "Windows RT", "Windows Phone",
                                    "Linux", "FreeBSD", "tvOS"};
    const char* const identifiers[] = {"macOS", "iOS", "android", "windows", "windowsrt", "windowsphone",
                                       "linux", "freebsd", "tvOS"};
    for (int32_t type = 0; type <= 8; ++type) {
        EXPECT_STREQ(YDeviceInfo::familyNameOfOSType(type), families[type]);
        EXPECT_STREQ(YDeviceInfo::identifierOfOSType(type), identifiers[type]);
    }
    // Codes outside the table give no family name but do give an identifier, so only the first of
    // the two can be null.
    for (int32_t type : {-1, 9, 100}) {
        EXPECT_EQ(YDeviceInfo::familyNameOfOSType(type), nullptr);
        EXPECT_STREQ(YDeviceInfo::identifierOfOSType(type), "unknown");
    }

    // Architecture names by code, through the base operation.
    struct FixedArchitecture : YDeviceInfoLinux {
        int32_t code = 0;
        // Replacing only the code leaves the naming to the inherited method, so the names can be
        // tested on a machine of a different architecture.
        int32_t cpuArchitecture() override { return code; }
    };
    // 5 and -1 lie just outside the known codes 1 to 4 and have to be named like 0.
    const std::pair<int32_t, const char*> architectures[] = {
        {0, "Unknown"}, {1, "x86"}, {2, "x86_64"}, {3, "ARM"}, {4, "ARM64"}, {5, "Unknown"}, {-1, "Unknown"}};
    YSmartPtr<FixedArchitecture> info = YMake<FixedArchitecture>();
    for (const auto& [code, name] : architectures) {
        info->code = code;
        EXPECT_EQ(text(info->cpuArchitectureName().get()), name) << code;
    }
}

} // namespace
