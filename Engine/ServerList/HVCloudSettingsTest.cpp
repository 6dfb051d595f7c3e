// The entry of a cloud computer: made from hand-built cloud records, over a started server list
// in the test's home folder that reads and makes its subsettings.

#include "Engine/ServerList/HVCloudSettings.h"

#include "ZoduDideruz/NetScanner/HVCloudDomain.h"
#include "Engine/NetScanner/HVServerInfo.h"
#include "Engine/ServerList/Sidebar/NetScannerSidebarTestSupport.h"
#include "Engine/ServerList/HVPSettings.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/HVSettingsModelValidateError.h"
#include "Engine/ServerList/RDPSettings.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YArrayIterator.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using sidebar_test::str;
using sidebar_test::text;

// A cloud record of machine `uid` with its (type, port) offers.
YSmartPtr<HVServerInfo> hvCloudSettingsRecord(const char* uid, const char* name,
                                              std::initializer_list<std::pair<const char*, int64_t>> offers)
{
    YSmartPtr<HVServerInfo> info =
        HVServerInfo::create(name ? str(name) : nullptr, HVCloudDomain::addressForMachineUID(str(uid)));
    for (const auto& [type, port] : offers) info->addConnection(str(type), port);
    return info;
}

std::vector<std::string> hvCloudSettingsTexts(const YArray* array)
{
    std::vector<std::string> out;
    for (YSmartPtr<YString> item : YForEach<YString>(array)) out.push_back(text(item));
    return out;
}

// The entry's offer of the type.
HVServerInfoConnection* hvCloudSettingsOffer(const HVCloudSettings* entry, const char* type)
{
    for (YSmartPtr<HVServerInfoConnection> offer : YForEach<HVServerInfoConnection>(entry->connections()))
        if (offer && text(offer->connectionType()) == type) return offer;
    return nullptr;
}

class HVCloudSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sidebar_test::RecordingCloudScanner::install();
        list = sidebar_test::makeServerList();
        list->start();
    }

    YSmartPtr<HVServerList> list;
};

TEST_F(HVCloudSettingsTest, AnEntryIsMadeFromItsCloudRecord)
{
    YSmartPtr<HVServerInfo> info = hvCloudSettingsRecord(
        "M1", "Office", {{"connectionTypeSSH", 22}, {"connectionTypeVNC", 5900}, {"connectionTypeHVP", 5850}});
    info->setGroups(YArray::arrayWithObject(str("g1")));
    YSmartPtr<HVCloudSettings> entry = HVCloudSettings::createFromServerInfo(info, list);
    ASSERT_TRUE(entry);
    ASSERT_EQ(entry->connections()->count(), 2u);
    EXPECT_TRUE(hvCloudSettingsOffer(entry, "connectionTypeVNC"));
    EXPECT_TRUE(hvCloudSettingsOffer(entry, "connectionTypeHVP"));
    EXPECT_EQ(text(entry->serverUid()), "uidM1");
    EXPECT_EQ(text(entry->name()), "Office");
    EXPECT_EQ(text(entry->agentMachineUID()), "M1");
    EXPECT_EQ(text(entry->displayAddress()), "M1");
    EXPECT_EQ(entry->scannedServerInfo().get(), info.get());
    EXPECT_EQ(hvCloudSettingsTexts(entry->categories()), (std::vector<std::string>{"g1"}));

    YSmartPtr<RFBServerSettings> preferred = entry->defaultSubsetting();
    ASSERT_TRUE(YCastPtr<HVPSettings>(preferred.get()));
    EXPECT_EQ(text(preferred->serverUid()), "M1 VESK");
    EXPECT_EQ(preferred->port(), 5850);
    EXPECT_TRUE(preferred->dictionary()->boolForKey(str("settings.isSubsetting")));
    EXPECT_EQ(text(preferred->name()), "Office");
    EXPECT_EQ(preferred.get(), entry->subsettingForKey(str("subsettingsVESK")).get());

    // RDP alone: its subsetting under its label, and nothing to connect with by default.
    YSmartPtr<HVCloudSettings> rdp =
        HVCloudSettings::createFromServerInfo(hvCloudSettingsRecord("M2", "Box", {{"connectionTypeRDP", 3390}}), list);
    EXPECT_FALSE(rdp->defaultSubsetting());
    ASSERT_EQ(rdp->subsettings()->count(), 1u);
    YSmartPtr<RFBServerSettings> kept = rdp->subsettingForKey(str("subsettingsRDP:3390"));
    ASSERT_TRUE(YCastPtr<RDPSettings>(kept.get()));
    EXPECT_EQ(text(kept->serverUid()), "M2 RDP 3390");
    EXPECT_EQ(kept->port(), 3390);

    // No offers, no name, no groups.
    YSmartPtr<HVCloudSettings> bare = HVCloudSettings::createFromServerInfo(hvCloudSettingsRecord("M3", nullptr, {}), list);
    EXPECT_EQ(bare->connections()->count(), 0u);
    EXPECT_FALSE(bare->defaultSubsetting());
    EXPECT_FALSE(bare->name());
    EXPECT_EQ(bare->categories()->count(), 0u);
    EXPECT_FALSE(bare->valueForKey(str("categories")));
}

TEST_F(HVCloudSettingsTest, LabelsAndSystemComeFromTheRecord)
{
    YSmartPtr<HVServerInfo> info =
        hvCloudSettingsRecord("M1", "Office", {{"connectionTypeVNC", 5901}, {"connectionTypeSSH", 22}, {"connectionTypeHVP", 5850}});
    info->setHvpAvailable(true);
    info->setHvpFileTransfer(true);
    YSmartPtr<HVCloudSettings> entry = HVCloudSettings::createFromServerInfo(info, list);
    EXPECT_EQ(hvCloudSettingsTexts(entry->shortTypeLabels()), (std::vector<std::string>{"VESK", "FT", "VNC:5901", "SSH"}));
    EXPECT_EQ(text(entry->shortTypeLabel()), "VESK FT VNC:5901 SSH");

    const std::pair<const char*, const char*> systems[] = {
        {"windows", "windows"}, {"macOS", "macosx"}, {"linux", "linux"},
        {"Windows", "other"},   {"freebsd", "other"}, {nullptr, "other"},
    };
    for (const auto& [word, expected] : systems) {
        SCOPED_TRACE(word ? word : "(none)");
        info->setOs(word ? str(word) : nullptr);
        EXPECT_EQ(text(entry->effectiveHostOS()), expected);
    }
}

TEST_F(HVCloudSettingsTest, SubsettingsAreKeptUntilRemovedAndFollowTheName)
{
    YSmartPtr<HVCloudSettings> entry = HVCloudSettings::createFromServerInfo(
        hvCloudSettingsRecord("M1", "Office", {{"connectionTypeVNC", 5900}, {"connectionTypeHVP", 5850}}), list);
    HVServerInfoConnection* vnc = hvCloudSettingsOffer(entry, "connectionTypeVNC");
    ASSERT_TRUE(vnc);
    YSmartPtr<RFBServerSettings> first = entry->subsettingForConnection(vnc);
    ASSERT_TRUE(first);
    EXPECT_EQ(text(first->serverUid()), "M1 VNC");
    EXPECT_EQ(entry->subsettingForConnection(vnc).get(), first.get());

    entry->setName(str("Renamed"));
    EXPECT_EQ(text(entry->subsettingForConnection(vnc)->name()), "Renamed");

    entry->removeSubsetting(vnc);
    YSmartPtr<RFBServerSettings> again = entry->subsettingForConnection(vnc);
    EXPECT_NE(again.get(), first.get());
    EXPECT_EQ(text(again->name()), "Renamed");

    // A copy holds copies: equal, apart, and edited apart.
    entry->subsettings();
    YSmartPtr<HVCloudSettings> copy = YCast<HVCloudSettings>(entry->copy().get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->serverList(), list.get());
    for (const char* key : {"subsettingsVNC", "subsettingsVESK"}) {
        SCOPED_TRACE(key);
        YSmartPtr<RFBServerSettings> mine = entry->subsettingForKey(str(key));
        YSmartPtr<RFBServerSettings> theirs = copy->subsettingForKey(str(key));
        ASSERT_TRUE(mine && theirs);
        EXPECT_NE(mine.get(), theirs.get());
        EXPECT_TRUE(mine->isEqual(theirs));
    }
    copy->subsettingForKey(str("subsettingsVNC"))->setValueForKey(str("elsewhere"), str("ssh.tunnelHost"));
    EXPECT_FALSE(entry->subsettingForKey(str("subsettingsVNC"))->valueForKey(str("ssh.tunnelHost")));
    EXPECT_EQ(copy->scannedServerInfo().get(), entry->scannedServerInfo().get());
}

TEST_F(HVCloudSettingsTest, ValidationReportsTheNameFirstThenEachSubsetting)
{
    YSmartPtr<HVCloudSettings> entry = HVCloudSettings::createFromServerInfo(
        hvCloudSettingsRecord("M1", "", {{"connectionTypeVNC", 5900}, {"connectionTypeHVP", 5850}}), list);
    YSmartPtr<YMutableArray> errors = entry->validate();
    std::vector<std::pair<HVSettingsModel*, std::string>> found;
    for (YSmartPtr<HVSettingsModelValidateError> error : YForEach<HVSettingsModelValidateError>(errors))
        found.emplace_back(error->model.get(), text(error->errorKey));
    ASSERT_GE(found.size(), 3u);
    YSmartPtr<YMutableArray> subsettings = entry->subsettings();
    ASSERT_EQ(subsettings->count(), 2u);
    HVSettingsModel* firstSub = static_cast<HVSettingsModel*>(subsettings->objectAtIndex(0));
    HVSettingsModel* secondSub = static_cast<HVSettingsModel*>(subsettings->objectAtIndex(1));
    EXPECT_EQ(found[0], std::make_pair(static_cast<HVSettingsModel*>(entry.get()), std::string("errorServerName")));
    // Each subsetting carries the same empty name, so each reports its own name error, in
    // connection order.
    EXPECT_EQ(found[1], std::make_pair(firstSub, std::string("errorServerName")));
    size_t second = 1;
    while (second < found.size() && found[second].first == firstSub) ++second;
    ASSERT_LT(second, found.size());
    EXPECT_EQ(found[second], std::make_pair(secondSub, std::string("errorServerName")));
    for (size_t i = second; i < found.size(); ++i) EXPECT_EQ(found[i].first, secondSub);

    entry->setName(str("Office"));
    EXPECT_EQ(entry->validate()->count(), 0u);
}

} // namespace
