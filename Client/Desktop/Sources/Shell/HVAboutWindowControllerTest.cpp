// The About window: the program's icon, name, version with its build, copyright and the
// licence's first paragraph; the platform helper's About item opens it, once.

#include "Client/Desktop/Sources/Shell/HVAboutWindowController.h"
#include "Client/Desktop/Sources/Shell/HVPlatformHelperLinux.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

std::string utf8(const YString* text) { return text ? text->UTF8String() : ""; }

class AboutWindowTest : public testing::Test {
protected:
    void SetUp() override { fake_ = HVFakeBackend::install(); }
    void TearDown() override { HVUIBackend::setShared(nullptr); }
    std::string writeLicence(const std::string& text)
    {
        std::string folder = halvane::test::testHome();
        std::ofstream(folder + "/LICENSE") << text;
        return folder;
    }
    YSmartPtr<HVFakeBackend> fake_;
};

} // namespace

TEST_F(AboutWindowTest, ShowsTheIconNameVersionCopyrightAndTheLicencesFirstParagraph)
{
    std::string folder = writeLicence("\nHalvane is offered under the terms\r\nof its licence.  \n\nThe full text follows.\n");
    YSmartPtr<HVAboutWindowController> about = YMake<HVAboutWindowController>(folder);
    about->showWindow();
    HVUIWindow* window = about->window();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(utf8(window->title()), "About Halvane");
    EXPECT_FALSE(window->showsMainMenu());
    ASSERT_TRUE(about->iconView()->image());
    EXPECT_EQ(about->iconView()->image()->size().width, HVAboutWindowController::kIconSide);
    EXPECT_EQ(utf8(about->nameField()->stringValue()), "Halvane");
    EXPECT_EQ(utf8(HVAboutWindowController::versionText("0.9.1", "45")), "Version 0.9.1 (build 45)");
    std::string version = utf8(about->versionField()->stringValue());
    EXPECT_EQ(version.rfind("Version ", 0), 0u) << version;
    EXPECT_NE(version.find(" (build "), std::string::npos) << version;
    EXPECT_EQ(utf8(about->copyrightField()->stringValue()), "Copyright \u00A9 The Halvane developers");
    EXPECT_EQ(utf8(about->licenceField()->stringValue()), "Halvane is offered under the terms of its licence.");
    EXPECT_FALSE(about->licenceField()->isHidden());
    window->close();

    // Without a licence file the line is left out.
    YSmartPtr<HVAboutWindowController> bare = YMake<HVAboutWindowController>(folder + "/none");
    EXPECT_TRUE(bare->licenceField()->isHidden());
    EXPECT_EQ(HVAboutWindowController::licenceText(folder + "/missing"), "");
}

TEST_F(AboutWindowTest, ThePlatformHelpersAboutItemOpensTheOneWindow)
{
    YSmartPtr<HVPlatformHelperLinux> helper = YMake<HVPlatformHelperLinux>();
    helper->showAboutPanel();
    HVAboutWindowController* about = helper->aboutController();
    ASSERT_TRUE(about);
    ASSERT_TRUE(about->window()->isVisible());
    EXPECT_TRUE(fake_->alerts().empty());
    helper->showAboutPanel();
    EXPECT_EQ(helper->aboutController(), about);
    // Its Close button, Escape and Return each close it; asked again, it comes back.
    ASSERT_TRUE(about->closeButton());
    EXPECT_EQ(utf8(about->closeButton()->title()), "Close");
    EXPECT_TRUE(about->closeButton()->performClick());
    EXPECT_FALSE(about->window()->isVisible());
    for (const char* key : {"\x1b", "\r"}) {
        helper->showAboutPanel();
        ASSERT_TRUE(about->window()->isVisible()) << int(key[0]);
        EXPECT_TRUE(about->window()->performKeyEquivalent(key)) << int(key[0]);
        EXPECT_FALSE(about->window()->isVisible()) << int(key[0]);
    }
}
