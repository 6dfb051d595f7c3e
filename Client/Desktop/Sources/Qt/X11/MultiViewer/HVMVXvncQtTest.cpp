// The multi-viewer on Qt under Xvfb with openbox and Mesa against three Xvnc servers with VNC
// authentication on free loopback ports, each desktop a solid colour of its own: the password
// sheet asks for the first computer, its answer with "Use on remaining computers" admits all
// three, and the window shows their live tiles in their colours as the X server shows it.

#include "Client/Desktop/Sources/Windows/MultiViewer/HVMVSheetController.h"
#include "Client/Desktop/Sources/Qt/X11/MultiViewer/HVMVQtFixture.h"
#include "Engine/ServerList/RFBSettings.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/VNCTestDisplay.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace halvane::test;
using namespace halvane::test::multiviewer;

namespace {

constexpr const char* kPassword = "sesame12";
// The three desktops, 0xRRGGBB: saturated, so every pixel format keeps them exactly.
const uint32_t kDesktops[] = {0xFF0000, 0x00FF00, 0x0000FF};

class MVXvncQt : public MultiViewerQtFixture {
protected:
    void SetUp() override
    {
        MultiViewerQtFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        for (const std::string& tool : VNCTestDisplay::missingTools(VNCTestDisplay::Server::Xvnc)) HALVANE_REQUIRE_TOOL(tool);
    }
    void TearDown() override
    {
        closeMultiViewer();
        displays_.clear();
        MultiViewerQtFixture::TearDown();
    }
    // A stored entry for the port that asks for its security type.
    YSmartPtr<RFBServerSettings> stored(const char* name, int32_t port)
    {
        YSmartPtr<RFBServerSettings> settings = entry("connectionTypeVNC", name, false, "127.0.0.1");
        settings->setPort(port);
        YCastPtr<RFBSettings>(settings.get())->setSecurityType(RFBSettings::kSecurityTypeAsk);
        list_->saveServer(settings);
        return YSmartPtr<RFBServerSettings>(YCastPtr<RFBServerSettings>(list_->storedServerWithUID(settings->serverUid()).get()));
    }

    std::vector<std::unique_ptr<VNCTestDisplay>> displays_;
};

TEST_F(MVXvncQt, OnePasswordSheetAdmitsThreeServersWhoseTilesShowTheirColours)
{
    std::vector<YSmartPtr<RFBServerSettings>> entries;
    for (uint32_t colour : kDesktops) {
        displays_.push_back(std::make_unique<VNCTestDisplay>());
        VNCTestDisplay::Options options;
        options.server = VNCTestDisplay::Server::Xvnc;
        options.width = 640;
        options.height = 400;
        options.password = kPassword;
        ASSERT_TRUE(displays_.back()->start(options)) << displays_.back()->error();
        char solid[16];
        std::snprintf(solid, sizeof solid, "#%06X", colour);
        ASSERT_EQ(displays_.back()->run(std::string("xsetroot -solid '") + solid + "'"), 0);
        entries.push_back(stored(("Desk " + std::to_string(entries.size() + 1)).c_str(), displays_.back()->port()));
    }
    YSmartPtr<YMutableArray> array = YMutableArray::array();
    for (auto& settings : entries) array->addObject(settings.get());
    controller_ = YMake<HVMultiViewerController>(array.get(), list_.get(), &dispatcher_);
    ASSERT_TRUE(controller_->start());

    // The first server's question, in the sheet.
    ASSERT_TRUE(processQtUntil([&] {
        HVMVSheetController* sheet = window()->sheetController();
        return sheet && window()->window()->attachedSheet() == sheet->window() && sheet->activeRequester() &&
               controller_->pendingRequests()->count() == 3;
    }, 40.0)) << displays_[0]->serverOutput();
    HVMVSheetController* sheet = window()->sheetController();
    EXPECT_EQ(utf8(window()->window()->title()), "Halvane - Observing (3) - Desk 1: Authentication");
    // The sheet as drawn: its light background with the dark text of its question.
    QImage asked;
    EXPECT_TRUE(processQtUntil([&] {
        asked = shot("multiviewer-qt-xvnc-password-sheet", sheet->window());
        return !asked.isNull() && qGray(asked.pixel(asked.width() - 4, asked.height() / 2)) > 150;
    }, 20.0)) << "the sheet never drew";

    sheet->activeRequester()->passwordField()->setStringValue(YStr(kPassword).get());
    ASSERT_NE(sheet->activeRequester()->useTheseCredentialsSwitch(), nullptr);
    sheet->activeRequester()->useTheseCredentialsSwitch()->setState(true);
    ASSERT_TRUE(sheet->actionButton()->performClick());
    EXPECT_EQ(controller_->pendingRequests()->count(), 0u);

    QImage image;
    auto shows = [&] {
        image = shot("multiviewer-qt-xvnc-grid");
        if (image.isNull()) return false;
        for (uint32_t colour : kDesktops)
            if (qtPixelsNear(image, colour, 8) < 20000) return false;
        return true;
    };
    const bool shown = processQtUntil(shows, 60.0);
    std::ostringstream counts;
    for (uint32_t colour : kDesktops) counts << std::hex << colour << ": " << std::dec << qtPixelsNear(image, colour, 8) << " ";
    EXPECT_TRUE(shown) << "the tiles never showed the three desktops; " << counts.str();
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(action(i), HVMultiViewerController::kActionConnected) << i;
    EXPECT_EQ(window()->window()->attachedSheet(), nullptr);
}

} // namespace
