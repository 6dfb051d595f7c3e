// The questions both programs answer before they start anything, and the graphical session the
// window program needs.

#include "Client/Desktop/Sources/App/Screenshot/HVProgramCommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Builds an argv as main receives it, with a null after the last word that the count leaves out.
// The pointers lead into the by-value copy of the words, which must not change until the call
// returns.
HVProgramCommandLine::Request requestOf(std::vector<std::string> words)
{
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    return HVProgramCommandLine::requestOf(int(words.size()), argv.data());
}

} // namespace

TEST(HVProgramCommandLine, HelpAndVersionAreAskedByTheirOptionsAnywhere)
{
    using Request = HVProgramCommandLine::Request;
    // The last two rows hold the finer rules: the earlier of two requests wins, and a longer word
    // that merely begins with "--help" is not one. The row with a logging option shows that a
    // request need not come first.
    const struct {
        std::vector<std::string> words;
        Request request;
    } cases[] = {
        {{"halvane"}, Request::Run},
        {{"halvane", "--help"}, Request::Help},
        {{"halvane", "-h"}, Request::Help},
        {{"halvane", "--version"}, Request::Version},
        {{"halvane", "--yloglevel=debug", "--version"}, Request::Version},
        {{"halvane", "vnc://127.0.0.1:5901", "/tmp/s.png"}, Request::Run},
        {{"halvane", "--version", "--help"}, Request::Version},
        {{"halvane", "--helpful"}, Request::Run},
    };
    // A failure prints the last word of the row, which is enough to find it in the table.
    for (const auto& c : cases) EXPECT_EQ(requestOf(c.words), c.request) << c.words.back();
}

TEST(HVProgramCommandLine, TheUsageNamesTheScreenshotJobTheWindowProgramAndTheLoggingOptions)
{
    // Looks for parts and not the whole text, so the wording around them can change freely while
    // an option dropped from the usage fails with its name.
    const std::string usage = HVProgramCommandLine::usage();
    for (const char* part : {"usage: halvane", "<output.png>", "--record FILE", "window program", "graphical session",
                             "--yloglevel=<level>", "--ylogfile=<level>,<file>", "--ylog:stderr=<level>",
                             "--ylog:stdout=<level>", "--ylog:mutemodule=<tag>", "--help", "--version"})
        EXPECT_NE(usage.find(part), std::string::npos) << part;
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(HVProgramCommandLine::version().rfind("halvane ", 0), 0u);
    EXPECT_EQ(HVProgramCommandLine::version().back(), '\n');
}

TEST(HVProgramCommandLine, AGraphicalSessionIsADisplayAWaylandSocketOrAPlatformThatNeedsNeither)
{
    // Empty strings must behave as unset variables. In the row with ":1" and "wayland" a display
    // is named but belongs to a platform not asked for, so there is no session; for "xcb;wayland"
    // one of the two is enough.
    const struct {
        const char* display;
        const char* wayland;
        const char* platform;
        bool session;
    } cases[] = {
        {nullptr, nullptr, nullptr, false},
        {"", "", "", false},
        {":0", nullptr, nullptr, true},
        {nullptr, "wayland-0", nullptr, true},
        {nullptr, nullptr, "offscreen", true},
        {nullptr, nullptr, "xcb", false},
        {":1", nullptr, "xcb", true},
        {":1", nullptr, "wayland", false},
        {nullptr, "wayland-0", "wayland-egl", true},
        {nullptr, "wayland-0", "xcb;wayland", true},
        {nullptr, nullptr, "xcb;wayland", false},
        {nullptr, nullptr, "vnc:size=800x600", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HVProgramCommandLine::hasGraphicalSession(c.display, c.wayland, c.platform), c.session)
            << (c.display ? c.display : "-") << " " << (c.wayland ? c.wayland : "-") << " "
            << (c.platform ? c.platform : "-");
    const std::string message = HVProgramCommandLine::noGraphicalSessionMessage();
    // The first line break is also the last character, so the message is exactly one line.
    EXPECT_EQ(message.find('\n'), message.size() - 1);
    EXPECT_NE(message.find("<output.png>"), std::string::npos);
}

TEST(HVProgramCommandLine, TheDisplaysTriedAreThoseOfThePlatformsAskedForInTheirOrder)
{
    using Kind = HVProgramCommandLine::Display::Kind;
    // Both displays are named in each call below, so the platform alone decides the outcome.
    // "xcb;offscreen" shows that a display can be listed and needsNone set at the same time.
    const struct {
        const char* platform;
        std::vector<std::pair<Kind, std::string>> tried;
        bool needsNone;
    } cases[] = {
        {nullptr, {{Kind::X11, ":1"}, {Kind::Wayland, "wayland-0"}}, false},
        {"wayland;xcb", {{Kind::Wayland, "wayland-0"}, {Kind::X11, ":1"}}, false},
        {"xcb:nograb", {{Kind::X11, ":1"}}, false},
        {"offscreen", {}, true},
        {"xcb;offscreen", {{Kind::X11, ":1"}}, true},
    };
    for (const auto& c : cases) {
        bool needsNone = false;
        // Display has no comparison of its own, so its fields are copied into pairs that can be
        // compared with the table.
        std::vector<std::pair<Kind, std::string>> tried;
        for (const auto& display : HVProgramCommandLine::displaysTried(":1", "wayland-0", c.platform, &needsNone))
            tried.emplace_back(display.kind, display.name);
        EXPECT_EQ(tried, c.tried) << (c.platform ? c.platform : "-");
        EXPECT_EQ(needsNone, c.needsNone) << (c.platform ? c.platform : "-");
    }
    using Display = HVProgramCommandLine::Display;
    // The full text is compared here, so a change to the shared sentence has to be made in this
    // test as well.
    EXPECT_EQ(HVProgramCommandLine::unreachableDisplaysMessage({Display{Kind::X11, ":97"}}),
              "halvane: the window program needs a graphical session (the display DISPLAY=:97 cannot be reached); "
              "to take a screenshot without one: halvane <URL> <output.png>\n");
    // Wayland is given first to show that the names follow the order of the list, not a fixed
    // order of kinds.
    const std::string both = HVProgramCommandLine::unreachableDisplaysMessage(
        {Display{Kind::Wayland, "wayland-0"}, Display{Kind::X11, ":97"}});
    EXPECT_NE(both.find("(neither WAYLAND_DISPLAY=wayland-0 nor DISPLAY=:97 can be reached)"), std::string::npos)
        << both;
    EXPECT_EQ(both.find('\n'), both.size() - 1);
}
