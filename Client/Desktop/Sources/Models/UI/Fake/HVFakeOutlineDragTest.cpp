// Drags within an outline on the fake, as the sidebar makes them: a dragged row is written by the
// data source, and a drop is proposed onto an item or between the children of a parent by where
// the pointer is in a row.

#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeUser.h"
#include "Client/Desktop/Sources/Models/UI/HVDragPayloads.h"
#include "Client/Desktop/Sources/Models/UI/HVOutlineView.h"
#include "Client/Desktop/Sources/Models/UI/HVTableColumn.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"

#include "RizuDuvadudova/YMutableDictionary.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

YSmartPtr<YString> text(const char* utf8) { return YString::stringWithUTF8String(utf8); }

std::string nameOf(const YObject* item)
{
    auto* name = item ? YCastPtr<YString>(item) : nullptr;
    return name ? name->UTF8String() : "(root)";
}

// Two sections, "S" with A, B, C and "T" with D; every row a name.
class Sidebar : public HVOutlineViewDataSource {
public:
    Sidebar()
    {
        for (const char* name : {"S", "A", "B", "C", "T", "D"}) items[name] = text(name);
        children[nullptr] = {items["S"], items["T"]};
        children[items["S"].get()] = {items["A"], items["B"], items["C"]};
        children[items["T"].get()] = {items["D"]};
    }

    int64_t outlineViewNumberOfChildrenOfItem(HVOutlineView*, YObject* item) override
    {
        return static_cast<int64_t>(children[item].size());
    }
    YSmartPtr<YObject> outlineViewChildOfItem(HVOutlineView*, int64_t index, YObject* item) override
    {
        return children[item][static_cast<size_t>(index)];
    }
    bool outlineViewIsItemExpandable(HVOutlineView*, YObject* item) override { return children.count(item) != 0; }

    bool outlineViewWriteItemsToPasteboard(HVOutlineView*, const YArray* dragged, HVDragPasteboard* pasteboard) override
    {
        if (dragged->count() != 1) return false;
        YSmartPtr<YMutableDictionary> row = YMutableDictionary::dictionary();
        row->setObjectForKey(dragged->objectAtIndex(0), text("name").get());
        YSmartPtr<YString> type = text(HVDragPayloads::kScannersType);
        pasteboard->declareTypes(YArray::arrayWithObject(type.get()).get(), nullptr);
        return pasteboard->setData(HVDragPayloads::archiveScanner(row.get()).get(), type.get());
    }
    uint64_t outlineViewValidateDrop(HVOutlineView*, const HVDraggingInfo&, YObject* item, int64_t childIndex) override
    {
        proposals.push_back(nameOf(item) + " " + std::to_string(childIndex));
        // Rows move between the children of a section only.
        return childIndex >= 0 && item ? kHVDragOperationMove : kHVDragOperationNone;
    }
    bool outlineViewAcceptDrop(HVOutlineView*, const HVDraggingInfo& info, YObject* item, int64_t childIndex) override
    {
        YSmartPtr<YDictionary> row = HVDragPayloads::unarchiveScanner(
            info.draggingPasteboard()->dataForType(text(HVDragPayloads::kScannersType).get()).get());
        accepted = (row ? nameOf(row->objectForKey(text("name").get()).get()) : "?") + " to " + nameOf(item) + " " +
                   std::to_string(childIndex);
        return true;
    }

    std::map<std::string, YSmartPtr<YString>> items;
    std::map<const YObject*, std::vector<YSmartPtr<YObject>>> children;
    std::vector<std::string> proposals;
    std::string accepted;
};

class FakeOutlineDrag : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake_ = HVFakeBackend::install();
        window_ = YMake<HVUIWindow>(YRect{0, 0, 200, 200});
        outline_ = YMake<HVOutlineView>(YRect{0, 0, 200, 200});
        outline_->setRowHeight(20);
        outline_->addTableColumn(YMake<HVTableColumn>(text("name").get()).get());
        outline_->setOutlineDataSource(&sidebar_);
        outline_->registerForDraggedTypes(YArray::arrayWithObject(text(HVDragPayloads::kScannersType).get()).get());
        window_->contentView()->addSubview(outline_.get());
        outline_->reloadData();
        outline_->expandItem(sidebar_.items["S"].get());
        outline_->expandItem(sidebar_.items["T"].get());
    }
    void TearDown() override { HVUIBackend::setShared(nullptr); }

    // A point `into` points below the top of a row (20 high; rows S A B C T D), in window points.
    static YPoint inRow(int row, double into) { return YPoint{50, 200 - (row * 20 + into)}; }

    Sidebar sidebar_;
    YSmartPtr<HVFakeBackend> fake_;
    YSmartPtr<HVUIWindow> window_;
    YSmartPtr<HVOutlineView> outline_;
};

} // namespace

TEST_F(FakeOutlineDrag, ADraggedRowIsWrittenByTheDataSourceAndDroppedBetweenTheChildrenOfItsSection)
{
    HVFakeUser::mouseDown(window_.get(), inRow(2, 10));
    HVFakeUser::mouseDragged(window_.get(), inRow(2, 14));
    ASSERT_TRUE(fake_->pendingDrag());
    HVFakeUser::mouseUp(window_.get(), inRow(2, 14));
    // Onto C first (no drop there), then into the upper quarter of C: before C, child 2 of S.
    EXPECT_EQ(HVFakeUser::finishDrag(window_.get(), {inRow(3, 10), inRow(3, 3)}), kHVDragOperationMove);
    EXPECT_EQ(sidebar_.proposals, (std::vector<std::string>{"C -1", "S 2"}));
    EXPECT_EQ(sidebar_.accepted, "B to S 2");
}

TEST_F(FakeOutlineDrag, WhereThePointerIsInARowProposesTheItemOrAPlaceAmongChildren)
{
    struct Case {
        YPoint point;
        const char* proposal;
    };
    const Case cases[] = {
        {inRow(1, 10), "A -1"},    // the middle half of A: onto A
        {inRow(1, 4), "S 0"},      // its upper quarter: before A
        {inRow(1, 16), "S 1"},     // its lower quarter: before B
        {inRow(3, 16), "(root) 1"}, // below C is above the section T: between the sections
        {inRow(5, 2), "T 0"},      // before D
        {inRow(5, 18), "(root) 2"}, // below the last row
        {YPoint{50, 40}, "(root) 2"}, // below every row
    };
    for (const Case& c : cases) {
        sidebar_.proposals.clear();
        HVFakeUser::dropFromOutside(window_.get(), {c.point},
                                    {{text(HVDragPayloads::kScannersType), HVDragPayloads::archiveScanner(YMutableDictionary::dictionary().get())}});
        EXPECT_EQ(sidebar_.proposals, (std::vector<std::string>{c.proposal})) << c.proposal;
    }
    // A drag that holds none of the outline's types never asks the data source.
    sidebar_.proposals.clear();
    HVFakeUser::dropFromOutside(window_.get(), {inRow(1, 10)}, {{text("public.utf8-plain-text"), YData::dataWithBytes("A", 1)}});
    EXPECT_TRUE(sidebar_.proposals.empty());
}
