#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"
#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Qt/HVQtAppearance.h"
#include "Client/Desktop/Sources/Qt/HVQtPortalSettings.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "Client/Desktop/Sources/Qt/Portal/HVDesktopPortalPeer.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/PrivateSessionBus.h"

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using halvane::test::DesktopPortalPeer;

namespace {

// One bus for the program, started before Qt first connects to a session bus.
halvane::test::PrivateSessionBus* sharedBus()
{
    static std::unique_ptr<halvane::test::PrivateSessionBus> bus = [] {
        auto made = std::make_unique<halvane::test::PrivateSessionBus>();
        if (!made->start().empty()) made.reset();
        return made;
    }();
    return bus.get();
}

bool portalPeerAvailable()
{
    return !halvane::test::findTool("dbus-daemon").empty() &&
           std::system((std::string(DesktopPortalPeer::kPython) +
                        " -c 'import dbus, dbus.service, dbus.mainloop.glib; from gi.repository import GLib'")
                           .c_str()) == 0;
}

class HVQtAppearancePortal : public ::testing::Test {
protected:
    void SetUp() override
    {
        HALVANE_REQUIRE(portalPeerAvailable(), "dbus-daemon and Debian's python3-dbus and python3-gi");
        ASSERT_NE(sharedBus(), nullptr) << "the private dbus-daemon did not start";
        halvane::test::ensureQtApplication();
        original_ = QApplication::palette();
        ASSERT_TRUE(portal_.start()) << "the test portal did not take its name";
    }

    void TearDown() override
    {
        portal_.stop();
        if (original_) QApplication::setPalette(*original_);
        halvane::test::processQtPending();
        HVAppearance::setDark(false);
    }

    static void setWindowColor(QColor color)
    {
        QPalette palette = QApplication::palette();
        palette.setColor(QPalette::Window, color);
        QApplication::setPalette(palette);
        halvane::test::processQtPending();
    }

    DesktopPortalPeer portal_;
    std::optional<QPalette> original_;
};

} // namespace

TEST_F(HVQtAppearancePortal, TheSchemeItReadsDecidesOverThePaletteAndOnlyOneMeansDark)
{
    // A dark palette, which the portal's answer overrides.
    setWindowColor(QColor(40, 40, 40));
    struct Case {
        const char* command;
        bool answered;
        std::optional<uint32_t> value;
        bool dark;
    };
    const Case cases[] = {
        {"set color-scheme uint 1", true, 1, true},      // prefers dark
        {"set color-scheme uint 0", true, 0, false},     // no preference
        {"set color-scheme uint 2", true, 2, false},     // prefers light
        {"set color-scheme uint 7", true, 7, false},     // a value the portal has no meaning for
        {"set color-scheme string 1", true, {}, false},  // no number at all
        {"unset color-scheme", true, {}, false},         // the portal holds none: its NotFound error
    };
    HVQtPortalSettings settings(QDBusConnection::sessionBus());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_TRUE(portal_.command(c.command));
        HVQtPortalSettings::ColorScheme read = settings.readColorScheme();
        EXPECT_EQ(read.answered, c.answered);
        EXPECT_EQ(read.value, c.value);
        HVQtAppearance::update();
        EXPECT_EQ(HVAppearance::isDark(), c.dark);
    }
    EXPECT_EQ(HVColor::sidebarBackgroundColor().rgb(), 0x253C4Du);
}

TEST_F(HVQtAppearancePortal, WithoutThePortalOnTheBusThePaletteDecides)
{
    portal_.stop();
    HVQtPortalSettings settings(QDBusConnection::sessionBus());
    EXPECT_FALSE(settings.readColorScheme().answered);
    setWindowColor(QColor(40, 40, 40));
    HVQtAppearance::update();
    EXPECT_TRUE(HVAppearance::isDark());
    setWindowColor(QColor(240, 240, 240));
    HVQtAppearance::update();
    EXPECT_FALSE(HVAppearance::isDark());
}

TEST_F(HVQtAppearancePortal, SettingChangedForTheColorSchemeAloneReachesTheListener)
{
    HVQtPortalSettings settings(QDBusConnection::sessionBus());
    std::vector<std::optional<uint32_t>> heard;
    ASSERT_TRUE(settings.listen([&](HVQtPortalSettings::ColorScheme scheme) {
        EXPECT_TRUE(scheme.answered);
        heard.push_back(scheme.value);
    }));
    // Another key of the namespace is no colour scheme; the signals arrive in the order sent.
    ASSERT_TRUE(portal_.command("set contrast uint 1"));
    ASSERT_TRUE(portal_.command("set color-scheme uint 1"));
    ASSERT_TRUE(portal_.command("set color-scheme string dark"));
    ASSERT_TRUE(portal_.command("set color-scheme uint 2"));
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return heard.size() >= 3; }));
    halvane::test::processQtPending();
    EXPECT_EQ(heard, (std::vector<std::optional<uint32_t>>{1u, std::nullopt, 2u}));
}

TEST_F(HVQtAppearancePortal, AChangeThePortalSignalsReachesTheObservers)
{
    ASSERT_TRUE(portal_.command("set color-scheme uint 0"));
    setWindowColor(QColor(240, 240, 240));
    HVQtAppearance::start();
    ASSERT_FALSE(HVAppearance::isDark());
    std::vector<bool> heard;
    int64_t token = HVAppearance::addObserver([&](bool dark) { heard.push_back(dark); });

    ASSERT_TRUE(portal_.command("set color-scheme uint 1"));
    EXPECT_TRUE(halvane::test::processQtUntil([&] { return heard.size() == 1; }));
    EXPECT_EQ(HVColor::sidebarBackgroundColor().rgb(), 0x3A3B3Eu);
    // A value with no meaning counts as light.
    ASSERT_TRUE(portal_.command("set color-scheme uint 9"));
    EXPECT_TRUE(halvane::test::processQtUntil([&] { return heard.size() == 2; }));
    HVAppearance::removeObserver(token);
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}
