#include "Engine/ServerList/Sidebar/HVNetScannerLocal.h"

#include "Engine/ServerList/Sidebar/NetScannerSidebarTestSupport.h"
#include "Engine/ServerList/HVSettingsModelValidateError.h"
#include "Engine/ServerList/ServerListTestSupport.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YNumber.h"
#include "ZoduDideruz/AppServices/Platform/Linux/YUserDefaultsFile.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/NetScanner/YNetScannerBonjour.h"
#include "ZoduDideruz/NetScanner/YNetScannerSubnet.h"
#include "ZoduDideruz/NetScanner/YNetScannerUnion.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LoopbackPort.h"
#include "Tests/Support/NetworkNamespace.h"
#include "Tests/Support/RunLoopPump.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace sidebar_test;
using halvane::test::pumpPending;
using halvane::test::pumpUntil;

namespace {

YSmartPtr<HVNetScannerLocal> localScanner(const YDictionary* dictionary, HVServerList* owner = nullptr)
{
    return HVNetScannerLocal::create(dictionary, owner, nullptr);
}

// "key=value" of every key, in key order, numbers as their integer value.
std::string keysOf(const YDictionary* dictionary)
{
    std::map<std::string, std::string> values;
    YSmartPtr<YArray> keys = dictionary->allKeys();
    for (uint64_t i = 0; i < keys->count(); ++i) {
        auto* key = static_cast<YString*>(keys->objectAtIndex(i));
        YSmartPtr<YObject> value = dictionary->objectForKey(key);
        auto* number = YCastPtr<YNumber>(value.get());
        values[text(key).substr(11)] = number ? std::to_string(number->intValue()) : text(YCastPtr<YString>(value.get()));
    }
    std::string result;
    for (const auto& [key, value] : values)
        result += key + "=" + value + " ";
    return result;
}

TEST(HVNetScannerLocal, FillsTheDefaultsOfItsType)
{
    const std::string probes = "SubnetRDPPort=3389 SubnetRFBPort=5900 SubnetSSHPort=22 SubnetScanRDP=1 "
                               "SubnetScanRFB=1 SubnetScanSSH=1 ";
    struct DefaultsCase {
        const char* type;
        std::string keys;
    };
    const DefaultsCase cases[] = {
        {"kNetScannerTypeBonjour", "Type=kNetScannerTypeBonjour "},
        {"kNetScannerTypeNetworkNetmask",
         "SubnetIPMask= SubnetMaskBits=24 " + probes + "Type=kNetScannerTypeNetworkNetmask "},
        {"kNetScannerTypeNetworkRange",
         "SubnetIPEnd= SubnetIPStart= " + probes + "Type=kNetScannerTypeNetworkRange "},
        {"kNetScannerTypeNetworkAddress", "SubnetIP= " + probes + "Type=kNetScannerTypeNetworkAddress "},
        {"kNetScannerTypeLocalNetwork", probes + "Type=kNetScannerTypeLocalNetwork "},
    };
    for (const DefaultsCase& entry : cases) {
        SCOPED_TRACE(entry.type);
        EXPECT_EQ(keysOf(localScanner(scannerDictionary(entry.type))->scannerDictionary()), entry.keys);
    }
    // Values present stay, of whatever kind, and the given dictionary is not changed.
    YSmartPtr<YMutableDictionary> given =
        scannerDictionary("kNetScannerTypeNetworkNetmask", {{"kNetScannerSubnetMaskBits", str("16")},
                                                            {"kNetScannerSubnetRFBPort", YNumber::numberWithInt(5901)}});
    YSmartPtr<HVNetScannerLocal> scanner = localScanner(given);
    EXPECT_EQ(text(scanner->stringForKey(str("kNetScannerSubnetMaskBits"))), "16");
    EXPECT_EQ(scanner->intForKey(str("kNetScannerSubnetRFBPort")), 5901);
    EXPECT_EQ(given->count(), 3u);
    EXPECT_NE(scanner->scannerDictionary().get(), static_cast<YDictionary*>(given.get()));
    EXPECT_EQ(text(YCast<HVNetScannerLocal>(scanner->copy().get())->uid()), text(scanner->uid()));
}

// The error identifiers validation gives.
std::vector<std::string> errorsOf(HVSettingsModel* model)
{
    std::vector<std::string> result;
    YSmartPtr<YMutableArray> errors = model->validate();
    for (uint64_t i = 0; i < errors->count(); ++i) {
        auto* error = static_cast<HVSettingsModelValidateError*>(errors->objectAtIndex(i));
        result.push_back(text(error->key) + ":" + text(error->errorKey));
    }
    return result;
}

TEST(HVNetScannerLocal, ValidatesTheMainParameters)
{
    const std::string bitsError = "kNetScannerSubnetMaskBits:kNetScannerErrorMaskBits";
    struct ValidationCase {
        const char* name;
        YSmartPtr<YMutableDictionary> dictionary;
        std::vector<std::string> errors;
    };
    auto netmask = [](YObject* bits) {
        return scannerDictionary("kNetScannerTypeNetworkNetmask",
                                 {{"kNetScannerSubnetIPMask", str("10.0.0.0")}, {"kNetScannerSubnetMaskBits", bits}});
    };
    const ValidationCase cases[] = {
        {"mask bits 7", netmask(YNumber::numberWithInt(7)), {bitsError}},
        {"mask bits 8", netmask(YNumber::numberWithInt(8)), {}},
        {"mask bits 32", netmask(YNumber::numberWithInt(32)), {}},
        {"mask bits 33", netmask(YNumber::numberWithInt(33)), {bitsError}},
        {"mask bits as text", netmask(str("24")), {bitsError}},
        {"empty netmask",
         scannerDictionary("kNetScannerTypeNetworkNetmask"),
         {"kNetScannerSubnetIPMask:kNetScannerErrorIPMask"}},
        {"empty range",
         scannerDictionary("kNetScannerTypeNetworkRange"),
         {"kNetScannerSubnetIPStart:kNetScannerErrorIPStart", "kNetScannerSubnetIPEnd:kNetScannerErrorIPEnd"}},
        {"address as a number",
         scannerDictionary("kNetScannerTypeNetworkAddress", {{"kNetScannerSubnetIP", YNumber::numberWithInt(5)}}),
         {"kNetScannerSubnetIP:kNetScannerErrorIP"}},
        {"host name", scannerDictionary("kNetScannerTypeNetworkAddress", {{"kNetScannerSubnetIP", str("nas.lan")}}), {}},
        {"Bonjour", scannerDictionary("kNetScannerTypeBonjour"), {}},
    };
    for (const ValidationCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(errorsOf(localScanner(entry.dictionary)), entry.errors);
    }

    // Values of the wrong kind build no library scanner.
    for (const ValidationCase& entry : {cases[4], cases[7]}) {
        SCOPED_TRACE(entry.name);
        YSmartPtr<HVNetScannerLocal> scanner = localScanner(entry.dictionary);
        scanner->start();
        EXPECT_FALSE(scanner->libraryScanner());
    }
}

// Each item as its key string, or "[type value]" for an item dictionary.
std::vector<std::string> itemsOf(const YArray* items)
{
    std::vector<std::string> result;
    for (uint64_t i = 0; i < items->count(); ++i) {
        YObject* item = items->objectAtIndex(i);
        if (auto* key = YCastPtr<YString>(item)) {
            result.push_back(text(key).substr(11));
            continue;
        }
        auto* dictionary = YCastPtr<YDictionary>(item);
        YSmartPtr<YString> value = dictionary->stringForKey(str("value"));
        result.push_back("[" + text(dictionary->stringForKey(str("type"))) + " " +
                         text(value ? value.get() : dictionary->stringForKey(str("id")).get()) + "]");
    }
    return result;
}

TEST(HVNetScannerLocal, BuildsItsThreeForms)
{
    const std::vector<std::string> probes = {"SubnetScanRFB", "SubnetRFBPort", "SubnetScanRDP",
                                             "SubnetRDPPort", "SubnetScanSSH", "SubnetSSHPort"};
    YSmartPtr<HVNetScannerLocal> netmask = localScanner(scannerDictionary("kNetScannerTypeNetworkNetmask"));
    std::vector<std::string> full = {"[sectionHeader Scanner Settings]", "Type", "SubnetIPMask", "SubnetMaskBits",
                                     "[sectionHeader Scan Parameters]"};
    full.insert(full.end(), probes.begin(), probes.end());
    EXPECT_EQ(itemsOf(netmask->formItems(str("kNetScannerModel"), nullptr)), full);
    EXPECT_EQ(itemsOf(netmask->formItems(str("kNetScannerModelMainParams"), nullptr)),
              (std::vector<std::string>{"Type", "SubnetIPMask", "SubnetMaskBits"}));
    EXPECT_EQ(itemsOf(netmask->formItems(str("kNetScannerModelAdditionalParams"), nullptr)), probes);
    EXPECT_TRUE(itemsOf(netmask->formItems(str("kNetScannerModelOther"), nullptr)).empty());

    YSmartPtr<HVNetScannerLocal> bonjour = localScanner(scannerDictionary("kNetScannerTypeBonjour"));
    EXPECT_EQ(itemsOf(bonjour->formItems(str("kNetScannerModel"), nullptr)),
              (std::vector<std::string>{"[sectionHeader Scanner Settings]", "Type"}));
    EXPECT_TRUE(itemsOf(bonjour->formItems(str("kNetScannerModelAdditionalParams"), nullptr)).empty());

    YSmartPtr<HVNetScannerLocal> nearby = localScanner(scannerDictionary("kNetScannerTypeUnified"));
    for (const char* model : {"kNetScannerModel", "kNetScannerModelMainParams", "anything"})
        EXPECT_EQ(itemsOf(nearby->formItems(str(model), nullptr)),
                  (std::vector<std::string>{"[sectionHeader Settings]", "[bool kNetScannerUnifiedUseLAN]"}));
}

// The message of the empty-list form.
std::string messageOf(HVNetScanner* scanner, const char* filter = nullptr)
{
    YSmartPtr<HVNetScannerForm> form = scanner->emptyListForm(filter ? str(filter).get() : nullptr, 0);
    if (!form) return "<none>";
    EXPECT_EQ(text(form->key()), "kNetScannerFormMessage");
    return text(YCastPtr<YString>(form->value().get()));
}

// A listening socket that never answers: a probe of its port waits for a banner until it gives up.
class HVNetScannerLocalSilentListener {
public:
    HVNetScannerLocalSilentListener() : port_(halvane::test::freeLoopbackPort())
    {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port_));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int one = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        listening_ = bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd_, 8) == 0;
    }
    ~HVNetScannerLocalSilentListener() { close(fd_); }
    bool listening() const { return listening_; }
    int port() const { return port_; }

private:
    int port_;
    int fd_ = -1;
    bool listening_ = false;
};

TEST(HVNetScannerLocal, EmptyListTexts)
{
    YSmartPtr<HVNetScannerLocal> range = localScanner(scannerDictionary("kNetScannerTypeNetworkRange"));
    EXPECT_EQ(messageOf(range), "No computers have been found");
    EXPECT_EQ(messageOf(range, ""), "No computers have been found");
    EXPECT_EQ(messageOf(range, "abc"), "No computers matching 'abc' have been found");
    EXPECT_EQ(messageOf(localScanner(scannerDictionary("kNetScannerTypeBonjour")), "abc"),
              "No bonjour computers have been found");
    YSmartPtr<HVNetScannerLocal> iface = localScanner(scannerDictionary(
        "kNetScannerTypeLocalNetwork", {{"kNetScannerSubnetIfaceUnavailable", YNumber::numberTrue()}}));
    EXPECT_EQ(messageOf(iface, "abc"), "Network interface is unavailable");

    // While a scan of loopback runs: its RFB probe waits on a server that says nothing (closed
    // ports alone answer at once, and the scan may end before it is looked at).
    HVNetScannerLocalSilentListener silent;
    ASSERT_TRUE(silent.listening());
    YSmartPtr<HVNetScannerLocal> address = localScanner(
        scannerDictionary("kNetScannerTypeNetworkAddress", {{"kNetScannerSubnetIP", str("127.0.0.1")},
                                                            {"kNetScannerSubnetRFBPort", YNumber::numberWithInt(silent.port())}}));
    address->start();
    ASSERT_TRUE(address->isScanning());
    EXPECT_EQ(messageOf(address), "Scanning...");
    address->stop();
}

TEST(HVNetScannerLocal, AChangeStopsTheScanAndHandsOnWhatItHeld)
{
    // The RFB probe waits on a server that says nothing, so the scan is still running when the
    // change comes, however late its start is reported.
    HVNetScannerLocalSilentListener silent;
    ASSERT_TRUE(silent.listening());
    YSmartPtr<HVNetScannerLocal> scanner = localScanner(
        scannerDictionary("kNetScannerTypeNetworkAddress", {{"kNetScannerSubnetIP", str("127.0.0.1")},
                                                            {"kNetScannerSubnetRFBPort", YNumber::numberWithInt(silent.port())}}));
    YSmartPtr<ScannerEvents> events = YMake<ScannerEvents>();
    events->bind(scanner);
    scanner->start();
    ASSERT_TRUE(pumpUntil([&] { return !events->log.empty(); }));
    ASSERT_TRUE(scanner->isScanning());
    EXPECT_EQ(scanner->setValueForKey(str("127.0.0.2"), str("kNetScannerSubnetIP")), 0);
    EXPECT_FALSE(scanner->isScanning());
    pumpPending();
    ASSERT_FALSE(events->log.empty());
    EXPECT_EQ(events->log.back(), "finished");
    EXPECT_EQ(text(scanner->stringForKey(str("kNetScannerSubnetIP"))), "127.0.0.2");

    // A removed key comes back as its default; a null key is refused.
    EXPECT_EQ(scanner->setValueForKey(nullptr, str("kNetScannerSubnetRFBPort")), 0);
    EXPECT_EQ(scanner->intForKey(str("kNetScannerSubnetRFBPort")), 5900);
    EXPECT_EQ(scanner->setValueForKey(str("x"), nullptr), kYResultInvalidArguments);
}

// The file of the process's settings store (made in the test that first asked for it).
std::string settingsFile()
{
    return text(YUserDefaultsFile::standardDefaults()->path());
}

TEST(HVNetScannerLocal, TheLANChoiceOfTheNearbyScannerIsKeptInTheSettings)
{
    YSmartPtr<YAppSettings> settings = YAppSettings::sharedSettings();
    ASSERT_TRUE(settings);
    settings->removeObjectForKey(str("kNetScannerUnifiedUseLAN"));
    YSmartPtr<HVNetScanner> nearby = HVNetScanner::createWithType(str("kNetScannerTypeUnified"), nullptr);
    EXPECT_EQ(text(nearby->uid()), "__unifiedScanner__");
    EXPECT_TRUE(nearby->boolForKey(str("kNetScannerUnifiedUseLAN")));
    EXPECT_TRUE(nearby->canRefresh());

    EXPECT_EQ(nearby->setValueForKey(YNumber::numberFalse(), str("kNetScannerUnifiedUseLAN")), 0);
    EXPECT_FALSE(YAppSettings::boolForKey(settings, str("kNetScannerUnifiedUseLAN")));
    HALVANE_REQUIRE_TOOL("/usr/bin/python3");
    const std::string command = "/usr/bin/python3 -c \"import plistlib; print(plistlib.load(open('" + settingsFile() +
                                "', 'rb'))['kNetScannerUnifiedUseLAN'])\"";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[64];
        while (size_t count = fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, count);
        pclose(pipe);
    }
    EXPECT_EQ(output, "False\n");

    // The next one starts with it: Bonjour only, nothing to refresh.
    YSmartPtr<HVNetScanner> next = HVNetScanner::createWithType(str("kNetScannerTypeUnified"), nullptr);
    EXPECT_FALSE(next->boolForKey(str("kNetScannerUnifiedUseLAN")));
    EXPECT_FALSE(next->canRefresh());
    next->configureScanner();
    auto* combined = YCastPtr<YNetScannerUnion>(next->libraryScanner().get());
    ASSERT_TRUE(combined);
    ASSERT_EQ(combined->members()->count(), 1u);
    EXPECT_TRUE(YCastPtr<YNetScannerBonjour>(combined->members()->objectAtIndex(0)));
}

TEST(HVNetScannerLocal, TheAgentIsBrowsedOnlyWhileTheCloudIsAllowed)
{
    YSmartPtr<HVNetScannerLocal> scanner = localScanner(scannerDictionary("kNetScannerTypeBonjour"));
    auto browsed = [&] {
        std::string result;
        YSmartPtr<YNetScanner> bonjour = scanner->createBonjourScanner();
        YSmartPtr<YArray> types = YCastPtr<YNetScannerBonjour>(bonjour.get())->serviceTypes();
        for (uint64_t i = 0; i < types->count(); ++i)
            result += text(types->objectAtIndexAs<YString>(i)) + " ";
        return result;
    };
    EXPECT_EQ(browsed(), "_rfb._tcp _halvaneagent._tcp ");
    server_list_test::CloudForbidden forbidden;
    EXPECT_EQ(browsed(), "_rfb._tcp ");
}

// A record of the name with the offers ("VNC 5900", "RDP 3389", "SSH 22").
YSmartPtr<HVServerInfo> found(const char* name, std::initializer_list<std::pair<const char*, int>> offers)
{
    YSmartPtr<HVServerInfo> info = HVServerInfo::create(str(name), str((std::string(name) + ".local").c_str()));
    for (const auto& [type, port] : offers)
        info->addConnection(str((std::string("connectionType") + type).c_str()), port);
    return info;
}

TEST(HVNetScannerLocal, OneRowPerConnectionKeepingItsIdentity)
{
    YSmartPtr<HVServerList> owner = makeServerList();
    YSmartPtr<HVNetScannerLocal> scanner = localScanner(scannerDictionary("kNetScannerTypeBonjour"), owner);
    EXPECT_FALSE(scanner->hasServers());
    auto fill = [&] {
        scanner->clearFoundServers();
        scanner->foundServers()->addObject(found("mac", {{"VNC", 5900}, {"RDP", 3389}}));
        scanner->foundServers()->addObject(found("box", {{"SSH", 22}}));
        scanner->foundServers()->addObject(found("pc", {{"RDP", 3389}}));
    };
    fill();
    EXPECT_TRUE(scanner->hasServers());
    YSmartPtr<YArray> rows = scanner->servers();
    ASSERT_EQ(rows->count(), 4u);
    std::vector<std::string> names;
    for (uint64_t i = 0; i < rows->count(); ++i) {
        auto* row = static_cast<RFBServerSettings*>(rows->objectAtIndex(i));
        names.push_back(text(row->name()) + "|" + text(row->connectionType()));
        EXPECT_EQ(row->credentialStore(), owner->credentialStore());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"mac (VNC)|connectionTypeVNC", "mac (RDP)|connectionTypeRDP",
                                               "box|connectionTypeUnknown", "pc|connectionTypeRDP"}));

    // New records that look the same keep the rows' UIDs; a changed offer gets a new one.
    auto uid = [](const YArray* list, uint64_t index) {
        return text(static_cast<HVCommonSettings*>(list->objectAtIndex(index))->serverUid());
    };
    fill();
    static_cast<HVServerInfo*>(scanner->foundServers()->objectAtIndex(2))->addConnection(str("connectionTypeRDP"), 3390);
    YSmartPtr<YArray> again = scanner->servers();
    ASSERT_EQ(again->count(), 5u);
    EXPECT_NE(again->objectAtIndex(0), rows->objectAtIndex(0));
    EXPECT_EQ(uid(again, 0), uid(rows, 0));
    EXPECT_EQ(uid(again, 1), uid(rows, 1));
    EXPECT_EQ(uid(again, 2), uid(rows, 2));
    EXPECT_NE(uid(again, 3), uid(rows, 3)) << "the record changed";
}

// ---- interfaces in a namespace made for the test

// Two active interfaces, en0 (private, with a display name) and en1 (public), and a third that
// is down.
bool makeInterfaces()
{
    return halvane::test::sh(
        "ip link add en0 type veth peer name en0p && ip link set en0p up && ip address add 192.168.1.10/24 dev en0 && "
        "ip link set en0 alias 'Wired' && ip link set en0 up && "
        "ip link add en1 type veth peer name en1p && ip link set en1p up && ip address add 203.0.113.5/24 dev en1 && "
        "ip link set en1 up && "
        "ip link add en2 type veth peer name en2p && ip address add 192.168.7.1/24 dev en2");
}

std::string optionsOf(const YNetScanner* scanner)
{
    auto* subnet = YCastPtr<YNetScannerSubnet>(scanner);
    return subnet ? text(subnet->optionsDescription()) : "<no subnet scanner>";
}

TEST(HVNetScannerLocal, InterfaceScannersInANamespace)
{
    HALVANE_RUN_IN_NAMESPACES();
    ASSERT_TRUE(makeInterfaces());
    YSmartPtr<HVServerList> owner = makeServerList();
    EXPECT_TRUE(owner->networkInterfaceWithName(str("en0")));
    EXPECT_TRUE(owner->networkInterfaceWithName(str("en1")));
    EXPECT_FALSE(owner->networkInterfaceWithName(str("en2"))) << "down";
    EXPECT_FALSE(owner->networkInterfaceWithName(nullptr));

    // Pings, ports of every host, names looked up.
    YSmartPtr<HVNetScannerLocal> local = localScanner(
        scannerDictionary("kNetScannerTypeLocalNetwork", {{"kNetScannerSubnetIface", str("en0")}}), owner);
    EXPECT_EQ(text(local->name()), "Local Network - Wired");
    EXPECT_EQ(text(local->detailText()), "Wired 192.168.1.10/24");
    local->configureScanner();
    EXPECT_EQ(optionsOf(local->libraryScanner()),
              "icmp 1 netbios 0 ports 1 alive 0 names 1 rfb 1:5900 ssh 0:0 rdp 1:3389 amt 0:0 ard 0:3283");
    EXPECT_EQ(static_cast<YNetScannerSubnet*>(local->libraryScanner().get())->mode(), YNetScannerSubnet::kModeSubnet);
    EXPECT_TRUE(local->isAvailable());

    // NetBIOS names, ports of the hosts that answered, probes as the dictionary says.
    YSmartPtr<HVNetScannerLocal> netbios = localScanner(
        scannerDictionary("kNetScannerTypeNetBIOS", {{"kNetScannerSubnetIface", str("en1")},
                                                     {"kNetScannerSubnetScanRFB", YNumber::numberFalse()},
                                                     {"kNetScannerSubnetRDPPort", YNumber::numberWithInt(3390)}}),
        owner);
    EXPECT_EQ(text(netbios->name()), "NetBIOS - en1");
    EXPECT_EQ(text(netbios->detailText()), "en1 203.0.113.5/24");
    netbios->configureScanner();
    EXPECT_EQ(optionsOf(netbios->libraryScanner()),
              "icmp 0 netbios 1 ports 1 alive 1 names 0 rfb 0:5900 ssh 0:0 rdp 1:3390 amt 0:0 ard 0:3283");

    // An interface that is missing (or down): no scanner, the mark, and its texts.
    YSmartPtr<HVNetScannerLocal> missing = localScanner(
        scannerDictionary("kNetScannerTypeLocalNetwork", {{"kNetScannerSubnetIface", str("en2")}}), owner);
    missing->start();
    EXPECT_FALSE(missing->libraryScanner());
    EXPECT_TRUE(missing->boolForKey(str("kNetScannerSubnetIfaceUnavailable")));
    EXPECT_EQ(messageOf(missing), "Network interface is unavailable");
    EXPECT_EQ(text(missing->detailText()), "en2 (unavailable)");
    EXPECT_FALSE(missing->isAvailable());
    // Picking an interface clears the mark and keeps its display name.
    EXPECT_EQ(missing->setValueForKey(str("en0"), str("kNetScannerSubnetIface")), 0);
    EXPECT_FALSE(missing->valueForKey(str("kNetScannerSubnetIfaceUnavailable")));
    EXPECT_EQ(text(missing->stringForKey(str("kNetScannerSubnetIfaceFriendlyName"))), "Wired");
    missing->configureScanner();
    EXPECT_TRUE(missing->libraryScanner());
    EXPECT_EQ(missing->setValueForKey(nullptr, str("kNetScannerSubnetIface")), 0);
    EXPECT_FALSE(missing->valueForKey(str("kNetScannerSubnetIfaceFriendlyName")));

    // The address types keep the subnet scanner's own discovery options.
    struct AddressCase {
        YSmartPtr<YMutableDictionary> dictionary;
        int32_t mode;
        const char* detail;
    };
    const AddressCase cases[] = {
        {scannerDictionary("kNetScannerTypeNetworkRange",
                           {{"kNetScannerSubnetIPStart", str("192.168.1.1")}, {"kNetScannerSubnetIPEnd", str("192.168.1.9")}}),
         YNetScannerSubnet::kModeRange, "192.168.1.1 - 192.168.1.9"},
        {scannerDictionary("kNetScannerTypeNetworkNetmask",
                           {{"kNetScannerSubnetIPMask", str("192.168.1.0")}, {"kNetScannerSubnetMaskBits", YNumber::numberWithInt(28)}}),
         YNetScannerSubnet::kModeSubnet, "192.168.1.0/28"},
        {scannerDictionary("kNetScannerTypeNetworkAddress", {{"kNetScannerSubnetIP", str("nas.lan")}}),
         YNetScannerSubnet::kModeHost, "nas.lan"},
    };
    for (const AddressCase& entry : cases) {
        SCOPED_TRACE(entry.detail);
        YSmartPtr<HVNetScannerLocal> scanner = localScanner(entry.dictionary, owner);
        EXPECT_EQ(text(scanner->detailText()), entry.detail);
        scanner->configureScanner();
        auto* subnet = YCastPtr<YNetScannerSubnet>(scanner->libraryScanner().get());
        ASSERT_TRUE(subnet);
        EXPECT_EQ(subnet->mode(), entry.mode);
        EXPECT_EQ(optionsOf(subnet),
                  "icmp 1 netbios 0 ports 1 alive 0 names 1 rfb 1:5900 ssh 0:0 rdp 1:3389 amt 0:0 ard 0:3283");
    }
    EXPECT_EQ(text(localScanner(scannerDictionary("kNetScannerTypeNetworkRange"), owner)->detailText()), "");
}

TEST(HVNetScannerLocal, TheNearbyScannerTakesOnlyPrivateNetworks)
{
    HALVANE_RUN_IN_NAMESPACES();
    ASSERT_TRUE(makeInterfaces());
    YAppSettings::sharedSettings()->removeObjectForKey(str("kNetScannerUnifiedUseLAN"));
    YSmartPtr<HVNetScanner> nearby = HVNetScanner::createWithType(str("kNetScannerTypeUnified"), makeServerList());
    nearby->configureScanner();
    auto* combined = YCastPtr<YNetScannerUnion>(nearby->libraryScanner().get());
    ASSERT_TRUE(combined);
    ASSERT_EQ(combined->members()->count(), 2u) << "Bonjour and en0's network, not en1's";
    YObject* bonjour = combined->members()->objectAtIndex(0);
    EXPECT_TRUE(YCastPtr<YNetScannerBonjour>(bonjour));
    EXPECT_EQ(optionsOf(YCastPtr<YNetScanner>(combined->members()->objectAtIndex(1))),
              "icmp 0 netbios 1 ports 1 alive 1 names 0 rfb 1:5900 ssh 0:0 rdp 1:3389 amt 0:0 ard 0:3283");
    // The Bonjour browser is kept across rebuilds.
    nearby->configureScanner();
    EXPECT_EQ(YCastPtr<YNetScannerUnion>(nearby->libraryScanner().get())->members()->objectAtIndex(0), bonjour);

    // Without a private network an empty subnet scanner stands in, and a scan still starts and ends.
    ASSERT_TRUE(halvane::test::sh("ip link set en0 down"));
    YSmartPtr<ScannerEvents> events = YMake<ScannerEvents>();
    events->bind(nearby);
    nearby->start();
    combined = YCastPtr<YNetScannerUnion>(nearby->libraryScanner().get());
    ASSERT_EQ(combined->members()->count(), 2u);
    EXPECT_EQ(static_cast<YNetScannerSubnet*>(combined->members()->objectAtIndex(1))->mode(),
              YNetScannerSubnet::kModeServers);
    ASSERT_TRUE(pumpUntil([&] { return events->finishes == 1; }));
    EXPECT_EQ(events->log.front(), "started");
    EXPECT_EQ(events->log.back(), "finished");
}

} // namespace
