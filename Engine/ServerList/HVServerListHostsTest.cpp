// The SSH hosts and RD gateways of the server list: their files and items, old key files, the
// move of older entries' inline tunnel and gateway keys into shared hosts, and removals that
// rewrite the entries naming a host. Fixtures of older versions are written with plistlib, and
// content UIDs recomputed with hashlib and uuid.

#include "Engine/ServerList/HVServerList.h"

#include "Engine/ServerList/RDGServerSettings.h"
#include "Engine/ServerList/SSHServerSettings.h"
#include "Engine/ServerList/ServerListFilesTestSupport.h"
#include "Engine/ServerList/ServerListSecretService.h"
#include "Engine/ServerList/ServerListTestSupport.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YPropertyList.h"
#include "RizuDuvadudova/YPropertyListWriter.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "ZoduDideruz/Keychain/Platform/Linux/YKeychainLinux.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

using namespace server_list_test;
namespace fs = std::filesystem;

namespace {

// Refuses every write, as a locked or unreachable keychain does.
class RefusingKeychain : public RecordingKeychain {
public:
    YResult addOrUpdate(const YDictionary*, const YDictionary*) override { return kYResultFail; }
};

class HVServerListHostsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestScreenSettings::registerOnce();
        keychain = YMake<RecordingKeychain>();
        data = halvane::test::testHome() + "/data";
        servers = data + "/servers";
        device = data + "/deviceSettings";
        keys = data + "/sshKeys";
        for (const std::string& folder : {servers, device, keys, data + "/screenshots"})
            fs::create_directories(folder);
    }

    YSmartPtr<HVServerList> startedList(YKeychain* store = nullptr)
    {
        std::string shots = data + "/screenshots";
        YSmartPtr<HVServerList> list = YMake<HVServerList>(
            str(servers.c_str()), nullptr, str(shots.c_str()), str(keys.c_str()), str(device.c_str()),
            nullptr, nullptr, nullptr, nullptr, store ? store : static_cast<YKeychain*>(keychain.get()));
        list->start();
        return list;
    }

    // An entry item as older versions left it, holding the inline tunnel's password.
    void storeEntryItem(const char* uid, const char* sshPassword)
    {
        YSmartPtr<YDictionary> credentials =
            YDictionary::dictionaryWithObjectForKey(str(sshPassword), str("sshPassword"));
        keychain->store(kYKeychainService, str(uid), YPropertyListWriter::binaryDataWithObject(credentials));
    }

    static std::string sshContentUID(const std::string& host, int port, const std::string& user)
    {
        return halvane::test::trimmed(halvane::test::runPython(
            "import hashlib, struct, uuid\n"
            "d = hashlib.sha256(b\"" +
                host + "\" + struct.pack(\"<Q\", " + std::to_string(port) + ") + b\"" + user +
                "\" + b\"ssh.tunnelAuthType.passwordOrInteractive\").digest()\n"
                "print(str(uuid.UUID(bytes_le=d[:16])).upper())\n",
            {}));
    }

    std::string shared(const std::string& name) const { return servers + "/" + name; }

    std::string tunnelEntry(const char* uid, const char* name) const
    {
        return "\"" + shared(std::string(uid) + ".hvserver") + R"(": {"serverUid": ")" + uid +
               R"(", "name": ")" + name +
               R"(", "connectionType": "connectionTypeVNC", "address": "inner.local", "ssh.useTunnel": true,)"
               R"( "ssh.tunnelHost": "gw.example.test", "ssh.tunnelPort": 2222, "ssh.tunnelUsername": "alice",)"
               R"( "ssh.tunnelNeedStoreAuth": true}, ")" +
               device + "/" + uid +
               R"(.hvserver": {"ssh.tunnelAuthType": "ssh.tunnelAuthType.passwordOrInteractive"})";
    }

    YSmartPtr<RecordingKeychain> keychain;
    std::string data, servers, device, keys;
};

std::string hostUID(const RFBServerSettings* entry)
{
    return entry ? utf8(entry->sshTunnelUID()) : "<none>";
}

RFBServerSettings* entryOf(HVServerList* list, const char* uid)
{
    return YCastPtr<RFBServerSettings>(list->storedServerWithUID(str(uid)).get());
}

TEST_F(HVServerListHostsTest, EqualInlineTunnelsBecomeOneSharedHost)
{
    HALVANE_REQUIRE_TOOL("python3");
    ASSERT_EQ(writeFixtures("{" + tunnelEntry("E1", "One") + ", " + tunnelEntry("E2", "Two") + "}"), "");
    storeEntryItem("E1", "pw");
    storeEntryItem("E2", "pw");
    YSmartPtr<HVServerList> list = startedList();

    std::string uid = sshContentUID("gw.example.test", 2222, "alice");
    ASSERT_EQ(list->sshServers()->count(), 1u);
    YSmartPtr<SSHServerSettings> host = list->sshServerWithUID(str(uid.c_str()));
    ASSERT_TRUE(host);
    EXPECT_EQ(utf8(host->password()), "pw");
    EXPECT_EQ(host->credentialStore(), list->credentialStore()) << "the host's secret goes to the list's cloud keychain";
    for (const char* entry : {"E1", "E2"}) {
        EXPECT_EQ(hostUID(entryOf(list, entry)), uid) << entry;
        EXPECT_FALSE(entryOf(list, entry)->boolForKey(str("ssh.useTunnel"))) << entry;
    }
    EXPECT_EQ(readPlist(shared(uid + ".sshserver")),
              R"({"ssh.tunnelAuthType": "ssh.tunnelAuthType.passwordOrInteractive", "ssh.tunnelHost": )"
              R"("gw.example.test", "ssh.tunnelPort": 2222, "ssh.tunnelUID": ")" +
                  uid + R"(", "ssh.tunnelUsername": "alice"})");
    std::string service = "Halvane SSH Tunnel: " + uid;
    YSmartPtr<YMutableDictionary> item = keychain->item(kYKeychainService, str(service.c_str()));
    ASSERT_TRUE(item);
    EXPECT_EQ(bytesOf(item->dataForKey(str(kYKeychainData))), (std::vector<uint8_t>{'p', 'w'}));

    // The moved entries are written in their new form at their next save, naming the host.
    YSmartPtr<RFBServerSettings> edited = RFBServerSettings::copyOf(entryOf(list, "E1"));
    edited->setName(str("One again"));
    list->saveServer(edited);
    std::string written = readPlist(shared("E1.hvserver"));
    EXPECT_NE(written.find(R"("ssh.tunnelUID": ")" + uid), std::string::npos) << written;
    EXPECT_NE(written.find(R"("ssh.useTunnel": false)"), std::string::npos) << written;
}

TEST_F(HVServerListHostsTest, ATunnelWithOtherSecretsGetsAHostOfItsOwn)
{
    HALVANE_REQUIRE_TOOL("python3");
    ASSERT_EQ(writeFixtures("{" + tunnelEntry("E1", "One") + ", " + tunnelEntry("E2", "Two") + "}"), "");
    storeEntryItem("E1", "first");
    storeEntryItem("E2", "second");
    YSmartPtr<HVServerList> list = startedList();
    ASSERT_EQ(list->sshServers()->count(), 2u);
    std::string first = hostUID(entryOf(list, "E1")), second = hostUID(entryOf(list, "E2"));
    EXPECT_NE(first, second);
    std::vector<std::string> passwords;
    for (const std::string& uid : {first, second})
        if (YSmartPtr<SSHServerSettings> host = list->sshServerWithUID(str(uid.c_str())))
            passwords.push_back(utf8(host->password()));
    std::sort(passwords.begin(), passwords.end());
    EXPECT_EQ(passwords, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(filesIn(servers).size(), 4u);

    // Started again over the same old entries, each finds its host once more.
    YSmartPtr<HVServerList> again = startedList();
    EXPECT_EQ(again->sshServers()->count(), 2u);
    EXPECT_EQ(hostUID(entryOf(again, "E1")), first);
    EXPECT_EQ(hostUID(entryOf(again, "E2")), second);
    EXPECT_EQ(filesIn(servers).size(), 4u);
}

TEST_F(HVServerListHostsTest, OldKeyFilesAreImportedOnceTheItemHoldsThem)
{
    HALVANE_REQUIRE_TOOL("python3");
    std::string host = R"({"ssh.tunnelUID": "H1", "ssh.tunnelHost": "h.test", "ssh.tunnelUsername": "bob",)"
                       R"( "ssh.tunnelAuthType": "ssh.tunnelAuthType.publickey"})";
    ASSERT_EQ(writeFixtures(R"({")" + shared("My host H1.sshserver") + R"(": )" + host + "}"), "");
    std::ofstream(keys + "/H1") << "PRIVATE KEY";

    // A keychain that refuses the item leaves the only copy of the key where it was.
    YSmartPtr<RefusingKeychain> refusing = YMake<RefusingKeychain>();
    startedList(refusing);
    EXPECT_TRUE(fs::exists(keys + "/H1"));

    halvane::test::LogCapture log;
    YSmartPtr<HVServerList> list = startedList();
    EXPECT_TRUE(log.contains("HVServerList", kYLogLevelDebug, "Importing SSH key for old SSH server"));
    EXPECT_FALSE(fs::exists(keys + "/H1"));
    YSmartPtr<YMutableDictionary> item = keychain->item(kYKeychainService, str("Halvane SSH Tunnel: H1"));
    ASSERT_TRUE(item);
    auto held = YCast<YDictionary>(YPropertyList::objectWithBinaryData(item->dataForKey(str("data"))).get());
    ASSERT_TRUE(held);
    EXPECT_EQ(bytesOf(held->dataForKey(str("privateKey"))), bytesOf(YData::dataWithBytes("PRIVATE KEY", 11)));

    // Saved, the host read under an old name is written under its UID.
    list->saveSSHServer(list->sshServerWithUID(str("H1")));
    EXPECT_EQ(filesIn(servers), std::vector<std::string>{"H1.sshserver"});
    EXPECT_NE(readPlist(shared("H1.sshserver")).find(R"("ssh.tunnelHost": "h.test")"), std::string::npos);
}

TEST_F(HVServerListHostsTest, RemovingAHostRewritesTheEntriesNamingIt)
{
    HALVANE_REQUIRE_TOOL("python3");
    ASSERT_EQ(writeFixtures("{" + tunnelEntry("E1", "One") + ", " + tunnelEntry("E2", "Two") + "}"), "");
    storeEntryItem("E1", "pw");
    storeEntryItem("E2", "pw");
    YSmartPtr<HVServerList> list = startedList();
    std::string uid = hostUID(entryOf(list, "E1"));
    std::ofstream(keys + "/" + uid) << "old key";
    std::vector<std::string> calls;
    struct Listener : YObject {
        std::vector<std::string>* calls = nullptr;
        std::string tag;
        void changed(HVServerList*) { calls->push_back(tag); }
    };
    YSmartPtr<Listener> first = YMake<Listener>(), second = YMake<Listener>();
    first->calls = second->calls = &calls;
    first->tag = "first";
    second->tag = "second";
    list->onSSHServersChanged.addSynchronous(first.get(), &Listener::changed);
    list->onSSHServersChanged.addSynchronous(second.get(), &Listener::changed);

    halvane::test::LogCapture log;
    list->removeSSHServer(str(uid.c_str()));
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(list->sshServers()->count() == 0);
    for (const char* entry : {"E1", "E2"}) {
        EXPECT_EQ(hostUID(entryOf(list, entry)), "<null>") << entry;
        EXPECT_TRUE(log.contains("HVServerList", kYLogLevelDebug,
                                 std::string("Saving affected server ") + entry + " by removed SSH server"));
        EXPECT_EQ(readPlist(shared(std::string(entry) + ".hvserver")).find("ssh.tunnelUID"),
                  std::string::npos);
    }
    EXPECT_FALSE(fs::exists(shared(uid + ".sshserver")));
    EXPECT_FALSE(fs::exists(keys + "/" + uid));
    EXPECT_FALSE(keychain->item(kYKeychainService, str(("Halvane SSH Tunnel: " + uid).c_str())));

    // A reload tells once per host file; a host not in the array still loses its known file.
    list->saveSSHServer(YMake<SSHServerSettings>(keychain.get()));
    list->saveSSHServer(YMake<SSHServerSettings>(keychain.get()));
    calls.clear();
    list->loadServers(true);
    EXPECT_EQ(calls.size(), 4u);
    std::ofstream(shared("Lost.sshserver")) << "unreadable";
    YSmartPtr<HVServerList> fresh = startedList();
    calls.clear();
    fresh->onSSHServersChanged.addSynchronous(first.get(), &Listener::changed);
    fresh->removeSSHServer(str("Lost"));
    EXPECT_FALSE(fs::exists(shared("Lost.sshserver")));
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
}

TEST_F(HVServerListHostsTest, HostFilesWithoutAUsableUidAreIgnoredAndRemoveNothing)
{
    HALVANE_REQUIRE_TOOL("python3");
    ASSERT_EQ(writeFixtures(R"({
        ")" + shared("nouid.sshserver") +
                            R"(": {"ssh.tunnelHost": "h"},
        ")" + shared(" .sshserver") +
                            R"(": {"ssh.tunnelUID": "", "ssh.tunnelHost": "h"},
        ")" + shared("...sshserver") +
                            R"(": {"ssh.tunnelUID": "..", "ssh.tunnelHost": "h"},
        ")" + shared("slash.rdgateway") +
                            R"(": {"rdpTsg.UID": "a/b", "rdp.tsgHost": "g"},
        ")" + shared("...rdgateway") +
                            R"(": {"rdpTsg.UID": "..", "rdp.tsgHost": "g"}
    })"),
              "");
    std::ofstream(keys + "/keep") << "key";
    halvane::test::LogCapture log;
    YSmartPtr<HVServerList> list = startedList();
    EXPECT_TRUE(log.contains("HVServerList", kYLogLevelDebug, "invalid uid, ignoring"));
    EXPECT_EQ(list->sshServers()->count(), 0u);
    EXPECT_EQ(list->rdGateways()->count(), 0u);
    std::vector<std::string> before = filesIn(servers);
    for (const char* uid : {"", ".", "..", "a/b"}) {
        list->removeSSHServer(str(uid));
        list->removeRDGateway(str(uid));
    }
    list->removeServers(YArray::arrayWithObject(str("..")));
    EXPECT_EQ(filesIn(servers), before);
    EXPECT_EQ(filesIn(keys), std::vector<std::string>{"keep"});
    EXPECT_TRUE(fs::is_directory(keys));
    EXPECT_TRUE(fs::is_directory(device));
}

TEST_F(HVServerListHostsTest, RDGateways)
{
    HALVANE_REQUIRE_TOOL("python3");
    ASSERT_EQ(writeFixtures(R"({
        ")" + shared("G1.rdgateway") +
                            R"(": {"rdpTsg.UID": "G1", "rdp.tsgHost": "H", "rdp.tsgPort": 443,
            "rdp.tsgUseSameCredentials": true, "rdp.tsgBypassLocal": true},
        ")" + shared("R1.hvserver") +
                            R"(": {"serverUid": "R1", "name": "Win", "connectionType": "connectionTypeRDP",
            "address": "win.local", "rdpTsg.UID": "G1"},
        ")" + shared("R2.hvserver") +
                            R"(": {"serverUid": "R2", "name": "Old", "connectionType": "connectionTypeRDP",
            "address": "old.local", "rdp.tsgEnabled": true, "rdp.tsgHost": "gw2", "rdp.tsgPort": 8443,
            "rdp.tsgUseSameCredentials": true}
    })"),
              "");
    YSmartPtr<HVServerList> list = startedList();
    YSmartPtr<RDGServerSettings> loaded = list->rdGatewayWithUID(str("G1"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(utf8(loaded->title()), "H:443");
    ASSERT_EQ(list->rdGateways()->count(), 2u);
    RFBServerSettings* moved = entryOf(list, "R2");
    ASSERT_TRUE(moved);
    EXPECT_FALSE(moved->boolForKey(str("rdp.tsgEnabled")));
    YSmartPtr<YString> gatewayUid = moved->stringForKey(str("rdpTsg.UID"));
    ASSERT_TRUE(gatewayUid);
    YSmartPtr<RDGServerSettings> made = list->rdGatewayWithUID(gatewayUid);
    ASSERT_TRUE(made);
    EXPECT_EQ(utf8(made->title()), "gw2:8443");
    EXPECT_NE(readPlist(shared(utf8(gatewayUid) + ".rdgateway")).find(R"("rdp.tsgHost": "gw2")"),
              std::string::npos);

    halvane::test::LogCapture log;
    list->removeRDGateway(str("G1"));
    EXPECT_TRUE(
        log.contains("HVServerList", kYLogLevelDebug, "Saving affected server R1 by removed RDG server"));
    EXPECT_FALSE(entryOf(list, "R1")->stringForKey(str("rdpTsg.UID")));
    EXPECT_FALSE(fs::exists(shared("G1.rdgateway")));
    EXPECT_EQ(list->rdGateways()->count(), 1u);
    EXPECT_EQ(HVServerList::indexOfGatewayWithUID(list->rdGateways(), nullptr), HVServerList::kNotFound);
}

// The hosts' items in a real Secret Service, read back with secret-tool.
class HVServerListKeyringTest : public SecretServiceTest {};

std::string secretToolLookup(const std::string& service)
{
    std::string output;
    FILE* pipe = popen(("secret-tool lookup service '" + service + "' 2>/dev/null").c_str(), "r");
    if (!pipe) return output;
    char buffer[256];
    for (size_t count; (count = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, count);
    pclose(pipe);
    return output;
}

TEST_F(HVServerListKeyringTest, HostItemsLiveAndDieWithTheirHosts)
{
    std::string data = halvane::test::testHome() + "/data";
    YSmartPtr<YKeychainLinux> keychain;
    auto makeList = [&] {
        // A keychain of its own each time, as at a new start of the program.
        keychain = YMake<YKeychainLinux>();
        YSmartPtr<HVServerList> list = YMake<HVServerList>(
            str((data + "/servers").c_str()), nullptr, str((data + "/screenshots").c_str()),
            str((data + "/sshKeys").c_str()), str((data + "/deviceSettings").c_str()), nullptr, nullptr,
            nullptr, nullptr, keychain.get());
        list->start();
        return list;
    };
    YSmartPtr<HVServerList> list = makeList();
    YSmartPtr<SSHServerSettings> host = YMake<SSHServerSettings>(list->credentialStore());
    host->setHost(str("ssh.example.test"));
    host->setUsername(str("alice"));
    host->setPassword(str("tunnel secret"));
    list->saveSSHServer(host);
    ASSERT_TRUE(server_list_test::keyringSettled(keychain.get()));
    std::string service = "Halvane SSH Tunnel: " + utf8(host->uid());
    EXPECT_EQ(secretToolLookup(service), "tunnel secret");

    // The host is loaded before the new keychain has read its store; it reads its item again then.
    YSmartPtr<HVServerList> again = makeList();
    YSmartPtr<SSHServerSettings> loaded = again->sshServerWithUID(host->uid());
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(halvane::test::pumpUntil([&] { return loaded->password() != nullptr; }, 30));
    EXPECT_EQ(utf8(loaded->password()), "tunnel secret");
    again->removeSSHServer(host->uid());
    ASSERT_TRUE(server_list_test::keyringSettled(keychain.get()));
    EXPECT_EQ(secretToolLookup(service), "");
}

} // namespace
