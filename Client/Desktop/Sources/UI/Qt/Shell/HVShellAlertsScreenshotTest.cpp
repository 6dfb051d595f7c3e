// Screenshots of the application shell's own boxes on Qt offscreen, light and dark: the About
// window, the two cloud alerts, the URL error and the question about held-back settings, each
// written into the build's screenshot folder and checked at the texts and pixels that prove what
// it shows.

#include "Client/Desktop/Sources/App/Shell/HVAboutWindowController.h"
#include "Client/Desktop/Sources/App/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/App/Shell/HVPlatformHelper.h"
#include "Client/Desktop/Sources/UI/HVAppearance.h"
#include "Client/Desktop/Sources/UI/HVRoleDriver.h"
#include "Client/Desktop/Sources/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/UI/Qt/HVQtAppearance.h"
#include "Client/Desktop/Sources/UI/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/UI/Qt/HVQtTestHarness.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include <QAbstractButton>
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
    dispatcher->terminate();
}

std::string shellAppearance(const testing::TestParamInfo<bool>& info) { return info.param ? "Dark" : "Light"; }

INSTANTIATE_TEST_SUITE_P(Appearances, ShellAlertsScreenshot, testing::Values(false, true), shellAppearance);

} // namespace
