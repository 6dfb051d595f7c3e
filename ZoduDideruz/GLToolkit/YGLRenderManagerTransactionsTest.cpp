/*
 * These tests drive the three transaction tables directly, with no render manager step in between.
 * Entries that set a float or a child list are appended, committed and stepped by hand. The tests
 * then compare the order in which readers meet pending values with the history of values the
 * object received. The fixture's table set starts empty for each test, and a step reaches only
 * what an earlier commit moved along.
 */
#include "ZoduDideruz/GLToolkit/YGLRenderManagerTransactions.h"

#include "ZoduDideruz/GLToolkit/GLToolkitTestSupport.h"

#include "RizuDuvadudova/YMutableArray.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using halvane::test::FloatObject;

class YGLRenderManagerTransactionsTest : public halvane::test::RenderManagerFixture {
protected:
    static constexpr int32_t kKey = FloatObject::kFloatKey;
    // Builds an entry without appending it, so a test can choose the table and the thread, or keep
    // the pointer for a later removal.
    YSmartPtr<YGLStateTransactionEntry> set(FloatObject* object, float value)
    {
        return YGLStateTransactionEntry::createSet(object, number(value).get(), kKey);
    }
    // The values the object's entries hold, in the order a reader meets them.
    std::vector<float> readOrder(const YGLObject* object) const
    {
        std::vector<float> values;
        tables.forEachEntryOf(object, kKey, [&](const YGLTransactionTable*, YGLStateTransactionEntry* entry) {
            values.push_back(YCast<YNumber>(entry->value().get())->floatValue());
            // Answering false keeps the visit going, so every live entry of the object is
            // collected.
            return false;
        });
        return values;
    }

    YGLRenderManagerTransactions tables;
};

// Readers meet the requested table (while the window is open) first, then main, then working,
// each from its newest entry; a commit and the window's close move whole tables along.
TEST_F(YGLRenderManagerTransactionsTest, EntriesMoveFromTableToTableAndAreReadNewestFirst)
{
    YSmartPtr<FloatObject> object = makeObject();
    EXPECT_TRUE(tables.empty());
    EXPECT_TRUE(tables.append(set(object.get(), 1)));
    EXPECT_TRUE(tables.commit());
    EXPECT_FALSE(tables.commit()); // nothing more in the main table
    EXPECT_TRUE(tables.workingActive());
    EXPECT_TRUE(tables.append(set(object.get(), 2)));
    tables.openWindow();
    bool toMain = true;
    // The append has to come from a second thread, because the open window diverts only
    // submissions made off the drawing thread's counterpart here. The join settles toMain before
    // it is checked.
    std::thread drawing([&] { toMain = tables.append(set(object.get(), 3)); });
    drawing.join();
    EXPECT_FALSE(toMain);
    EXPECT_TRUE(tables.append(set(object.get(), 4))); // the main thread's still go to main
    // 3 waits in requested, 2 and 4 in main, and 1 in working, so newest first within each table
    // gives 3, 4, 2, 1.
    EXPECT_EQ(readOrder(object.get()), (std::vector<float>{3, 4, 2, 1}));
    tables.closeWindow();
    // Closing puts 3 behind 2 and 4 in main, which leaves the reading order unchanged.
    EXPECT_EQ(readOrder(object.get()), (std::vector<float>{3, 4, 2, 1}));
    EXPECT_FALSE(readOrder(makeObject().get()).size());

    bool stopped = false;
    EXPECT_TRUE(tables.step(0, stopped));
    // Only 1 had been committed, so the step leaves the other three waiting.
    EXPECT_EQ(object->history, (std::vector<float>{1}));
    tables.commit();
    tables.step(0, stopped);
    // Entries apply oldest first, so 3, the value readers already met first, is applied last and
    // stays.
    EXPECT_EQ(object->history, (std::vector<float>{1, 2, 4, 3}));
    EXPECT_TRUE(tables.empty());
    EXPECT_FALSE(tables.workingActive());
}

// Where a child will be: only each parent's newest pending list counts.
TEST_F(YGLRenderManagerTransactionsTest, AChildBelongsToTheNewestListThatHoldsIt)
{
    YSmartPtr<FloatObject> first = makeObject(), second = makeObject(), child = makeObject();
    auto list = [&](FloatObject* parent, bool withChild) {
        YSmartPtr<YMutableArray> children = YMutableArray::array();
        if (withChild) children->addObject(child.get());
        return YGLStateTransactionEntry::createSet(parent, children.get(), 1);
    };
    tables.append(list(first.get(), true));
    EXPECT_EQ(tables.newestListHolding(child.get(), 1), first.get());
    tables.append(list(first.get(), false)); // removed again
    // The older list of the first parent still holds the child, but its newer, empty list
    // overrides it.
    EXPECT_EQ(tables.newestListHolding(child.get(), 1), nullptr);
    tables.commit();
    tables.append(list(second.get(), true));
    EXPECT_EQ(tables.newestListHolding(child.get(), 1), second.get());
}

TEST_F(YGLRenderManagerTransactionsTest, ARemovedEntryIsNeverApplied)
{
    YSmartPtr<FloatObject> object = makeObject();
    YSmartPtr<YGLStateTransactionEntry> entry = set(object.get(), 5);
    tables.append(entry);
    tables.append(set(object.get(), 6));
    tables.remove(entry.get());
    EXPECT_EQ(readOrder(object.get()), (std::vector<float>{6}));
    tables.commit();
    bool stopped = false;
    tables.step(0, stopped);
    EXPECT_EQ(object->history, (std::vector<float>{6}));
    tables.append(set(object.get(), 7));
    // Entry 7 was never committed, so this shows that clear also empties the main table.
    tables.clear();
    EXPECT_TRUE(tables.empty());
    EXPECT_FALSE(tables.workingActive());
}

} // namespace
