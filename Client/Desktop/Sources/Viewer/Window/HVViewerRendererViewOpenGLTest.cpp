// The renderer view's geometry over the viewer scene on Mesa's off-screen OpenGL and the fake
// toolkit: drawn frames work it out again only after the view's size or the framebuffer's changed.

#include "Client/Desktop/Sources/Viewer/Window/HVViewerRendererViewOpenGL.h"

#include "Client/Desktop/Sources/App/Shell/InputTestSupport.h"
#include "Client/Desktop/Sources/App/Shell/ShellTestSupport.h"
#include "Client/Desktop/Sources/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Viewer/Window/HVCocoaViewer.h"
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/GLToolkit/OpenGL/GLTestSupport.h"

#include <gtest/gtest.h>

using namespace halvane::test;
using halvane::test::input::InputFakeSession;
using halvane::test::shell::RecordingConnectionDelegate;

namespace {

class RendererViewGeometryTest : public testing::Test {
protected:
    void SetUp() override
    {
        testHome();
        prepareMesaEnvironment();
        backend_ = HVFakeBackend::install();
        backend_->setScreens({HVScreen{{0, 0, 1440, 900}, {0, 25, 1440, 875}, 1}});
        InputFakeSession::install();
    }
    void TearDown() override
    {
        if (viewer_) viewer_->cleanup();
        viewer_ = nullptr;
        if (connection_) connection_->drop();
        pumpPending();
        HVUIBackend::setShared(nullptr);
    }
    // A viewer of a live session of 1024x768, the scene attached; false when Mesa makes no context.
    bool open()
    {
        connection_ = YMake<HVServerConnection>(delegate_.get(), delegate_.get(), input::inputEntry().get(), nullptr);
        connection_->establish(false, false);
        InputFakeSession* session = YCastPtr<InputFakeSession>(connection_->remoteConnection());
        if (!session) return false;
        renderer_ = YCastPtr<HVGLRenderer>(session->rendererObject().get());
        if (!renderer_) return false;
        renderer_->setDesktopRect({0, 0, 1024, 768});
        session->reachFramebuffer();
        pumpUntil([&] { return connection_->state() == HVServerConnection::kHVServerConnectionFramebufferFetched; });
        viewer_ = HVCocoaViewer::create(connection_.get());
        viewer_->initViewer(false);
        viewer_->activate();
        if (!view() || !renderer_->isAttached()) return false;
        draw(3);
        return true;
    }
    HVViewerRendererViewOpenGL* view() const { return viewer_->rendererView(); }
    void draw(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            view()->drawOpenGL();
            pumpPending();
        }
    }
    // The geometry passes logged (one line each) and the zoom controls' updates.
    static size_t count(const LogCapture& log, const std::string& text)
    {
        size_t found = 0;
        for (const LogRecord& record : log.records())
            if (record.tag == "ViewerOpenGLView" && record.message.find(text) != std::string::npos) ++found;
        return found;
    }

    YSmartPtr<HVFakeBackend> backend_;
    YSmartPtr<RecordingConnectionDelegate> delegate_ = YMake<RecordingConnectionDelegate>();
    YSmartPtr<HVServerConnection> connection_;
    HVGLRenderer* renderer_ = nullptr;
    YSmartPtr<HVCocoaViewer> viewer_;
};

} // namespace

TEST_F(RendererViewGeometryTest, FramesWorkTheGeometryOutOnlyAfterTheViewOrTheFramebufferChanged)
{
    HALVANE_REQUIRE(open(), "Mesa made no off-screen OpenGL context here");
    LogCapture log;
    draw(60);
    EXPECT_EQ(count(log, ", optimal scale:"), 0u);
    EXPECT_EQ(count(log, "updating zoom controls"), 0u);

    // Of the framebuffer's shape, so that the window keeps its own.
    view()->setFrameSize({800, 600});
    draw(30);
    EXPECT_EQ(count(log, "RESHAPE: 800 x 600, optimal scale: 0.781."), 1u) << log.messagesOf("ViewerOpenGLView");
    EXPECT_EQ(count(log, ", optimal scale:"), 1u);

    // The session's framebuffer resized, no notification telling the view.
    renderer_->setDesktopRect({0, 0, 800, 600});
    draw(30);
    EXPECT_EQ(count(log, "RESHAPE: 800 x 600, optimal scale: 1.000."), 1u) << log.messagesOf("ViewerOpenGLView");
    EXPECT_EQ(count(log, ", optimal scale:"), 2u);
    EXPECT_GE(count(log, "updating zoom controls"), 2u);
}
