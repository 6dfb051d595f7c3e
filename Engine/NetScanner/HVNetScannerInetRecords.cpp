// The machine records of the cloud service's machine lists, made into found-computer records.

#include "ZoduDideruz/NetScanner/HVCloudDomain.h"
#include "Engine/NetScanner/HVNetScannerInet.h"

#include "RizuDuvadudova/YArrayIterator.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

namespace {

constexpr const char* kHVNetScannerInetRecordsTag = "HVNetScannerInet";

// A null text counts as containing nothing, so a record without an "os" text falls through every
// test in hvNetScannerInetOSClass and ends with no class.
bool hvNetScannerInetRecordContains(const YString* text, const char* part)
{
    return text && text->rangeOfString(YStr(part)).location != static_cast<uint64_t>(YNotFound);
}

// The operating-system class of the record's "os" text, or null.
YSmartPtr<YString> hvNetScannerInetOSClass(const YString* os)
{
    // The order decides when a text names two systems: "Windows Subsystem for Linux" contains both
    // "Windows" and "Linux" and is classed as windows because that test comes first. "macOS 14"
    // contains none of the three parts and gets no class.
    if (hvNetScannerInetRecordContains(os, "Windows")) return YStr("windows");
    if (hvNetScannerInetRecordContains(os, "Mac OS X")) return YStr("macOS");
    if (hvNetScannerInetRecordContains(os, "Linux")) return YStr("linux");
    return nullptr;
}

// One service dictionary's offer. The remote-desktop services need a whole-number port in the
// TCP range; the agent's offers have none.
void hvNetScannerInetAddService(HVServerInfo* machine, const YDictionary* service)
{
    YSmartPtr<YString> name = service->stringForKey(YStr("name"));
    if (!name) return;
    const bool isAgent = name->isEqualToString(YStr("hvp"));
    if (isAgent || name->isEqualToString(YStr("hvp_ft"))) {
        YSmartPtr<YString> type = YStr("connectionTypeHVP");
        // Both agent services share one offer with port 0, so it is added once however many of
        // them the record lists. For "hvp", "hvp_ft", "hvp" the machine ends with a single HVP
        // offer and both flags set.
        if (machine->indexOfConnection(type, 0) == HVServerInfo::kNotFound) machine->addConnection(type, 0);
        if (isAgent) machine->setHvpAvailable(true);
        else machine->setHvpFileTransfer(true);
        return;
    }
    const char* type = nullptr;
    if (name->isEqualToString(YStr("vnc"))) type = "connectionTypeVNC";
    else if (name->isEqualToString(YStr("rdp"))) type = "connectionTypeRDP";
    else if (name->isEqualToString(YStr("ssh"))) type = "connectionTypeSSH";
    if (!type) return;
    YSmartPtr<YNumber> port = service->numberForKey(YStr("port"));
    const double value = port ? port->doubleValue() : -1;
    // The range is tested before the conversion to a whole number, so longLongValue is only asked
    // for values from 1 to 65535. Port 3389.5 converts to 3389, which differs from 3389.5, and is
    // skipped; 70000 fails the range.
    if (!port || value < 1 || value > 65535 || value != static_cast<double>(port->longLongValue())) {
        YLog(kHVNetScannerInetRecordsTag, machine, kYLogLevelDebug, "service %s without a usable port skipped",
             YUTF8OrEmpty(name));
        return;
    }
    machine->addConnection(YStr(type), port->longLongValue());
}

} // namespace

YSmartPtr<HVServerInfo> HVNetScannerInet::machineFromRecord(const YDictionary* record)
{
    YSmartPtr<YString> uid = record ? record->stringForKey(YStr("machineuid")) : nullptr;
    YSmartPtr<YString> host = HVCloudDomain::addressForMachineUID(uid);
    // This one test covers a null record, a missing or non-text uid and an empty one. The code
    // below may therefore use the record without checking it again.
    if (!host) {
        YLog(kHVNetScannerInetRecordsTag, nullptr, kYLogLevelDebug, "machine record without machineuid skipped");
        return nullptr;
    }
    YSmartPtr<HVServerInfo> machine = HVServerInfo::create(record->stringForKey(YStr("name")), host);
    YSmartPtr<YArray> groups = record->arrayForKey(YStr("groups"));
    // An empty group array is treated like an absent one: the machine's groups stay unset.
    if (groups && groups->count() > 0) machine->setGroups(groups);
    machine->setOnline(record->boolForKey(YStr("is_online")));
    machine->setOs(hvNetScannerInetOSClass(record->stringForKey(YStr("os"))));
    machine->setOsName(record->stringForKey(YStr("os_name")));
    machine->setOsVersion(record->stringForKey(YStr("os_version")));
    machine->setOsEdition(record->stringForKey(YStr("os_edition")));
    for (YSmartPtr<YDictionary> service : YForEach<YDictionary>(record->arrayForKey(YStr("services"))))
        if (service) hvNetScannerInetAddService(machine, service);
    return machine;
}

YSmartPtr<YMutableArray> HVNetScannerInet::machinesFromRecords(const YArray* records)
{
    // The result is an array even for null records, so callers can count it without a null check.
    YSmartPtr<YMutableArray> machines = YMutableArray::array();
    for (YSmartPtr<YDictionary> record : YForEach<YDictionary>(records))
        if (YSmartPtr<HVServerInfo> machine = record ? machineFromRecord(record) : nullptr) machines->addObject(machine);
    return machines;
}
