/*
 * Exercises the computer record: what a new one holds, how its offers are sorted and looked up,
 * when it counts as available, and what equality and the debug text take in. The tests build
 * records through the public factory and setters, then read them back. Offers are mostly added out
 * of order, so that an expected list or index shows the sorting done on each insertion. Cloud
 * hosts are formed with the shared domain suffix, since the host text alone decides whether a
 * record is a cloud machine.
 */
#include "Engine/NetScanner/HVServerInfo.h"
#include "Engine/NetScanner/HVNetScannerCursors.h"

#include "ZoduDideruz/NetScanner/HVCloudDomain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

YSmartPtr<YString> str(const char* utf8)
{
    return YString::stringWithUTF8String(utf8);
}

TEST(HVServerInfo, ANewRecordHasItsTextsAndNothingElse)
{
    YSmartPtr<HVServerInfo> info = HVServerInfo::create(str("Office Mac"), str("office.local"));
    EXPECT_TRUE(info->name()->isEqualToString(str("Office Mac")));
    EXPECT_TRUE(info->host()->isEqualToString(str("office.local")));
    ASSERT_TRUE(info->connections());
    EXPECT_EQ(info->connections()->count(), 0u);
    EXPECT_FALSE(info->nameFromService() || info->online() || info->hvpAvailable() ||
                 info->hvpFileTransfer() || info->responded());
    EXPECT_FALSE(info->groups() || info->os() || info->osName() || info->osVersion() || info->osEdition());

    // Null texts are accepted and stay null, yet the list of offers exists even then, so callers
    // can use it without a check.
    YSmartPtr<HVServerInfo> unnamed = HVServerInfo::create(nullptr, nullptr);
    EXPECT_FALSE(unnamed->name() || unnamed->host());
    EXPECT_TRUE(unnamed->connections());
}

TEST(HVServerInfo, ACopyIsTheSameRecord)
{
    YSmartPtr<HVServerInfo> info = HVServerInfo::create(str("n"), str("h"));
    YSmartPtr<YObject> copy = info->copy();
    EXPECT_EQ(copy.get(), static_cast<YObject*>(info.get()));
    // The two references are the original pointer and the copy; a real duplicate would leave the
    // count at 1.
    EXPECT_EQ(info->retainCount(), 2);
}

TEST(HVServerInfo, CastAndCursor)
{
    YSmartPtr<HVServerInfo> info = HVServerInfo::create(str("n"), str("h"));
    EXPECT_EQ(info->cast(HVServerInfo::kClassName), static_cast<void*>(info.get()));
    EXPECT_EQ(info->cast(YObject::kClassName), static_cast<void*>(info.get()));
    EXPECT_EQ(info->cast(YString::kClassName), nullptr);

    YSmartPtr<YArray> list = YArray::arrayWithObjects({str("other").get(), info.get(), nullptr});
    YArrayIterator cursor(list);
    // The first element is a string, so this call answers null but still moves the cursor on. A
    // null answer therefore does not prove that the list has ended: the record comes with the
    // second call, and the third finds nothing more.
    EXPECT_FALSE(nextServerInfo(cursor));
    EXPECT_EQ(nextServerInfo(cursor).get(), info.get());
    EXPECT_FALSE(nextServerInfo(cursor));
}

// "TYPE port" of each offer, in order.
std::vector<std::string> offers(const YArray* list)
{
    std::vector<std::string> result;
    for (uint64_t i = 0; i < list->count(); ++i) {
        // The cast is unchecked, so the list may hold nothing but offers, and each needs a type
        // because its text is read on the next line.
        auto* offer = static_cast<HVServerInfoConnection*>(list->objectAtIndex(i));
        std::string type = offer->connectionType()->UTF8String();
        // Cuts the common 14-character prefix, so \"connectionTypeVNC\" on 5900 becomes \"VNC
        // 5900\".
        result.push_back(type.substr(std::string("connectionType").size()) + " " + std::to_string(offer->port()));
    }
    return result;
}

TEST(HVServerInfo, OffersStayInProtocolAndPortOrder)
{
    YSmartPtr<HVServerInfo> info = HVServerInfo::create(str("n"), str("h"));
    // The offers go in with SSH first and VNC 5900 last, close to the reverse of the expected
    // order, so plain appending would fail.
    info->addConnection(str("connectionTypeSSH"), 22);
    info->addConnection(str("connectionTypeRDP"), 3390);
    info->addRFBConnection(5901, 3, 8);
    info->addConnection(str("connectionTypeRDP"), 3389);
    info->addRFBConnection(5900, 3, 3);
    EXPECT_EQ(offers(info->connections()),
              (std::vector<std::string>{"VNC 5900", "VNC 5901", "RDP 3389", "RDP 3390", "SSH 22"}));
    // Index 1 is VNC 5901, added with version 3.8, while 5900 was added with 3.3. Reading 3 and 8
    // here shows that each version moved with its own offer during sorting.
    auto* vnc = static_cast<HVServerInfoConnection*>(info->connections()->objectAtIndex(1));
    EXPECT_EQ(vnc->versionMajor(), 3);
    EXPECT_EQ(vnc->versionMinor(), 8);

    // SSH is no entry's connection.
    EXPECT_EQ(offers(info->connectionsForEntries()),
              (std::vector<std::string>{"VNC 5900", "VNC 5901", "RDP 3389", "RDP 3390"}));
    // A record with nothing but SSH gives an empty array, not null.
    YSmartPtr<HVServerInfo> sshOnly = HVServerInfo::create(str("n"), str("h"));
    sshOnly->addConnection(str("connectionTypeSSH"), 22);
    EXPECT_EQ(sshOnly->connectionsForEntries()->count(), 0u);

    // An HVP offer sorts with VNC on its standard port, before the rest.
    info->addConnection(str("connectionTypeHVP"), 0);
    const std::vector<std::string> listed = offers(info->connections());
    // HVP and VNC 5900 share a sort key, so either may come first. Together they fill places 0 and
    // 1, which leaves VNC 5901 at 2.
    EXPECT_TRUE(listed[0] == "HVP 0" || listed[1] == "HVP 0");
    EXPECT_EQ(listed[2], "VNC 5901");
}

TEST(HVServerInfo, LooksUpOffersByTypeAndPort)
{
    YSmartPtr<HVServerInfo> info = HVServerInfo::create(str("n"), str("h"));
    info->addRFBConnection(5900, 0, 0);
    info->addConnection(str("connectionTypeRDP"), 3389);
    EXPECT_EQ(info->indexOfConnection(str("connectionTypeVNC"), 5900), 0);
    EXPECT_EQ(info->indexOfConnection(str("connectionTypeRDP"), 3389), 1);
    // The type exists but on another port, and both must match. An index has to be compared with
    // this value before it is used, because it lies far outside the list.
    EXPECT_EQ(info->indexOfConnection(str("connectionTypeVNC"), 5901), INT64_MAX);
    EXPECT_EQ(info->indexOfConnectionType(str("connectionTypeRDP")), 1);
    EXPECT_EQ(info->indexOfConnectionType(str("connectionTypeSSH")), INT64_MAX);
    // Every offer here has a type, so a null type matches none of them.
    EXPECT_EQ(info->indexOfConnectionType(nullptr), INT64_MAX);
}

TEST(HVServerInfo, Availability)
{
    // The suffix is what makes the record a cloud machine; without it the first three cases would
    // be judged by the rules for plain hosts.
    const std::string cloudHost = std::string("M1") + HVCloudDomain::kCloudDomainSuffix;
    struct AvailabilityCase {
        const char* name;
        std::string host;
        bool online, nameFromService, responded, offer;
        bool available;
    };
    // The four flags are online, named by a service, answered a ping and has an offer, followed by
    // the expected answer. The first row shows that a ping and an offer together do not make an
    // offline cloud machine available; the last shows that the online mark does nothing for a
    // plain host.
    const AvailabilityCase cases[] = {
        {"cloud, offline with an offer", cloudHost, false, false, true, true, false},
        {"cloud, online", cloudHost, true, false, false, false, true},
        {"cloud, named by a service", cloudHost, false, true, false, false, true},
        {"plain host with an offer", "mac.local", false, false, false, true, true},
        {"plain host that answered a ping", "10.0.0.5", false, false, true, false, true},
        {"plain host named by a service", "mac.local", false, true, false, false, true},
        {"plain host, online only", "mac.local", true, false, false, false, false},
    };
    for (const AvailabilityCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        YSmartPtr<HVServerInfo> info = HVServerInfo::create(str("n"), str(entry.host.c_str()));
        info->setOnline(entry.online);
        info->setNameFromService(entry.nameFromService);
        info->setResponded(entry.responded);
        // The port plays no part in the result; the offer only has to exist.
        if (entry.offer) info->addConnection(str("connectionTypeRDP"), 3389);
        EXPECT_EQ(info->isAvailable(), entry.available);
    }
}

TEST(HVServerInfo, EqualityIgnoresTheSystemAndTheMarks)
{
    // Builds a record with one VNC offer. The name and address may be null and are then left
    // absent, while the host is always turned into a string.
    auto make = [](const char* name, const char* host, const char* address, int64_t port) {
        YSmartPtr<HVServerInfo> info = HVServerInfo::create(name ? str(name).get() : nullptr, str(host));
        if (address) info->setAddress(YSocketAddress::addressWithString(str(address)));
        info->addRFBConnection(port, 3, 8);
        return info;
    };
    YSmartPtr<HVServerInfo> base = make("mac", "mac.local", "10.0.0.5", 5900);
    YSmartPtr<HVServerInfo> same = make("mac", "mac.local", "10.0.0.5", 5900);
    // Sets the system and two marks on one record only; the records must still be equal.
    same->setOs(str("linux"));
    same->setResponded(true);
    same->setHvpAvailable(true);
    EXPECT_TRUE(base->isEqual(same));
    EXPECT_TRUE(same->isEqual(base));

    // Each record from here to the missing address differs from the base in one field, and the
    // streamed word names that field when a check fails.
    EXPECT_FALSE(base->isEqual(make("mac", "mac.local", "10.0.0.5", 5901))) << "offer";
    EXPECT_FALSE(base->isEqual(make("mini", "mac.local", "10.0.0.5", 5900))) << "name";
    EXPECT_FALSE(base->isEqual(make(nullptr, "mac.local", "10.0.0.5", 5900))) << "no name";
    EXPECT_FALSE(base->isEqual(make("mac", "mini.local", "10.0.0.5", 5900))) << "host";
    EXPECT_FALSE(base->isEqual(make("mac", "mac.local", "10.0.0.6", 5900))) << "address";
    EXPECT_FALSE(base->isEqual(make("mac", "mac.local", nullptr, 5900))) << "no address";
    // Fields absent on both sides count as equal, while the checks above show that absent on one
    // side does not.
    EXPECT_TRUE(make(nullptr, "h", nullptr, 1)->isEqual(make(nullptr, "h", nullptr, 1)));
    EXPECT_FALSE(base->isEqual(str("mac")));
}

TEST(HVServerInfo, DescriptionListsWhatIsPresent)
{
    YSmartPtr<HVServerInfo> info = HVServerInfo::create(str("mac"), str("mac.local"));
    info->setAddress(YSocketAddress::addressWithString(str("10.0.0.5")));
    // RDP is added before VNC, but the text follows the sorted list, so VNC is expected first.
    info->addConnection(str("connectionTypeRDP"), 3389);
    info->addRFBConnection(5900, 3, 8);
    // The space before \"addr\" belongs to the expected format. The address text comes from the
    // address object, so this test does not depend on how that class writes itself.
    const std::string expected = std::string("HVServerInfo: \nname mac\nhost mac.local\n addr ") +
                                 info->address()->description()->UTF8String() +
                                 "\nconnectionTypeVNC on 5900\nconnectionTypeRDP on 3389";
    EXPECT_EQ(info->description()->UTF8String(), expected);
    // Absent fields leave no empty line: with no name, address or offers, only the host and system
    // follow the heading.
    YSmartPtr<HVServerInfo> bare = HVServerInfo::create(nullptr, str("h"));
    bare->setOs(str("linux"));
    EXPECT_EQ(std::string(bare->description()->UTF8String()), "HVServerInfo: \nhost h\nos linux");
}

TEST(HVServerInfo, FoundComputerNamesItsCloudMachine)
{
    const std::string suffix = HVCloudDomain::kCloudDomainSuffix;
    // The UID is the part of the host before the suffix, here \"m-7\"; the record's name is not
    // consulted.
    EXPECT_EQ(std::string(HVServerInfo::create(str("PC"), str(("m-7" + suffix).c_str()))->cloudMachineUID()->UTF8String()), "m-7");
    EXPECT_EQ(HVServerInfo::create(str("PC"), str("pc.local"))->cloudMachineUID(), nullptr);
    // A record without a host is simply not a cloud machine, so the question is allowed and
    // answers null.
    EXPECT_EQ(HVServerInfo::create(str("PC"), nullptr)->cloudMachineUID(), nullptr);
}

} // namespace
