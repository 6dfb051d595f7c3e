// Screenshots of the shared controls on Qt offscreen, in the light and the dark appearance, each
// written into the build's screenshot folder and checked at the pixels that prove its state.

#include "Client/Desktop/Sources/Models/Controls/HVButtonWithLink.h"
#include "Client/Desktop/Sources/Models/Controls/HVImageView.h"
#include "Client/Desktop/Sources/Models/Controls/HVSLSplitView.h"
#include "Client/Desktop/Sources/Models/Controls/HVServerListStatusView.h"
#include "Client/Desktop/Sources/Models/Controls/HVSplitView.h"
#include "Client/Desktop/Sources/Models/Controls/HVStringRequester.h"
#include "Client/Desktop/Sources/Models/Controls/HVTextFieldWithErrorIndication.h"
#include "Client/Desktop/Sources/Models/Controls/HVTextFieldWithErrorSign.h"
#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"
#include "Client/Desktop/Sources/Models/UI/HVBoxLayout.h"
#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Models/UI/HVRoleDriver.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Qt/HVQtAppearance.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPalette>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace {

YSmartPtr<YString> text(const char* utf8) { return YString::stringWithUTF8String(utf8); }

class ControlsScreenshot : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        driver = makeQtRoleDriver();
        driver->install();
        dark = GetParam();
        QApplication::setPalette(halvane::test::screenshotPalette(dark));
        HVQtAppearance::update();
        driver->settle();
    }
    void TearDown() override
    {
        QApplication::setPalette(halvane::test::screenshotPalette(false));
        HVAppearance::setDark(false);
        HVUIBackend::setShared(nullptr);
    }
    std::string name(const char* state) const { return std::string(state) + (dark ? "-dark" : "-light"); }
    static QImage shot(QWidget* widget, const std::string& name)
    {
        halvane::test::processQtPending();
        return halvane::test::writeScreenshot(widget, name);
    }
    static bool isDarkPixel(QRgb pixel) { return QColor(pixel).lightnessF() < 0.5; }

    std::unique_ptr<HVRoleDriver> driver;
    bool dark = false;
};

// The server list pane: the list split from the actions above the status line.
class ServerListPane : public HVView {
public:
    ServerListPane(HVView* split, HVView* status)
    {
        addSubview(split);
        addSubview(status);
        column.add(HVBoxItem{split, 0, HUGE_VAL, {}});
        column.add(HVBoxItem{status, 20, 20, {}});
    }
    void layout() override { column.apply(bounds()); }
    HVBoxLayout column{HVBoxAxis::Column};
};

YSmartPtr<HVStackView> pane(YRect frame, HVColorValue light, HVColorValue dark)
{
    YSmartPtr<HVStackView> view = YMake<HVStackView>(frame);
    view->setBackgroundColorLight(light);
    view->setBackgroundColorDark(dark);
    return view;
}

// A press at a point of the widget, a drag to the other and the release, as Qt delivers them
// (the widget under the press keeps the mouse).
void dragInWidget(QWidget* widget, QPoint from, QPoint to)
{
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), widget->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, to);
}

QRgb qRgbOf(HVColorValue color) { return color.rgb(); }

std::string appearanceName(const testing::TestParamInfo<bool>& info) { return info.param ? "dark" : "light"; }

} // namespace

TEST_P(ControlsScreenshot, RequesterEmptyRefusedAndValid)
{
    EXPECT_EQ(HVAppearance::isDark(), dark);
    YSmartPtr<HVUIWindow> parent = YMake<HVUIWindow>(YRect{100, 300, 600, 300});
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
    ASSERT_FALSE(empty.isNull());
    EXPECT_EQ(empty.size(), QSize(400, 120));
    // The window's background follows the appearance.
    EXPECT_EQ(isDarkPixel(empty.pixel(5, 5)), dark);
    EXPECT_FALSE(ok->isEnabled());

    driver->type(requester->textField(), " Work ");
    QImage refusedShot = shot(sheet, name("requester-refused"));
    EXPECT_FALSE(ok->isEnabled());
    driver->paste(requester->textField(), "work");
    QImage valid = shot(sheet, name("requester-valid"));
    EXPECT_TRUE(ok->isEnabled());
    // The OK button looks different once enabled; the Cancel button does not change.
    QRect okRect = ok->geometry();
    QRect cancelRect = HVQtBackend::widgetOf(requester->cancelButton())->geometry();
    EXPECT_NE(refusedShot.copy(okRect), valid.copy(okRect));
    EXPECT_EQ(refusedShot.copy(cancelRect), valid.copy(cancelRect));
    requester->cancelAction();
    parent->close();
}

TEST_P(ControlsScreenshot, ErrorFieldsShowTheRedFrameOnlyWithABackground)
{
    YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{100, 300, 260, 110});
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
    EXPECT_EQ(image.pixel(first) & 0xFFFFFF, red & 0xFFFFFF);
    EXPECT_EQ(image.pixel(first + QPoint(219, 23)) & 0xFFFFFF, red & 0xFFFFFF);
    EXPECT_EQ(image.pixel(second + QPoint(100, 0)) & 0xFFFFFF, red & 0xFFFFFF);
    EXPECT_NE(image.pixel(third) & 0xFFFFFF, red & 0xFFFFFF);
    EXPECT_NE(image.pixel(third + QPoint(100, 0)) & 0xFFFFFF, red & 0xFFFFFF);
    window->close();
}

TEST_P(ControlsScreenshot, SplitViewsWithTheStatusLine)
{
    const HVColorValue sidebarLight{0.80, 0.86, 0.93}, sidebarDark{0.23, 0.24, 0.26};
    YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{100, 200, 1100, 400});
    YSmartPtr<HVStackView> sidebar = pane(YRect{0, 0, 250, 400}, sidebarLight, sidebarDark);
    YSmartPtr<HVView> list = YMake<HVView>(YRect{0, 0, 600, 380});
    YSmartPtr<HVStackView> actions = pane(YRect{0, 0, 230, 380}, HVColor::actionsBackgroundColorLight(), HVColor::actionsBackgroundColorDark());
    YSmartPtr<HVSLSplitView> listSplit = YMake<HVSLSplitView>(list.get(), actions.get());
    YSmartPtr<HVServerListStatusView> status = YMake<HVServerListStatusView>(YRect{0, 0, 850, 20});
    status->statusField()->setStringValue(text("3 computers").get());
    status->cloudStatusField()->setStringValue(text("Signed in to the cloud").get());
    YSmartPtr<ServerListPane> right = YMake<ServerListPane>(listSplit.get(), status.get());
    right->setFrame(YRect{0, 0, 850, 400});
    YSmartPtr<HVSplitView> split = YMake<HVSplitView>(sidebar.get(), right.get());
    window->setContentView(split.get());
    window->makeKeyAndOrderFront();
    QWidget* widget = HVQtBackend::widgetOf(window.get());
    halvane::test::processQtUntil([&] { return !split->needsLayout() && widget->isVisible(); });

    QImage image = shot(widget, name("split-views"));
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.size(), QSize(1100, 400));
    auto rgb = [&](int x, int y) { return image.pixel(x, y) & 0xFFFFFF; };
    EXPECT_EQ(rgb(100, 200), qRgbOf(dark ? sidebarDark : sidebarLight));
    // The actions pane right of its 1-point divider, 230 wide; the divider's line (a translucent
    // colour in the light appearance, the actions pane's own in the dark) stands out from the list.
    EXPECT_EQ(rgb(1100 - 230, 100), qRgbOf(dark ? HVColor::actionsBackgroundColorDark() : HVColor::actionsBackgroundColorLight()));
    if (dark) {
        EXPECT_EQ(rgb(1100 - 231, 100), qRgbOf(HVColor::dividerColor()));
    }
    EXPECT_NE(rgb(1100 - 231, 100), rgb(1100 - 232, 100));
    // The status line: 20 high at the bottom, its separator along its top edge.
    EXPECT_EQ(rgb(600, 400 - 21), rgb(600, 100));
    EXPECT_EQ(rgb(600, 400 - 20), qRgbOf(HVColor::statusBarSeparatorColor()));
    EXPECT_EQ(rgb(1090, 400 - 10), qRgbOf(HVColor::statusBarBackgroundColor()));
    // Its texts are drawn: the status line is not one colour over its first 60 points.
    bool texts = false;
    for (int x = 8; x < 68 && !texts; ++x)
        for (int y = 384; y < 398; ++y) texts = texts || rgb(x, y) != qRgbOf(HVColor::statusBarBackgroundColor());
    EXPECT_TRUE(texts);

    // Dragged in the sidebar's widget 1 point left of the 0-wide divider: the grip takes it.
    dragInWidget(HVQtBackend::widgetOf(sidebar.get()), QPoint(249, 200), QPoint(349, 200));
    halvane::test::processQtUntil([&] { return !split->needsLayout(); });
    EXPECT_EQ(sidebar->frame().width, 350);
    QImage dragged = shot(widget, name("split-views-dragged"));
    EXPECT_EQ(dragged.pixel(340, 200) & 0xFFFFFF, qRgbOf(dark ? sidebarDark : sidebarLight));
    EXPECT_NE(dragged.pixel(355, 200) & 0xFFFFFF, qRgbOf(dark ? sidebarDark : sidebarLight));
    // Dragged to the left edge: the sidebar goes and the list fills the window.
    dragInWidget(HVQtBackend::widgetOf(sidebar.get()), QPoint(349, 200), QPoint(40, 200));
    halvane::test::processQtUntil([&] { return !split->needsLayout(); });
    EXPECT_TRUE(split->isLeftViewHidden());
    EXPECT_EQ(right->frame().width, 1100);
    window->close();
}

INSTANTIATE_TEST_SUITE_P(Appearances, ControlsScreenshot, testing::Values(false, true), appearanceName);

namespace {

// A square of one colour, as an image of that many points.
YSmartPtr<HVImage> solidImage(int size, uint8_t red, uint8_t green, uint8_t blue)
{
    YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    bitmap->setSize(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint8_t* pixel = bitmap->pixelsOfRow(y) + 4 * x;
            pixel[0] = red, pixel[1] = green, pixel[2] = blue, pixel[3] = 255;
        }
    return HVImage::imageWithBitmap(bitmap.get());
}

// The longest run of pixels near the colour along any row of the rectangle.
int longestRun(const QImage& image, QRect rect, QRgb color)
{
    int longest = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        int run = 0;
        for (int x = rect.left(); x <= rect.right(); ++x) {
            QColor pixel(image.pixel(x, y));
            bool near = std::abs(pixel.red() - qRed(color)) + std::abs(pixel.green() - qGreen(color)) +
                            std::abs(pixel.blue() - qBlue(color)) < 90;
            run = near ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    return longest;
}

} // namespace

TEST_P(ControlsScreenshot, LinkButtonsErrorSignAndImageView)
{
    YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{100, 300, 300, 110});
    YSmartPtr<HVButtonWithLink> hovered = YMake<HVButtonWithLink>(YRect{10, 70, 130, 24});
    YSmartPtr<HVButtonWithLink> plain = YMake<HVButtonWithLink>(YRect{160, 70, 130, 24});
    hovered->setTitle(text("Learn more"));
    plain->setTitle(text("Learn more"));
    YSmartPtr<HVTextFieldWithErrorSign> sign = YMake<HVTextFieldWithErrorSign>(YRect{10, 40, 280, 22});
    YSmartPtr<HVTextFieldWithErrorIndication> field = YMake<HVTextFieldWithErrorIndication>(YRect{});
    field->setStringValue(text("bad.host"));
    sign->setErrorSignImage(solidImage(16, 255, 0, 0).get());
    sign->setTextField(field.get());
    sign->setIsErrorSignShown(true);
    YSmartPtr<HVImageView> star = YMake<HVImageView>(YRect{10, 8, 24, 24});
    star->setLightImage(solidImage(16, 255, 255, 255).get());
    star->setDarkImage(solidImage(16, 0, 0, 255).get());
    for (HVView* view : {static_cast<HVView*>(hovered.get()), static_cast<HVView*>(plain.get()),
                         static_cast<HVView*>(sign.get()), static_cast<HVView*>(star.get())})
        window->contentView()->addSubview(view);
    window->makeKeyAndOrderFront();
    driver->settle();
    // The pointer over the first link, as Qt tells a widget.
    QWidget* link = HVQtBackend::widgetOf(hovered.get());
    QEnterEvent enter(QPointF(20, 12), QPointF(20, 12), link->mapToGlobal(QPointF(20, 12)));
    QApplication::sendEvent(link, &enter);
    EXPECT_TRUE(hovered->hovered());

    QImage image = shot(HVQtBackend::widgetOf(window.get()), name("link-sign-image"));
    ASSERT_FALSE(image.isNull());
    // Only the hovered link has an underline: a run of link colour far longer than any stroke
    // of the letters.
    QRgb linkColor = qRgbOf(HVColor::linkColor());
    QRect hoveredRect(10, 110 - 70 - 24, 130, 24), plainRect(160, 110 - 70 - 24, 130, 24);
    EXPECT_GE(longestRun(image, hoveredRect, linkColor), 40);
    EXPECT_LT(longestRun(image, plainRect, linkColor), 20);
    EXPECT_GT(longestRun(image, plainRect, linkColor), 0);
    // No bezel: the link's corner is the window's background.
    EXPECT_EQ(image.pixel(plainRect.topLeft()), image.pixel(plainRect.topLeft() - QPoint(5, 0)));
    // The sign at the right end, centred on the field's height; the field ends 24 points before.
    QPoint signCentre(10 + 280 - 8, 110 - 40 - 11);
    EXPECT_EQ(image.pixel(signCentre) & 0xFFFFFF, 0xFF0000u);
    EXPECT_NE(image.pixel(signCentre - QPoint(16, 0)) & 0xFFFFFF, 0xFF0000u);
    // The image view shows the dark image, then the light one on an emphasised background.
    QPoint starCentre(10 + 12, 110 - 8 - 12);
    EXPECT_EQ(image.pixel(starCentre) & 0xFFFFFF, 0x0000FFu);
    star->setBackgroundStyle(kHVBackgroundStyleEmphasized);
    QImage selected = shot(HVQtBackend::widgetOf(window.get()), name("image-view-emphasised"));
    EXPECT_EQ(selected.pixel(starCentre) & 0xFFFFFF, 0xFFFFFFu);
    window->close();
}
