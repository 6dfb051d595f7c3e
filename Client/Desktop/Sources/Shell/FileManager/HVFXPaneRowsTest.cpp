// A pane's rows made only when asked for: an entry's row has the keys a listed row always had,
// is made once and kept, and keeps what was set on it when the rows are put in another order.

#include "Client/Desktop/Sources/Shell/FileManager/HVFXPaneRows.h"
#include "Engine/HVP/FT/HVPFTTestSupport.h"
#include "Engine/HVP/FT/HVPFileItemType.h"
#include "RizuDuvadudova/YNumber.h"

#include <gtest/gtest.h>

#include <string>

using hvpft_test::str;

namespace {

std::string utf8(const YString* text)
{
    return text ? text->UTF8String() : "<null>";
}

TEST(HVFXPaneRows, AnEntrysRowIsMadeOnTheFirstAskWithTheKeysOfAListedRow)
{
    struct Case {
        const char* name; // null: an entry without a name
        int64_t size;
        uint8_t type;
        bool isDir;
        const char* sizeString;
    } cases[] = {
        {"notes.txt", 2048, kHVPFileItemTypeRegular, false, "2.0 KB"},
        {"docs", 4096, kHVPFileItemTypeDirectory, true, ""},
        {"link", 12, kHVPFileItemTypeSymbolicLink, true, ""}, // a link to a folder is shown as one
        {"unknown", -1, kHVPFileItemTypeRegular, false, ""},
        {nullptr, 0, kHVPFileItemTypeRegular, false, "0.0 KB"},
    };
    YSmartPtr<HVFXPaneRows> rows = YMake<HVFXPaneRows>();
    // The temporary string lives until the end of this statement, and the slot takes its own
    // reference in addEntry.
    for (const Case& c : cases) rows->addEntry(c.name ? str(c.name).get() : nullptr, c.size, c.type, c.isDir);
    ASSERT_EQ(rows->count(), std::size(cases));
    for (uint64_t i = 0; i < rows->count(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name ? c.name : "no name");
        // This has to come before objectAtIndex, which makes the row. The three reads after it
        // therefore answer from the entry's stored facts.
        EXPECT_EQ(rows->madeRowAtIndex(i), nullptr);
        EXPECT_EQ(utf8(rows->nameAtIndex(i)), c.name ? c.name : "");
        EXPECT_EQ(rows->isDirAtIndex(i), c.isDir);
        EXPECT_EQ(rows->sizeAtIndex(i), c.size);

        YMutableDictionary* row = rows->objectAtIndex(i);
        ASSERT_NE(row, nullptr);
        // The same pointer from both calls shows that the first ask stored the dictionary and the
        // second did not build another.
        EXPECT_EQ(rows->madeRowAtIndex(i), row);
        EXPECT_EQ(rows->objectAtIndex(i), row);
        // The exact count proves that no further key, such as dirSize, is present before someone
        // sets it.
        EXPECT_EQ(row->count(), 5);
        EXPECT_EQ(utf8(row->stringForKey(str("name").get()).get()), c.name ? c.name : "");
        EXPECT_EQ(row->longLongForKey(str("type").get()), c.type);
        EXPECT_EQ(row->longLongForKey(str("size").get()), c.size);
        EXPECT_EQ(row->boolForKey(str("isDir").get()), c.isDir);
        EXPECT_EQ(utf8(row->stringForKey(str("sizeString").get()).get()), c.sizeString);
    }
}

TEST(HVFXPaneRows, ReorderedRowsAreTheSameRowsWithWhatWasSetOnThem)
{
    // The three slots cover the three states a row can be in: "a" stays an unmade entry, "b" is an
    // entry whose row gets made, and the share comes as a finished dictionary.
    YSmartPtr<HVFXPaneRows> rows = YMake<HVFXPaneRows>();
    rows->addEntry(str("a").get(), 1, kHVPFileItemTypeRegular, false);
    rows->addEntry(str("b").get(), -1, kHVPFileItemTypeDirectory, true);
    YSmartPtr<YMutableDictionary> share = YMutableDictionary::dictionary();
    share->setObjectForKey(str("Disk").get(), str("name").get());
    share->setObjectForKey(YNumber::numberTrue().get(), str("isDir").get());
    share->setObjectForKey(YNumber::numberWithLongLong(-1).get(), str("size").get());
    rows->addRow(share.get());
    // Asking for row 1 makes its dictionary, and dirSize is then set on that object. No slot field
    // holds dirSize, so the value survives a reorder only if the dictionary itself is carried
    // over.
    YMutableDictionary* b = rows->objectAtIndex(1);
    b->setObjectForKey(YNumber::numberWithLongLong(900).get(), str("dirSize").get());

    // Position 0 takes old row 2 (the share), position 1 keeps "b" and position 2 takes old row 0
    // ("a").
    YSmartPtr<HVFXPaneRows> reordered = rows->reordered({2, 1, 0});
    ASSERT_EQ(reordered->count(), 3u);
    EXPECT_EQ(reordered->madeRowAtIndex(0), share.get());
    EXPECT_EQ(reordered->madeRowAtIndex(1), b);
    EXPECT_EQ(reordered->madeRowAtIndex(2), nullptr);
    EXPECT_EQ(reordered->objectAtIndex(1)->longLongForKey(str("dirSize").get()), 900);
    // Both answers come from the share's dictionary, since addRow leaves the slot's own name empty
    // and its folder flag false.
    EXPECT_EQ(utf8(reordered->nameAtIndex(0)), "Disk");
    EXPECT_TRUE(reordered->isDirAtIndex(0));
    // This row was never made, so its name and size are read from the copied facts.
    EXPECT_EQ(utf8(reordered->nameAtIndex(2)), "a");
    EXPECT_EQ(reordered->sizeAtIndex(2), 1);
    // The rows it came from are left as they were.
    EXPECT_EQ(utf8(rows->nameAtIndex(0)), "a");
    // Reading the name on both objects has made no dictionary.
    EXPECT_EQ(rows->madeRowAtIndex(0), nullptr);
}

} // namespace
