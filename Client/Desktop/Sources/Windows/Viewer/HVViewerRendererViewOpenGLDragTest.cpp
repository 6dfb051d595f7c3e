// The renderer view's drag and drop with a session offering the Apple server's drag and drop, on
// the fake toolkit over Mesa's off-screen OpenGL: files dropped from another program reach the
// drag's clipboard as local files, text as the drop's items; the session refusing the start
// refuses the drop; moves send a held left button, forced, at the framebuffer point; leaving ends
// the drop and releases, dropping releases; observe mode refuses; file names that are no UTF-8
// and payloads of the program's own types that are no valid payload are left out; and remote
// content the session reports for a drag out dragged on as a pasteboard drag under the server's
// image, else the information icon; remote files as promised files that the drop's folder, or a
// private one handed over as a list, receives through the session's file transfer.

#include "Client/Desktop/Sources/Windows/Viewer/HVViewerRendererViewOpenGL.h"

#include "Client/Desktop/Sources/Shell/InputTestSupport.h"
#include "Client/Desktop/Sources/Shell/ShellTestSupport.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeUser.h"
#include "Client/Desktop/Sources/Models/UI/HVDragPasteboard.h"
#include "Client/Desktop/Sources/Models/UI/HVDragPayloads.h"
#include "Client/Desktop/Sources/Models/UI/HVImage.h"
#include "Client/Desktop/Sources/Models/UI/HVPromisedFiles.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVCocoaViewer.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerMenus.h"
#include "Engine/RFB/Session/HVAppleDrag.h"
#include "Engine/RFB/Session/MHVAppleRFBFeatures.h"
#include "Engine/Clipboard/HVClipboard.h"
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNotificationCenter.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YSystemDirectories.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/AppServices/YOpenPanel.h"
#include "ZoduDideruz/AppServices/YPlatformFilePanel.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"
#include "ZoduDideruz/Image/YImageEncoder.h"
#include "ZoduDideruz/GLToolkit/OpenGL/GLTestSupport.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace halvane::test;
using halvane::test::input::InputFakeSession;
using halvane::test::shell::RecordingConnectionDelegate;
using Lines = std::vector<std::string>;

namespace {

// An input session for the entries named "drag-fake" that offers the Apple drag and drop.
class DragFakeSession : public InputFakeSession, public MHVAppleRFBFeatures {
public:
    static inline const char kDragClassNameText[] = "DragFakeSession";
    static inline const YClassName kDragClassName = kDragClassNameText;
    YClassName className() const override { return kDragClassName; }
    YObject* object() const override { return InputFakeSession::object(); }
    void* cast(YClassName name) const override
    {
        if (name == kDragClassName) return self();
        if (name == MHVAppleRFBFeatures::kClassName)
            return const_cast<MHVAppleRFBFeatures*>(static_cast<const MHVAppleRFBFeatures*>(this));
        return InputFakeSession::cast(name);
    }
    static YObject* create() { return new DragFakeSession; }
    static void install()
    {
        YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
        if (factory->indexOfClass(true, kDragClassName) == YNotFound)
            factory->registerImplementation(kDragClassName, HVRemoteConnection::kClassName, &create, -1001);
    }
    bool acceptsSettings(const YObject* settings) const override
    {
        const RFBServerSettings* entry = YCastPtr<RFBServerSettings>(const_cast<YObject*>(settings));
        YSmartPtr<YString> name = entry ? entry->name() : nullptr;
        return name && name->isEqualToString(YStr("drag-fake").get());
    }
    HVAppleDrag* dragObject() const override { return drag.get(); }
    YResult startDrag() override { return kYResultOK; }
    YResult drop() override
    {
        lines.push_back("drop");
        return dropResult;
    }
    YResult dropWithoutData() override
    {
        lines.push_back("drop without data");
        return kYResultOK;
    }
    YResult retrieveFiles(YObject* items, YObject* folder) override
    {
        std::string line = "retrieve";
        auto* paths = YCastPtr<YArray>(items);
        for (uint64_t i = 0; paths && i < paths->count(); ++i)
            line += std::string(i ? "," : " ") + YCastPtr<YString>(paths->objectAtIndex(i))->UTF8String();
        auto* into = YCastPtr<YString>(folder);
        lines.push_back(line + " to " + (into ? into->UTF8String() : "(null)"));
        return kYResultOK;
    }
    // What the session marks in its own settings once the server took the file transfer.
    void offerFileTransfer(bool offered)
    {
        settings()->setValueForKey(YNumber::numberWithBool(offered).get(), YStr("fileTransfer.isFileTransferAvailable").get());
    }
    // The server's reply to a drag out, as the session takes it and reports it.
    void replyToDragOut(const HVClipboard* content)
    {
        YSmartPtr<YData> scrap = content->appleScrapData();
        drag->processServerDragReply(drag->startDragSession(), scrap.get());
        fire(dragDataReceived, drag.get());
    }

    YSmartPtr<HVAppleDrag> drag = YMake<HVAppleDrag>();
    YResult dropResult = kYResultOK;
};

// A PNG of one colour.
YSmartPtr<YData> pngOfSize(int64_t width, int64_t height)
{
    YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    if (!bitmap || bitmap->setSize(width, height) != kYResultOK) return nullptr;
    for (int64_t row = 0; row < height; ++row) std::memset(bitmap->pixelsOfRow(row), 0x80, size_t(width) * 4);
    YSmartPtr<YMutableData> png = YMutableData::data();
    if (YImageEncoder::encodeBitmap(bitmap.get(), png.get(), kYImageTypePNG) != kYResultOK) return nullptr;
    return png;
}

HVDragPasteboard::Flavor flavor(const char* type, const std::string& bytes)
{
    return {YStr(type), YData::dataWithBytes(bytes.data(), bytes.size())};
}

std::vector<std::string> strings(const YArray* array)
{
    std::vector<std::string> out;
    for (uint64_t i = 0; array && i < array->count(); ++i)
        if (auto* text = YCastPtr<YString>(array->objectAtIndex(i))) out.push_back(text->UTF8String());
    return out;
}

class RendererViewDragTest : public testing::Test {
protected:
    void SetUp() override
    {
        testHome();
        halvane::test::prepareMesaEnvironment();
        backend_ = HVFakeBackend::install();
        backend_->setScreens({HVScreen{{0, 0, 1440, 900}, {0, 25, 1440, 875}, 1}});
        DragFakeSession::install();
        YAppSettings::setBoolForKey(YAppSettings::sharedSettings().get(), false, YStr("isViewerAutofocusEnabled").get());
    }
    void TearDown() override
    {
        if (viewer_) viewer_->cleanup();
        viewer_ = nullptr;
        if (connection_) connection_->drop();
        pumpPending();
        HVUIBackend::setShared(nullptr);
    }
    // A viewer of a live, focused session; false when Mesa makes no context here.
    bool open()
    {
        YSmartPtr<RFBServerSettings> entry =
            RFBServerSettings::settingsWithType(YStr("connectionTypeVNC"), YStr("drag-fake"), YStr("127.0.0.1"));
        connection_ = YMake<HVServerConnection>(delegate_.get(), delegate_.get(), entry.get(), nullptr);
        connection_->establish(false, false);
        HVRemoteConnection* made = connection_->remoteConnection();
        session_ = made ? static_cast<DragFakeSession*>(made->cast(DragFakeSession::kDragClassName)) : nullptr;
        if (!session_) return false;
        renderer_ = YCastPtr<HVGLRenderer>(session_->rendererObject().get());
        if (!renderer_) return false;
        renderer_->setDesktopRect({0, 0, 1024, 768});
        session_->reachFramebuffer();
        pumpUntil([&] { return connection_->state() == HVServerConnection::kHVServerConnectionFramebufferFetched; });
        viewer_ = HVCocoaViewer::create(connection_.get());
        viewer_->initViewer(false);
        viewer_->activate();
        if (!view() || !renderer_->isAttached()) return false;
        for (int i = 0; i < 3; ++i) {
            view()->renderFrame();
            pumpPending();
        }
        connection_->setFocused(true);
        view()->setFocused(true);
        pumpPending();
        session_->take();
        return true;
    }
    HVViewerRendererViewOpenGL* view() const { return viewer_->rendererView(); }
    HVUIWindow* window() const { return view()->window(); }
    // A point of the view in the window's points.
    YPoint inWindow(double x, double y) const { return view()->convertPointToWindow({x, y}); }
    std::string pointer(int mask, double x, double y) const
    {
        const YIntPoint p = renderer_->viewPointToFramebuffer(x, y);
        return "pointer " + std::to_string(mask) + " " + std::to_string(p.x) + " " + std::to_string(p.y);
    }
    uint64_t dropAlong(const std::vector<YPoint>& path, const std::vector<HVDragPasteboard::Flavor>& flavors)
    {
        const uint64_t operation = HVFakeUser::dropFromOutside(window(), path, flavors);
        pumpPending();
        return operation;
    }
    HVClipboard* dragClipboard() const { return session_->drag->clipboard(); }
    // The session marks in its own settings whether the server takes the Apple file transfer.
    void offerFileTransfer(bool offered) { session_->offerFileTransfer(offered); }

    YSmartPtr<HVFakeBackend> backend_;
    YSmartPtr<RecordingConnectionDelegate> delegate_ = YMake<RecordingConnectionDelegate>();
    YSmartPtr<HVServerConnection> connection_;
    DragFakeSession* session_ = nullptr;
    HVGLRenderer* renderer_ = nullptr;
    YSmartPtr<HVCocoaViewer> viewer_;
};

#define HALVANE_OPEN_DRAG_VIEWER_OR_SKIP()                                                                             \
    HALVANE_REQUIRE(open(), "Mesa made no off-screen OpenGL context here")

} // namespace

// Files reach the drag's clipboard as local files, not the drop's other types; every move sends
// the held left button, forced, where the pointer is; the drop releases it there.
TEST_F(RendererViewDragTest, DroppedFilesReachTheDragAsFilesAndTheMovesHoldTheButton)
{
    HALVANE_OPEN_DRAG_VIEWER_OR_SKIP();
    LogCapture log;
    const uint64_t operation =
        dropAlong({inWindow(100, 100), inWindow(200, 150), inWindow(300, 200)},
                  {flavor(HVClipboard::kUTF8TextType, "a.txt"),
                   flavor(HVClipboard::kFileURLType, "file:///tmp/a.txt\r\n# a comment\r\nfile://localhost/tmp/caf%C3%A9%20b.txt\r\n")});
    EXPECT_NE(operation, kHVDragOperationNone);
    EXPECT_EQ(strings(dragClipboard()->filePaths().get()), (std::vector<std::string>{"/tmp/a.txt", "/tmp/café b.txt"}));
    EXPECT_FALSE(dragClipboard()->hasText());
    const Lines lines = session_->take();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "drop");
    EXPECT_EQ(lines[lines.size() - 2], pointer(1, 300, 200));
    EXPECT_EQ(lines.back(), pointer(0, 300, 200));
    EXPECT_FALSE(view()->isDropActive());
    EXPECT_TRUE(log.contains("ViewerOpenGLView", kYLogLevelDebug, "DROP IN: have files in pasteboard."));
    EXPECT_TRUE(log.contains("ViewerOpenGLView", kYLogLevelDebug, "DROP IN: started."));
    EXPECT_TRUE(log.contains("ViewerOpenGLView", kYLogLevelDebug, "DROP IN: perform."));
}

// Text goes in as the drop's items; a payload of the program's own types that is no valid one
// is left out on the way in.
TEST_F(RendererViewDragTest, DroppedTextGoesInAsTheItemsWithoutAnInvalidPayload)
{
    HALVANE_OPEN_DRAG_VIEWER_OR_SKIP();
    dropAlong({inWindow(100, 100), inWindow(120, 110)},
              {flavor(HVDragPayloads::kServersType, "no archive"), flavor(HVClipboard::kUTF8TextType, "hello there")});
    ASSERT_TRUE(dragClipboard()->text());
    EXPECT_EQ(std::string(dragClipboard()->text()->UTF8String()), "hello there");
    EXPECT_FALSE(dragClipboard()->hasType(HVDragPayloads::kServersType));
    EXPECT_TRUE(dragClipboard()->filePaths()->count() == 0);
}

// A session that refuses the start refuses the drop: nothing but the attempt is sent. In observe
// mode the drop is refused before the session hears of it.
TEST_F(RendererViewDragTest, ARefusedStartAndObserveModeRefuseTheDrop)
{
    HALVANE_OPEN_DRAG_VIEWER_OR_SKIP();
    session_->dropResult = -1;
    LogCapture log;
    EXPECT_EQ(dropAlong({inWindow(100, 100), inWindow(150, 150)}, {flavor(HVClipboard::kUTF8TextType, "x")}),
              kHVDragOperationNone);
    EXPECT_EQ(session_->take(), Lines{"drop"});
    EXPECT_TRUE(log.contains("ViewerOpenGLView", kYLogLevelDebug, "DROP IN: startDrop returns -1."));

    session_->dropResult = kYResultOK;
    connection_->setObserveMode(true);
    view()->setObserveMode(true);
    EXPECT_EQ(dropAlong({inWindow(100, 100), inWindow(150, 150)}, {flavor(HVClipboard::kUTF8TextType, "x")}),
              kHVDragOperationNone);
    EXPECT_TRUE(session_->take().empty());
}

// Leaving the view during a drop ends it on the session and releases the button where it was.
TEST_F(RendererViewDragTest, LeavingTheViewEndsTheDropAndReleases)
{
    HALVANE_OPEN_DRAG_VIEWER_OR_SKIP();
    const YRect frame = view()->frame();
    LogCapture log;
    dropAlong({inWindow(100, 100), inWindow(200, 120), YPoint{frame.x + frame.width + 40, frame.y + frame.height + 40}},
              {flavor(HVClipboard::kUTF8TextType, "x")});
    const Lines lines = session_->take();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 2], "drop without data");
    EXPECT_EQ(lines.back(), pointer(0, 200, 120));
    EXPECT_FALSE(view()->isDropActive());
    EXPECT_TRUE(log.contains("ViewerOpenGLView", kYLogLevelDebug, "DROP IN: exit."));
}

// File names that are no UTF-8 are left out; a drop of such names alone is refused rather than
// sent as something else.
TEST_F(RendererViewDragTest, FileNamesThatAreNoUTF8AreLeftOut)
{
    HALVANE_OPEN_DRAG_VIEWER_OR_SKIP();
    dropAlong({inWindow(100, 100), inWindow(110, 110)},
              {flavor(HVClipboard::kFileURLType, "file:///tmp/%FF%FE.txt\nfile:///tmp/good.txt\nfile:///tmp/bad%2")});
    EXPECT_EQ(strings(dragClipboard()->filePaths().get()), std::vector<std::string>{"/tmp/good.txt"});
    session_->take();
    EXPECT_EQ(dropAlong({inWindow(100, 100), inWindow(110, 110)}, {flavor(HVClipboard::kFileURLType, "file:///tmp/%C0%80")}),
              kHVDragOperationNone);
    EXPECT_TRUE(session_->take().empty());
}

// A drag out of the view: pressed inside, dragged past the edge; the pointer waits outside.
YPoint dragOutOfTheView(HVUIWindow* window, HVViewerRendererViewOpenGL* view)
{
    const YRect frame = view->frame();
    const YPoint outside{frame.x + frame.width + 30, frame.y + 20};
    HVFakeUser::mouseDown(window, view->convertPointToWindow({100, 100}));
    HVFakeUser::mouseDragged(window, view->convertPointToWindow({120, 100}));
    HVFakeUser::mouseDragged(window, outside);
    pumpPending();
    return outside;
}

// The content the session reports for a drag out is dragged on from the pointer's place outside
// the view as a pasteboard drag; without an image of the server's it shows the information icon.
// The drag's end releases the remote button, and the session's drag is finished.
TEST_F(RendererViewDragTest, RemoteContentIsDraggedOutUnderTheInformationIcon)
{
    HALVANE_OPEN_DRAG_VIEWER_OR_SKIP();
    const YPoint outside = dragOutOfTheView(window(), view());
    session_->take();
    YSmartPtr<HVClipboard> remote = YMake<HVClipboard>();
    remote->setText(YStr("from the Mac").get());
    LogCapture log;
    session_->replyToDragOut(remote.get());
    pumpPending();
    EXPECT_TRUE(log.contains("ViewerOpenGLView", kYLogLevelDebug, "setting drag pboard and image."));
    EXPECT_TRUE(log.contains("ViewerOpenGLView", kYLogLevelDebug, "setting default drag image."));
    EXPECT_TRUE(log.contains("ViewerOpenGLView", kYLogLevelDebug, "starting Cocoa clipboard drag session."));
    EXPECT_TRUE(dragClipboard()->isEmpty());
    HVFakeDrag* drag = backend_->pendingDrag();
    ASSERT_TRUE(drag && drag->image && drag->image->name());
    EXPECT_EQ(std::string(drag->image->name()->UTF8String()), "NSInfo");
    EXPECT_EQ(drag->image->size().width, 32);
    EXPECT_EQ(drag->image->size().height, 32);
    EXPECT_EQ(drag->operationMask, kHVDragOperationCopy);
    YSmartPtr<HVDragPasteboard> pasteboard = HVDragPasteboard::dragPasteboard();
    ASSERT_TRUE(pasteboard);
    YSmartPtr<YData> text = pasteboard->dataForType(YStr(HVClipboard::kUTF8TextType).get());
    ASSERT_TRUE(text);
    EXPECT_EQ(std::string(static_cast<const char*>(text->bytes()), text->length()), "from the Mac");
    HVFakeUser::finishDrag(window(), {outside, YPoint{outside.x + 10, outside.y}});
    pumpPending();
    EXPECT_TRUE(log.contains("ViewerOpenGLView", kYLogLevelDebug, "DRAG OUT: Cocoa dragging session ended."));
    const Lines lines = session_->take();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().substr(0, 10), "pointer 0 ");
    EXPECT_FALSE(view()->dragImage());
}

// The server's own image goes with its content. Remote files of a server without the file
// transfer are dragged as nothing under the unavailable sign; that drag's end releases the
// remote button too.
TEST_F(RendererViewDragTest, TheServersImageGoesWithTheDragAndRemoteFilesShowTheUnavailableSign)
{
    HALVANE_OPEN_DRAG_VIEWER_OR_SKIP();
    dragOutOfTheView(window(), view());
    YSmartPtr<HVClipboard> remote = YMake<HVClipboard>();
    remote->setText(YStr("picture").get());
    YSmartPtr<YData> png = pngOfSize(20, 10);
    ASSERT_TRUE(png);
    remote->setDataForType(HVClipboard::kDragImageType, png.get());
    LogCapture log;
    session_->replyToDragOut(remote.get());
    pumpPending();
    EXPECT_FALSE(log.contains("ViewerOpenGLView", kYLogLevelDebug, "setting default drag image."));
    HVFakeDrag* drag = backend_->pendingDrag();
    ASSERT_TRUE(drag && drag->image);
    EXPECT_EQ(drag->image->size().width, 20);
    EXPECT_EQ(drag->image->size().height, 10);
    HVFakeUser::finishDrag(window(), {});
    pumpPending();

    const YPoint outside = dragOutOfTheView(window(), view());
    YSmartPtr<HVClipboard> files = YMake<HVClipboard>();
    files->setDataForType(HVClipboard::kFileURLType, YData::dataWithBytes("file:///Users/a/a.txt", 22).get());
    session_->take();
    session_->replyToDragOut(files.get());
    pumpPending();
    EXPECT_TRUE(log.contains("ViewerOpenGLView", kYLogLevelDebug, "FT not supported by server, inform user."));
    EXPECT_TRUE(dragClipboard()->isEmpty());
    EXPECT_FALSE(view()->remoteFilePaths());
    drag = backend_->pendingDrag();
    ASSERT_TRUE(drag && drag->image && drag->image->name());
    EXPECT_EQ(std::string(drag->image->name()->UTF8String()), "NSStopProgressFreestandingTemplate");
    EXPECT_TRUE(drag->flavors.empty());
    EXPECT_EQ(HVFakeUser::finishDrag(window(), {outside, YPoint{outside.x + 10, outside.y}}), kHVDragOperationNone);
    pumpPending();
    const Lines lines = session_->take();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().substr(0, 10), "pointer 0 ");
}

namespace {

// What the file transfer reports of one transfer, as its manager posts it.
void postTransferState(int64_t manager, int64_t session, int32_t state, const std::string& revealPath = "")
{
    YSmartPtr<YMutableDictionary> info = YMutableDictionary::dictionary();
    info->setObjectForKey(YNumber::numberWithLongLong(session).get(), YStr("sessionID").get());
    info->setObjectForKey(YNumber::numberWithInt(state).get(), YStr("state").get());
    if (!revealPath.empty()) info->setObjectForKey(YStr(revealPath.c_str()).get(), YStr("revealPath").get());
    YNotificationCenter::defaultCenter()->postNotificationNameOnMainThread(
        YStr("HVFTSessionStateNofication").get(), YNumber::numberWithLongLong(manager).get(), info.get());
}

YSmartPtr<YArray> remotePaths(std::initializer_list<const char*> paths)
{
    YSmartPtr<YMutableArray> array = YMutableArray::array();
    for (const char* path : paths) array->addObject(YStr(path).get());
    return array;
}

} // namespace

// With the server's file transfer, remote files are dragged as promised files under the generic
// document icon, named after the first file and typed by the distinct extensions; a direct-save
// drop has them fetched into its folder (paths that name no file left out) and is answered once;
// the transfers' reports tell when they have all arrived or failed. A folder that cannot take
// them answers "E" and the user hears why in an alert on the viewer once the drop is over.
TEST_F(RendererViewDragTest, RemoteFilesAreDraggedAsPromisedFilesIntoTheDropsFolder)
{
    HALVANE_OPEN_DRAG_VIEWER_OR_SKIP();
    offerFileTransfer(true);
    const std::filesystem::path folder = std::filesystem::path(testHome()) / "Drop \u00e9 here";
    std::filesystem::create_directories(folder);

    const YPoint outside = dragOutOfTheView(window(), view());
    session_->take();
    LogCapture log;
    view()->setRemoteFilePaths(remotePaths({"/Users/a/a.txt", "/Users/a/b.txt", "/Users/a/..", "/Users/a/c.pdf",
                                            "/Users/a/notes"}).get());
    pumpPending();
    EXPECT_TRUE(log.contains("ViewerOpenGLView", kYLogLevelDebug, "starting Cocoa file drag session."));
    HVFakeDrag* drag = backend_->pendingDrag();
    ASSERT_TRUE(drag && drag->promise && drag->image && drag->image->name());
    EXPECT_EQ(std::string(drag->image->name()->UTF8String()), "docu");
    EXPECT_EQ(std::string(drag->promise->suggestedName()->UTF8String()), "a.txt");
    ASSERT_TRUE(view()->remoteFilesDrag());
    EXPECT_EQ(strings(view()->remoteFilesDrag()->types().get()), (std::vector<std::string>{"txt", "pdf", ""}));
    EXPECT_TRUE(view()->promisedFilesSettled());

    // A target elsewhere, and one with no file URI: nothing fetched.
    YSmartPtr<HVPromisedFiles> other = YMake<HVPromisedFiles>(view(), drag->promise->suggestedName());
    EXPECT_EQ(other->directSave("file://elsewhere.example/home/a.txt"), 'F');
    YSmartPtr<HVPromisedFiles> broken = YMake<HVPromisedFiles>(view(), drag->promise->suggestedName());
    EXPECT_EQ(broken->directSave("http://host/a.txt"), 'E');
    EXPECT_TRUE(session_->take().empty());

    const std::string uri = HVPromisedFiles::fileURIOfPath((folder / "a.txt").string());
    EXPECT_EQ(drag->promise->directSave(uri), 'S');
    const std::string fetched = "retrieve /Users/a/a.txt,/Users/a/b.txt,/Users/a/c.pdf,/Users/a/notes to " + folder.string();
    EXPECT_EQ(session_->take(), (Lines{fetched}));
    // Asked again, the same answer without a second fetch.
    EXPECT_EQ(drag->promise->directSave(uri), 'S');
    EXPECT_TRUE(session_->take().empty());
    EXPECT_FALSE(view()->promisedFilesSettled());
    int64_t id = 0;
    for (const char* name : {"a.txt", "b.txt", "c.pdf", "notes"}) postTransferState(7, id++, 0, (folder / name).string());
    // A transfer into another folder counts for nothing, nor does one that had not started.
    postTransferState(7, 9, 0, "/elsewhere/x");
    for (int64_t session : {0, 1, 2}) postTransferState(7, session, session == 1 ? 3 : 4);
    postTransferState(7, 9, 4);
    postTransferState(8, 0, 4);
    pumpPending();
    EXPECT_FALSE(view()->promisedFilesSettled());
    postTransferState(7, 3, 4);
    ASSERT_TRUE(pumpUntil([&] { return view()->promisedFilesSettled(); }));
    EXPECT_EQ(HVFakeUser::finishDrag(window(), {outside, YPoint{outside.x + 10, outside.y}}), kHVDragOperationNone);
    pumpPending();
    const Lines lines = session_->take();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().substr(0, 10), "pointer 0 ");

    // A folder the files cannot go to.
    dragOutOfTheView(window(), view());
    view()->setRemoteFilePaths(remotePaths({"/Users/a/a.txt"}).get());
    pumpPending();
    drag = backend_->pendingDrag();
    ASSERT_TRUE(drag && drag->promise);
    session_->take();
    const size_t alerts = backend_->alerts().size();
    EXPECT_EQ(drag->promise->directSave(HVPromisedFiles::fileURIOfPath((folder / "missing" / "a.txt").string())), 'E');
    EXPECT_EQ(session_->take(), Lines{});
    ASSERT_TRUE(pumpUntil([&] { return backend_->alerts().size() > alerts; }));
    EXPECT_EQ(backend_->alerts().back().message, "The files could not be downloaded.");
    EXPECT_EQ(backend_->alerts().back().informative, "\"" + (folder / "missing").string() + "\" is no folder you can write to.");
    EXPECT_TRUE(backend_->alerts().back().sheet);
    HVFakeUser::finishDrag(window(), {});
    pumpPending();

    // 10,000 files at once: refused whole, with nothing fetched and the user told.
    dragOutOfTheView(window(), view());
    YSmartPtr<YMutableArray> many = YMutableArray::array();
    for (int i = 0; i < 10000; ++i) many->addObject(YString::stringWithFormat("/Users/a/file %d", i).get());
    view()->setRemoteFilePaths(many.get());
    pumpPending();
    drag = backend_->pendingDrag();
    ASSERT_TRUE(drag && drag->promise);
    session_->take();
    EXPECT_EQ(drag->promise->directSave(HVPromisedFiles::fileURIOfPath((folder / "file 0").string())), 'E');
    EXPECT_EQ(session_->take(), Lines{});
    ASSERT_TRUE(pumpUntil([&] { return backend_->alerts().size() > alerts + 1; }));
    EXPECT_EQ(backend_->alerts().back().informative, "10000 items were dragged; at most 1000 can be downloaded from one drag.");
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    HVFakeUser::finishDrag(window(), {});
    pumpPending();
}

// A drop target that takes only files that are there gets them fetched into a private folder
// (mode 0700, under the caches folder) and then listed as file URIs, once they have arrived: the
// list waits on the transfers, names only what arrived, escapes what a URI may not hold, and is
// the same list when asked again. Without the file transfer the drag shows the unavailable sign.
TEST_F(RendererViewDragTest, TargetsWithoutDirectSaveGetTheFilesListedOnceTheyArrived)
{
    HALVANE_OPEN_DRAG_VIEWER_OR_SKIP();
    offerFileTransfer(true);
    dragOutOfTheView(window(), view());
    view()->setRemoteFilePaths(remotePaths({"/Users/a/R\u00e9sum\u00e9 1.pdf", "/Users/a/gone", "/Users/a/tree"}).get());
    pumpPending();
    HVFakeDrag* drag = backend_->pendingDrag();
    ASSERT_TRUE(drag && drag->promise);
    session_->take();
    const std::string root = (std::filesystem::path(testHome()) / "private root").string();
    int waits = 0;
    YSmartPtr<YData> list = drag->promise->uriList(root, [&](const std::function<bool()>& done, double seconds) {
        ++waits;
        EXPECT_EQ(seconds, HVPromisedFiles::kListWaitSeconds);
        const std::string folder = drag->promise->privateFolder();
        EXPECT_FALSE(done());
        // Two of the three arrive; the server gives the other up.
        std::ofstream(std::filesystem::path(folder) / "R\u00e9sum\u00e9 1.pdf") << "pdf";
        std::filesystem::create_directory(std::filesystem::path(folder) / "tree");
        postTransferState(3, 0, 0, folder + "/R\u00e9sum\u00e9 1.pdf");
        postTransferState(3, 1, 0, folder + "/gone");
        postTransferState(3, 2, 0, folder + "/tree");
        for (int64_t session : {0, 1, 2}) postTransferState(3, session, session == 1 ? 3 : 4);
        return pumpUntil(done);
    });
    EXPECT_EQ(waits, 1);
    const std::string folder = drag->promise->privateFolder();
    EXPECT_EQ(folder.rfind(root + "/drag-", 0), 0u) << folder;
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_all);
    EXPECT_EQ(session_->take(), (Lines{"retrieve /Users/a/R\u00e9sum\u00e9 1.pdf,/Users/a/gone,/Users/a/tree to " + folder}));
    ASSERT_TRUE(list);
    const std::string text(static_cast<const char*>(list->bytes()), list->length());
    EXPECT_EQ(text, HVPromisedFiles::fileURIOfPath(folder) + "/R%C3%A9sum%C3%A9%201.pdf\r\n" +
                        HVPromisedFiles::fileURIOfPath(folder) + "/tree\r\n");
    YSmartPtr<YData> again = drag->promise->uriList(root, [&](const std::function<bool()>&, double) {
        ++waits;
        return true;
    });
    EXPECT_EQ(std::string(static_cast<const char*>(again->bytes()), again->length()), text);
    EXPECT_EQ(waits, 1);
    EXPECT_TRUE(session_->take().empty());
    HVFakeUser::finishDrag(window(), {});
    pumpPending();

    offerFileTransfer(false);
    dragOutOfTheView(window(), view());
    view()->setRemoteFilePaths(remotePaths({"/Users/a/a.txt"}).get());
    pumpPending();
    drag = backend_->pendingDrag();
    ASSERT_TRUE(drag && drag->image && drag->image->name());
    EXPECT_FALSE(drag->promise);
    EXPECT_EQ(std::string(drag->image->name()->UTF8String()), "NSStopProgressFreestandingTemplate");
    HVFakeUser::finishDrag(window(), {});
    pumpPending();
}

namespace {

// Answers every run with the folder the test set (none: cancel), recording what it was set to.
class DownloadRecordingPanel : public YPlatformFilePanel {
public:
    void setTitle(const YString* title) override { calls.push_back(std::string("title=") + title->UTF8String()); }
    void setMessage(const YString*) override {}
    void setPrompt(const YString*) override {}
    void setDirectory(const YString* path) override { calls.push_back(std::string("directory=") + path->UTF8String()); }
    void setNameFieldValue(const YString*) override {}
    void setAllowedFileTypes(const YArray*) override {}
    void setAllowsOtherFileTypes(bool) override {}
    void setCanChooseFiles(bool can) override { calls.push_back(can ? "files=1" : "files=0"); }
    void setCanChooseDirectories(bool can) override { calls.push_back(can ? "folders=1" : "folders=0"); }
    void setAllowsMultipleSelection(bool) override {}
    void setShowsHiddenFiles(bool) override {}
    void setCanCreateDirectories(bool) override {}
    void setTreatsPackagesAsDirectories(bool) override {}
    int32_t runModal() override { return chosen ? kOKCode : kCancelCode; }
    void begin(bool, Completion*) override { calls.push_back("begin"); }
    YSmartPtr<YArray> chosenPaths() const override { return chosen; }

    std::vector<std::string> calls;
    YSmartPtr<YArray> chosen;
};

YSmartPtr<DownloadRecordingPanel> gDownloadPanel;
YSmartPtr<YArray> gDownloadAnswer;

YObject* makeDownloadPanel()
{
    gDownloadPanel = YMake<DownloadRecordingPanel>();
    gDownloadPanel->chosen = gDownloadAnswer;
    return new YOpenPanel(gDownloadPanel.get());
}

// The line of the viewer's Actions menu for the item, or "".
std::string actionsMenuLine(HVViewerWithActions* viewer, const std::string& title)
{
    for (const std::string& line : HVFakeBackend::describe(HVViewerMenus::build(viewer).actions.get()))
        if (line.rfind(title, 0) == 0) return line;
    return "";
}

} // namespace

// Files of a drag that found no target to take them stay with the viewer: its Actions menu's
// Download... (only for sessions with the file transfer) asks for a folder, starting in the
// downloads folder, and has them fetched there; cancelling the panel fetches nothing.
TEST_F(RendererViewDragTest, DownloadFetchesTheLastDraggedFilesIntoTheFolderThePanelPicks)
{
    HALVANE_OPEN_DRAG_VIEWER_OR_SKIP();
    YClassFactory::sharedFactory()->registerClass(YOpenPanel::kClassName, &makeDownloadPanel);
    EXPECT_EQ(actionsMenuLine(viewer_.get(), "Download..."), "");
    offerFileTransfer(true);
    EXPECT_EQ(actionsMenuLine(viewer_.get(), "Download..."), "Download... (disabled)");
    EXPECT_FALSE(viewer_->canDownloadDraggedFiles());

    dragOutOfTheView(window(), view());
    view()->setRemoteFilePaths(remotePaths({"/Users/a/My Report.pdf", "/Users/a/..", "/Users/a/tree"}).get());
    pumpPending();
    EXPECT_EQ(HVFakeUser::finishDrag(window(), {}), kHVDragOperationNone);
    pumpPending();
    session_->take();
    EXPECT_TRUE(viewer_->canDownloadDraggedFiles());
    EXPECT_EQ(actionsMenuLine(viewer_.get(), "Download..."), "Download...");

    gDownloadAnswer = nullptr;
    viewer_->performAction(YStr("draggedFilesDownload").get(), nullptr);
    ASSERT_TRUE(gDownloadPanel);
    EXPECT_TRUE(session_->take().empty());
    const std::filesystem::path folder = std::filesystem::path(testHome()) / "picked folder";
    std::filesystem::create_directories(folder);
    gDownloadAnswer = YArray::arrayWithObject(YStr(folder.c_str()).get());
    viewer_->performAction(YStr("draggedFilesDownload").get(), nullptr);
    EXPECT_NE(std::find(gDownloadPanel->calls.begin(), gDownloadPanel->calls.end(), "folders=1"), gDownloadPanel->calls.end());
    YSmartPtr<YString> downloads = YSystemDirectories::instance()->downloadsDirectory();
    EXPECT_NE(std::find(gDownloadPanel->calls.begin(), gDownloadPanel->calls.end(),
                        std::string("directory=") + downloads->UTF8String()),
              gDownloadPanel->calls.end());
    EXPECT_EQ(session_->take(), (Lines{"retrieve /Users/a/My Report.pdf,/Users/a/tree to " + folder.string()}));
    gDownloadPanel = nullptr;
    gDownloadAnswer = nullptr;
}
