// The event queue against xrdp's login window: what the session thread hands to the stack's input
// module for each kind of call (recorded just before each call), the refusals before the screen
// exists, and the order of events queued from several threads.

#include "RDP/client/RDPConnectionTestSupport.h"
#include "RDP/core/RdpTestPki.h"

#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/XrdpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using halvane::test::rdp::rdpPki;
using halvane::test::rdp::RDPTestSession;
using Calls = std::vector<std::string>;

// The calls into the input module as "kind flags code" or "kind flags x y" in hex flags.
class RDPConnectionInputTestCalls {
public:
    // Called through the observer on the thread that makes the input call, while the test waits in
    // take; mutex_ guards calls_ between the two. A kind containing "pointer", so "extended
    // pointer" too, keeps both coordinates; for the others b is dropped, since it is 0 for keys.
    void record(const char* kind, uint16_t flags, uint16_t a, uint16_t b)
    {
        // The longest line, "extended pointer ffff 65535 65535", has 33 characters, so nothing is
        // cut.
        char line[64];
        if (std::string(kind).find("pointer") != std::string::npos)
            std::snprintf(line, sizeof line, "%s %x %u %u", kind, flags, a, b);
        else
            std::snprintf(line, sizeof line, "%s %x %x", kind, flags, a);
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.emplace_back(line);
        changed_.notify_all();
    }
    // The calls once there are at least that many (or what came within the bound), cleared.
    Calls take(size_t count, double seconds = 10.0)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // The condition is tested before sleeping, so calls recorded earlier count at once. A
        // time-out is not reported here: the caller gets a shorter list and its comparison shows
        // what is lacking.
        changed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return calls_.size() >= count; });
        Calls out;
        // Takes everything, also beyond count, so a surplus call shows up in this step and not in
        // the next one.
        out.swap(calls_);
        return out;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    Calls calls_;
};

class RDPConnectionInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HALVANE_REQUIRE_TOOL("xrdp");
        ASSERT_FALSE(halvane::test::rdp::rdpPkiFolder().empty());
    }
    // A session to the login window, its first frame painted, its input calls recorded.
    void connect()
    {
        xrdp = std::make_unique<halvane::test::XrdpServer>();
        ASSERT_EQ(xrdp->start("certificate=" + rdpPki("server.pem") + "\nkey_file=" + rdpPki("server.key") +
                              "\nsecurity_layer=tls\nmax_bpp=32\nuse_fastpath=both\n\n[Xvnc]\nname=Xvnc\n"
                              "lib=libvnc.so\nusername=ask\npassword=ask\nip=127.0.0.1\nport=-1"),
                  "");
        session = std::make_unique<RDPTestSession>("rdp://127.0.0.1:" + std::to_string(xrdp->port()));
        ASSERT_TRUE(session->rdp);
        // Set before start, so the recording covers the session from its first input call.
        session->rdp->setInputObserver([this](const char* kind, uint16_t flags, uint16_t a, uint16_t b) {
            calls.record(kind, flags, a, b);
        });
        ASSERT_EQ(session->connection->start(), 0);
        // The session stops twice until continueWithInit is called, once after "auth 0" and once
        // after "validated". Each answer waits for its event, and a failure prints all the events
        // recorded so far.
        ASSERT_TRUE(session->recorder->waitFor("auth 0")) << session->recorder->all();
        session->connection->continueWithInit();
        ASSERT_TRUE(session->recorder->waitFor("validated")) << session->recorder->all();
        session->connection->continueWithInit();
    }
    // What a call queued, told apart from what follows by a move to (1, 1) queued after it.
    Calls callsOf(size_t count)
    {
        // The marker repeats the buttons already down, so it becomes a plain move. With another
        // mask it would come out as a press or release and change the state the next case starts
        // from.
        EXPECT_EQ(session->connection->sendPointerEvent(lastMask, 1, 1, false), 0);
        // One more than expected, for the marker. With a count of 0 the marker alone ends the
        // wait, so "nothing was queued" is proved without sitting out the time-out, and a stray
        // event would stand before it.
        Calls seen = calls.take(count + 1);
        EXPECT_FALSE(seen.empty());
        if (!seen.empty() && seen.back().rfind("pointer ", 0) == 0) seen.pop_back();
        return seen;
    }

    halvane::test::rdp::TrustTestCa trust;
    std::unique_ptr<halvane::test::XrdpServer> xrdp;
    std::unique_ptr<RDPTestSession> session;
    RDPConnectionInputTestCalls calls;
    // The buttons the last case left down; it must be up to date before callsOf sends its marker.
    int32_t lastMask = 0;
};

TEST_F(RDPConnectionInputTest, InputBeforeTheScreenExistsIsRefused)
{
    // This session is never started, so nothing has to listen on port 1. Each of the five input
    // calls must return the refusal itself.
    RDPTestSession idle("rdp://127.0.0.1:1");
    ASSERT_TRUE(idle.rdp);
    EXPECT_EQ(idle.connection->sendPointerEvent(1, 5, 5, false), -120);
    EXPECT_EQ(idle.connection->sendScroll(0, 0, 0, 1), -120);
    EXPECT_EQ(idle.connection->sendKeyEvent(0x61, true, 0, 0), -120);
    EXPECT_EQ(idle.connection->sendString(YStr("x").get()), -120);
    EXPECT_EQ(idle.connection->sendKeyWithCharacters(0x61, YStr("a").get(), true, false), -120);
}

TEST_F(RDPConnectionInputTest, EachCallHandsTheInputModuleItsEvents)
{
    ASSERT_NO_FATAL_FAILURE(connect());
    HVRemoteConnection* c = session->connection.get();
    const YIntRect desktop = session->renderer->desktopRect();
    ASSERT_GT(desktop.width, 0);

    struct Case {
        const char* name;
        std::function<YResult()> call;
        int32_t maskAfter;
        Calls expected;
    };
    // Positions past the edge are clamped to the last pixel: on a 1024 by 768 desktop, (100000,
    // 99999) becomes "1023 767". Negative ones become 0.
    const std::string last = std::to_string(desktop.width - 1) + " " + std::to_string(desktop.height - 1);
    // A server without horizontal scrolling must get no event at all, while the call still returns
    // 0.
    const bool horizontal = session->rdp->supportsHorizontalScroll();
    // The low nine bits of a wheel event's flags are the rotation in two's complement: 3fa is 200
    // with 1fa, which is -6, and 280 holds 128, where 500 is capped. The vertical wheel is sent at
    // 0 0, the horizontal one at the position given. Pause needs two scan codes for each press or
    // release, 1d and then 45.
    std::vector<Case> cases = {
        {"left press and release in place",
         [&] { return c->sendPointerEvent(1, 10, 20, false) | c->sendPointerEvent(0, 10, 20, false); }, 0,
         {"pointer 9000 10 20", "pointer 1000 10 20"}},
        {"left and right in one call", [&] { return c->sendPointerEvent(5, 30, 40, false); }, 5,
         {"pointer 9000 30 40", "pointer a000 30 40"}},
        {"both released, then middle", [&] { return c->sendPointerEvent(0, 30, 40, false) | c->sendPointerEvent(2, 30, 40, false); },
         2, {"pointer 1000 30 40", "pointer 2000 30 40", "pointer c000 30 40"}},
        {"outside the screen", [&] { return c->sendPointerEvent(0, 100000, 99999, false); }, 0,
         {"pointer 4000 " + last}},
        {"above and left of it", [&] { return c->sendPointerEvent(0, -5, -9, false); }, 0, {"pointer 800 0 0"}},
        {"wheel 0.2", [&] { return c->sendScroll(50, 60, 0, 0.2f); }, 0, {"pointer 201 0 0"}},
        {"wheel -3.0", [&] { return c->sendScroll(50, 60, 0, -3.0f); }, 0, {"pointer 3fa 0 0"}},
        {"wheel 500", [&] { return c->sendScroll(50, 60, 0, 500.0f); }, 0, {"pointer 280 0 0"}},
        {"horizontal wheel 1.5", [&] { return c->sendScroll(50, 60, 1.5f, 0); }, 0,
         horizontal ? Calls{"pointer 5ff 50 60"} : Calls{}},
        {"Pause down", [&] { return c->sendKeyEvent(0xFF13, true, 0, 0); }, 0, {"key 4200 1d", "key 4000 45"}},
        {"Pause up", [&] { return c->sendKeyEvent(0xFF13, false, 0, 0); }, 0, {"key 8200 1d", "key 8000 45"}},
        {"a down", [&] { return c->sendKeyEvent(0x61, true, 0, 0); }, 0, {"key 4000 1e"}},
        {"Right arrow up (extended)", [&] { return c->sendKeyEvent(0xFF53, false, 0, 0); }, 0, {"key 8100 4d"}},
    };
    // The cases share one session and depend on their order. "both released, then middle" starts
    // with left and right down from the case before, and "outside the screen" starts with middle
    // down, which is why it expects the release 4000 and not a move.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(k.call(), 0);
        // Must come before callsOf, whose marker uses it.
        lastMask = k.maskAfter;
        EXPECT_EQ(callsOf(k.expected.size()), k.expected);
    }

    // An unknown keysym answers the lookup's failure and queues nothing.
    EXPECT_LT(c->sendKeyEvent(0x20AC0, true, 0, 0), 0);
    EXPECT_EQ(callsOf(0), Calls{});
}

TEST_F(RDPConnectionInputTest, TextGoesAsUnicodeEventsWhenTheServerTakesThem)
{
    ASSERT_NO_FATAL_FAILURE(connect());
    // xrdp announces Unicode keyboard input; the entry's default mode is Unicode.
    ASSERT_EQ(session->connection->sendString(YStr("h\xC3\xA9\xF0\x9F\x98\x80").get()), 0);
    // Each UTF-16 unit gives a press (0) and a release (8000). The last character, U+1F600, lies
    // above U+FFFF and goes as the surrogates d83d and de00, so three characters make four units
    // and eight calls.
    EXPECT_EQ(callsOf(8), (Calls{"unicode 0 68", "unicode 8000 68", "unicode 0 e9", "unicode 8000 e9", "unicode 0 d83d",
                                 "unicode 8000 d83d", "unicode 0 de00", "unicode 8000 de00"}));
    // A key with characters goes as its first unit; a special key as its scan code.
    EXPECT_EQ(session->connection->sendKeyWithCharacters(0xE9, YStr("\xC3\xA9").get(), true, false), 0);
    EXPECT_EQ(session->connection->sendKeyWithCharacters(0xFF0D, YStr("\r").get(), true, false), 0);
    // Both calls above are presses only, so no release follows either of them.
    EXPECT_EQ(callsOf(2), (Calls{"unicode 0 e9", "key 4000 1c"}));
}

TEST_F(RDPConnectionInputTest, EventsKeepTheirOrderAcrossThreads)
{
    ASSERT_NO_FATAL_FAILURE(connect());
    HVRemoteConnection* c = session->connection.get();
    constexpr int kMoves = 150;
    // Two threads queue at the same time. Keys alternate press and release, starting with a press,
    // so a key call's place among the keys tells which kind it must be.
    std::thread keys([c] {
        for (int i = 0; i < kMoves; ++i) c->sendKeyEvent(0x61, i % 2 == 0, 0, 0);
    });
    // Each move has its own x, from 100 to 249, so a lost, doubled or swapped move shows as a
    // wrong number.
    for (int i = 0; i < kMoves; ++i) c->sendPointerEvent(0, 100 + i, 7, false);
    keys.join();
    const Calls seen = calls.take(2 * kMoves);
    ASSERT_EQ(seen.size(), size_t(2 * kMoves));
    // Only the order within each thread is checked; how the two streams interleave is left open,
    // as it differs from run to run.
    int nextX = 100, nextKey = 0;
    for (const std::string& call : seen) {
        if (call.rfind("pointer", 0) == 0) {
            EXPECT_EQ(call, "pointer 800 " + std::to_string(nextX++) + " 7");
        } else {
            EXPECT_EQ(call, nextKey % 2 == 0 ? "key 4000 1e" : "key 8000 1e") << nextKey;
            ++nextKey;
        }
    }
    EXPECT_EQ(nextX, 100 + kMoves);
    EXPECT_EQ(nextKey, kMoves);
}

} // namespace
