/*
 * Tests stored groups against a real HVServerList: which entries a scan probes, how a group is
 * saved, edited and validated, and which form stands in for an empty list. The fixture starts a
 * list for each test, entry() builds the settings that are saved into it, and the groups read that
 * list when asked, so an entry has to be saved before the call that should see it. probesOf() and
 * formOf() turn results into plain texts for comparison. The last test runs a whole scan against a
 * real Xvnc, with ScannerEvents recording what arrives.
 */
#include "Engine/ServerList/Sidebar/HVNetScannerStored.h"

#include "Engine/ServerList/Sidebar/NetScannerSidebarTestSupport.h"
#include "Engine/ServerList/HVSettingsModelValidateError.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YNumber.h"
#include "ZoduDideruz/NetScanner/YNetScannerSubnet.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/NetworkNamespace.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/TestDaemon.h"

#include <gtest/gtest.h>

using namespace sidebar_test;
using halvane::test::pumpUntil;

namespace {

// An entry of the group "G" (and every other group given).
YSmartPtr<RFBServerSettings> entry(const char* type, const char* address, int32_t port,
                                   std::initializer_list<const char*> groups = {"G"})
{
    // The type is only the suffix: "VNC" becomes "connectionTypeVNC". With a null address the
    // entry is called "unnamed" and gets no address, the case that a scan has to pass over.
    YSmartPtr<RFBServerSettings> settings = RFBServerSettings::settingsWithType(
        str((std::string("connectionType") + type).c_str()), str(address ? address : "unnamed"),
        address ? str(address).get() : nullptr);
    // Port 0 stands for "not given": the settings then keep the port they were made with.
    if (port) settings->setPort(port);
    // Categories are group UIDs, not titles. They match the UID given to
    // HVNetScannerStored::create, so "G" here is the group titled "Office" in the tests.
    YSmartPtr<YMutableArray> categories = YMutableArray::array();
    for (const char* group : groups)
        categories->addObject(str(group));
    settings->setCategories(categories);
    return settings;
}

// "address kind:port ..." of each record the scan examines.
std::vector<std::string> probesOf(const HVNetScannerStored* scanner)
{
    std::vector<std::string> result;
    YSmartPtr<YArray> list = scanner->probeList();
    for (uint64_t i = 0; i < list->count(); ++i) {
        auto* server = static_cast<YNetScannerServer*>(list->objectAtIndex(i));
        std::string line = text(server->name());
        YSmartPtr<YMutableArray> services = server->services();
        for (uint64_t j = 0; j < services->count(); ++j) {
            auto* service = static_cast<YNetScannerService*>(services->objectAtIndex(j));
            // A "+" marks a service already confirmed. The expected texts have none, so they also
            // check that probe records start unconfirmed. A record for rdp.local with one service
            // of kind 2 on port 3390 reads "rdp.local 2:3390"; one without services is just its
            // name.
            line += " " + std::to_string(service->kind()) + ":" + std::to_string(service->port()) +
                    (service->isValid() ? "+" : "");
        }
        result.push_back(line);
    }
    return result;
}

class HVNetScannerStoredTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // makeServerList() returns the list unstarted, so that a test can prepare something first,
        // as the cloud test below does with its own list.
        list = makeServerList();
        list->start();
    }
    void add(RFBServerSettings* settings) { list->saveServer(settings); }

    YSmartPtr<HVServerList> list;
};

// Saves eight entries, seven of them in "G". Four of the seven must not be probed (tunnel,
// gateway, cloud, no address), which leaves three.
TEST_F(HVNetScannerStoredTest, ProbesOnlyTheEntriesReachedDirectly)
{
    add(entry("VNC", "127.0.0.1", 5901));
    add(entry("RDP", "rdp.local", 3390));
    add(entry("HVP", "hvp.local", 0));
    // It is in two groups on purpose: in "G" it is one entry among others, in "T" the only one,
    // for the check of a group with nothing to probe.
    YSmartPtr<RFBServerSettings> tunnelled = entry("VNC", "tunnelled.local", 5900, {"G", "T"});
    // No tunnel with this UID is stored by the test; a UID being set is enough to leave the entry
    // out. The gateway UID below works the same way.
    tunnelled->setValueForKey(str("T-1"), str("ssh.tunnelUID"));
    add(tunnelled);
    YSmartPtr<RFBServerSettings> gateway = entry("RDP", "gateway.local", 3389);
    gateway->setValueForKey(str("RDG-1"), str("rdpTsg.UID"));
    add(gateway);
    YSmartPtr<RFBServerSettings> cloud = entry("VNC", "cloud.local", 5900);
    // Address and port would do for a probe, so it is the agent kind alone that keeps this entry
    // out.
    cloud->setAgentKind(str("agent.useCloud"));
    add(cloud);
    add(entry("VNC", nullptr, 5900));
    add(entry("VNC", "elsewhere.local", 5900, {"H"}));

    YSmartPtr<HVNetScannerStored> group = HVNetScannerStored::create(list, str("G"), str("Office"));
    // VNC is probed as kind 0 and RDP as kind 2, a plain port. HVP gets no service, since its host
    // is only located and pinged. The comparison is ordered, so the records must also come in the
    // order the entries were saved.
    EXPECT_EQ(probesOf(group),
              (std::vector<std::string>{"127.0.0.1 0:5901", "rdp.local 2:3390", "hvp.local"}));
    EXPECT_EQ(group->servers()->count(), 7u) << "the group still lists every entry";
    EXPECT_TRUE(group->canRefresh());
    // The library scanner exists only once the group is configured, so this call has to come
    // before libraryScanner() is asked.
    group->configureScanner();
    auto* subnet = YCastPtr<YNetScannerSubnet>(group->libraryScanner().get());
    ASSERT_TRUE(subnet);
    EXPECT_EQ(subnet->mode(), YNetScannerSubnet::kModeServers);
    EXPECT_EQ(subnet->servers()->count(), 3u);

    // A group whose one entry goes through a tunnel probes nothing, yet can refresh.
    YSmartPtr<HVNetScannerStored> tunnels = HVNetScannerStored::create(list, str("T"), str("Tunnels"));
    EXPECT_TRUE(probesOf(tunnels).empty());
    EXPECT_TRUE(tunnels->canRefresh());
    // Refreshing depends on the group's entries, not on its probes: "T" has one entry and no probe
    // and may refresh, while no entry carries the UID "Empty".
    EXPECT_FALSE(HVNetScannerStored::create(list, str("Empty"), str("Empty"))->canRefresh());

    // The built-in group takes every entry.
    YSmartPtr<HVNetScannerStored> all = HVNetScannerStored::create(list, str("__allServers__"), str("All Computers"));
    // The three probes of "G" plus elsewhere.local from "H". The other four entries stay out of
    // the built-in group's scan too.
    EXPECT_EQ(probesOf(all).size(), 4u);
    EXPECT_TRUE(all->hasServers());
    EXPECT_TRUE(group->hasServers());
    EXPECT_FALSE(HVNetScannerStored::create(list, str("Empty"), nullptr)->hasServers());
    EXPECT_FALSE(all->isEditable());
    EXPECT_TRUE(group->isEditable());
}

TEST_F(HVNetScannerStoredTest, DictionaryNameFormAndValidation)
{
    YSmartPtr<HVNetScannerStored> all = HVNetScannerStored::create(list, str("__allServers__"), str("All Computers"));
    YSmartPtr<YDictionary> dictionary = all->scannerDictionary();
    // The count pins the saved form to exactly the type, the UID and the name checked below.
    EXPECT_EQ(dictionary->count(), 3u);
    EXPECT_EQ(text(dictionary->stringForKey(str("kNetScannerType"))), "kNetScannerTypeStored");
    EXPECT_EQ(text(dictionary->stringForKey(str("kNetScannerStoredCategoryUID"))), "__allServers__");
    EXPECT_EQ(text(dictionary->stringForKey(str("kNetScannerStoredCategoryName"))), "All Computers");
    // The built-in group is not editable, so it has no name field to offer.
    EXPECT_EQ(all->formItems(str("kNetScannerModel"), nullptr)->count(), 0u);
    // Read back through the factory, it is the same group.
    YSmartPtr<HVNetScanner> again = HVNetScanner::createWithDictionary(dictionary, list);
    // Equality looks at the UID alone, hence the separate check that the name survived.
    EXPECT_TRUE(again->isEqual(all));
    EXPECT_EQ(text(again->name()), "All Computers");

    // A new group without a name: a GUID, an empty name that fails validation.
    YSmartPtr<HVNetScannerStored> group = HVNetScannerStored::create(list, nullptr, nullptr);
    // A GUID text has 32 hex digits and 4 hyphens, 36 characters.
    EXPECT_EQ(text(group->uid()).size(), 36u);
    EXPECT_EQ(text(group->name()), "");
    YSmartPtr<YMutableArray> errors = group->validate();
    ASSERT_EQ(errors->count(), 1u);
    auto* error = static_cast<HVSettingsModelValidateError*>(errors->objectAtIndex(0));
    // One key names the field at fault, the other the message to show for it.
    EXPECT_EQ(text(error->key), "kNetScannerStoredCategoryName");
    EXPECT_EQ(text(error->errorKey), "kNetScannerErrorCategoryName");

    EXPECT_EQ(group->setValueForKey(str("Lab"), str("kNetScannerStoredCategoryName")), 0);
    EXPECT_EQ(text(group->typeDisplayName()), "Lab");
    EXPECT_EQ(text(YCastPtr<YString>(group->valueForKey(str("kNetScannerStoredCategoryName")).get())), "Lab");
    EXPECT_EQ(group->validate()->count(), 0u);
    // The copy takes the current name, not the empty one the group was created with.
    EXPECT_EQ(text(YCast<HVNetScannerStored>(group->copy().get())->name()), "Lab");
    // Any other key is refused and changes nothing; a name that is no text clears it.
    EXPECT_EQ(group->setValueForKey(str("kNetScannerTypeUnified"), str("kNetScannerType")), -1);
    EXPECT_FALSE(group->valueForKey(str("kNetScannerType")));
    EXPECT_EQ(text(group->type()), "kNetScannerTypeStored");
    // The number is accepted with 0, yet leaves a null name, unlike the empty string of a group
    // created without one.
    EXPECT_EQ(group->setValueForKey(YNumber::numberWithInt(5), str("kNetScannerStoredCategoryName")), 0);
    EXPECT_FALSE(group->categoryName());
    // A null name is left out of the dictionary, so only type and UID remain of the three keys.
    EXPECT_EQ(group->scannerDictionary()->count(), 2u);
    EXPECT_EQ(group->validate()->count(), 1u);

    YSmartPtr<YMutableArray> items = group->formItems(str("kNetScannerModel"), nullptr);
    ASSERT_EQ(items->count(), 2u);
    auto* header = static_cast<YDictionary*>(items->objectAtIndex(0));
    auto* field = static_cast<YDictionary*>(items->objectAtIndex(1));
    EXPECT_EQ(text(header->stringForKey(str("type"))), "sectionHeader");
    EXPECT_EQ(text(header->stringForKey(str("value"))), "Group Name");
    EXPECT_EQ(text(field->stringForKey(str("type"))), "string");
    // The field's id is the key that setValueForKey() accepts, so an edited value can be written
    // straight back under it.
    EXPECT_EQ(text(field->stringForKey(str("id"))), "kNetScannerStoredCategoryName");
    EXPECT_EQ(text(field->stringForKey(str("promptValue"))), "enter name");
    EXPECT_TRUE(field->boolForKey(str("isFirstResponder")));
    EXPECT_FALSE(field->objectForKey(str("isDisabled")));
    // Another kind of form gives an empty array, not null.
    EXPECT_EQ(group->formItems(str("kNetScannerModelMainParams"), nullptr)->count(), 0u);
}

std::string formOf(HVNetScanner* scanner, const char* filter, int64_t shown)
{
    YSmartPtr<HVNetScannerForm> form = scanner->emptyListForm(filter ? str(filter).get() : nullptr, shown);
    if (!form) return "<none>";
    YSmartPtr<YString> message = YCastPtr<YString>(form->value().get());
    return text(form->key()) + (message ? ": " + text(message) : "");
}

TEST_F(HVNetScannerStoredTest, EmptyListForms)
{
    YSmartPtr<HVNetScannerStored> all = HVNetScannerStored::create(list, str("__allServers__"), str("All Computers"));
    YSmartPtr<HVNetScannerStored> group = HVNetScannerStored::create(list, str("G"), str("Office"));
    const std::string matching = "kNetScannerFormMessage: No computers matching 'abc' have been found";
    EXPECT_EQ(formOf(all, "abc", 0), matching);
    // With a filter the shown count makes no difference: 0 and 3 give the same message.
    EXPECT_EQ(formOf(group, "abc", 3), matching);
    // Signed out of the cloud, with nothing stored: the main form.
    EXPECT_EQ(formOf(all, nullptr, 0), "kNetScannerFormStoredMainNoComputers");
    EXPECT_EQ(formOf(all, "", 0), "kNetScannerFormStoredMainNoComputers");
    EXPECT_EQ(formOf(all, nullptr, 2), "<none>");

    // The entry goes to "H", so the list is no longer empty while "G" still is.
    add(entry("VNC", "mac.local", 5900, {"H"}));
    EXPECT_EQ(formOf(group, nullptr, 0), "kNetScannerFormMessage: No computers in this group yet");
    EXPECT_EQ(formOf(group, nullptr, 1), "<none>");
}

TEST_F(HVNetScannerStoredTest, TheMainFormTellsASignedInUserOfTheCloudComputers)
{
    // Must come before start(), because a list makes its cloud scanner when it starts. The
    // fixture's own list was started in SetUp(), hence the second one.
    RecordingCloudScanner::install();
    YSmartPtr<HVServerList> signedIn = makeServerList();
    signedIn->start();
    auto* cloud = static_cast<RecordingCloudScanner*>(signedIn->cloudScanner());
    ASSERT_TRUE(cloud);
    ASSERT_TRUE(YCast<HVNetScannerInet>(cloud));
    YSmartPtr<HVNetScannerStored> all = HVNetScannerStored::create(signedIn, str("__allServers__"), str("All Computers"));
    EXPECT_EQ(formOf(all, nullptr, 0), "kNetScannerFormStoredMainNoComputers");
    // The same group object gives another form after this, so the sign-in is looked up on each
    // call and not kept.
    cloud->signedIn = true;
    EXPECT_EQ(formOf(all, nullptr, 0), "kNetScannerFormStoredMainLoggedNoComputers");
    EXPECT_EQ(formOf(HVNetScannerStored::create(signedIn, str("G"), str("Office")), nullptr, 0),
              "kNetScannerFormMessage: No computers in this group yet");
}

TEST_F(HVNetScannerStoredTest, AVNCEntryIsProbedOnItsPort)
{
    HALVANE_RUN_IN_NAMESPACES();
    HALVANE_REQUIRE_TOOL("Xvnc");
    ASSERT_TRUE(halvane::test::sh("ip link set lo up && echo '0 0' > /proc/sys/net/ipv4/ping_group_range"));
    halvane::test::TestDaemon xvnc("stored-xvnc");
    // With exec, Xvnc takes the shell's place, so the process started is the server itself. Its
    // port has to match the VNC entry saved below.
    ASSERT_EQ(xvnc.start({"/bin/sh", "-c",
                          "echo 0 > port && exec Xvnc -displayfd 1 -rfbport 5901 -interface 127.0.0.1 "
                          "-SecurityTypes None -nolisten tcp -geometry 64x64"},
                         0),
              "");
    ASSERT_TRUE(xvnc.waitForText("output.log", "created VNC server for screen 0", 30)) << xvnc.output();
    // Xvnc says so before it serves, seconds before on a loaded machine, and the probe gives up
    // on a server silent for as long as a user would wait.
    ASSERT_EQ(xvnc.waitForGreeting(5901, "RFB 003."), "");
    add(entry("VNC", "127.0.0.1", 5901));
    // Same host but another group: if the scan took it in, the result could show more than the one
    // VNC offer expected below.
    add(entry("RDP", "127.0.0.1", 3389, {"Other"}));

    YSmartPtr<HVNetScannerStored> group = HVNetScannerStored::create(list, str("G"), str("Office"));
    YSmartPtr<ScannerEvents> events = YMake<ScannerEvents>();
    // Observers are bound before the start so that no event is missed.
    events->bind(group);
    group->start();
    // The handlers are posted, so they run only while the run loop is pumped.
    ASSERT_TRUE(pumpUntil([&] { return events->finishes == 1; }, 60.0));
    ASSERT_TRUE(events->latest);
    std::string log;
    for (const std::string& line : events->log) log += line + "; ";
    ASSERT_EQ(events->latest->count(), 1u) << log;
    auto* found = static_cast<HVServerInfo*>(events->latest->objectAtIndex(0));
    EXPECT_EQ(text(found->name()), "127.0.0.1");
    EXPECT_EQ(text(found->host()), "127.0.0.1");
    // This is the ping mark, separate from the VNC offer checked next.
    EXPECT_TRUE(found->responded());
    ASSERT_EQ(found->connections()->count(), 1u);
    auto* offer = static_cast<HVServerInfoConnection*>(found->connections()->objectAtIndex(0));
    EXPECT_EQ(text(offer->connectionType()), "connectionTypeVNC");
    EXPECT_EQ(offer->port(), 5901);
    // Read from the server's greeting, where "RFB 003.008" means version 3.8.
    EXPECT_EQ(offer->versionMajor(), 3);
    EXPECT_EQ(offer->versionMinor(), 8);
}

} // namespace
