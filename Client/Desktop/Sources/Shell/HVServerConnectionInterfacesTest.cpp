// The session interfaces a server connection looks up: those the session offers, none of the
// others, and all forgotten on release.

#include "Client/Desktop/Sources/Shell/HVServerConnectionInterfaces.h"

#include "Client/Desktop/Sources/Shell/InputTestSupport.h"
#include "Client/Desktop/Sources/Shell/SessionFeaturesTestSupport.h"

#include <gtest/gtest.h>

namespace {

bool interfacesAllNull(const HVServerConnectionInterfaces& interfaces)
{
    return !interfaces.appleGestures() && !interfaces.appleRFBFeatures() && !interfaces.rfbConnection() &&
           !interfaces.rdpConnection() && !interfaces.msrdpConnection() && !interfaces.hvpConnection() &&
           !interfaces.desktopSize() && !interfaces.clipboardOperations();
}

} // namespace

TEST(ServerConnectionInterfaces, TheSessionsOwnAreTakenAndAllAreReleased)
{
    HVServerConnectionInterfaces interfaces;
    YSmartPtr<halvane::test::input::InputFakeSession> gestures = YMake<halvane::test::input::InputFakeSession>();
    interfaces.take(gestures.get());
    EXPECT_EQ(interfaces.appleGestures(), static_cast<MHVAppleGestures*>(gestures.get()));
    EXPECT_FALSE(interfaces.clipboardOperations());
    EXPECT_FALSE(interfaces.rfbConnection());
    interfaces.forgetAppleGestures();
    EXPECT_TRUE(interfacesAllNull(interfaces));

    // A second session replaces every interface of the first.
    interfaces.take(gestures.get());
    YSmartPtr<halvane::test::shell::FeaturesSession> clipboard = YMake<halvane::test::shell::FeaturesSession>();
    interfaces.take(clipboard.get());
    EXPECT_FALSE(interfaces.appleGestures());
    EXPECT_EQ(interfaces.clipboardOperations(), static_cast<MHVClipboardOperations*>(clipboard.get()));

    interfaces.release();
    EXPECT_TRUE(interfacesAllNull(interfaces));
    interfaces.take(nullptr);
    EXPECT_TRUE(interfacesAllNull(interfaces));
}
