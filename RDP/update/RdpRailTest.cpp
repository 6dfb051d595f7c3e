// The RemoteApp window list: windowing orders from a sender written from their layouts
// (Tests/RDPPeer/window_orders.py) read by the update object and told to a recording delegate in
// order; the icon cache, the surface mappings, and every order cut short.

#include "RDP/update/RdpRail.h"

#include "RDP/update/RdpSettings.h"
#include "RDP/update/RdpUpdate.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SourcePath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using halvane::test::LogCapture;

// Gives size, depth and the byte counts of mask, colour table and colour bits. "4x4@32 8/0/64" is
// a 4 by 4 icon at 32 bits with an 8-byte mask, no table and 4 * 4 * 4 = 64 colour bytes.
std::string railTestIcon(const rdpIconInfo* icon)
{
    if (!icon) return "none";
    return std::to_string(icon->width) + "x" + std::to_string(icon->height) + "@" + std::to_string(icon->bpp) + " " +
           std::to_string(icon->cbBitsMask) + "/" + std::to_string(icon->cbColorTable) + "/" +
           std::to_string(icon->cbBitsColor);
}

// Turns each callback into one line of text, so a test can compare the whole list and thereby
// check the calls, their arguments and their order at once. It stores text and not pointers,
// because windows and icons may be gone by the time the list is compared.
class RecordingRailDelegate : public MrailDelegate {
public:
    std::vector<std::string> calls;

    void railWindowCreated(RDPWindow* w) override { note("created", w, std::string(" '") + title(w) + "'"); }
    void railWindowDeleted(RDPWindow* w) override { note("deleted", w); }
    void railWindowGeometryChanged(RDPWindow* w) override
    {
        note("geometry", w, " " + std::to_string(w->geometry.windowWidth()) + "x" + std::to_string(w->geometry.windowHeight()));
    }
    void railWindowShowStateChanged(RDPWindow* w, uint32_t show) override { note("show", w, " " + std::to_string(show)); }
    void railWindowTitleChanged(RDPWindow* w) override { note("title", w, std::string(" '") + title(w) + "'"); }
    void railWindowIconChanged(RDPWindow* w, const rdpIconHolder* holder, rdpRail*) override
    {
        note("icon", w, std::string(holder->big ? " big " : " small ") + railTestIcon(holder->icon));
    }
    void railNotifyIconCreated(uint32_t icon, uint32_t window, const rdpIconInfo* info) override
    {
        calls.push_back("notifyCreated " + std::to_string(icon) + " " + std::to_string(window) + " " +
                        railTestIcon(info));
    }
    void railNotifyIconUpdated(uint32_t icon, uint32_t window, const rdpIconInfo* info) override
    {
        calls.push_back("notifyUpdated " + std::to_string(icon) + " " + std::to_string(window) + " " +
                        railTestIcon(info));
    }
    void railNotifyIconDeleted(uint32_t icon, uint32_t window) override
    {
        calls.push_back("notifyDeleted " + std::to_string(icon) + " " + std::to_string(window));
    }
    void railWindowRectsChanged(RDPWindow* w) override { note("rects", w, " " + std::to_string(w->geometry.numWindowRects())); }
    void railVisibilityChanged(RDPWindow* w) override
    {
        note("visibility", w, " " + std::to_string(w->geometry.numVisibilityRects()));
    }
    void railMonitoredDesktop(const uint32_t* ids, uint32_t count, uint32_t active) override
    {
        // Ids are joined in the order received, so windows 8 and 7 with 8 active give "monitored
        // active 8 [8,7]", and a count of 0 gives "[]".
        std::string text = "monitored active " + std::to_string(active) + " [";
        for (uint32_t i = 0; i < count; ++i) text += (i ? "," : "") + std::to_string(ids[i]);
        calls.push_back(text + "]");
    }
    void railNonMonitoredDesktop(RDPWindow* w) override { note("nonMonitored", w); }

private:
    // A window may have no title, and building a std::string from a null pointer is undefined.
    static const char* title(RDPWindow* w) { return w->titleUtf8 ? w->titleUtf8 : ""; }
    // A null window is written as "null", since the rail passes one to railNonMonitoredDesktop
    // when the id is not in its list.
    void note(const char* what, RDPWindow* w, const std::string& more = "")
    {
        calls.push_back(std::string(what) + " " + (w ? std::to_string(w->windowId) : "null") + more);
    }
};

// Each line of the script's output is three words; the second is the order's name and the third
// its bytes in hex. If the script prints nothing the map is empty, which the tests assert against
// before they go on.
std::map<std::string, std::vector<uint8_t>> railTestOrders()
{
    const std::string script = halvane::test::sourcePath("Tests/RDPPeer/window_orders.py").string();
    std::istringstream lines(halvane::test::runOnBytes("/usr/bin/python3 " + script, {}));
    std::map<std::string, std::vector<uint8_t>> orders;
    std::string word, name, text;
    while (lines >> word >> name >> text) orders[name] = halvane::test::fromHex(text);
    return orders;
}

// Joins a real update object to a real rail, so bytes pass through the order reader, the handlers
// and the window list before the delegate records them.
class RdpRailTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These sizes must be set before rail.init, which allocates the cache from them. They make
        // ids 0 to 2 and entries 0 to 11 valid.
        settings.iconCacheCount = 3;
        settings.iconCacheEntries = 12;
        update = update_object_create(nullptr, &settings);
        rail.init(&settings, &delegate);
        rail_register_update_callbacks(&rail, update);
    }
    void TearDown() override
    {
        // The rail goes first, while the handlers in the update object still point to it. That
        // works because no order is sent between the two calls.
        rail.release();
        update_object_destroy(update);
    }
    // One order through the order dispatcher, as an orders update hands it over.
    bool send(const std::vector<uint8_t>& bytes)
    {
        YSmartPtr<wStream> s = YMake<wStream>();
        s->initWithBuffer(const_cast<uint8_t*>(bytes.data()), bytes.size(), false);
        const bool ok = update_dispatch_order(update, s.get());
        // Kept even when the order fails, so that sendNamed can check that a whole order was
        // consumed to its last byte.
        used = ws_position(s.get());
        return ok;
    }
    // The recorder is emptied first, so the result holds only the calls caused by this one order.
    std::vector<std::string> sendNamed(const std::string& name)
    {
        delegate.calls.clear();
        // orders[name] would quietly insert an empty order for a misspelt name, so the name is
        // checked first.
        EXPECT_EQ(orders.count(name), 1u) << name;
        EXPECT_TRUE(send(orders[name])) << name;
        EXPECT_EQ(used, orders[name].size()) << name;
        return delegate.calls;
    }
    using Calls = std::vector<std::string>;

    rdpClientSettings settings{};
    rdpUpdate* update = nullptr;
    rdpRail rail;
    RecordingRailDelegate delegate;
    std::map<std::string, std::vector<uint8_t>> orders;
    size_t used = 0;
};

TEST_F(RdpRailTest, TheWindowListFollowsTheSendersOrders)
{
    HALVANE_REQUIRE_TOOL("python3");
    orders = railTestOrders();
    ASSERT_FALSE(orders.empty());
    LogCapture log;
    // An update for an id that is not in the list creates nothing and makes no call, yet the order
    // itself still reads as valid.
    EXPECT_EQ(sendNamed("update-before-create"), Calls{});
    EXPECT_EQ(sendNamed("create"), (Calls{"created 7 'Notepad'", "rects 7 1", "visibility 7 2"}));
    YSmartPtr<RDPWindow> w = rail.windowList->windowForId(7);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->style, 0x14CF0000u);
    EXPECT_EQ(w->extendedStyle, 0x100u);
    EXPECT_EQ(w->showState, 5u);
    EXPECT_EQ(w->geometry.clientOffsetY(), 30);
    EXPECT_EQ(w->geometry.clientAreaWidth(), 300u);
    EXPECT_EQ(w->geometry.windowOffsetX(), -8);
    EXPECT_EQ(w->geometry.visibilityRects()[1].right, 20u);
    EXPECT_TRUE(log.contains("rail", 3, "rail_WindowCreate"));
    // Only two orders have been sent so far, so this line shows that the early update did reach
    // its handler and was dropped by the list, not lost in the reader.
    EXPECT_TRUE(log.contains("rail", 3, "rail_WindowUpdate"));

    // A create for a known id updates it; an update reports what it carries, in order.
    EXPECT_EQ(sendNamed("create-known"), (Calls{"title 7 'Notepad - a.txt'", "geometry 7 400x300"}));
    EXPECT_EQ(sendNamed("update"), (Calls{"show 7 3", "geometry 7 400x300", "rects 7 1"}));
    EXPECT_EQ(w->geometry.resizeMarginBottom(), 5u);
    EXPECT_EQ(w->geometry.windowRects()[0].bottom, 4u);
    EXPECT_EQ(w->geometry.numVisibilityRects(), 2u) << "fields an order leaves out stay";

    // Icons: cached unless the entry is 0xFFFF; an 8-bit icon carries its colour table.
    EXPECT_EQ(sendNamed("icon-cached"), Calls{"icon 7 big 4x4@32 8/0/64"});
    EXPECT_EQ(sendNamed("icon-not-cached"), Calls{"icon 7 small 4x4@8 8/8/16"});
    // The uncached icon sent just before had 16 colour bytes, so finding 64 here shows that it did
    // not overwrite the entry.
    EXPECT_EQ(rail.iconCache->lookup(1, 2)->cbBitsColor, 64u);
    EXPECT_EQ(sendNamed("icon-unknown-window"), Calls{});
    EXPECT_NE(rail.iconCache->lookup(0, 3), nullptr) << "cached even for a window not (yet) known";
    // This order carries no picture of its own: the 64 colour bytes come out of the cache, and its
    // own flags decide between big and small.
    EXPECT_EQ(sendNamed("cached-icon"), Calls{"icon 7 small 4x4@32 8/0/64"});
    // An empty entry and a slot out of range both make lookup return null. The handler stops
    // before setIcon, but the order still counts as read.
    EXPECT_EQ(sendNamed("cached-icon-empty"), Calls{});
    EXPECT_EQ(sendNamed("cached-icon-bad"), Calls{});
    // Replacing the cache entry leaves the window's icon as it was (its own copy).
    EXPECT_EQ(sendNamed("replace-cache-entry"), Calls{});
    // The replacement made no delegate call, since the cache is filled before the window is looked
    // up and that window is not in the list. The entry is now 2 wide while window 7 still shows
    // its icon of width 4.
    EXPECT_EQ(rail.iconCache->lookup(1, 2)->width, 2u);
    ASSERT_NE(w->smallIcon, nullptr);
    EXPECT_EQ(w->smallIcon->icon->width, 4u);
    EXPECT_EQ(w->smallIcon->icon->bitsColor[63], 63);
    EXPECT_EQ(sendNamed("both-icon-flags"), Calls{"icon 7 small 4x4@4 8/8/8"});

    EXPECT_EQ(sendNamed("notify-create"), Calls{"notifyCreated 1 7 4x4@32 8/0/64"});
    // The reader keeps the last notification state in the update object, so fields the delegate is
    // not told about are checked there.
    EXPECT_EQ(update->window->notifyIconState.version, 3u);
    EXPECT_EQ(update->window->notifyIconState.infoTip.timeout, 10u);
    EXPECT_EQ(sendNamed("notify-update-cached"), Calls{"notifyUpdated 1 7 4x4@32 8/0/64"});
    // The handler runs here too, but with neither icon flag set there is no picture, and the
    // delegate is called only when there is one.
    EXPECT_EQ(sendNamed("notify-update-no-icon"), Calls{});
    EXPECT_EQ(sendNamed("notify-delete"), Calls{"notifyDeleted 1 7"});

    EXPECT_EQ(sendNamed("second-window"), Calls{"created 8 'Calc'"});
    EXPECT_EQ(sendNamed("monitored-desktop"), Calls{"monitored active 8 [8,7]"});
    EXPECT_EQ(sendNamed("empty-zorder"), Calls{"monitored active 8 []"});
    EXPECT_EQ(sendNamed("delete"), Calls{"deleted 8"});
    EXPECT_FALSE(rail.windowList->windowForId(8));
    // Deleting an id that has already gone is valid and silent, so a repeated delete is harmless.
    EXPECT_EQ(sendNamed("delete"), Calls{});
    // Window 8 is created again so that two windows exist when the desktop order clears the list
    // below.
    EXPECT_EQ(sendNamed("second-window"), Calls{"created 8 'Calc'"});
    EXPECT_EQ(sendNamed("no-type"), Calls{});
    EXPECT_EQ(rail.windowList->windowDictionary()->count(), 2);
    // The desktop order carries no window id: the window is that of the last window order.
    Calls gone = sendNamed("non-monitored-desktop");
    ASSERT_EQ(gone.size(), 3u);
    EXPECT_EQ(gone[0], "nonMonitored 8");
    // Only the first call has a fixed place, as the delegate hears of the desktop order before the
    // list is emptied. The deletions are sorted so the test does not depend on the order in which
    // windows are removed.
    std::sort(gone.begin() + 1, gone.end());
    EXPECT_EQ(Calls(gone.begin() + 1, gone.end()), (Calls{"deleted 7", "deleted 8"}));
    EXPECT_EQ(rail.windowList->windowDictionary()->count(), 0);
}

TEST_F(RdpRailTest, EveryOrderCutShortFailsWithoutAHandlerCall)
{
    HALVANE_REQUIRE_TOOL("python3");
    orders = railTestOrders();
    ASSERT_FALSE(orders.empty());
    // Every order after a window exists, so that each reaches its handler when whole.
    ASSERT_TRUE(send(orders["create"]));
    for (const auto& [name, bytes] : orders) {
        if (name == "no-type" || name == "non-monitored-desktop") continue;
        // Each proper prefix is tried, from one byte up to one byte short of the whole order, so
        // each length check in the readers is hit from just below.
        for (size_t cut = 1; cut < bytes.size(); ++cut) {
            delegate.calls.clear();
            // Exactly the cut size on the heap, so AddressSanitizer sees a read past it.
            const std::vector<uint8_t> shorter(bytes.begin(), bytes.begin() + long(cut));
            EXPECT_FALSE(send(shorter)) << name << " at " << cut;
            // A reader must check everything it needs before it calls a handler; a handler called
            // with half an order would show up here.
            EXPECT_TRUE(delegate.calls.empty()) << name << " at " << cut;
        }
    }
}

TEST_F(RdpRailTest, IconLengthsPastTheDataAndCacheSlotsOutOfRangeAreRefused)
{
    // A window icon whose colour bits claim more bytes than follow.
    const std::vector<uint8_t> icon = {0x2E, 0, 0, 0x00, 0x00, 0x00, 0x41, 7, 0, 0, 0, 1, 0, 0, 32, 4, 0, 4, 0,
                                       2, 0, 0xFF, 0xFF, 0xAA, 0xBB};
    EXPECT_FALSE(send(icon));
    // Copying null yields a blank icon, which serves as something for store to take over.
    rdpIconInfo* spare = icon_info_copy(nullptr);
    ASSERT_NE(spare, nullptr);
    rail.iconCache->store(3, 0, spare); // cache ids 0 to 2: freed, not stored
    spare = icon_info_copy(nullptr);
    // Entry 12 is the first one past the end, as id 3 was above. store frees the icon in both
    // cases, so the test must not free it.
    rail.iconCache->store(0, 12, spare);
    EXPECT_EQ(rail.iconCache->lookup(3, 0), nullptr);
    EXPECT_EQ(rail.iconCache->lookup(0, 12), nullptr);
}

// A surface may be mapped to a window id before that window exists. The mapping waits in the list
// and takes effect when the window is created.
TEST_F(RdpRailTest, SurfaceMappingsFindTheirWindowOnceItExists)
{
    std::vector<uint32_t> fired;
    rail.windowList->onMappedWindowCreated.add(
        [&](RDPWindowMapping* mapping) { fired.push_back(mapping->surfaceId->unsignedIntValue()); });
    rail.windowList->addSurfaceMapping(40, 7, 640, 480);
    uint32_t width = 0, height = 0;
    bool found = false;
    // Two answers come back: the window, null so far, and found, which says that the surface has a
    // mapping. They differ only while the window is missing.
    EXPECT_FALSE(rail.windowList->windowForSurface(40, &width, &height, &found));
    EXPECT_TRUE(found);
    EXPECT_EQ(width, 0u) << "no window yet";
    // found was left true by the call above, so this also shows that an unknown surface sets it
    // back to false.
    rail.windowList->windowForSurface(41, &width, &height, &found);
    EXPECT_FALSE(found);

    rdpWindowOrderInfo info{7, kRdpWindowOrderTypeWindow | kRdpWindowOrderStateNew, 0};
    rdpWindowStateOrder state{};
    rail.windowList->createOrUpdate(&info, &state);
    // The event fires once, when window 7 appears, and not when the mapping was added.
    EXPECT_EQ(fired, std::vector<uint32_t>{40});
    EXPECT_TRUE(rail.windowList->windowForSurface(40, &width, &height, &found));
    EXPECT_EQ(width, 640u);
    EXPECT_EQ(height, 480u);
    // Surface 40 now points to window 8, which does not exist. Window 7 is still in the list, so a
    // null result means that the old mapping was replaced.
    rail.windowList->addSurfaceMapping(40, 8, 10, 10);
    EXPECT_FALSE(rail.windowList->windowForSurface(40, &width, &height, &found)) << "the newer mapping holds";
}

} // namespace
