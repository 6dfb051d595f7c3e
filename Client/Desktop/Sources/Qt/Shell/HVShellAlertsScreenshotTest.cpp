// Screenshots of the application shell's own boxes on Qt offscreen, light and dark: the About
// window, the two cloud alerts, the URL error, the question about held-back settings, the one
// before a link from outside connects and the one about an earlier run's crash report, each
// written into the build's screenshot folder and checked at the texts and pixels that prove what
// it shows.

#include "Client/Desktop/Sources/Shell/HVAboutWindowController.h"
#include "Client/Desktop/Sources/Shell/HVCrashReportController.h"
#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Shell/HVPlatformHelper.h"
#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"
#include "Client/Desktop/Sources/Models/UI/HVRoleDriver.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Qt/HVQtAppearance.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/AppServices/CrashReport/YmCrashReportFile.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/AppServices/YmImmediateCrashHandler.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

namespace {

// What the box showed when it came up.
struct ShellShownBox {
    bool shown = false;
    std::string title;
    std::string windowTitle;
    std::string informative;
    std::string detailed;
    std::string checkBox;
    QImage image;
};

class ShellAlertsScreenshot : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        driver = makeQtRoleDriver();
        driver->install();
        dark = GetParam();
        QApplication::setPalette(halvane::test::screenshotPalette(dark));
        HVQtAppearance::update();
        driver->settle();
    }
    void TearDown() override
    {
        QApplication::setPalette(halvane::test::screenshotPalette(false));
        HVAppearance::setDark(false);
        HVUIBackend::setShared(nullptr);
    }
    // Runs the action that puts up a modal box; once it is up, shoots it and presses the button
    // with that title (its default button when none is named).
    ShellShownBox shoot(const char* state, const std::function<void()>& action, const char* answer = nullptr) const
    {
        ShellShownBox seen;
        const std::string name = std::string("shell-") + state + (dark ? "-dark" : "-light");
        QTimer::singleShot(0, [&seen, name, answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            halvane::test::processQtPending();
            seen.shown = true;
            seen.title = box->text().toStdString();
            seen.windowTitle = box->windowTitle().toStdString();
            seen.informative = box->informativeText().toStdString();
            seen.detailed = box->detailedText().toStdString();
            if (box->checkBox()) seen.checkBox = box->checkBox()->text().toStdString();
            seen.image = halvane::test::writeScreenshot(box, name);
            for (QAbstractButton* button : box->buttons())
                if (answer && button->text() == QString::fromUtf8(answer)) return button->click();
            box->defaultButton()->click();
        });
        action();
        return seen;
    }
    void expectAppearance(const ShellShownBox& seen) const
    {
        ASSERT_FALSE(seen.image.isNull());
        const QColor corner(seen.image.pixel(3, seen.image.height() - 3));
        EXPECT_EQ(corner.lightnessF() < 0.5, dark);
    }

    std::unique_ptr<HVRoleDriver> driver;
    bool dark = false;
};

// The About window: the program's icon, its name, the version with its build, the copyright
// and the licence's first paragraph, in a window of its own rather than a message box.
TEST_P(ShellAlertsScreenshot, TheAboutWindowShowsTheIconNameVersionAndLicence)
{
    const std::string folder = halvane::test::testHome();
    std::ofstream(folder + "/LICENSE") << "Halvane is offered under the terms of its licence, whose full text comes "
                                          "with the program.\n\nThe full text.\n";
    YSmartPtr<HVAboutWindowController> about = YMake<HVAboutWindowController>(folder);
    about->showWindow();
    driver->settle();
    QWidget* widget = HVQtBackend::widgetOf(about->window());
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return widget && widget->isVisible(); }));
    halvane::test::processQtPending();
    QImage image = halvane::test::writeScreenshot(widget, std::string("shell-about") + (dark ? "-dark" : "-light"));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), int(HVAboutWindowController::kWidth));
    // The icon's screen shows in the program's blue in the middle above the name.
    const int iconTop = 20, side = HVAboutWindowController::kIconSide;
    QColor screen = image.pixelColor(image.width() / 2, iconTop + side / 2);
    EXPECT_GT(screen.blue(), 180) << screen.name().toStdString();
    EXPECT_LT(screen.red(), 100) << screen.name().toStdString();
    EXPECT_EQ(std::string(about->licenceField()->stringValue()->UTF8String()),
              "Halvane is offered under the terms of its licence, whose full text comes with the program.");
    about->window()->close();
}

TEST_P(ShellAlertsScreenshot, TheTwoCloudAlerts)
{
    YSmartPtr<HVDispatcher> dispatcher = YMake<HVDispatcher>();
    const ShellShownBox storage =
        shoot("cloud-storage-error", [&] { dispatcher->cloudStorageError(nullptr, YStr("Authentication error").get()); });
    ASSERT_TRUE(storage.shown);
    EXPECT_EQ(storage.title, "Cloud storage error");
    EXPECT_EQ(storage.informative, "Authentication error");
    expectAppearance(storage);

    const ShellShownBox keychain = shoot("cloud-keychain", [&] {
        dispatcher->cloudKeychainStateChanged(HVDispatcher::kCloudKeychainPasswordChanged);
    });
    ASSERT_TRUE(keychain.shown);
    EXPECT_EQ(keychain.title, "Halvane Cloud Keychain");
    EXPECT_EQ(keychain.informative.rfind("Password was changed externally.", 0), 0u) << keychain.informative;
    expectAppearance(keychain);
    EXPECT_FALSE(YAppSettings::boolForKey(YAppSettings::sharedSettings(), YStr("isCloudKeychainEnabled")));
}

TEST_P(ShellAlertsScreenshot, TheURLErrorAndTheHeldBackSettings)
{
    YSmartPtr<HVDispatcher> dispatcher = YMake<HVDispatcher>();
    const char* argv[] = {"halvane"};
    dispatcher->init(1, argv);
    const ShellShownBox error =
        shoot("url-error", [&] { EXPECT_FALSE(dispatcher->processURL(YStr("halvane://Stored?byName=nobody").get())); });
    ASSERT_TRUE(error.shown);
    EXPECT_EQ(error.title, "URL Error");
    EXPECT_EQ(error.informative, "The server 'nobody' not found");
    expectAppearance(error);

    // Cancel: nothing opens.
    const ShellShownBox heldBack = shoot(
        "held-back-settings",
        [&] {
            EXPECT_FALSE(dispatcher->processURL(
                YStr("vnc://127.0.0.1:9?sshTunnelHost=127.0.0.5&sshTunnelUsername=bob&sshTunnelPassword=hush77").get()));
        },
        "Cancel");
    ASSERT_TRUE(heldBack.shown);
    EXPECT_EQ(heldBack.title, "Allow these settings?");
    EXPECT_NE(heldBack.informative.find("sshTunnelHost: 127.0.0.5"), std::string::npos) << heldBack.informative;
    EXPECT_NE(heldBack.informative.find("sshTunnelPassword: ***"), std::string::npos) << heldBack.informative;
    EXPECT_EQ(heldBack.informative.find("hush77"), std::string::npos);
    expectAppearance(heldBack);
    EXPECT_EQ(dispatcher->connections()->count(), 0u);

    // A link from outside: the computer and what the session would share, Connect or Cancel.
    const ShellShownBox outside = shoot(
        "outside-link-question",
        [&] {
            YSmartPtr<YMutableArray> words = YMutableArray::arrayWithObject(YStr(HVDispatcher::kFromOutsideArgument).get());
            words->addObject(YStr("vnc://127.0.0.1:9").get());
            EXPECT_FALSE(dispatcher->processArguments(words));
        },
        "Cancel");
    ASSERT_TRUE(outside.shown);
    EXPECT_EQ(outside.title, "Connect to 127.0.0.1?");
    EXPECT_NE(outside.informative.find("Computer: 127.0.0.1, port 9\nUser: none given\nProtocol: VNC"), std::string::npos)
        << outside.informative;
    EXPECT_EQ(outside.checkBox, "Don't ask again for this computer");
    expectAppearance(outside);
    EXPECT_EQ(dispatcher->connections()->count(), 0u);
    dispatcher->terminate();
}

// An earlier run's crash report: the question, the whole text behind Show Details, the check
// box; Don't Send removes it unsent.
TEST_P(ShellAlertsScreenshot, TheCrashReportQuestion)
{
    const std::string folder = halvane::test::testHome() + (dark ? "/crash-dark" : "/crash-light");
    ASSERT_EQ(system(("mkdir -p -m 700 '" + folder + "'").c_str()), 0);
    const std::string report = "Process:         halvane[4242]\nReport ID: 00112233445566778899aabbccddeeff\n\n"
                               "Exception type: SIGSEGV\n\nLog:\n2026-12-29 20:00:00.000 [Main] starting: 6.0 (1).\n";
    ASSERT_TRUE(ymWriteCrashReportFile((folder + "/0001-report.crash").c_str(), report.data(), report.size()));
    YAppSettings::setIntForKey(YAppSettings::sharedSettings(), YmImmediateCrashHandler::kSendingAsk,
                               YStr(YmImmediateCrashHandler::kSendingSettingKey).get());
    const ShellShownBox asked = shoot(
        "crash-report-question",
        [&] { EXPECT_EQ(HVCrashReportController::handlePendingReports(YStr(folder.c_str()).get()).size(), 1u); },
        "Don't Send");
    ASSERT_TRUE(asked.shown);
    EXPECT_EQ(asked.title, "Halvane quit unexpectedly");
    EXPECT_EQ(asked.detailed, report);
    EXPECT_FALSE(asked.checkBox.empty());
    expectAppearance(asked);
    EXPECT_TRUE(ymCrashReportFiles(folder).empty());
}

std::string shellAppearance(const testing::TestParamInfo<bool>& info) { return info.param ? "Dark" : "Light"; }

INSTANTIATE_TEST_SUITE_P(Appearances, ShellAlertsScreenshot, testing::Values(false, true), shellAppearance);

} // namespace
