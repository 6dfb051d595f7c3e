// Drag and drop on the fake: a view's drag dropped on a registered view of another window, drops
// from another application, and the drops the layer or the destination refuse.

#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeUser.h"
#include "Client/Desktop/Sources/Models/UI/HVDragTestViews.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Engine/Clipboard/HVPasteboardHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using halvane::test::ServerDragSourceView;
using halvane::test::ServerDropView;
using Calls = std::vector<std::string>;

namespace {

YSmartPtr<YString> text(const char* utf8) { return YString::stringWithUTF8String(utf8); }

// Each test gets its own back end, installed before any view or window is made, and takes it out
// of the shared slot afterwards so that nothing recorded carries over.
class FakeDrag : public ::testing::Test {
protected:
    void SetUp() override { fake_ = HVFakeBackend::install(); }
    void TearDown() override { HVUIBackend::setShared(nullptr); }

    // A window whose content holds the view at (0, 0).
    YSmartPtr<HVUIWindow> windowWith(HVView* view)
    {
        auto window = YMake<HVUIWindow>(YRect{0, 0, 300, 200});
        auto content = YMake<HVView>(YRect{0, 0, 300, 200});
        content->addSubview(view);
        window->setContentView(content.get());
        return window;
    }

    static HVDragPasteboard::Flavor flavor(const char* type, YSmartPtr<YData> data) { return {text(type), data}; }
    // A payload with the given category and no servers. The category is what the drop view reports
    // back, as in "perform G-B", so it shows which payload arrived.
    static YSmartPtr<YData> servers(const char* category)
    {
        return HVDragPayloads::archiveServers(text(category).get(), YArray::array().get());
    }

    YSmartPtr<HVFakeBackend> fake_;
};

} // namespace

TEST_F(FakeDrag, AViewsDragReachesTheRegisteredViewOfAnotherWindowAndTheSourceHearsTheEnd)
{
    auto source = YMake<ServerDragSourceView>(YRect{0, 0, 100, 100});
    // The target covers 50 to 150 both ways, so of the points below (10, 10) misses it and (60,
    // 60) is the first to enter.
    auto target = YMake<ServerDropView>(YRect{50, 50, 100, 100}, kHVDragOperationCopy);
    YSmartPtr<HVUIWindow> from = windowWith(source.get());
    YSmartPtr<HVUIWindow> to = windowWith(target.get());
    // Both points lie inside the source's 100 by 100 frame; the press alone is not what the test
    // waits for, the move after it starts the drag.
    HVFakeUser::mouseDown(from.get(), YPoint{10, 10});
    HVFakeUser::mouseDragged(from.get(), YPoint{20, 20});
    ASSERT_TRUE(fake_->pendingDrag());
    EXPECT_EQ(fake_->pendingDrag()->operationMask, kHVDragOperationCopy | kHVDragOperationMove);
    // Outside the target first, then over it twice, dropped there.
    EXPECT_EQ(HVFakeUser::finishDrag(to.get(), {{10, 10}, {60, 60}, {70, 70}, {80, 80}}), kHVDragOperationCopy);
    EXPECT_EQ(target->calls, (Calls{"entered from a view", "updated", "prepare", "perform G-A", "conclude"}));
    // The whole list is compared, so the source must hear the end exactly once, with the operation
    // the target performed.
    EXPECT_EQ(source->ended, (std::vector<uint64_t>{kHVDragOperationCopy}));
    EXPECT_FALSE(fake_->pendingDrag());
}

TEST_F(FakeDrag, AnOperationTheSourceDoesNotAllowIsNoDropAndLeavingTheViewTellsIt)
{
    // The destination offers a link; the source allows copy and move only.
    auto source = YMake<ServerDragSourceView>(YRect{0, 0, 100, 100});
    // Link shares no bit with the source's copy and move, so the view is entered and updated but
    // gets "exited" in place of "prepare".
    auto target = YMake<ServerDropView>(YRect{50, 50, 100, 100}, kHVDragOperationLink);
    YSmartPtr<HVUIWindow> from = windowWith(source.get());
    YSmartPtr<HVUIWindow> to = windowWith(target.get());
    HVFakeUser::mouseDown(from.get(), YPoint{10, 10});
    HVFakeUser::mouseDragged(from.get(), YPoint{20, 20});
    EXPECT_EQ(HVFakeUser::finishDrag(to.get(), {{60, 60}, {70, 70}}), kHVDragOperationNone);
    EXPECT_EQ(target->calls, (Calls{"entered from a view", "updated", "exited"}));
    // A refused drop still ends the drag, and the source is told with the none operation.
    EXPECT_EQ(source->ended, (std::vector<uint64_t>{kHVDragOperationNone}));

    // A drag that passes over the view and is dropped beside it.
    target = YMake<ServerDropView>(YRect{50, 50, 100, 100}, kHVDragOperationCopy);
    // The new target has an empty call list, so the second half starts afresh.
    to = windowWith(target.get());
    // (60, 60) is over the target; (200, 180) is beyond its edge at 150 but still in the 300 by
    // 200 window. The drag has no source view, hence "entered" without "from a view".
    EXPECT_EQ(HVFakeUser::dropFromOutside(to.get(), {{60, 60}, {200, 180}}, {flavor("application/hvservers", servers("G"))}),
              kHVDragOperationNone);
    EXPECT_EQ(target->calls, (Calls{"entered", "exited"}));
}

TEST_F(FakeDrag, AnotherApplicationsDropReachesOnlyAViewRegisteredForAValidPayloadOfItsType)
{
    auto target = YMake<ServerDropView>(YRect{0, 0, 100, 100}, kHVDragOperationCopy);
    YSmartPtr<HVUIWindow> window = windowWith(target.get());
    struct Case {
        const char* what;
        std::vector<HVDragPasteboard::Flavor> flavors;
        uint64_t operation;
        Calls calls;
    };
    // Exactly as long as the limit, so the text alone uses up all the room there is.
    std::string big(HVPasteboardHelper::kMaximumDataLength, 'x');
    // The refused cases expect no calls whatever: the view isn't even entered when the data holds
    // no valid payload for it. The second case has the right type with contents that are not an
    // archive, which shows that the type alone is not enough.
    const Case cases[] = {
        {"a payload", {flavor("application/hvservers", servers("G-B"))}, kHVDragOperationCopy,
         {"entered", "updated", "prepare", "perform G-B", "conclude"}},
        {"no payload of the type", {flavor("application/hvservers", YData::dataWithBytes("{servers}", 9))}, kHVDragOperationNone, {}},
        {"only other types", {flavor("public.utf8-plain-text", YData::dataWithBytes("S-1", 3))}, kHVDragOperationNone, {}},
        // The text fills the limit: the payload after it is cut off, and nothing is left for the view.
        {"a payload past the limit",
         {flavor("public.utf8-plain-text", YData::dataWithBytes(big.data(), big.size())), flavor("application/hvservers", servers("G"))},
         kHVDragOperationNone,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One target serves all the cases, so the calls of the case before have to go first.
        target->calls.clear();
        EXPECT_EQ(HVFakeUser::dropFromOutside(window.get(), {{10, 10}, {20, 20}}, c.flavors), c.operation);
        EXPECT_EQ(target->calls, c.calls);
    }
}

TEST_F(FakeDrag, TheDeepestRegisteredViewUnderThePointerIsTheDestination)
{
    // The two views answer with different operations, so the result alone tells which of them took
    // the drop: move means the inner one.
    auto outer = YMake<ServerDropView>(YRect{0, 0, 200, 200}, kHVDragOperationCopy);
    auto inner = YMake<ServerDropView>(YRect{100, 100, 50, 50}, kHVDragOperationMove);
    // A plain view above the inner one passes the drag on to its registered ancestor.
    auto plain = YMake<HVView>(YRect{0, 0, 50, 50});
    // The plain view fills the inner one completely, so every point over the inner view hits the
    // plain one first.
    inner->addSubview(plain.get());
    outer->addSubview(inner.get());
    YSmartPtr<HVUIWindow> window = windowWith(outer.get());
    // (20, 20) is over the outer view only. (110, 110) and (120, 120) fall in the inner view's 100
    // to 150, so the outer one is left at the second point.
    EXPECT_EQ(HVFakeUser::dropFromOutside(window.get(), {{20, 20}, {110, 110}, {120, 120}},
                                          {flavor("application/hvservers", servers("G"))}),
              kHVDragOperationMove);
    // The outer view hears that it was left although the pointer is still within its frame: one
    // view at a time is the destination.
    EXPECT_EQ(outer->calls, (Calls{"entered", "exited"}));
    EXPECT_EQ(inner->calls, (Calls{"entered", "updated", "prepare", "perform G", "conclude"}));
}
