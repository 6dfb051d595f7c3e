// The entries by UID and by name, kept by the list's adds and removals and rebuilt when an entry
// changed its keys in place.

#include "Engine/ServerList/HVServerListEntryIndex.h"

#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/ServerListTestSupport.h"
#include "RizuDuvadudova/YMutableArray.h"

#include <gtest/gtest.h>

using namespace server_list_test;

namespace {

class HVServerListEntryIndexTest : public ::testing::Test {
protected:
    YSmartPtr<RFBServerSettings> add(const char* uid, const char* name, const char* type = "connectionTypeVNC")
    {
        YSmartPtr<RFBServerSettings> entry = RFBServerSettings::settingsWithType(str(type), str(name), str("h.local"));
        entry->setServerUid(str(uid));
        entries->addObject(entry);
        index.add(entry);
        return entry;
    }
    HVCommonSettings* withUID(const char* uid) { return index.entryWithUID(str(uid), entries); }
    RFBServerSettings* withName(const char* name) { return index.entryWithName(str(name), entries).get(); }

    YSmartPtr<YMutableArray> entries = YMutableArray::array();
    HVServerListEntryIndex index;
};

TEST_F(HVServerListEntryIndexTest, FindsByExactUIDAndByNameIgnoringCase)
{
    YSmartPtr<RFBServerSettings> office = add("U1", "Office PC");
    YSmartPtr<RFBServerSettings> lab = add("U2", "Lab", "connectionTypeRDP");
    EXPECT_EQ(withUID("U1"), office.get());
    EXPECT_EQ(withUID("U2"), lab.get());
    EXPECT_EQ(withUID("u1"), nullptr);
    EXPECT_EQ(index.entryWithUID(nullptr, entries), nullptr);
    EXPECT_EQ(withName("office pc"), office.get());
    EXPECT_EQ(withName("LAB"), lab.get());
    EXPECT_EQ(withName("Office"), nullptr);
    EXPECT_EQ(index.entryWithName(nullptr, entries).get(), nullptr);

    index.remove(office);
    entries->removeObjectAtIndex(0);
    EXPECT_EQ(withUID("U1"), nullptr);
    EXPECT_EQ(withName("Office PC"), nullptr);
    EXPECT_EQ(withName("Lab"), lab.get());
}

// An entry edited in place keeps its old keys in the index until a look-up meets them.
TEST_F(HVServerListEntryIndexTest, EntryChangedInPlaceIsFoundUnderItsNewKeysOnly)
{
    YSmartPtr<RFBServerSettings> entry = add("U1", "Office");
    add("U2", "Lab");
    entry->setName(str("Home"));
    EXPECT_EQ(withName("Office"), nullptr);
    EXPECT_EQ(withName("home"), entry.get());
    entry->setServerUid(str("U9"));
    EXPECT_EQ(withUID("U1"), nullptr);
    EXPECT_EQ(withUID("U9"), entry.get());
    EXPECT_NE(withUID("U2"), nullptr);
}

TEST_F(HVServerListEntryIndexTest, SharedNameAnswersWithTheFirstOfTheArray)
{
    YSmartPtr<RFBServerSettings> first = add("U1", "Same");
    YSmartPtr<RFBServerSettings> second = add("U2", "same");
    // Reversing the array changes which one is first; the index holds both.
    entries->removeAllObjects();
    entries->addObject(second);
    entries->addObject(first);
    EXPECT_EQ(withName("SAME"), second.get());
    index.remove(second);
    entries->removeObjectAtIndex(0);
    EXPECT_EQ(withName("Same"), first.get());
}

} // namespace
