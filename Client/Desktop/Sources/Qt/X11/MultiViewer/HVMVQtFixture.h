#pragma once
// What the multi-viewer window's tests on Qt share: Qt on Xvfb under openbox with Mesa's GLX, the
// multi-viewer fixture's server list and settings, the started window's controller and grid
// view, the window (or a sheet on it) as the X server shows it, read by ImageMagick's import into
// the screenshot folder, and counts of pixels near a colour.

#include "Client/Desktop/Sources/Models/MultiViewer/HVMVCocoaViewer.h"
#include "Client/Desktop/Sources/Models/MultiViewer/MultiViewerFixture.h"
#include "Client/Desktop/Sources/Windows/MultiViewer/HVMVRendererViewOpenGL.h"
#include "Client/Desktop/Sources/Windows/MultiViewer/HVMVWindowController.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "Client/Desktop/Sources/Qt/X11/HVQtX11WindowManager.h"
#include "Tests/Support/ScreenshotFolder.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace halvane::test::multiviewer {

// Within the tolerance in each channel of 0xRRGGBB.
inline bool qtPixelNear(QRgb pixel, uint32_t rgb, int tolerance)
{
    return std::abs(qRed(pixel) - int(rgb >> 16 & 0xFF)) <= tolerance &&
           std::abs(qGreen(pixel) - int(rgb >> 8 & 0xFF)) <= tolerance && std::abs(qBlue(pixel) - int(rgb & 0xFF)) <= tolerance;
}

inline int64_t qtPixelsNear(const QImage& image, uint32_t rgb, int tolerance = 6)
{
    int64_t count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qtPixelNear(image.pixel(x, y), rgb, tolerance)) ++count;
    return count;
}

class MultiViewerQtFixture : public MultiViewerFixture {
protected:
    void SetUp() override
    {
        qtX11Display(1280, 1024);
        HALVANE_REQUIRE_QT_X11_WINDOW_MANAGER("import", "xsetroot");
        // Mesa's software renderer without a shader cache on disk.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        MultiViewerFixture::SetUp();
    }
    void TearDown() override
    {
        closeMultiViewer();
        HVUIBackend::setShared(nullptr);
    }
    void closeMultiViewer()
    {
        if (controller_ && controller_->viewer()) controller_->viewerWantsToClose();
        controller_ = nullptr;
        processQtPending();
    }
    HVMVWindowController* window() const
    {
        return YCastPtr<HVMVWindowController>(controller_->viewer()->windowController()->object());
    }
    HVMVRendererViewOpenGL* grid() const
    {
        return YCastPtr<HVMVRendererViewOpenGL>(controller_->viewer()->gridView()->object());
    }
    // The window (or the sheet on it) as the X server shows it.
    QImage shot(const std::string& name, HVUIWindow* shown = nullptr) const
    {
        std::ostringstream id;
        id << "0x" << std::hex << HVQtBackend::widgetOf(shown ? shown : window()->window())->winId();
        const std::string path = screenshotFolder() + "/" + name + ".png";
        std::string out;
        qtX11Display()->run("import -window " + id.str() + " png:'" + path + "'", 20, &out);
        return QImage(QString::fromStdString(path));
    }
};

} // namespace halvane::test::multiviewer
