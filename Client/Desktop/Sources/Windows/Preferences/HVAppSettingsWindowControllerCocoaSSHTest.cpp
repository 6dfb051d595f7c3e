// The SSH tunnels pane on the recording toolkit over a server list of its own: the rows and the
// new host's row, the form's states, leaving an edit (untouched, invalid, valid and changed,
// unchanged), the selection rules, removing, the key rows of public-key login and the key
// sheet's answers.

#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsWindowControllerCocoaSSH.h"
#include "Client/Desktop/Sources/Windows/Preferences/HostPanesTestSupport.h"

#include "Engine/ServerList/SSHServerSettings.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "Engine/ServerList/ServerListSecretService.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/LogCapture.h"
#include "ZoduDideruz/Keychain/Platform/Linux/YKeychainLinux.h"

#include <filesystem>
#include <string>

using namespace halvane::test::preferences;

namespace {

class SSHPaneTest : public HostPanesTest {
protected:
    // A host stored in the list with user, host and password.
    YSmartPtr<SSHServerSettings> storeHost(const char* user, const char* host, const char* password = "pw")
    {
        YSmartPtr<SSHServerSettings> made = YMake<SSHServerSettings>(list->cloudKeychain());
        made->setUsername(YStr(user).get());
        made->setHost(YStr(host).get());
        made->setPassword(YStr(password).get());
        list->saveSSHServer(made.get());
        prefs->sshPane().m_sshTableView->reloadData();
        return made;
    }
    HVTableView* table() const { return prefs->sshPane().m_sshTableView.get(); }
    void add() { prefs->sshPane().m_sshAddRemoveControl->userClickedSegment(0); }
    void remove() { prefs->sshPane().m_sshAddRemoveControl->userClickedSegment(1); }
    std::string alertFields() const { return openAlert() ? openAlert()->informative : "<no alert>"; }
};

TEST_F(SSHPaneTest, RowsAreTheStoredHostsAndTheNewHostsRowShowsSameHost)
{
    EXPECT_EQ(utf8(prefs->sshPane().m_sshHostLabel->stringValue()), "Host:");
    EXPECT_EQ(utf8(prefs->sshPane().m_sshHostField->placeholderString()), "required");
    EXPECT_EQ(utf8(prefs->sshPane().m_sshPortField->placeholderString()), "22");
    EXPECT_EQ(utf8(prefs->sshPane().m_sshPasswordField->placeholderString()), "leave blank to ask");
    EXPECT_EQ(prefs->sshPane().m_sshAuthTypeSelector->numberOfItems(), 2);
    // Idle: only add is enabled, the form is empty and disabled.
    EXPECT_TRUE(prefs->sshPane().m_sshAddRemoveControl->isEnabledForSegment(0));
    EXPECT_FALSE(prefs->sshPane().m_sshAddRemoveControl->isEnabledForSegment(1));
    EXPECT_FALSE(prefs->sshPane().m_sshHostField->isEnabled());
    EXPECT_FALSE(prefs->sshPane().m_sshHostLabel->isEnabled());
    EXPECT_EQ(utf8(prefs->sshPane().m_sshKeyStatusLabel->stringValue()), "Not set");

    storeHost("alice", "jump.example", "secret");
    YSmartPtr<SSHServerSettings> bare = YMake<SSHServerSettings>(list->cloudKeychain());
    bare->setHost(YStr("bastion").get());
    bare->setPort(YNumber::numberWithInt(2222).get());
    list->saveSSHServer(bare.get());
    prefs->sshPane().m_sshTableView->reloadData();
    prefs->selectSSHTunnelsPane();
    ASSERT_EQ(prefs->numberOfRowsInTableView(table()), 2);
    EXPECT_EQ(rowText(table(), 0), "alice@jump.example");
    EXPECT_EQ(rowText(table(), 1), "bastion:2222");

    add();
    ASSERT_TRUE(prefs->sshHaveNewSettings());
    EXPECT_EQ(prefs->numberOfRowsInTableView(table()), 3);
    EXPECT_EQ(rowText(table(), 2), "<same host>");
    EXPECT_EQ(table()->selectedRow(), 2);
    EXPECT_FALSE(prefs->sshPane().m_sshAddRemoveControl->isEnabledForSegment(0));
    EXPECT_TRUE(prefs->sshPane().m_sshAddRemoveControl->isEnabledForSegment(1));
    EXPECT_TRUE(prefs->sshPane().m_sshHostField->isEnabled());
    EXPECT_EQ(prefs->window()->firstResponder(), prefs->sshPane().m_sshHostField.get());
    // The row follows the typing.
    type(prefs->sshPane().m_sshUsernameField.get(), "bob");
    type(prefs->sshPane().m_sshHostField.get(), "gw");
    EXPECT_EQ(rowText(table(), 2), "bob@gw");
}

TEST_F(SSHPaneTest, AnUntouchedNewHostGoesSilentlyWhenAStoredHostIsSelected)
{
    storeHost("alice", "jump.example");
    add();
    click(table(), 0);
    EXPECT_FALSE(openAlert());
    EXPECT_FALSE(prefs->sshHaveNewSettings());
    ASSERT_TRUE(prefs->sshSettings());
    EXPECT_EQ(utf8(prefs->sshSettings()->host().get()), "jump.example");
    EXPECT_EQ(utf8(prefs->sshPane().m_sshPasswordField->stringValue()), "pw");
    EXPECT_EQ(prefs->numberOfRowsInTableView(table()), 1);
    EXPECT_EQ(list->sshServers()->count(), 1u);
}

TEST_F(SSHPaneTest, AnInvalidEditHoldsAddBackUntilItIsDiscarded)
{
    storeHost("alice", "jump.example");
    click(table(), 0);
    // A stored host whose fields were all emptied is no untouched new host: the alert lists them.
    type(prefs->sshPane().m_sshHostField.get(), "");
    type(prefs->sshPane().m_sshUsernameField.get(), "");
    add();
    ASSERT_TRUE(openAlert());
    EXPECT_EQ(openAlert()->message, "Incomplete settings");
    EXPECT_EQ(alertFields(), "Check fields:\nHost\nUsername\n");
    EXPECT_EQ(openAlert()->buttons, (std::vector<std::string>{"Continue Edit", "Discard Changes"}));
    // Escape (and the title bar's close) gives the answer that keeps the edit, as Continue Edit does.
    fake->answerAlertSheet(openAlert()->escapeIndex);
    ASSERT_TRUE(prefs->sshSettings());
    EXPECT_FALSE(prefs->sshHaveNewSettings());
    add();
    answer(1);
    ASSERT_TRUE(prefs->sshSettings());
    add();
    answer(0);
    EXPECT_FALSE(prefs->sshSettings());
    EXPECT_EQ(table()->selectedRow(), -1);
    EXPECT_EQ(prefs->numberOfRowsInTableView(table()), 1);
    // Nothing of the discarded edit reached the list.
    EXPECT_EQ(utf8(list->sshServers() ? YCastPtr<SSHServerSettings>(list->sshServers()->objectAtIndex(0))->host().get()
                                      : nullptr),
              "jump.example");
}

TEST_F(SSHPaneTest, PortsOutsideOneTo65535AreErrorsAndAnEmptyPortIsValid)
{
    struct Case {
        const char* port;
        bool error;
    } cases[] = {{"0", true}, {"65536", true}, {"ssh", true}, {"", false}, {"65535", false}, {"1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        add();
        type(prefs->sshPane().m_sshHostField.get(), "gw");
        type(prefs->sshPane().m_sshUsernameField.get(), "bob");
        type(prefs->sshPane().m_sshPortField.get(), c.port);
        click(table(), -1);
        EXPECT_EQ(bool(openAlert()), c.error);
        if (openAlert()) {
            EXPECT_EQ(alertFields(), "Check fields:\nPort\n");
            answer(0);
        }
        EXPECT_FALSE(prefs->sshSettings());
        EXPECT_EQ(list->sshServers()->count(), c.error ? 0u : 1u);
        while (list->sshServers()->count())
            list->removeSSHServer(YCastPtr<SSHServerSettings>(list->sshServers()->objectAtIndex(0))->uid().get());
    }
}

TEST_F(SSHPaneTest, AValidChangedHostIsSavedAndAnUnchangedOneIsNot)
{
    halvane::test::LogCapture log;
    prefs->selectSSHTunnelsPane();
    add();
    type(prefs->sshPane().m_sshHostField.get(), "gw.example");
    type(prefs->sshPane().m_sshUsernameField.get(), "bob");
    type(prefs->sshPane().m_sshPortField.get(), "2200");
    type(prefs->sshPane().m_sshPasswordField.get(), "tunnel secret");
    std::string uid = utf8(prefs->sshSettings()->uid().get());
    prefs->window()->performClose();
    ASSERT_EQ(list->sshServers()->count(), 1u);
    EXPECT_FALSE(prefs->sshSettings());
    EXPECT_EQ(tunnels->count, 1);
    EXPECT_TRUE(std::filesystem::exists(servers + "/" + uid + ".sshserver"));
    EXPECT_EQ(secretOf("Halvane SSH Tunnel: " + uid), "tunnel secret");
    YSmartPtr<SSHServerSettings> stored = list->sshServerWithUID(YStr(uid.c_str()).get());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->port(), 2200);

    // Selected and left again without a change: not saved.
    prefs->showWithKeyMapperProfile(nullptr);
    prefs->selectSSHTunnelsPane();
    click(table(), 0);
    EXPECT_EQ(utf8(prefs->sshPane().m_sshPortField->stringValue()), "2200");
    click(table(), -1);
    EXPECT_TRUE(log.contains("AppSettingsWnd", kYLogLevelDebug, "SSH: nothing was changed, not saving."));
    EXPECT_EQ(tunnels->count, 1);
}

TEST_F(SSHPaneTest, ARefusedRowProposedAgainIsAnsweredNilWithoutASecondAlert)
{
    storeHost("alice", "one");
    storeHost("carol", "two");
    click(table(), 0);
    std::vector<int64_t> same{0};
    EXPECT_TRUE(prefs->tableViewSelectionIndexesForProposedSelection(table(), &same));
    EXPECT_EQ(same, std::vector<int64_t>{0});
    type(prefs->sshPane().m_sshHostField.get(), "");
    halvane::test::LogCapture log;
    std::vector<int64_t> proposal{1};
    ASSERT_TRUE(prefs->tableViewSelectionIndexesForProposedSelection(table(), &proposal));
    EXPECT_EQ(proposal, std::vector<int64_t>{0});
    size_t alerts = fake->alerts().size();
    std::vector<int64_t> again{1};
    EXPECT_FALSE(prefs->tableViewSelectionIndexesForProposedSelection(table(), &again));
    EXPECT_TRUE(log.contains("AppSettingsWnd", kYLogLevelDebug, "megacrutch"));
    EXPECT_EQ(fake->alerts().size(), alerts);
    // Discarding goes on to the row asked for, which is then edited.
    answer(0);
    EXPECT_EQ(table()->selectedRow(), 1);
    ASSERT_TRUE(prefs->sshSettings());
    EXPECT_EQ(utf8(prefs->sshSettings()->host().get()), "two");
    EXPECT_EQ(utf8(list->sshServerWithUID(YCastPtr<SSHServerSettings>(list->sshServers()->objectAtIndex(0))->uid().get())
                       ->host()
                       .get()),
              "one");
}

TEST_F(SSHPaneTest, RemoveAsksAndTakesTheHostOutOfTheList)
{
    storeHost("alice", "one");
    YSmartPtr<SSHServerSettings> second = storeHost("carol", "two", "pw2");
    std::string uid = utf8(second->uid().get());
    click(table(), 1);
    remove();
    ASSERT_TRUE(openAlert());
    EXPECT_EQ(openAlert()->message, "Remove SSH Tunnel");
    EXPECT_EQ(openAlert()->informative, "carol@two");
    EXPECT_EQ(openAlert()->buttons, (std::vector<std::string>{"Remove", "Cancel"}));
    answer(0);
    EXPECT_TRUE(prefs->sshSettings());
    EXPECT_EQ(list->sshServers()->count(), 2u);
    remove();
    int before = tunnels->count;
    answer(1);
    EXPECT_FALSE(prefs->sshSettings());
    EXPECT_EQ(table()->selectedRow(), -1);
    EXPECT_FALSE(list->sshServerWithUID(YStr(uid.c_str()).get()));
    EXPECT_FALSE(std::filesystem::exists(servers + "/" + uid + ".sshserver"));
    EXPECT_EQ(secretOf("Halvane SSH Tunnel: " + uid), "<none>");
    EXPECT_GT(tunnels->count, before);
    EXPECT_EQ(prefs->numberOfRowsInTableView(table()), 1);
    // A new host never saved is only discarded; Delete in the table asks the same.
    add();
    prefs->tableViewRemoveAction(table()->keyRule());
    ASSERT_TRUE(openAlert());
    answer(1);
    EXPECT_EQ(list->sshServers()->count(), 1u);
    EXPECT_EQ(prefs->numberOfRowsInTableView(table()), 1);
}

TEST_F(SSHPaneTest, PublicKeyLoginMovesTheKeyRowsAndNeedsAKey)
{
    storeHost("alice", "one");
    click(table(), 0);
    prefs->sshPane().m_sshAuthTypeSelector->performSelectItem(1);
    EXPECT_TRUE(prefs->sshPane().m_sshPasswordField->isHidden());
    EXPECT_FALSE(prefs->sshPane().m_sshKeyButton->isHidden());
    YRect method = prefs->sshPane().m_sshAuthTypeLabel->frame(), popUp = prefs->sshPane().m_sshAuthTypeSelector->frame();
    YRect key = prefs->sshPane().m_sshKeyLabel->frame(), status = prefs->sshPane().m_sshKeyStatusLabel->frame();
    YRect button = prefs->sshPane().m_sshKeyButton->frame(), phraseLabel = prefs->sshPane().m_sshKeyPassphraseLabel->frame();
    EXPECT_DOUBLE_EQ(key.y, method.y - key.height - 13);
    EXPECT_DOUBLE_EQ(status.x, popUp.x);
    EXPECT_DOUBLE_EQ(status.y, method.y - status.height - 13);
    EXPECT_DOUBLE_EQ(button.x, status.x + status.width);
    EXPECT_DOUBLE_EQ(button.y, popUp.y - button.height - 3);
    EXPECT_DOUBLE_EQ(phraseLabel.y, key.y - phraseLabel.height - 13);
    EXPECT_DOUBLE_EQ(prefs->sshPane().m_sshKeyPassphraseField->frame().y, button.y - prefs->sshPane().m_sshKeyPassphraseField->frame().height - 3);
    EXPECT_EQ(utf8(prefs->sshPane().m_sshKeyStatusLabel->stringValue()), "Not set");
    EXPECT_FALSE(prefs->sshCheckStopEdit([](int64_t) {}));
    EXPECT_EQ(alertFields(), "Check fields:\nPrivate Key\n");
    answer(1);

    // The sheet's text becomes the key; cancelling keeps it; an empty text removes it.
    prefs->sshKeyAction();
    ASSERT_TRUE(prefs->sshKeySheet());
    prefs->sshKeySheet()->textView()->userDidEdit(YStr("-----BEGIN OPENSSH PRIVATE KEY-----\nabc\n").get());
    prefs->sshKeySheet()->okAction();
    EXPECT_FALSE(prefs->sshKeySheet());
    EXPECT_EQ(utf8(prefs->sshPane().m_sshKeyStatusLabel->stringValue()), "Set");
    prefs->sshKeyAction();
    prefs->sshKeySheet()->cancelAction();
    EXPECT_EQ(utf8(prefs->sshPane().m_sshKeyStatusLabel->stringValue()), "Set");
    // Password login ignores the stored key data and does not ask for one.
    prefs->sshPane().m_sshAuthTypeSelector->performSelectItem(0);
    EXPECT_FALSE(prefs->sshPane().m_sshPasswordField->isHidden());
    EXPECT_FALSE(prefs->sshSettings()->privateKeyContent());
    prefs->sshPane().m_sshAuthTypeSelector->performSelectItem(1);
    prefs->sshKeyAction();
    prefs->sshKeySheet()->okAction();
    EXPECT_EQ(utf8(prefs->sshPane().m_sshKeyStatusLabel->stringValue()), "Not set");
    prefs->sshPane().m_sshAuthTypeSelector->performSelectItem(0);
    EXPECT_TRUE(prefs->sshCheckStopEdit([](int64_t) {}));
}

TEST_F(SSHPaneTest, AStoredHostThatFailsItsChecksIsDrawnDisabled)
{
    YSmartPtr<SSHServerSettings> broken = YMake<SSHServerSettings>(list->cloudKeychain());
    broken->setHost(YStr("nouser").get());
    list->saveSSHServer(broken.get());
    storeHost("alice", "fine");
    prefs->sshPane().m_sshTableView->reloadData();
    EXPECT_FALSE(rowEnabled(table(), 0));
    EXPECT_TRUE(rowEnabled(table(), 1));
}

TEST_F(SSHPaneTest, AHostRemovedFromTheListWhileEditedCountsAsNew)
{
    YSmartPtr<SSHServerSettings> stored = storeHost("alice", "one");
    click(table(), 0);
    type(prefs->sshPane().m_sshPortField.get(), "2022");
    list->removeSSHServer(stored->uid().get());
    HVPostTunnelListChanged();
    EXPECT_TRUE(prefs->sshHaveNewSettings());
    EXPECT_EQ(prefs->numberOfRowsInTableView(table()), 1);
    EXPECT_EQ(rowText(table(), 0), "alice@one:2022");
    EXPECT_TRUE(prefs->sshCheckStopEdit([](int64_t) {}));
    ASSERT_TRUE(list->sshServerWithUID(stored->uid().get()));
    EXPECT_EQ(list->sshServerWithUID(stored->uid().get())->port(), 2022);
}

// Against a private gnome-keyring, with secret-tool as the second opinion.
class SSHPaneSecretService : public SSHPaneTest {
protected:
    static void SetUpTestSuite()
    {
        if (server_list_test::secretServiceToolsPresent()) server_list_test::secretServiceStartFailure();
    }
    void SetUp() override
    {
        for (const char* tool : {"dbus-daemon", "gnome-keyring-daemon", "secret-tool", "gdbus"}) HALVANE_REQUIRE_TOOL(tool);
        ASSERT_EQ(server_list_test::secretServiceStartFailure(), "");
        SSHPaneTest::SetUp();
    }
    YSmartPtr<YKeychain> makeKeychain() override { return YMake<YKeychainLinux>(); }
};

TEST_F(SSHPaneSecretService, ASavedHostsSecretIsWhereSecretToolFindsIt)
{
    prefs->selectSSHTunnelsPane();
    add();
    type(prefs->sshPane().m_sshHostField.get(), "gw.example");
    type(prefs->sshPane().m_sshUsernameField.get(), "bob");
    type(prefs->sshPane().m_sshPasswordField.get(), "tunnel secret");
    std::string uid = utf8(prefs->sshSettings()->uid().get());
    click(table(), -1);
    ASSERT_TRUE(list->sshServerWithUID(YStr(uid.c_str()).get()));
    // The save reaches the keyring on the keychain's own thread.
    ASSERT_TRUE(server_list_test::keyringSettled(static_cast<YKeychainLinux*>(keychain.get())));
    const std::string lookup = "secret-tool lookup service 'Halvane SSH Tunnel: " + uid + "'";
    EXPECT_EQ(halvane::test::commandOutput(lookup), "tunnel secret");
    // Edited again, the copy reads the secret back from the keyring.
    click(table(), 0);
    EXPECT_EQ(utf8(prefs->sshPane().m_sshPasswordField->stringValue()), "tunnel secret");
    remove();
    answer(1);
    EXPECT_EQ(halvane::test::commandOutput(lookup), "");
}

} // namespace

namespace {

class SSHPartTest : public HostPanePartTest {
protected:
    void SetUp() override
    {
        HostPanePartTest::SetUp();
        ssh.build(context, window.get());
        ssh.localize();
        ssh.makeEditor(&list, &lastCheckedRow);
        ssh.sshUpdateControls();
    }
    HVAppSettingsWindowControllerCocoaSSH ssh{owner.get()};
};

} // namespace

TEST_F(SSHPartTest, ThePublicKeyMethodSwapsThePasswordRowForTheKeyRowsAndTheFormWritesTheHost)
{
    EXPECT_EQ(labels.size(), 7u);
    EXPECT_EQ(controls.size(), 7u);
    EXPECT_FALSE(ssh.m_sshHostField->isEnabled());
    ssh.editor()->add();
    ASSERT_TRUE(ssh.sshSettings());
    EXPECT_FALSE(ssh.m_sshPasswordField->isHidden());
    EXPECT_TRUE(ssh.m_sshKeyButton->isHidden());
    ssh.m_sshHostField->setStringValue(YStr("jump.example").get());
    ssh.m_sshUsernameField->setStringValue(YStr("alice").get());
    ssh.m_sshPortField->setStringValue(YStr("2222").get());
    ssh.m_sshAuthTypeSelector->selectItemAtIndex(1);
    ssh.sshAuthTypeAction();
    SSHServerSettings* host = ssh.sshSettings();
    EXPECT_TRUE(host->usesPublicKey());
    EXPECT_EQ(utf8(host->host().get()), "jump.example");
    EXPECT_EQ(utf8(host->username().get()), "alice");
    EXPECT_TRUE(ssh.m_sshPasswordField->isHidden());
    EXPECT_FALSE(ssh.m_sshKeyButton->isHidden());
    EXPECT_EQ(utf8(ssh.m_sshKeyStatusLabel->stringValue()), "Not set");
    // The key rows stand in the password row's place, under the method row.
    EXPECT_LT(ssh.m_sshKeyLabel->frame().y, ssh.m_sshAuthTypeLabel->frame().y);
    EXPECT_GT(ssh.m_sshKeyLabel->frame().y, ssh.m_sshKeyPassphraseLabel->frame().y);
    // The key sheet opens on the window; cancelled, it leaves the host without a key.
    ssh.sshKeyAction();
    ASSERT_TRUE(ssh.sshKeySheet());
    ssh.sshKeySheetDidEnd(1);
    EXPECT_FALSE(ssh.sshKeySheet());
    EXPECT_FALSE(host->privateKeyContent());
    EXPECT_EQ(list->sshServers()->count(), 0u);
}
