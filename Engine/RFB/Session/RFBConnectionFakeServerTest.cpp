// The VNC session against fake servers in Python for what no Debian server shows: an Apple entry
// (version 3.889, ClientInit 0xC1, the stored account used without asking only when the user chose
// to keep an empty password), a stream already past the handshake, a server that dies in the
// middle of the first update, and a server slow to answer the first update request while the
// pixel format changes.

#include "Engine/RFB/Session/RFBConnection.h"
#include "Engine/RFB/Session/RFBConnectionTestSupport.h"
#include "RizuDuvadudova/YDictionary.h"
#include "ZoduDideruz/Bitmap/YBitmap.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

using namespace halvane::test;
using namespace halvane::test::vncsession;

namespace {

void makeApple(RFBSettings* entry, const char* user, const char* password, bool storeAuth)
{
    entry->setServerType(str("apple").get());
    entry->setSecurityType(RFBSettings::kSecurityTypeApple);
    entry->setAppleUsername(str(user).get(), str(password).get());
    entry->setNeedStoreAuth(storeAuth);
}

std::string encryptionOf(HVRemoteConnection* connection)
{
    YSmartPtr<YDictionary> info = connection->connectionInfo();
    YString* text =
        info ? YCastPtr<YString>(info->objectForKey(str("kRemoteConnectionEncryption").get())) : nullptr;
    return text ? text->UTF8String() : "(none)";
}

TEST(RFBConnectionFakeServer, AppleEntrySpeaks3889AndSharesTheDisplayTheAppleWay)
{
    HALVANE_REQUIRE_TOOL("python3");
    SessionFakeServer server("apple anna ''");
    ASSERT_GT(server.port, 0);
    // A user name with an empty password the user chose to keep: no question.
    Session session(server.port, [](RFBSettings* s) { makeApple(s, "anna", "", true); });
    ASSERT_TRUE(session.rfb);
    ASSERT_EQ(session.connection->start(), 0);
    ASSERT_TRUE(session.recorder->waitFor("auth 0")) << session.recorder->all();
    session.connection->continueWithInit();
    ASSERT_TRUE(session.recorder->waitFor("validated")) << session.recorder->all();
    // Apple Diffie-Hellman leaves an event cryptor and no encrypted stream.
    EXPECT_EQ(encryptionOf(session.connection.get()), "AES128, mouse & keypresses");
    const std::string result = server.result();
    EXPECT_NE(result.find("credentials=ok type=30"), std::string::npos) << result;
    EXPECT_NE(result.find("version=RFB 003.889"), std::string::npos) << result;
    EXPECT_NE(result.find("clientinit=c1"), std::string::npos) << result;
    // SetEncodings, SetPixelFormat, then the first request.
    EXPECT_NE(result.find("messages=2,0,3"), std::string::npos) << result;
    EXPECT_EQ(session.recorder->all().find("needs"), std::string::npos) << session.recorder->all();
}

TEST(RFBConnectionFakeServer, AppleAccountWithEmptyPasswordAsksUnlessKept)
{
    HALVANE_REQUIRE_TOOL("python3");
    struct Case {
        const char* name;
        const char* user;
        bool storeAuth;
    };
    const Case cases[] = {{"empty password not kept", "anna", false}, {"no user name", "", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionFakeServer server("apple anna ''");
        ASSERT_GT(server.port, 0);
        Session session(server.port, [&c](RFBSettings* s) { makeApple(s, c.user, "", c.storeAuth); });
        ASSERT_EQ(session.connection->start(), 0);
        ASSERT_TRUE(session.recorder->waitFor("needs 30 31 32")) << session.recorder->all();
        session.connection->cancel();
        ASSERT_TRUE(session.waitForState(RFBConnection::kStateCancelled));
        EXPECT_EQ(session.recorder->all().find("error"), std::string::npos) << session.recorder->all();
    }
}

TEST(RFBConnectionFakeServer, StreamPastTheHandshakeStartsWithSetEncodings)
{
    HALVANE_REQUIRE_TOOL("python3");
    SessionFakeServer server("past-handshake");
    ASSERT_GT(server.port, 0);
    Session session(server.port, {}, 0x10);
    ASSERT_EQ(session.connection->start(), 0);
    const std::string result = server.result();
    // No version, security or ClientInit bytes before: the first byte is SetEncodings' type.
    EXPECT_EQ(result, "RESULT messages=2,0,3");
    // Nothing was authenticated, so there is nothing to report or wait for.
    EXPECT_FALSE(session.recorder->seen("auth 0")) << session.recorder->all();
}

TEST(RFBConnectionFakeServer, ServerDyingInTheFirstUpdateIsAnErrorWithoutRetry)
{
    HALVANE_REQUIRE_TOOL("python3");
    SessionFakeServer server("dies-in-update");
    ASSERT_GT(server.port, 0);
    Session session(server.port, {}, 0x8);
    ASSERT_EQ(session.connection->start(), 0);
    ASSERT_TRUE(session.recorder->waitFor("auth 0")) << session.recorder->all();
    session.connection->continueWithInit();
    EXPECT_EQ(server.result(), "RESULT sent=half");
    ASSERT_TRUE(session.recorder->waitForPrefix("error ")) << session.recorder->all();
    EXPECT_EQ(session.rfb->state(), RFBConnection::kStateCancelled);
    const std::string events = session.recorder->all();
    EXPECT_EQ(events.find("validated"), std::string::npos) << events;
    EXPECT_EQ(events.find("reconnect starting"), std::string::npos) << events;
    EXPECT_FALSE(session.rfb->isWaitingToReconnect());
}

// A new pixel format goes out only once no update request is unanswered: an update the server
// sends for an earlier request is in the format of its time, and read in the new one it would be
// garbage. The fake answers the first request late, and each request in the format it knew when
// it read it; the session asks for 8 bits a pixel as soon as it has its first frame, and then
// reads two 8-bit pictures and asks for more after them (one read in the wrong format leaves
// bytes behind that end the session).
TEST(RFBConnectionFakeServer, ANewPixelFormatWaitsUntilNoUpdateRequestIsUnanswered)
{
    HALVANE_REQUIRE_TOOL("python3");
    SessionFakeServer server("late-first-update");
    ASSERT_GT(server.port, 0);
    Session session(server.port);
    ASSERT_EQ(session.connection->start(), 0);
    ASSERT_TRUE(session.recorder->waitFor("auth 0")) << session.recorder->all();
    session.connection->continueWithInit();
    ASSERT_TRUE(session.recorder->waitFor("validated")) << session.recorder->all();
    YSmartPtr<RFBServerSettings> copy = session.connection->settingsCopy();
    ASSERT_TRUE(YCastPtr<RFBSettings>(copy.get()));
    YCastPtr<RFBSettings>(copy.get())->setPreferredBpp(YNumber::numberWithInt(8).get());
    session.connection->applyLiveSettings(copy.get());
    session.connection->continueWithInit();
    EXPECT_EQ(server.result(), "RESULT bpp=8 then=request") << session.recorder->all();
}

// The next request goes out as soon as an update's header is read, so the server can make the
// next update while this one is decoded (the fake holds the update's second rectangle back until
// that request came), and only one: no second request follows the update unanswered.
TEST(RFBConnectionFakeServer, TheNextUpdateIsRequestedWhileAnUpdateIsReadAndOnlyOnce)
{
    HALVANE_REQUIRE_TOOL("python3");
    SessionFakeServer server("request-ahead");
    ASSERT_GT(server.port, 0);
    Session session(server.port);
    ASSERT_EQ(session.connection->start(), 0);
    ASSERT_TRUE(session.recorder->waitFor("auth 0")) << session.recorder->all();
    session.connection->continueWithInit();
    ASSERT_TRUE(session.recorder->waitFor("validated")) << session.recorder->all();
    session.connection->continueWithInit();
    EXPECT_EQ(server.result(), "RESULT ahead=yes more=0") << session.recorder->all();
}

// Records the cursor shapes the session fires.
class ShapeRecorder : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override { return name == kClassName ? self() : YObject::cast(name); }
    void image(HVRemoteConnection*, YBitmap* bitmap, int64_t x, int64_t y, double)
    {
        std::lock_guard<std::mutex> lock(mutex);
        shapes.push_back(std::to_string(bitmap->size().width) + "x" + std::to_string(bitmap->size().height) +
                         " at " + std::to_string(x) + "," + std::to_string(y));
    }
    std::mutex mutex;
    std::vector<std::string> shapes;
};
const YClassName ShapeRecorder::kClassName = "RFBConnectionFakeServerTestShapeRecorder";

TEST(RFBConnectionFakeServer, RejectedCursorShapesSetNoCursor)
{
    HALVANE_REQUIRE_TOOL("python3");
    SessionFakeServer server("bad-cursors");
    ASSERT_GT(server.port, 0);
    Session session(server.port);
    YSmartPtr<ShapeRecorder> shapes = YMake<ShapeRecorder>();
    {
        std::lock_guard<YMutexInline> lock(session.connection->sessionMutex());
        session.connection->onCursorImage.addSynchronous(shapes.get(), &ShapeRecorder::image);
    }
    ASSERT_EQ(session.connection->start(), 0);
    ASSERT_TRUE(session.recorder->waitFor("auth 0")) << session.recorder->all();
    session.connection->continueWithInit();
    ASSERT_TRUE(session.recorder->waitFor("validated")) << session.recorder->all();
    session.connection->continueWithInit();
    EXPECT_EQ(server.result().rfind("RESULT bpp=", 0), 0u);
    // The cut mask ends the session; the 0 by 0 shape showed nothing new and the cut one set nothing.
    ASSERT_TRUE(session.recorder->waitForPrefix("error ")) << session.recorder->all();
    {
        // Events arrive under the session's lock, so the recorder's lock is never held across a call
        // into the connection.
        std::lock_guard<std::mutex> lock(shapes->mutex);
        EXPECT_EQ(shapes->shapes, (std::vector<std::string>{"256x256 at 5,6"}));
    }
    YSmartPtr<YBitmap> kept = session.connection->cursorImage();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->size().width, 256);
    EXPECT_EQ(session.connection->cursorHotspot().x, 5);
    EXPECT_EQ(session.connection->cursorHotspot().y, 6);
}

} // namespace
