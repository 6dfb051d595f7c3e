// The RD gateways pane on the recording toolkit over a server list of its own: the new gateway's
// row, the untouched gateway and the one with only the bypass switch off, ports, the
// same-credentials switch (hidden texts kept and stored, the bypass switch moved), a gateway
// whose file had no user name, and where the password goes.

#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsWindowControllerCocoaRDG.h"
#include "Client/Desktop/Sources/Windows/Preferences/HostPanesTestSupport.h"

#include "Engine/ServerList/RDGServerSettings.h"
#include "RizuDuvadudova/YNumber.h"

#include <string>

using namespace halvane::test::preferences;

namespace {

class RDGPaneTest : public HostPanesTest {
protected:
    void SetUp() override
    {
        HostPanesTest::SetUp();
        prefs->selectRDGatewaysPane();
    }
    HVTableView* table() const { return prefs->rdgPane().m_rdgTableView.get(); }
    void add() { prefs->rdgPane().m_rdgAddRemoveControl->userClickedSegment(0); }
    RDGServerSettings* stored(uint64_t index) const
    {
        return YCastPtr<RDGServerSettings>(list->rdGateways()->objectAtIndex(index));
    }
};

TEST_F(RDGPaneTest, ANewGatewayShowsItsOwnRowTextAndGoesWhenLeftUntouched)
{
    EXPECT_EQ(utf8(prefs->rdgPane().m_rdgPortField->placeholderString()), "443");
    EXPECT_EQ(utf8(prefs->rdgPane().m_rdgSameCredentialsSwitch->title()), "Use same credentials");
    EXPECT_EQ(utf8(prefs->rdgPane().m_rdgBypassForLocalSwitch->title()), "Bypass for local addresses");
    add();
    ASSERT_TRUE(prefs->rdgHaveNewSettings());
    EXPECT_EQ(rowText(table(), 0), "New RD Gateway");
    EXPECT_TRUE(prefs->rdgPane().m_rdgSameCredentialsSwitch->state());
    EXPECT_TRUE(prefs->rdgPane().m_rdgBypassForLocalSwitch->state());
    click(table(), -1);
    EXPECT_FALSE(openAlert());
    EXPECT_FALSE(prefs->rdgSettings());
    EXPECT_EQ(list->rdGateways()->count(), 0u);

    // Only the bypass switch turned off is an edit: leaving it lists the host.
    add();
    prefs->rdgPane().m_rdgBypassForLocalSwitch->userClicked(false);
    prefs->window()->performClose();
    ASSERT_TRUE(openAlert());
    EXPECT_EQ(openAlert()->message, "Incomplete settings");
    EXPECT_EQ(openAlert()->informative, "Check fields:\nHost\n");
    EXPECT_TRUE(prefs->window()->isVisible());
    answer(0);
    EXPECT_FALSE(prefs->window()->isVisible());
    EXPECT_FALSE(prefs->rdgSettings());
}

TEST_F(RDGPaneTest, PortsOutsideOneTo65535AreErrorsAndAnEmptyPortIsValid)
{
    struct Case {
        const char* port;
        bool error;
    } cases[] = {{"0", true}, {"70000", true}, {"", false}, {"443", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        add();
        type(prefs->rdgPane().m_rdgHostField.get(), "gw.example");
        type(prefs->rdgPane().m_rdgPortField.get(), c.port);
        click(table(), -1);
        ASSERT_EQ(bool(openAlert()), c.error);
        if (openAlert()) {
            EXPECT_EQ(openAlert()->informative, "Check fields:\nPort\n");
            answer(0);
        }
        EXPECT_EQ(list->rdGateways()->count(), c.error ? 0u : 1u);
        while (list->rdGateways()->count()) list->removeRDGateway(stored(0)->uid().get());
    }
}

TEST_F(RDGPaneTest, SameCredentialsHideTheTextsButKeepAndStoreThem)
{
    add();
    type(prefs->rdgPane().m_rdgHostField.get(), "gw.example");
    prefs->rdgPane().m_rdgSameCredentialsSwitch->userClicked(false);
    EXPECT_FALSE(prefs->rdgPane().m_rdgUsernameField->isHidden());
    YRect bypass = prefs->rdgPane().m_rdgBypassForLocalSwitch->frame();
    EXPECT_DOUBLE_EQ(bypass.y, prefs->rdgPane().m_rdgDomainField->frame().y - bypass.height - 8);
    type(prefs->rdgPane().m_rdgUsernameField.get(), "carol");
    type(prefs->rdgPane().m_rdgPasswordField.get(), "gateway secret");
    type(prefs->rdgPane().m_rdgDomainField.get(), "CORP");
    EXPECT_EQ(rowText(table(), 0), "carol@gw.example");
    std::string uid = utf8(prefs->rdgSettings()->uid().get());
    std::string service = "Halvane RD Gateway: " + uid;

    prefs->rdgPane().m_rdgSameCredentialsSwitch->userClicked(true);
    for (HVView* view : std::initializer_list<HVView*>{prefs->rdgPane().m_rdgUsernameField.get(), prefs->rdgPane().m_rdgPasswordField.get(),
                                                       prefs->rdgPane().m_rdgDomainField.get(), prefs->rdgPane().m_rdgDomainLabel.get()})
        EXPECT_TRUE(view->isHidden());
    bypass = prefs->rdgPane().m_rdgBypassForLocalSwitch->frame();
    EXPECT_DOUBLE_EQ(bypass.y, prefs->rdgPane().m_rdgSameCredentialsSwitch->frame().y - bypass.height - 4);
    EXPECT_EQ(utf8(prefs->rdgPane().m_rdgUsernameField->stringValue()), "carol");
    EXPECT_EQ(rowText(table(), 0), "carol@gw.example");
    click(table(), -1);
    ASSERT_EQ(list->rdGateways()->count(), 1u);
    EXPECT_EQ(utf8(stored(0)->dictionary()->stringForKey(YStr("rdp.tsgDomain").get()).get()), "CORP");
    // With shared credentials the password stays out of the keychain.
    EXPECT_EQ(secretOf(service), "<none>");

    // Without them it goes there, with the user name as account.
    click(table(), 0);
    prefs->rdgPane().m_rdgSameCredentialsSwitch->userClicked(false);
    click(table(), -1);
    EXPECT_EQ(secretOf(service), "gateway secret");
    EXPECT_EQ(tunnels->count, 2);
}

TEST_F(RDGPaneTest, LeavingAnUnchangedGatewayWhoseFileHadNoUserNameSavesIt)
{
    YSmartPtr<RDGServerSettings> gateway = YMake<RDGServerSettings>(list->cloudKeychain());
    gateway->dictionary()->setObjectForKey(YStr("gw.example").get(), YStr("rdp.tsgHost").get());
    list->saveRDGateway(gateway.get());
    table()->reloadData();
    EXPECT_EQ(rowText(table(), 0), "gw.example");
    click(table(), 0);
    EXPECT_TRUE(prefs->rdgPane().m_rdgUsernameField->isHidden());
    click(table(), -1);
    EXPECT_EQ(tunnels->count, 1);
    EXPECT_EQ(utf8(stored(0)->dictionary()->stringForKey(YStr("rdp.tsgUsername").get()).get()), "");
    // Saved once, it is left alone the next time.
    click(table(), 0);
    click(table(), -1);
    EXPECT_EQ(tunnels->count, 1);
}

} // namespace

namespace {

class RDGPartTest : public HostPanePartTest {
protected:
    void SetUp() override
    {
        HostPanePartTest::SetUp();
        rdg.build(context, window.get());
        rdg.localize();
        rdg.makeEditor(&list, &lastCheckedRow);
        rdg.rdgUpdateControls();
    }
    HVAppSettingsWindowControllerCocoaRDG rdg{owner.get()};
};

} // namespace

TEST_F(RDGPartTest, TheFormWritesTheEditedGatewayAndTheSameCredentialsSwitchHidesItsOwnRows)
{
    EXPECT_EQ(labels.size(), 5u);
    EXPECT_EQ(controls.size(), 7u);
    EXPECT_FALSE(rdg.m_rdgHostField->isEnabled());
    EXPECT_FALSE(rdg.m_rdgAddRemoveControl->isEnabledForSegment(1));
    rdg.editor()->add();
    ASSERT_TRUE(rdg.rdgSettings());
    EXPECT_TRUE(rdg.m_rdgHostField->isEnabled());
    EXPECT_TRUE(rdg.m_rdgUsernameField->isHidden());
    double sharedBypass = rdg.m_rdgBypassForLocalSwitch->frame().y;
    rdg.m_rdgHostField->setStringValue(YStr("gw.example.test").get());
    rdg.m_rdgPortField->setStringValue(YStr("8443").get());
    rdg.m_rdgUsernameField->setStringValue(YStr("carol").get());
    rdg.m_rdgSameCredentialsSwitch->setState(false);
    rdg.rdgSameCredentialsAction();
    EXPECT_FALSE(rdg.m_rdgUsernameField->isHidden());
    EXPECT_LT(rdg.m_rdgBypassForLocalSwitch->frame().y, sharedBypass);
    YMutableDictionary* keys = rdg.rdgSettings()->dictionary();
    EXPECT_EQ(utf8(keys->stringForKey(YStr("rdp.tsgHost").get()).get()), "gw.example.test");
    EXPECT_EQ(keys->numberForKey(YStr("rdp.tsgPort").get())->intValue(), 8443);
    EXPECT_EQ(utf8(keys->stringForKey(YStr("rdp.tsgUsername").get()).get()), "carol");
    EXPECT_FALSE(keys->boolForKey(YStr("rdp.tsgUseSameCredentials").get()));
    // An emptied port is no key at all; the form shows the gateway's keys back.
    rdg.m_rdgPortField->setStringValue(YString::string().get());
    rdg.rdgUpdateSettings();
    EXPECT_EQ(keys->numberForKey(YStr("rdp.tsgPort").get()), nullptr);
    rdg.m_rdgHostField->setStringValue(YString::string().get());
    rdg.rdgUpdateControls();
    EXPECT_EQ(utf8(rdg.m_rdgHostField->stringValue()), "gw.example.test");
    EXPECT_EQ(list->rdGateways()->count(), 0u);
}
