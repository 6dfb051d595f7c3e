// The session's RemoteApp windows: windowing orders from a sender written from their layouts
// (Tests/RDPPeer/rail_windows.py) read by the stack's update object and window list, the
// HVWindow and HVNotifyIcon records they become, the window event lists in order, and the
// RemoteApp orders that the user's window actions post.

#include "RDP/client/RDPRailWindows.h"

#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "RDP/update/RdpSettings.h"
#include "RDP/update/RDPWindow.h"
#include "RDP/update/RdpRail.h"
#include "RDP/update/RdpUpdate.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YNumber.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/SourcePath.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

std::string railWindowsTestBitmap(YBitmap* bitmap)
{
    if (!bitmap) return "none";
    return std::to_string(bitmap->size().width) + "x" + std::to_string(bitmap->size().height) + " format " +
           std::to_string(bitmap->pixelFormat()) + " row " + std::to_string(bitmap->bytesPerRow());
}

// The session's window interface as the user interface sees it: every list noted in order.
class RDPRailWindowsTestOperations : public YObject, public MHVWindowOperations {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        if (name == MHVWindowOperations::kClassName)
            return const_cast<MHVWindowOperations*>(static_cast<const MHVWindowOperations*>(this));
        return YObject::cast(name);
    }
    bool supportsMultipleWindows() const override { return false; }
    void sendStateCommand(HVWindow*) override {}
    void activateWindow(HVWindow*, bool) override {}
    void clickNotifyIcon(HVNotifyIcon*, int32_t) override {}
    void actualizeWindowPosition(HVWindow*) override {}

    void listen()
    {
        onWindowCreated.addSynchronous(this, &RDPRailWindowsTestOperations::created);
        onWindowFrameChanged.addSynchronous(this, &RDPRailWindowsTestOperations::frameChanged);
        onWindowStateChanged.addSynchronous(this, &RDPRailWindowsTestOperations::stateChanged);
        onWindowTitleChanged.addSynchronous(this, &RDPRailWindowsTestOperations::titleChanged);
        onWindowIconChanged.addSynchronous(this, &RDPRailWindowsTestOperations::iconChanged);
        onNotifyIconAdded.addSynchronous(this, &RDPRailWindowsTestOperations::iconAdded);
        onNotifyIconChanged.addSynchronous(this, &RDPRailWindowsTestOperations::iconUpdated);
        onNotifyIconRemoved.addSynchronous(this, &RDPRailWindowsTestOperations::iconRemoved);
        onMonitoredWindows.addSynchronous(this, &RDPRailWindowsTestOperations::monitored);
        onWindowDestroyed.addSynchronous(this, &RDPRailWindowsTestOperations::destroyed);
        onMonitoringEnded.addSynchronous(this, &RDPRailWindowsTestOperations::ended);
    }

    void created(MHVWindowOperations*, HVWindow* w) { note("created", w); }
    void frameChanged(MHVWindowOperations*, HVWindow* w)
    {
        const YIntRect f = w->frame();
        note("frame", w, " " + std::to_string(f.x) + "," + std::to_string(f.y) + " " + std::to_string(f.width) + "x" +
                             std::to_string(f.height));
    }
    void stateChanged(MHVWindowOperations*, HVWindow* w) { note("state", w, " " + std::to_string(w->state())); }
    void titleChanged(MHVWindowOperations*, HVWindow* w)
    {
        note("title", w, std::string(" '") + (w->title() ? w->title()->UTF8String() : "") + "'");
    }
    void iconChanged(MHVWindowOperations*, HVWindow* w) { note("icon", w, " " + railWindowsTestBitmap(w->icon().get())); }
    void iconAdded(MHVWindowOperations*, HVNotifyIcon* i) { noteIcon("notifyAdded", i); }
    void iconUpdated(MHVWindowOperations*, HVNotifyIcon* i) { noteIcon("notifyChanged", i); }
    void iconRemoved(MHVWindowOperations*, HVNotifyIcon* i) { noteIcon("notifyRemoved", i); }
    void monitored(MHVWindowOperations*, YArray* ids, uint32_t active)
    {
        std::string text = "monitored [";
        for (uint64_t i = 0; i < ids->count(); ++i)
            text += (i ? "," : "") + std::to_string(ids->objectAtIndexAs<YNumber>(i)->unsignedIntValue());
        calls.push_back(text + "] active " + std::to_string(active));
    }
    void destroyed(MHVWindowOperations*, HVWindow* w) { note("destroyed", w); }
    void ended(MHVWindowOperations*) { calls.push_back("monitoring ended"); }

    Calls calls;

private:
    void note(const char* what, HVWindow* w, const std::string& more = "")
    {
        calls.push_back(std::string(what) + " " + std::to_string(w->windowID()) + more);
    }
    void noteIcon(const char* what, HVNotifyIcon* i)
    {
        calls.push_back(std::string(what) + " " + std::to_string(i->iconID()) + " window " +
                        std::to_string(i->windowID()) + " " + railWindowsTestBitmap(i->image().get()));
    }
};
const YClassName RDPRailWindowsTestOperations::kClassName = "RDPRailWindowsTestOperations";

std::map<std::string, std::vector<uint8_t>> railWindowsTestOrders()
{
    const std::string script = halvane::test::sourcePath("Tests/RDPPeer/rail_windows.py").string();
    std::istringstream lines(halvane::test::runOnBytes("/usr/bin/python3 " + script, {}));
    std::map<std::string, std::vector<uint8_t>> orders;
    std::string word, name, text;
    while (lines >> word >> name >> text) orders[name] = halvane::test::fromHex(text);
    return orders;
}

class RDPRailWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HALVANE_REQUIRE_TOOL("python3");
        orders = railWindowsTestOrders();
        ASSERT_FALSE(orders.empty());
        settings.desktopWidth = 1920;
        settings.desktopHeight = 1080;
        framebuffer = YMake<RFBFramebuffer>(0);
        framebuffer->setInternalFormat(kYBitmapFormatRGBA32);
        ASSERT_EQ(framebuffer->setPhysicalSize(1920, 1080), 0);
        sharedLayer = HVGLFrameBufferLayer::create(framebuffer.get());
        operations = YMake<RDPRailWindowsTestOperations>();
        operations->listen();
        windows = YMake<RDPRailWindows>(
            operations.get(),
            [this] {
                RDPRailWindows::Session session;
                session.settings = &settings;
                session.framebuffer = framebuffer;
                session.sharedLayer = sharedLayer;
                session.desktopScale = desktopScale;
                session.highDefinition = highDefinition;
                return session;
            },
            [this](uint16_t type, const void* record) { posted.push_back(describe(type, record)); });
        update = update_object_create(nullptr, &settings);
        rail.init(&settings, windows.get());
        rail_register_update_callbacks(&rail, update);
        windows->setRail(&rail);
    }
    void TearDown() override
    {
        if (!update) return;
        rail.release();
        update_object_destroy(update);
    }
    static std::string describe(uint16_t type, const void* record)
    {
        switch (type) {
        case 10: {
            const auto* r = static_cast<const RAIL_ACTIVATE_ORDER*>(record);
            return "activate " + std::to_string(r->windowId) + " " + std::to_string(int(r->enabled));
        }
        case 12: {
            const auto* r = static_cast<const RAIL_SYSCOMMAND_ORDER*>(record);
            return "command " + std::to_string(r->windowId) + " " + std::to_string(r->command);
        }
        case 13: {
            const auto* r = static_cast<const RAIL_NOTIFY_EVENT_ORDER*>(record);
            return "notify " + std::to_string(r->windowId) + " " + std::to_string(r->notifyIconId) + " " +
                   std::to_string(r->message);
        }
        case 14: {
            const auto* r = static_cast<const RAIL_WINDOW_MOVE_ORDER*>(record);
            return "move " + std::to_string(r->windowId) + " " + std::to_string(int16_t(r->left)) + " " +
                   std::to_string(int16_t(r->top)) + " " + std::to_string(r->right) + " " + std::to_string(r->bottom);
        }
        default: return "type " + std::to_string(type);
        }
    }
    Calls send(const std::string& name)
    {
        operations->calls.clear();
        EXPECT_EQ(orders.count(name), 1u) << name;
        std::vector<uint8_t>& bytes = orders[name];
        YSmartPtr<wStream> s = YMake<wStream>();
        s->initWithBuffer(bytes.data(), bytes.size(), false);
        EXPECT_TRUE(update_dispatch_order(update, s.get())) << name;
        return operations->calls;
    }
    Calls takePosted()
    {
        Calls out;
        out.swap(posted);
        return out;
    }
    YSmartPtr<HVWindow> window(uint32_t id)
    {
        YSmartPtr<RDPWindow> record = rail.windowList->windowForId(id);
        return record ? YSmartPtr<HVWindow>(YCastPtr<HVWindow>(record->localWindow.get())) : nullptr;
    }
    void moveSize(uint32_t id, bool start)
    {
        RAIL_LOCALMOVESIZE_ORDER order{id, start, 9, 0, 0};
        windows->localMoveSize(&order);
    }

    rdpClientSettings settings{};
    rdpUpdate* update = nullptr;
    rdpRail rail;
    uint32_t desktopScale = 100;
    bool highDefinition = false;
    YSmartPtr<RFBFramebuffer> framebuffer;
    YSmartPtr<HVGLFrameBufferLayer> sharedLayer;
    YSmartPtr<RDPRailWindowsTestOperations> operations;
    YSmartPtr<RDPRailWindows> windows;
    std::map<std::string, std::vector<uint8_t>> orders;
    Calls posted;
};

TEST_F(RDPRailWindowsTest, AWindowNeedsASizeAndARedirectedSurface)
{
    EXPECT_EQ(send("zero-width"), Calls{});
    EXPECT_FALSE(window(1));
    EXPECT_EQ(send("zero-width-sized"), Calls{"created 1"}) << "an update with a size makes it";
    ASSERT_TRUE(window(1));
    EXPECT_EQ(window(1)->frame(), (YIntRect{10, 10, 300, 200}));
    EXPECT_EQ(window(1)->layerFramebuffer().get(), nullptr) << "drawn from the shared framebuffer";

    EXPECT_EQ(send("no-redirection"), Calls{});
    EXPECT_FALSE(window(2));
    EXPECT_EQ(send("unknown-show"), Calls{});
    EXPECT_EQ(send("unknown-title"), Calls{});
    EXPECT_TRUE(takePosted().empty());
}

TEST_F(RDPRailWindowsTest, StylesShapeMarginsFramesAndThePopupFlag)
{
    desktopScale = 200;
    send("thick-frame");
    ASSERT_TRUE(window(3));
    EXPECT_EQ(window(3)->insets().bottom, 14) << "7 at the desktop's scale";
    EXPECT_EQ(window(3)->insets().left, 4);
    EXPECT_EQ(window(3)->insets().right, 5);
    EXPECT_EQ(window(3)->insets().top, 6);
    EXPECT_FLOAT_EQ(window(3)->scale(), 2.0f);
    desktopScale = 50;
    send("popup");
    EXPECT_FLOAT_EQ(window(6)->scale(), 1.0f) << "scales below 100 count as 100";

    send("maximised-wide");
    EXPECT_EQ(window(4)->frame(), (YIntRect{28, 0, 1920, 1080}));
    EXPECT_EQ(window(4)->insets().left + window(4)->insets().right + window(4)->insets().top, 0);
    EXPECT_EQ(window(4)->insets().bottom, 4);
    send("maximised-left");
    EXPECT_EQ(window(5)->frame(), (YIntRect{-10, 0, 1920, 1000}));

    const struct {
        const char* order;
        uint32_t id;
        bool popup;
    } cases[] = {{"child-tool", 7, true}, {"child-topmost-only", 8, false}};
    for (const auto& c : cases) {
        send(c.order);
        ASSERT_TRUE(window(c.id)) << c.order;
        EXPECT_EQ(window(c.id)->isFloating(), c.popup) << c.order;
    }
    EXPECT_TRUE(window(6)->isFloating());
    EXPECT_FALSE(window(3)->isFloating());
}

TEST_F(RDPRailWindowsTest, TheWindowListsFireInOrder)
{
    EXPECT_EQ(send("notepad"), Calls{"created 10"});
    EXPECT_EQ(window(10)->state(), 5);
    EXPECT_EQ(send("notepad-maximise"), (Calls{"state 10 3", "frame 10 0,0 1920x1040"}));
    EXPECT_EQ(send("notepad-restore"), (Calls{"state 10 5", "frame 10 0,0 1920x1040"}))
        << "the restore came back at once and was sent";
    EXPECT_EQ(takePosted(), Calls{"move 10 0 0 1920 1040"});
    EXPECT_EQ(send("notepad-title"), Calls{"title 10 'Notepad - a.txt'"});
    EXPECT_EQ(send("notepad-move"), Calls{"frame 10 120,90 810x610"});
    EXPECT_EQ(send("notepad-big-icon"), Calls{"icon 10 4x4 format 2 row 16"});
    EXPECT_EQ(send("notepad-small-icon"), Calls{}) << "only the big icon is shown";
    EXPECT_EQ(send("notepad-big-icon"), Calls{"icon 10 4x4 format 2 row 16"});
    EXPECT_EQ(send("notepad-big-icon-short"), Calls{"icon 10 none"}) << "bits that do not fill the size";
    EXPECT_EQ(send("notepad-big-icon-8"), Calls{"icon 10 none"});
    EXPECT_EQ(send("notepad-delete"), Calls{"destroyed 10"});
    EXPECT_FALSE(window(10));
    EXPECT_EQ(send("notepad-delete"), Calls{});

    EXPECT_EQ(send("notify-create"), Calls{"notifyAdded 1 window 10 4x4 format 2 row 16"});
    EXPECT_EQ(send("notify-update"), Calls{"notifyChanged 1 window 10 none"});
    EXPECT_EQ(send("notify-update-unknown"), Calls{});
    EXPECT_TRUE(windows->notifyIcon(1));
    EXPECT_EQ(send("notify-delete"), Calls{"notifyRemoved 1 window 10 none"});
    EXPECT_FALSE(windows->notifyIcon(1));
    EXPECT_EQ(send("notify-delete-unknown"), Calls{});

    EXPECT_EQ(send("monitored"), Calls{"monitored [10,3,6] active 10"});
    EXPECT_EQ(send("not-monitored"), Calls{"monitoring ended"});
}

TEST_F(RDPRailWindowsTest, ARestoreDuringAMoveWaitsForTheMovesEnd)
{
    send("notepad");
    // A move while shown keeps the frame to restore to.
    moveSize(10, true);
    moveSize(10, false);
    send("notepad-maximise");
    moveSize(10, true);
    EXPECT_EQ(send("notepad-restore"), Calls{"state 10 5"});
    EXPECT_TRUE(takePosted().empty());
    operations->calls.clear();
    moveSize(10, false);
    EXPECT_EQ(operations->calls, Calls{"frame 10 100,80 800x600"});
    EXPECT_EQ(takePosted(), Calls{"move 10 100 80 900 680"});
    YSmartPtr<RDPWindow> record = rail.windowList->windowForId(10);
    EXPECT_EQ(record->geometry.windowOffsetX(), 100);
    EXPECT_EQ(record->geometry.windowOffsetY(), 80);
    EXPECT_EQ(record->geometry.windowWidth(), 800u);
    EXPECT_EQ(record->geometry.windowHeight(), 600u);

    moveSize(77, false);
    EXPECT_TRUE(takePosted().empty()) << "no window of that id";
}

TEST_F(RDPRailWindowsTest, TheLanguageBarMovesToTheDesktopsTopRightCorner)
{
    settings.desktopWidth = 1280;
    EXPECT_EQ(send("language-bar"), Calls{"created 9"});
    EXPECT_EQ(takePosted(), Calls{"move 9 1240 0 1280 30"});
    EXPECT_EQ(window(9)->frame(), (YIntRect{1240, 0, 40, 30}));
}

TEST_F(RDPRailWindowsTest, HighDefinitionWindowsDrawIntoABitmapOfTheirOwn)
{
    highDefinition = true;
    send("notepad");
    ASSERT_TRUE(window(10));
    YSmartPtr<RFBFramebuffer> own = window(10)->layerFramebuffer();
    ASSERT_TRUE(own);
    EXPECT_NE(own.get(), framebuffer.get());
    EXPECT_EQ(own->pixelFormat(), kYBitmapFormatBGRA32);
}

TEST_F(RDPRailWindowsTest, UserActionsPostTheirOrders)
{
    send("notepad");
    send("notify-create");
    YSmartPtr<HVWindow> w = window(10);
    ASSERT_TRUE(w);
    const struct {
        int32_t state;
        const char* posted;
    } states[] = {{2, "command 10 61472"}, {3, "command 10 61488"}, {5, "command 10 61728"}, {7, "command 10 0"},
                  {0, nullptr}};
    for (const auto& c : states) {
        w->setState(c.state);
        windows->sendStateCommand(w.get());
        EXPECT_EQ(takePosted(), c.posted ? Calls{c.posted} : Calls{}) << c.state;
    }
    YSmartPtr<HVNotifyIcon> icon = windows->notifyIcon(1);
    ASSERT_TRUE(icon);
    windows->clickNotifyIcon(icon.get(), 1);
    EXPECT_EQ(takePosted(), (Calls{"notify 10 1 516", "notify 10 1 517"}));
    windows->clickNotifyIcon(icon.get(), 0);
    EXPECT_EQ(takePosted(), (Calls{"notify 10 1 513", "notify 10 1 514"}));
    windows->clickNotifyIcon(icon.get(), 2);
    EXPECT_EQ(takePosted(), Calls{});
    windows->activateWindow(w.get(), true);
    EXPECT_EQ(takePosted(), Calls{"activate 10 1"});
}

} // namespace
