// An Apple item against the fake Apple screen-sharing server: the quality level reaches the
// server as the Apple encodings of black and white, and of high quality once changed while the
// item runs; the server's user name and picture reach the item.

#include "Client/Desktop/Sources/Models/MultiViewer/HVMVCocoaViewer.h"
#include "Client/Desktop/Sources/Models/MultiViewer/MultiViewerFixture.h"
#include "Engine/RFB/FileCopy/RFBAppleFileTransferTestSupport.h"
#include "Engine/ServerList/RFBSettings.h"
#include "Tests/Support/ExternalTool.h"

using namespace halvane::test;
using namespace halvane::test::multiviewer;
using namespace halvane::test::applepeer;

namespace {

class AppleItemTest : public MultiViewerFixture {
protected:
    void SetUp() override
    {
        MultiViewerFixture::SetUp();
        recording().factoryRenderers = true;
    }
};

} // namespace

TEST_F(AppleItemTest, QualityReachesTheServerAsAppleEncodings)
{
    ApplePeer peer("");
    REQUIRE_APPLE_PEER(peer);
    YSmartPtr<RFBServerSettings> mac = entry("connectionTypeVNC", "Mac", false, "127.0.0.1");
    mac->setPort(peer.port);
    auto* vnc = YCastPtr<RFBSettings>(mac.get());
    vnc->setServerType(text("apple"));
    vnc->setSecurityType(RFBSettings::kSecurityTypeNone);
    YAppSettings::setIntForKey(app_, 0, text("multiViewerImageQuality"));
    open({mac});
    std::string encodings;
    ASSERT_TRUE(peer.lines.waitFor("ENCODINGS", &encodings)) << peer.lines.joined();
    EXPECT_EQ(fieldOf(encodings, "list").rfind("1000,6", 0), 0u) << encodings;
    ASSERT_TRUE(pumpUntil([&] { return action(0) == HVMultiViewerController::kActionConnected; })) << peer.lines.joined();

    const size_t before = peer.lines.all().size();
    controller_->viewer()->toolbarQualityChanged(1);
    size_t index = 0;
    ASSERT_TRUE(peer.lines.waitFor("ENCODINGS", &encodings, before, &index)) << peer.lines.joined();
    EXPECT_EQ(fieldOf(encodings, "list").rfind("1011,1002,6,16", 0), 0u) << encodings;

    // A 2 x 2 picture in the pixel format the session asks for now.
    std::string format;
    ASSERT_TRUE(peer.lines.waitFor("PIXELFORMAT", &format, index));
    const size_t pictureBytes = 2 * 2 * std::stoul(fieldOf(format, "bpp")) / 8;
    ASSERT_TRUE(peer.send("userinfo 2 2 " + hexOf("Ann") + " 0 " + std::string(pictureBytes * 2, 'f')));
    ASSERT_TRUE(pumpUntil([&] { return recording().has("user icon 0 picture"); })) << peer.lines.joined();
    EXPECT_EQ(utf8(YCastPtr<YString>(connection(0)->userInfo()->objectForKey(text("username")))), "Ann");
}
