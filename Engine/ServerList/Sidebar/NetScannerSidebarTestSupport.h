#pragma once
// Helpers of the sidebar scanner tests: texts, an observer that writes down the scanner's
// events in order, and a library scanner whose events the test fires by hand.

#include "Engine/ServerList/Sidebar/HVNetScanner.h"
#include "ZoduDideruz/NetScanner/YNetScannerServer.h"

#include <string>
#include <vector>

namespace sidebar_test {

inline YSmartPtr<YString> str(const char* text)
{
    return YString::stringWithUTF8String(text);
}

inline std::string text(const YString* value)
{
    return value ? value->UTF8String() : "<none>";
}

// "started", "updated N" (N records) and "finished", in the order they arrived; the handlers
// are posted bindings as the server list's are.
class ScannerEvents : public YObject {
public:
    void bind(HVNetScanner* scanner)
    {
        scanner->onStarted.add(this, &ScannerEvents::started);
        scanner->onUpdated.add(this, &ScannerEvents::updated);
        scanner->onFinished.add(this, &ScannerEvents::finished);
    }
    void started(HVNetScanner*) { log.push_back("started"); }
    void updated(HVNetScanner*, YArray* list)
    {
        log.push_back("updated " + std::to_string(list->count()));
        latest = list;
        ++updates;
    }
    void finished(HVNetScanner*)
    {
        log.push_back("finished");
        ++finishes;
    }

    std::vector<std::string> log;
    YSmartPtr<YArray> latest;
    int updates = 0;
    int finishes = 0;
};

// A library scanner driven by the test: start and rescan report started, as a real one does.
class HandScanner : public YNetScanner {
public:
    bool isAvailable() override { return true; }
    void start() override
    {
        scanning = true;
        onStarted.call(this);
    }
    bool isScanning() override { return scanning; }
    void stop() override { scanning = false; }
    void rescan() override
    {
        ++rescans;
        start();
    }
    void update(std::initializer_list<const char*> names)
    {
        YSmartPtr<YMutableArray> list = YMutableArray::array();
        for (const char* name : names)
            list->addObject(YNetScannerServer::serverWithString(str(name)));
        onUpdated.call(this, list);
    }
    void finish()
    {
        scanning = false;
        onFinished.call(this);
    }

    bool scanning = false;
    int rescans = 0;
};

} // namespace sidebar_test

#include "Engine/NetScanner/HVNetScannerInet.h"
#include "Engine/ServerList/HVServerList.h"
#include "ZoduDideruz/Keychain/YKeychain.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "Tests/Support/TestHome.h"

#include <filesystem>
#include <string>
#include <vector>

namespace sidebar_test {

// A cloud scanner without a session whose sign-in the test sets. Once installed it is the first
// implementation of "HVNetScannerInet", so every server list started afterwards in the program
// makes one of these (signed out unless the test says otherwise).
class RecordingCloudScanner : public HVNetScannerInet {
public:
    static constexpr const char* kName = "RecordingCloudScanner";
    RecordingCloudScanner() : HVNetScannerInet(nullptr, nullptr) {}
    bool isLoggedIn() const override { return signedIn; }
    // Writes the groups down in place of sending them.
    YResult updateUserGroups(const YArray* groups) override
    {
        sentGroups.push_back(groups ? YArray::arrayWithArray(groups) : nullptr);
        return signedIn ? 0 : kNotLoggedIn;
    }
    // Writes the machine updates and removals down in place of sending them.
    struct MachineUpdate {
        std::string machine;
        YSmartPtr<YString> name;
        YSmartPtr<YArray> groups;
    };
    YResult updateMachine(const YString* machineUID, const YString* name, const YArray* groups) override
    {
        updates.push_back({text(machineUID), const_cast<YString*>(name), const_cast<YArray*>(groups)});
        return signedIn ? 0 : kNotLoggedIn;
    }
    YResult removeMachines(const YArray* machineUIDs) override
    {
        removals.push_back(machineUIDs ? YArray::arrayWithArray(machineUIDs) : nullptr);
        return signedIn ? 0 : kNotLoggedIn;
    }
    // Delivers a machine list as the account's long poll does.
    void deliver(bool listValid, YArray* machines) { onMachines.call(this, listValid, machines); }
    static YObject* make() { return new RecordingCloudScanner; }
    static void install()
    {
        static const bool installed = [] {
            YClassFactory::sharedFactory()->registerImplementation(kName, HVNetScannerInet::kClassName, make, 0);
            return true;
        }();
        (void)installed;
    }
    bool signedIn = false;
    std::vector<YSmartPtr<YArray>> sentGroups;
    std::vector<MachineUpdate> updates;
    std::vector<YSmartPtr<YArray>> removals;
};

// A server list in the test's home folder, not started, with the given keychain (else the
// shared one).
inline YSmartPtr<HVServerList> makeServerList(YKeychain* keychain = nullptr)
{
    const std::string data = halvane::test::testHome() + "/data";
    for (const char* folder : {"/servers", "/deviceSettings", "/sshKeys", "/screenshots"})
        std::filesystem::create_directories(data + folder);
    return YMake<HVServerList>(str((data + "/servers").c_str()), nullptr, str((data + "/screenshots").c_str()),
                               str((data + "/sshKeys").c_str()), str((data + "/deviceSettings").c_str()), nullptr,
                               str("app.id"), str("lnx"), str("1.0"), keychain);
}

// A scanner dictionary of the type with the extra string or number values.
inline YSmartPtr<YMutableDictionary> scannerDictionary(const char* type,
                                                       std::initializer_list<std::pair<const char*, YObject*>> values = {})
{
    YSmartPtr<YMutableDictionary> dictionary = YMutableDictionary::dictionary();
    dictionary->setObjectForKey(str(type), str("kNetScannerType"));
    for (const auto& [key, value] : values)
        dictionary->setObjectForKey(value, str(key));
    return dictionary;
}

} // namespace sidebar_test
