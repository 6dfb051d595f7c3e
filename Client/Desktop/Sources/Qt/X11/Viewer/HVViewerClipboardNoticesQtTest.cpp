// The clipboard notices of the viewer window on Qt under Xvfb, light and dark: each clipboard
// event's notice is a bubble the renderer draws in the top-left corner of the view, over the
// remote screen. Each notice's picture is read from the X server into the screenshot folder and
// checked for the bubble and its white text. An entry asking for RemoteApp gets its notice the
// same way when its window opens.

#include "Client/Desktop/Sources/Qt/X11/Viewer/HVViewerWindowQtFixture.h"

#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"
#include "Client/Desktop/Sources/Qt/HVQtAppearance.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ViewerScene/Widgets/HVGLNotifier.h"
#include "ZoduDideruz/GLToolkit/YGLTextLabel.h"

#include <QApplication>

#include <string>

using halvane::test::ViewerWindowQt;
using halvane::test::viewerQtNear;

namespace {

struct ClipboardNotice {
    const char* name;
    void (HVCocoaViewer::*show)();
    const char* text;
};

const ClipboardNotice kClipboardNotices[] = {
    {"sending", &HVCocoaViewer::showClipboardSendingNotifier, "Sending Clipboard..."},
    {"sent", &HVCocoaViewer::showClipboardSentNotifier, "Clipboard Sent"},
    {"send-error", &HVCocoaViewer::showClipboardSendErrorNotifier, "Clipboard Sending Error!"},
    {"receiving", &HVCocoaViewer::showClipboardReceivingNotifier, "Receiving Clipboard..."},
    {"received", &HVCocoaViewer::showClipboardReceivedNotifier, "Clipboard Received"},
    {"receive-error", &HVCocoaViewer::showClipboardReceivingErrorNotifier, "Clipboard Receiving Error!"},
};

class ViewerClipboardNoticesQt : public ViewerWindowQt {
protected:
    void TearDown() override
    {
        ViewerWindowQt::TearDown();
        QApplication::setPalette(halvane::test::screenshotPalette(false));
        HVAppearance::setDark(false);
    }
    // The bubble's dark fill and its text's white pixels in the view's top-left corner, where the
    // remote screen shows its blue sky otherwise.
    bool noticeShown(const QImage& shot) const
    {
        const QRect rect = viewRect();
        if (!shot.rect().contains(rect)) return false;
        int white = 0, bubble = 0;
        for (int y = rect.y(); y < rect.y() + 60; ++y)
            for (int x = rect.x(); x < rect.x() + 240; ++x) {
                const QRgb pixel = shot.pixel(x, y);
                white += viewerQtNear(pixel, 0xFFFFFF, 40);
                bubble += qGreen(pixel) < 50 && qBlue(pixel) < 70;
            }
        return white > 40 && bubble > 1500 && shows(shot, desktop.red());
    }
    void showEach(bool dark)
    {
        ASSERT_NO_FATAL_FAILURE(open(1280, 800));
        if (IsSkipped()) return;
        QApplication::setPalette(halvane::test::screenshotPalette(dark));
        HVQtAppearance::update();
        for (const ClipboardNotice& notice : kClipboardNotices) {
            (viewer.get()->*notice.show)();
            const std::string name = std::string("viewer-clipboard-") + notice.name + (dark ? "-dark" : "-light");
            EXPECT_TRUE(untilShown([&](const QImage& shot) { return noticeShown(shot); }, name)) << name;
            EXPECT_EQ(YUTF8OrEmpty(renderer->textNotifier()->label()->text().get()), std::string(notice.text));
            expectPicture(last);
        }
    }
};

} // namespace

TEST_F(ViewerClipboardNoticesQt, EachNoticeShowsInTheTopLeftCornerLight)
{
    showEach(false);
}

TEST_F(ViewerClipboardNoticesQt, EachNoticeShowsInTheTopLeftCornerDark)
{
    showEach(true);
}

TEST_F(ViewerClipboardNoticesQt, AnEntryAskingForRemoteAppSaysItShowsTheWholeDesktop)
{
    beforeViewer = [&] {
        delegate->entry = RFBServerSettings::settingsWithType(YStr("connectionTypeRDP"), YStr("Office"), YStr("192.0.2.11"));
        delegate->entry->setBool(true, YStr("rdp.remoteAppMode").get());
        delegate->session->entry = delegate->entry;
    };
    ASSERT_NO_FATAL_FAILURE(open(1280, 800));
    if (IsSkipped()) return;
    EXPECT_TRUE(untilShown([&](const QImage& shot) { return noticeShown(shot); }, "viewer-remoteapp-unavailable"));
    EXPECT_EQ(std::string(YUTF8OrEmpty(renderer->textNotifier()->label()->text().get())),
              "RemoteApp is not available here: showing the whole desktop");
    expectPicture(last);
    // Once a window: showing the window again says nothing more.
    renderer->textNotifier()->label()->setText(YStr("").get());
    viewer->activate();
    EXPECT_EQ(std::string(YUTF8OrEmpty(renderer->textNotifier()->label()->text().get())), "");
}
