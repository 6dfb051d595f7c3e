// Screenshots of the shared controls on Qt offscreen, in the light and the dark appearance, each
// written into the build's screenshot folder and checked at the pixels that prove its state.

#include "Client/Desktop/Sources/Controls/HVStringRequester.h"
#include "Client/Desktop/Sources/Controls/HVTextFieldWithErrorIndication.h"
#include "Client/Desktop/Sources/UI/HVAppearance.h"
#include "Client/Desktop/Sources/UI/HVRoleDriver.h"
#include "Client/Desktop/Sources/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/UI/Qt/HVQtAppearance.h"
#include "Client/Desktop/Sources/UI/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/UI/Qt/HVQtTestHarness.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace {

YSmartPtr<YString> text(const char* utf8) { return YString::stringWithUTF8String(utf8); }

// Both palettes are built from a button and a window colour, from which Qt works out the rest. The
// dark one then sets its text and base colours explicitly.
QPalette paletteFor(bool dark)
{
    if (!dark) return QPalette(QColor(236, 236, 236), QColor(246, 246, 246));
    QPalette palette(QColor(60, 60, 60), QColor(40, 40, 40));
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Base, QColor(30, 30, 30));
    // Has to follow the ButtonText line above, which sets the colour in all groups and would turn
    // disabled titles white again.
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(110, 110, 110));
    return palette;
}

// Runs each test once per appearance, the parameter being true for dark. Palette, appearance and
// back end are shared by the whole process, so SetUp sets them and TearDown puts them back for the
// next test.
class ControlsScreenshot : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        driver = makeQtRoleDriver();
        driver->install();
        dark = GetParam();
        QApplication::setPalette(paletteFor(dark));
        // Decides at once, so the test does not depend on a palette change event having been
        // delivered.
        HVQtAppearance::update();
        driver->settle();
    }
    void TearDown() override
    {
        QApplication::setPalette(paletteFor(false));
        HVAppearance::setDark(false);
        HVUIBackend::setShared(nullptr);
    }
    // "requester-valid" becomes "requester-valid-dark" or "requester-valid-light", which keeps the
    // two runs from overwriting each other's picture.
    std::string name(const char* state) const { return std::string(state) + (dark ? "-dark" : "-light"); }
    static QImage shot(QWidget* widget, const std::string& name)
    {
        // Pending events go first, so that the picture shows the state the test has just set.
        halvane::test::processQtPending();
        return halvane::test::writeScreenshot(widget, name);
    }
    // The window greys of the two palettes lie well to either side of the limit: 40 of 255 is
    // about 0.16, 246 of 255 about 0.96.
    static bool isDarkPixel(QRgb pixel) { return QColor(pixel).lightnessF() < 0.5; }

    std::unique_ptr<HVRoleDriver> driver;
    bool dark = false;
};

std::string appearanceName(const testing::TestParamInfo<bool>& info) { return info.param ? "dark" : "light"; }

} // namespace

TEST_P(ControlsScreenshot, RequesterEmptyRefusedAndValid)
{
    // Checked first, since the pixel checks below rely on the appearance matching the parameter.
    EXPECT_EQ(HVAppearance::isDark(), dark);
    YSmartPtr<HVWindow> parent = YMake<HVWindow>(YRect{100, 300, 600, 300});
    parent->makeKeyAndOrderFront();
    YSmartPtr<HVStringRequester> requester = YMake<HVStringRequester>();
    requester->setLabelText(text("Name of the new group:"));
    requester->setPlaceholderText(text("Group name"));
    YSmartPtr<YArray> refused = YArray::arrayWithObjects({text("Work").get(), text("Home").get()});
    requester->setUnallowedStrings(refused.get());
    requester->beginSheetForWindow(parent.get(), nullptr);
    QWidget* sheet = HVQtBackend::widgetOf(requester->window());
    QWidget* ok = HVQtBackend::widgetOf(requester->okButton());

    QImage empty = shot(sheet, name("requester-empty"));
    // Stops the test here, as the size and pixel checks mean nothing on a null image.
    ASSERT_FALSE(empty.isNull());
    EXPECT_EQ(empty.size(), QSize(400, 120));
    // The window's background follows the appearance.
    EXPECT_EQ(isDarkPixel(empty.pixel(5, 5)), dark);
    EXPECT_FALSE(ok->isEnabled());

    // The spaces around the name do not get it past the refused "Work".
    driver->type(requester->textField(), " Work ");
    QImage refusedShot = shot(sheet, name("requester-refused"));
    EXPECT_FALSE(ok->isEnabled());
    driver->paste(requester->textField(), "work");
    QImage valid = shot(sheet, name("requester-valid"));
    EXPECT_TRUE(ok->isEnabled());
    // The OK button looks different once enabled; the Cancel button does not change.
    QRect okRect = ok->geometry();
    // geometry() is relative to the button's parent, so using it on the picture relies on that
    // parent starting at the sheet's top left corner.
    QRect cancelRect = HVQtBackend::widgetOf(requester->cancelButton())->geometry();
    EXPECT_NE(refusedShot.copy(okRect), valid.copy(okRect));
    EXPECT_EQ(refusedShot.copy(cancelRect), valid.copy(cancelRect));
    // Ends the sheet before the window it hangs on is closed.
    requester->cancelAction();
    parent->close();
}

// All three fields have the error indication switched on; the one that draws no background must
// still show no red.
TEST_P(ControlsScreenshot, ErrorFieldsShowTheRedFrameOnlyWithABackground)
{
    // Field rectangles count from the bottom of the 110 point content: y 70 with height 24 puts
    // the first field's top at 110 - 70 - 24 = 16 in the picture.
    YSmartPtr<HVWindow> window = YMake<HVWindow>(YRect{100, 300, 260, 110});
    YSmartPtr<HVTextFieldWithErrorIndication> withBackground = YMake<HVTextFieldWithErrorIndication>(YRect{20, 70, 220, 24});
    YSmartPtr<HVSecureTextFieldWithErrorIndication> secure = YMake<HVSecureTextFieldWithErrorIndication>(YRect{20, 40, 220, 24});
    YSmartPtr<HVTextFieldWithErrorIndication> bare = YMake<HVTextFieldWithErrorIndication>(YRect{20, 10, 220, 24});
    withBackground->setStringValue(text("host name"));
    secure->setStringValue(text("secret"));
    bare->setStringValue(text("no background"));
    bare->setDrawsBackground(false);
    for (HVTextField* field : {static_cast<HVTextField*>(withBackground.get()), static_cast<HVTextField*>(secure.get()),
                               static_cast<HVTextField*>(bare.get())})
        window->contentView()->addSubview(field);
    withBackground->setIsErrorIndicatingShown(true);
    secure->setIsErrorIndicatingShown(true);
    bare->setIsErrorIndicatingShown(true);
    window->makeKeyAndOrderFront();
    QImage image = shot(HVQtBackend::widgetOf(window.get()), name("error-fields"));
    ASSERT_FALSE(image.isNull());
    QRgb red = QColor::fromRgbF(HVSystemRedColor().red, HVSystemRedColor().green, HVSystemRedColor().blue).rgb();
    // Top-left corners of the fields in the window (110 - y - 24 from the top).
    QPoint first(20, 110 - 70 - 24), second(20, 110 - 40 - 24), third(20, 110 - 10 - 24);
    // The mask drops the alpha byte, so only red, green and blue are compared.
    EXPECT_EQ(image.pixel(first) & 0xFFFFFF, red & 0xFFFFFF);
    // The opposite corner of a 220 by 24 field: the offset is one less than the size each way,
    // giving pixel (239, 39).
    EXPECT_EQ(image.pixel(first + QPoint(219, 23)) & 0xFFFFFF, red & 0xFFFFFF);
    // A point along the top edge, at (120, 46), for the secure field.
    EXPECT_EQ(image.pixel(second + QPoint(100, 0)) & 0xFFFFFF, red & 0xFFFFFF);
    EXPECT_NE(image.pixel(third) & 0xFFFFFF, red & 0xFFFFFF);
    EXPECT_NE(image.pixel(third + QPoint(100, 0)) & 0xFFFFFF, red & 0xFFFFFF);
    window->close();
}

// The name function makes the runs end in "/light" and "/dark" instead of an index.
INSTANTIATE_TEST_SUITE_P(Appearances, ControlsScreenshot, testing::Values(false, true), appearanceName);
