#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"
#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Qt/HVQtAppearance.h"
#include "Client/Desktop/Sources/Qt/HVQtDBusCall.h"
#include "Client/Desktop/Sources/Qt/HVQtPortalSettings.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "Client/Desktop/Sources/Qt/Portal/HVDesktopPortalPeer.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/PrivateSessionBus.h"

#include <QApplication>
#include <QDBusMessage>
#include <QPalette>
#include <QTimer>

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

    // The answer of one read, waited for on the main loop.
    static HVQtPortalSettings::ColorScheme readNow(HVQtPortalSettings& settings)
    {
        std::optional<HVQtPortalSettings::ColorScheme> read;
        settings.readColorScheme([&](HVQtPortalSettings::ColorScheme scheme) { read = scheme; });
        EXPECT_TRUE(halvane::test::processQtUntil([&] { return read.has_value(); }));
        return read.value_or(HVQtPortalSettings::ColorScheme{});
    }

    // Decides again and waits for the portal's answer to have decided too.
    static void updateNow()
    {
        HVQtAppearance::update();
        EXPECT_TRUE(halvane::test::processQtUntil([] { return !HVQtAppearance::isAskingPortal(); }));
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
        HVQtPortalSettings::ColorScheme read = readNow(settings);
        EXPECT_EQ(read.answered, c.answered);
        EXPECT_EQ(read.value, c.value);
        updateNow();
        EXPECT_EQ(HVAppearance::isDark(), c.dark);
    }
    EXPECT_EQ(HVColor::sidebarBackgroundColor().rgb(), 0x253C4Du);
}

TEST_F(HVQtAppearancePortal, WithoutThePortalOnTheBusThePaletteDecides)
{
    portal_.stop();
    HVQtPortalSettings settings(QDBusConnection::sessionBus());
    EXPECT_FALSE(readNow(settings).answered);
    setWindowColor(QColor(40, 40, 40));
    updateNow();
    EXPECT_TRUE(HVAppearance::isDark());
    setWindowColor(QColor(240, 240, 240));
    updateNow();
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
    ASSERT_TRUE(halvane::test::processQtUntil([] { return !HVQtAppearance::isAskingPortal(); }));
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

// A portal that takes the question and never answers: the palette decides at once, the window's
// loop keeps turning while the question is out, and the time-out ends the question.
TEST_F(HVQtAppearancePortal, APortalThatNeverAnswersHoldsNoWindow)
{
    portal_.stop();
    DesktopPortalPeer silent(halvane::test::sourcePath("Tests/Support/silent_secret_service.py").string(),
                             {"org.freedesktop.portal.Desktop"});
    ASSERT_TRUE(silent.start()) << "the silent portal did not take its name";
    setWindowColor(QColor(40, 40, 40));
    HVAppearance::setDark(false);

    HVQtAppearance::update();
    EXPECT_TRUE(HVAppearance::isDark());
    EXPECT_TRUE(HVQtAppearance::isAskingPortal());
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ticks += HVQtAppearance::isAskingPortal() ? 1 : 0; });
    tick.start(10);
    EXPECT_TRUE(halvane::test::processQtUntil([] { return !HVQtAppearance::isAskingPortal(); }, 10));
    // The question is out for the call's time-out: dozens of turns of an idle loop.
    EXPECT_GE(ticks, 5);
    EXPECT_TRUE(HVAppearance::isDark());
    silent.stop();
}

// The guard the test programs run under: a call on the main thread that waits for its reply ends
// the program, naming the call.
TEST_F(HVQtAppearancePortal, ACallThatWaitsOnTheMainThreadEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            QDBusConnection bus = QDBusConnection::sessionBus();
            bus.call(QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                    "org.freedesktop.DBus", "GetId"),
                     QDBus::Block, 2000);
        },
        "a D-Bus call waited on the main thread: .*member \"GetId\"");
    // The same question without waiting is answered on the main loop.
    std::optional<QDBusMessage> reply;
    QObject context;
    HVQtDBusCall::send(QDBusConnection::sessionBus(),
                       QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "GetId"),
                       2000, &context, [&](const QDBusMessage& answer) { reply = answer; });
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return reply.has_value(); }));
    EXPECT_EQ(reply->type(), QDBusMessage::ReplyMessage);
}
