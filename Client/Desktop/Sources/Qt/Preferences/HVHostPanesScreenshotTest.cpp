// The SSH tunnels, RD gateways and network panes of the preferences and the SSH key sheet on Qt
// offscreen, light and dark, each state written into the build's screenshot folder: the SSH pane
// idle, editing a password host and a public-key host, and its "Incomplete settings" alert; the
// key sheet's three verdicts; the RD gateways pane with and without shared credentials; the
// network pane with the system choice, a custom proxy and, against a real microsocks inside
// namespaces of the test's own, each outcome of a check.

#include "Client/Desktop/Sources/Models/Settings/HVAppSettingsController.h"
#include "Client/Desktop/Sources/Models/Settings/HVProxyPassword.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsWindowControllerCocoa.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVSSHKeySheetController.h"
#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"
#include "Client/Desktop/Sources/Models/UI/HVRoleDriver.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Qt/HVQtAppearance.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "Client/Desktop/Sources/Qt/Preferences/PreferencesScreenshotSupport.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RDGServerSettings.h"
#include "Engine/ServerList/SSHServerSettings.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LoopbackPort.h"
#include "Tests/Support/NetworkNamespace.h"
#include "Tests/Support/TestDaemon.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/HTTPProto/CloudKeychain/YKeychainCloud.h"
#include "ZoduDideruz/Keychain/RecordingKeychain.h"
#include "ZoduDideruz/ProxyClients/YProxySettings.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string hostShotText(const YString* text) { return text ? text->UTF8String() : "<null>"; }

class HostPanesScreenshot : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        driver = makeQtRoleDriver();
        driver->install();
        dark = GetParam();
        QApplication::setPalette(halvane::test::screenshotPalette(dark));
        HVQtAppearance::update();
        driver->settle();
        YSmartPtr<YAppSettings> settings = YAppSettings::sharedSettings();
        for (const char* key : {"proxyType", "proxyHost", "proxyPort", "proxyUsername", "proxyPassword", "gsURL"})
            settings->removeObjectForKey(YStr(key).get());
        HVAppSettingsController::registerDefaults(settings);
        previousProxy = YProxySettings::currentSettings();
        keychain = YMake<halvane::test::RecordingKeychain>();
        std::string data = halvane::test::testHome() + "/data";
        for (const char* folder : {"/servers", "/deviceSettings", "/sshKeys", "/screenshots"})
            std::filesystem::create_directories(data + folder);
        auto path = [&](const char* sub) { return YStr((data + sub).c_str()); };
        list = YMake<HVServerList>(path("/servers").get(), nullptr, path("/screenshots").get(), path("/sshKeys").get(),
                                   path("/deviceSettings").get(), nullptr, nullptr, nullptr, nullptr, keychain.get());
        list->start();
        open();
    }
    void TearDown() override
    {
        if (prefs->sshKeySheet()) prefs->sshKeySheet()->cancelAction();
        close();
        list = nullptr;
        YProxySettings::setCurrentSettings(previousProxy.get());
        driver->settle();
        QApplication::setPalette(halvane::test::screenshotPalette(false));
        HVAppearance::setDark(false);
        HVUIBackend::setShared(nullptr);
    }
    void open()
    {
        prefs = YMake<HVAppSettingsWindowControllerCocoa>();
        prefs->setKeychain(keychain.get());
        prefs->setServerList(list.get());
        prefs->showWithKeyMapperProfile(nullptr);
    }
    void close()
    {
        prefs->cleanup();
        prefs->window()->close();
        prefs = nullptr;
    }
    QImage shot(HVUIWindow* shown, const std::string& state)
    {
        return halvane::test::preferences::preferencesShot(shown, state, dark);
    }
    // The background far from any control follows the appearance.
    void expectBackground(const QImage& image) { halvane::test::preferences::expectPreferencesBackground(image, dark); }
    // The user's click on a row of a host table, as the table proposes it to the pane.
    void selectRow(HVTableView* table, int64_t row)
    {
        std::vector<int64_t> rows{row};
        if (prefs->tableViewSelectionIndexesForProposedSelection(table, &rows)) table->selectRowIndexes(rows, false);
        driver->settle();
    }
    std::string statusText() const { return hostShotText(prefs->proxyPane().m_proxyCheckStatusLabel->stringValue()); }

    std::unique_ptr<HVRoleDriver> driver;
    bool dark = false;
    YSmartPtr<halvane::test::RecordingKeychain> keychain;
    YSmartPtr<HVServerList> list;
    YSmartPtr<HVAppSettingsWindowControllerCocoa> prefs;
    YSmartPtr<YProxySettings> previousProxy;
};

std::string hostPanesAppearance(const testing::TestParamInfo<bool>& info) { return info.param ? "dark" : "light"; }

} // namespace

TEST_P(HostPanesScreenshot, TheSSHTunnelsPaneIdleEditingAPasswordAndAKeyHostAndItsAlert)
{
    YSmartPtr<SSHServerSettings> host = YMake<SSHServerSettings>(list->cloudKeychain());
    host->setHost(YStr("jump.example").get());
    host->setUsername(YStr("alice").get());
    host->setPassword(YStr("secret").get());
    list->saveSSHServer(host.get());
    driver->click(prefs->toolbarItemButton(HVAppSettingsWindowControllerCocoa::kSSHTunnels));
    ASSERT_EQ(prefs->currentPane(), prefs->pane(HVAppSettingsWindowControllerCocoa::kSSHTunnels));
    QImage idle = shot(prefs->window(), "ssh-idle");
    // The pane lists the host saved before it showed, in a box of its own that shows also
    // when it is empty.
    HVTableView* table = prefs->sshPane().m_sshTableView.get();
    ASSERT_EQ(table->numberOfRows(), 1);
    auto* row = YCastPtr<HVTextField>(table->viewAtColumnRow(0, 0, false));
    ASSERT_TRUE(row);
    EXPECT_EQ(hostShotText(row->stringValue()), "alice@jump.example");
    const QImage drawn = HVQtBackend::widgetOf(table)->grab().toImage();
    EXPECT_EQ(QColor(drawn.pixel(drawn.width() / 2, drawn.height() - 4)), dark ? QColor(30, 30, 30) : QColor(255, 255, 255));
    EXPECT_EQ(idle.width(), int(prefs->sharedWidth()));

    selectRow(prefs->sshPane().m_sshTableView.get(), 0);
    ASSERT_TRUE(prefs->sshSettings());
    driver->type(prefs->sshPane().m_sshPortField.get(), "2222");
    EXPECT_EQ(prefs->sshSettings()->port(), 2222);
    QImage password = shot(prefs->window(), "ssh-password-host");
    expectBackground(password);
    EXPECT_NE(password, idle);

    prefs->sshPane().m_sshAuthTypeSelector->performSelectItem(1);
    prefs->sshKeyAction();
    ASSERT_TRUE(prefs->sshKeySheet());
    prefs->sshKeySheet()->textView()->setString(YStr("-----BEGIN OPENSSH PRIVATE KEY-----\nAAAA\n").get());
    driver->click(prefs->sshKeySheet()->okButton());
    EXPECT_EQ(hostShotText(prefs->sshPane().m_sshKeyStatusLabel->stringValue()), "Set");
    QImage key = shot(prefs->window(), "ssh-key-host");
    expectBackground(key);
    EXPECT_NE(key, password);

    // Emptied host and user fields hold the edit back with the alert.
    prefs->sshPane().m_sshHostField->userDidEdit(YStr("").get());
    prefs->sshPane().m_sshUsernameField->userDidEdit(YStr("").get());
    driver->clickSegment(prefs->sshPane().m_sshAddRemoveControl.get(), 0);
    QMessageBox* box = nullptr;
    ASSERT_TRUE(halvane::test::processQtUntil([&] {
        box = HVQtBackend::widgetOf(prefs->window())->findChild<QMessageBox*>();
        return box && box->isVisible();
    }, 20));
    halvane::test::processQtPending();
    EXPECT_EQ(box->text().toStdString(), "Incomplete settings");
    EXPECT_EQ(box->informativeText().toStdString(), "Check fields:\nHost\nUsername\n");
    QImage alert = halvane::test::writeScreenshot(box, std::string("preferences-ssh-alert") + (dark ? "-dark" : "-light"));
    ASSERT_FALSE(alert.isNull());
    // Escape closes the alert and keeps the edit; the alert comes back at the next try.
    QPointer<QMessageBox> escaped = box;
    QTest::keyClick(box, Qt::Key_Escape);
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return !escaped || !escaped->isVisible(); }, 20));
    EXPECT_TRUE(prefs->sshSettings());
    halvane::test::processQtPending();
    driver->clickSegment(prefs->sshPane().m_sshAddRemoveControl.get(), 0);
    ASSERT_TRUE(halvane::test::processQtUntil([&] {
        box = HVQtBackend::widgetOf(prefs->window())->findChild<QMessageBox*>();
        return box && box != escaped && box->isVisible();
    }, 20));
    for (QAbstractButton* button : box->buttons())
        if (button->text() == "Discard Changes") button->click();
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return !prefs->sshSettings(); }, 20));
    EXPECT_EQ(list->sshServers()->count(), 1u);
}

TEST_P(HostPanesScreenshot, TheKeySheetInItsThreeVerdicts)
{
    YSmartPtr<HVSSHKeySheetController> sheet = YMake<HVSSHKeySheetController>();
    sheet->window()->makeKeyAndOrderFront();
    // A key never stays in the editor: the sheet keeps it and names it instead (this one, cut
    // short, has no fingerprint to show).
    const char* const unreadable = "Private key. Its fingerprint cannot be read: the key is encrypted or damaged.";
    struct Case {
        const char* state;
        const char* text;
        const char* verdict;
        const char* shown;
    } cases[] = {{"empty", "", "Please paste, drop or import private key.", ""},
                 {"valid", "-----BEGIN RSA PRIVATE KEY-----\nMIIEowIBAAKCAQEA\n-----END RSA PRIVATE KEY-----\n", "Valid key.",
                  unreadable},
                 {"invalid", "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAI tester@host\n", "Invalid key.",
                  "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAI tester@host\n"}};
    QImage previous;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Typed into Qt's own editor, as a paste would put it there.
        auto* editor = qobject_cast<QPlainTextEdit*>(HVQtBackend::widgetOf(sheet->textView()));
        ASSERT_NE(editor, nullptr);
        editor->setPlainText(QString::fromUtf8(c.text));
        driver->settle();
        EXPECT_EQ(hostShotText(sheet->infoLabel()->stringValue()), c.verdict);
        EXPECT_EQ(hostShotText(sheet->textView()->string()), c.shown);
        EXPECT_EQ(editor->toPlainText().toStdString(), c.shown);
        QImage image = shot(sheet->window(), std::string("ssh-key-sheet-") + c.state);
        expectBackground(image);
        EXPECT_NE(image, previous);
        previous = image;
    }
    sheet->window()->close();
}

TEST_P(HostPanesScreenshot, TheRDGatewaysPaneWithAndWithoutSharedCredentials)
{
    YSmartPtr<RDGServerSettings> gateway = YMake<RDGServerSettings>(list->cloudKeychain());
    gateway->dictionary()->setObjectForKey(YStr("rdg.example").get(), YStr("rdp.tsgHost").get());
    list->saveRDGateway(gateway.get());
    driver->click(prefs->toolbarItemButton(HVAppSettingsWindowControllerCocoa::kRDGateways));
    selectRow(prefs->rdgPane().m_rdgTableView.get(), 0);
    ASSERT_TRUE(prefs->rdgSettings());
    QImage shared = shot(prefs->window(), "rdg-same-credentials");
    expectBackground(shared);
    driver->click(prefs->rdgPane().m_rdgSameCredentialsSwitch.get());
    EXPECT_FALSE(prefs->rdgPane().m_rdgUsernameField->isHidden());
    driver->type(prefs->rdgPane().m_rdgUsernameField.get(), "carol");
    QImage own = shot(prefs->window(), "rdg-own-credentials");
    expectBackground(own);
    EXPECT_NE(own, shared);
}

TEST_P(HostPanesScreenshot, TheNetworkPaneWithTheSystemChoiceAndACustomProxy)
{
    driver->click(prefs->toolbarItemButton(HVAppSettingsWindowControllerCocoa::kNetwork));
    QImage system = shot(prefs->window(), "network-system-proxy");
    expectBackground(system);
    driver->click(prefs->proxyPane().m_customProxyButton.get());
    driver->type(prefs->proxyPane().m_proxyAddressField.get(), "127.0.0.1");
    driver->type(prefs->proxyPane().m_proxyPortField.get(), "1080");
    driver->type(prefs->proxyPane().m_proxyUsernameField.get(), "tester");
    EXPECT_TRUE(prefs->proxyPane().m_proxyCheckButton->isEnabled());
    EXPECT_TRUE(prefs->proxyPane().m_proxyApplyButton->isEnabled());
    QImage custom = shot(prefs->window(), "network-custom-proxy");
    expectBackground(custom);
    EXPECT_NE(custom, system);
}

TEST_P(HostPanesScreenshot, TheNetworkPaneAfterEachCheckOutcome)
{
    HALVANE_RUN_IN_NAMESPACES();
    for (const char* tool : {"microsocks", "nft"}) HALVANE_REQUIRE_TOOL(tool);
    halvane::test::PeerNamespace peer;
    ASSERT_TRUE(peer.link());
    int listener = -1;
    peer.run([&listener] {
        listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(443);
        inet_pton(AF_INET, "10.77.0.2", &address.sin_addr);
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 16) != 0) {
            ::close(listener);
            listener = -1;
        }
    });
    ASSERT_GE(listener, 0);
    halvane::test::TestDaemon microsocks("microsocks");
    const int port = halvane::test::freeLoopbackPort();
    ASSERT_EQ(microsocks.start({"microsocks", "-i", "127.0.0.1", "-p", std::to_string(port), "-u", "tester", "-P", "pw"},
                               port),
              "");
    YAppSettings::sharedSettings()->setObjectForKey(YStr("https://10.77.0.2").get(), YStr("gsURL").get());
    prefs->setProxyCheckTimeout(1);
    driver->click(prefs->toolbarItemButton(HVAppSettingsWindowControllerCocoa::kNetwork));
    driver->click(prefs->proxyPane().m_customProxyButton.get());
    driver->type(prefs->proxyPane().m_proxyAddressField.get(), "127.0.0.1");
    driver->type(prefs->proxyPane().m_proxyPortField.get(), std::to_string(port));
    driver->type(prefs->proxyPane().m_proxyUsernameField.get(), "tester");
    struct Case {
        const char* state;
        const char* password;
        bool dropped;
        std::string expected;
    } cases[] = {{"check-valid", "pw", false, "Proxy settings valid"},
                 {"check-wrong-password", "nope", false, "Proxy: invalid username or password"},
                 {"check-unreachable", "pw", true, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        if (c.dropped)
            ASSERT_TRUE(halvane::test::sh("nft add table ip hv && nft add chain ip hv out '{ type filter hook output priority 0; }' && "
                                          "nft add rule ip hv out tcp dport " + std::to_string(port) + " drop"));
        prefs->proxyPane().m_proxyPasswordField->userDidEdit(YStr("").get());
        driver->type(prefs->proxyPane().m_proxyPasswordField.get(), c.password);
        driver->click(prefs->proxyPane().m_proxyCheckButton.get());
        ASSERT_TRUE(halvane::test::processQtUntil([&] { return statusText() != "Checking..."; }, 30));
        if (!c.expected.empty()) EXPECT_EQ(statusText(), c.expected);
        else EXPECT_NE(statusText(), "Proxy settings valid");
        expectBackground(shot(prefs->window(), std::string("network-") + c.state));
    }
    ::close(listener);
}

TEST_P(HostPanesScreenshot, ReadFileOpensThePanelAtTheUsersKeyAndLoadsTheChosenFile)
{
    const std::string ssh = halvane::test::testHome() + "/.ssh";
    std::filesystem::create_directories(ssh);
    { std::ofstream(ssh + "/id_rsa") << "-----BEGIN RSA PRIVATE KEY-----\nMIIE\n"; }
    YSmartPtr<HVSSHKeySheetController> sheet = YMake<HVSSHKeySheetController>();
    prefs->window()->beginSheet(sheet->window(), [](int64_t) {});
    driver->click(sheet->readFileButton());
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(halvane::test::processQtUntil([&] {
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* found = qobject_cast<QFileDialog*>(widget); found && found->isVisible()) dialog = found;
        return dialog != nullptr;
    }, 20));
    EXPECT_EQ(dialog->directory().absolutePath().toStdString(), ssh);
    dialog->selectFile(QString::fromStdString(ssh + "/id_rsa"));
    QMetaObject::invokeMethod(dialog, "accept");
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return !sheet->openPanel(); }, 20));
    halvane::test::processQtPending();
    // The key read is kept, not shown.
    YSmartPtr<YData> key = sheet->keyContent();
    EXPECT_EQ(std::string(static_cast<const char*>(key->bytes()), size_t(key->length())),
              "-----BEGIN RSA PRIVATE KEY-----\nMIIE\n");
    EXPECT_EQ(hostShotText(sheet->textView()->string()).find("PRIVATE KEY"), std::string::npos);
    EXPECT_EQ(hostShotText(sheet->infoLabel()->stringValue()), "Valid key.");
    sheet->cancelAction();
}

INSTANTIATE_TEST_SUITE_P(Appearances, HostPanesScreenshot, testing::Values(false, true), hostPanesAppearance);
