// A file-manager pane over trees in the test's home through the local file manager: history,
// up and down, path items in the pane's separator, the selection kept by name, the row orders
// and showing hidden items.

#include "Client/Desktop/Sources/Shell/FileManager/HVFXPane.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFXControllerTestSupport.h"
#include "Engine/HVP/FT/HVPFTTestSupport.h"
#include "Engine/HVP/FT/HVPFileClientShare.h"
#include "Engine/HVP/FT/HVPFileDirEntry.h"
#include "Engine/HVP/FT/HVPFileManagerAsync.h"
#include "RizuDuvadudova/YFileManager.h"
#include "RizuDuvadudova/YNumber.h"
#include "Tests/Support/RunLoopPump.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using hvpft_test::folder;
using hvpft_test::str;
using hvpft_test::writeFile;

namespace {

std::string utf8(const YString* text)
{
    return text ? text->UTF8String() : "<null>";
}

// Stands in for the window and keeps what the pane reports, so a test can look at the latest
// selection with back() or compare the task count before and after a call.
class RecordingListener : public HVFXPaneListener {
public:
    void paneRowsChanged(HVFXPane*, const std::set<uint64_t>& selection, bool scroll) override
    {
        selections.push_back(selection);
        scrolls.push_back(scroll);
    }
    void paneControlsChanged(HVFXPane*) override { ++controlChanges; }
    void paneStartedTask(HVFXPane*, HVFXTask* task) override
    {
        ++tasks;
        // Holding a reference fulfils the listener's duty to keep a started task until it ends;
        // here tasks are kept as long as the listener itself.
        started.emplace_back(task);
    }

    std::vector<std::set<uint64_t>> selections;
    std::vector<bool> scrolls;
    int controlChanges = 0;
    int tasks = 0;
    std::vector<YSmartPtr<HVFXTask>> started;
};

class HVFXPaneTest : public ::testing::Test {
protected:
    // Builds a fresh tree for each test, in a folder named after the running test so that tests do
    // not see each other's files. It holds sub with deeper inside it, other, a five-byte b.txt and
    // the hidden file .hidden.
    void SetUp() override
    {
        manager_ = YMake<HVPFileManagerAsync>(YFileManager::defaultManager().get());
        root_ = folder("pane-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        for (const char* name : {"sub", "sub/deeper", "other"}) std::filesystem::create_directories(root_ + "/" + name);
        writeFile(root_ + "/b.txt", "12345");
        writeFile(root_ + "/.hidden", "x");
    }
    void TearDown() override { manager_->stop(); }

    // Makes a local pane that already shows two shares. The pane holds a plain pointer to
    // listener_, which is a fixture member and so outlives the panes that tests keep as locals.
    // The ordinary share is passed before the volume, so the displayed order has to come from the
    // pane's sort.
    YSmartPtr<HVFXPane> makePane(const char* separator = "/")
    {
        YSmartPtr<HVFXPane> pane = YMake<HVFXPane>(true, manager_.get(), str(separator).get(), &listener_);
        YSmartPtr<HVPFileClientShare> share = YMake<HVPFileClientShare>();
        share->path = str(root_);
        share->nativePath = str(root_);
        share->name = str("Root");
        share->flags = kHVFXShareReadable;
        YSmartPtr<HVPFileClientShare> volume = YMake<HVPFileClientShare>();
        volume->path = str("/");
        volume->nativePath = str("/");
        volume->name = str("Disk");
        volume->flags = kHVFXShareVolume | kHVFXShareReadable;
        YObject* list[] = {share.get(), volume.get()};
        pane->setShares(YArray::arrayWithObjects(list, 2).get());
        return pane;
    }
    // Waits (bounded) for the listing the call started.
    void settle(HVFXPane* pane)
    {
        // Listings finish on the run loop, so the rows and current folder may be read only after
        // this returns. A timeout is recorded as a failure but does not stop the test.
        EXPECT_TRUE(halvane::test::pumpUntil([&] { return !pane->busy; }));
    }
    static std::vector<std::string> names(HVFXPane* pane)
    {
        std::vector<std::string> out;
        // objectAtIndex makes the dictionary of each row it visits, so tests that count made rows
        // must read names through nameAtIndex instead.
        for (uint64_t i = 0; i < pane->rows->count(); ++i)
            out.push_back(utf8(YCastPtr<YDictionary>(pane->rows->objectAtIndex(i))->stringForKey(str("name").get()).get()));
        return out;
    }
    static uint64_t rowNamed(HVFXPane* pane, const std::string& name)
    {
        std::vector<std::string> all = names(pane);
        // A name that is not there gives the row count, one past the last valid index. Tests use
        // this to check presence, so the result must not be used as a row before the name is known
        // to exist.
        return static_cast<uint64_t>(std::find(all.begin(), all.end(), name) - all.begin());
    }

    YSmartPtr<HVPFileManagerAsync> manager_;
    RecordingListener listener_;
    std::string root_;
};

TEST_F(HVFXPaneTest, SharesListPutsVolumesFirstAndNamesTheOthersWithTheirPath)
{
    YSmartPtr<HVFXPane> pane = makePane();
    EXPECT_EQ(names(pane.get()), (std::vector<std::string>{"Disk", "Root (" + root_ + ")"}));
    EXPECT_FALSE(pane->isInFolder());
}

TEST_F(HVFXPaneTest, HomeAndBackWalkTheHistory)
{
    YSmartPtr<HVFXPane> pane = makePane();
    // Rows are looked up by the text displayed, and a share that is not a volume carries its path
    // in parentheses.
    pane->down(rowNamed(pane.get(), "Root (" + root_ + ")"));
    settle(pane.get());
    EXPECT_EQ(utf8(pane->currentFolder.get()), root_);
    pane->down(rowNamed(pane.get(), "sub"));
    settle(pane.get());
    EXPECT_EQ(utf8(pane->currentFolder.get()), root_ + "/sub");

    // Going home is a step in the history too. It now holds the shares list, the root and sub,
    // which the three calls to back() below undo in reverse order.
    pane->home();
    // The shares list is shown within the call, so there is nothing to settle here.
    EXPECT_FALSE(pane->isInFolder());
    pane->back();
    settle(pane.get());
    EXPECT_EQ(utf8(pane->currentFolder.get()), root_ + "/sub");
    pane->back();
    settle(pane.get());
    EXPECT_EQ(utf8(pane->currentFolder.get()), root_);
    pane->back();
    EXPECT_FALSE(pane->isInFolder());
    // Going back takes entries off without adding the place just left; otherwise the count would
    // not reach zero.
    EXPECT_EQ(pane->history->count(), 0u);
    pane->back(); // nothing left: nothing happens
    EXPECT_FALSE(pane->isInFolder());
}

TEST_F(HVFXPaneTest, UpSelectsTheFolderOrShareItCameFrom)
{
    YSmartPtr<HVFXPane> pane = makePane();
    pane->down(rowNamed(pane.get(), "Root (" + root_ + ")"));
    settle(pane.get());
    pane->down(rowNamed(pane.get(), "sub"));
    settle(pane.get());

    pane->up();
    settle(pane.get());
    EXPECT_EQ(utf8(pane->currentFolder.get()), root_);
    // The expected index is looked up after the new listing, because up() selects by path and the
    // row sits wherever the sort put it.
    EXPECT_EQ(listener_.selections.back(), std::set<uint64_t>{rowNamed(pane.get(), "sub")});

    // The root folder is the share's own path, so one more step up leads to the shares list and
    // not to the parent directory on disk. The share just left is the selected row.
    pane->up();
    EXPECT_FALSE(pane->isInFolder());
    EXPECT_EQ(listener_.selections.back(), std::set<uint64_t>{rowNamed(pane.get(), "Root (" + root_ + ")")});
}

TEST_F(HVFXPaneTest, PathItemsUseThePaneSeparatorAndLeadBackUp)
{
    // A separator other than the one used on disk shows which texts are converted: the items below
    // the share use backslashes, while the share's own text and currentFolder keep "/".
    YSmartPtr<HVFXPane> pane = makePane("\\");
    pane->down(rowNamed(pane.get(), "Root (" + root_ + ")"));
    settle(pane.get());
    pane->down(rowNamed(pane.get(), "sub"));
    settle(pane.get());
    pane->down(rowNamed(pane.get(), "deeper"));
    settle(pane.get());

    std::string backslashed = root_;
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    YSmartPtr<YArray> items = pane->pathItems();
    std::vector<std::string> texts;
    for (uint64_t i = 0; i < items->count(); ++i) texts.push_back(utf8(YCastPtr<YString>(items->objectAtIndex(i))));
    // The share's own path text, then the leading parts below it (those above are inside it).
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(texts[0], "All Shares");
    EXPECT_EQ(texts[1], root_);
    EXPECT_EQ(texts[texts.size() - 2], backslashed + "\\sub");
    EXPECT_EQ(texts.back(), backslashed + "\\sub\\deeper");

    // The last item is the folder shown now, so the one before it is its parent, sub. Choosing it
    // must list the real path with "/", not the displayed text.
    EXPECT_TRUE(pane->selectPathItem(texts.size() - 2));
    settle(pane.get());
    EXPECT_EQ(utf8(pane->currentFolder.get()), root_ + "/sub");
    EXPECT_FALSE(pane->selectPathItem(0));
}

TEST_F(HVFXPaneTest, ReloadKeepsTheSelectionByName)
{
    YSmartPtr<HVFXPane> pane = makePane();
    pane->down(rowNamed(pane.get(), "Root (" + root_ + ")"));
    settle(pane.get());
    // Before the reload b.txt is row 0. The new a.txt takes that place and pushes b.txt to row 1,
    // so a selection kept by index would end up on the wrong file.
    pane->setSelection({rowNamed(pane.get(), "b.txt")});
    writeFile(root_ + "/a.txt", "");
    ASSERT_TRUE(pane->reload());
    settle(pane.get());
    EXPECT_EQ(names(pane.get()), (std::vector<std::string>{"a.txt", "b.txt", "other", "sub"}));
    EXPECT_EQ(listener_.selections.back(), std::set<uint64_t>{1});
    // The single entry is the shares list, pushed when the pane went down into the root.
    EXPECT_EQ(pane->history->count(), 1u); // the reload pushed nothing
}

TEST_F(HVFXPaneTest, ShowingHiddenItemsRelistsFoldersOnly)
{
    YSmartPtr<HVFXPane> shares = makePane();
    // The count is taken after the pane exists, so only a task started by setShowHidden would
    // change it.
    int tasks = listener_.tasks;
    shares->setShowHidden(true);
    EXPECT_EQ(listener_.tasks, tasks);

    YSmartPtr<HVFXPane> pane = makePane();
    pane->down(rowNamed(pane.get(), "Root (" + root_ + ")"));
    settle(pane.get());
    // An index equal to the count means that .hidden is not among the rows; after the switch its
    // index has to be below the count.
    EXPECT_EQ(rowNamed(pane.get(), ".hidden"), pane->rows->count());
    pane->setShowHidden(true);
    settle(pane.get());
    EXPECT_LT(rowNamed(pane.get(), ".hidden"), pane->rows->count());
}

// Builds a folder row by hand. With dirSize left at -1 the key is absent, which differs from a
// known size of zero, and isSizeNotReady is likewise present only when asked for.
YSmartPtr<YMutableDictionary> row(const char* name, bool isDir, int64_t size, int64_t dirSize = -1, bool notReady = false)
{
    YSmartPtr<YMutableDictionary> out = YMutableDictionary::dictionary();
    out->setObjectForKey(str(name).get(), str("name").get());
    out->setObjectForKey(YNumber::numberWithBool(isDir).get(), str("isDir").get());
    out->setObjectForKey(YNumber::numberWithLongLong(size).get(), str("size").get());
    if (dirSize >= 0) out->setObjectForKey(YNumber::numberWithLongLong(dirSize).get(), str("dirSize").get());
    if (notReady) out->setObjectForKey(YNumber::numberTrue().get(), str("isSizeNotReady").get());
    return out;
}

// Direction applies only between rows of the same kind. A sized folder precedes a file both ways,
// while tiny (1) and sized (50) swap when descending. The 900 bytes of counting are ignored while
// its size is not ready, so it follows sized in both directions. It also follows Unknown both
// ways, although by name it would come first when ascending.
TEST(HVFXRowOrder, BySizeFoldersComeFirstAndCountingFoldersAfterSizedOnes)
{
    auto big = row("big", false, 100);
    auto small = row("small", false, 5);
    auto sized = row("sized", true, -1, 50);
    auto tiny = row("tiny", true, -1, 1);
    auto counting = row("counting", true, -1, 900, true);
    auto unknown = row("Unknown", true, -1);
    struct Case {
        const YDictionary* a;
        const YDictionary* b;
        bool ascending;
        bool before;
    } cases[] = {
        {sized.get(), small.get(), true, true},      {sized.get(), small.get(), false, true},
        {small.get(), big.get(), true, true},        {small.get(), big.get(), false, false},
        {tiny.get(), sized.get(), true, true},       {tiny.get(), sized.get(), false, false},
        {sized.get(), counting.get(), true, true},   {sized.get(), counting.get(), false, true},
        {unknown.get(), counting.get(), true, true}, {unknown.get(), counting.get(), false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HVFXFolderRowBefore(c.a, c.b, true, c.ascending), c.before)
            << utf8(c.a->stringForKey(str("name").get()).get()) << " / "
            << utf8(c.b->stringForKey(str("name").get()).get()) << " ascending " << c.ascending;
    }
    // By name: without regard to case, reversed when descending.
    EXPECT_TRUE(HVFXFolderRowBefore(big.get(), unknown.get(), false, true));
    EXPECT_FALSE(HVFXFolderRowBefore(big.get(), unknown.get(), false, false));
}

} // namespace

namespace {

TEST_F(HVFXPaneTest, RenamingToTheSameNameStartsNothingAndANewNameIsSelected)
{
    YSmartPtr<HVFXPane> pane = makePane();
    pane->down(rowNamed(pane.get(), "Root (" + root_ + ")"));
    settle(pane.get());
    int tasks = listener_.tasks;
    // Both refusals give a null task. The second name contains a separator, so it would move the
    // file out of the folder instead of renaming it there.
    EXPECT_FALSE(pane->renameRow(rowNamed(pane.get(), "b.txt"), str("b.txt").get()));
    EXPECT_FALSE(pane->renameRow(rowNamed(pane.get(), "b.txt"), str("../b.txt").get()));
    EXPECT_EQ(listener_.tasks, tasks);

    YSmartPtr<HVFXTask> task = pane->renameRow(rowNamed(pane.get(), "b.txt"), str("c.txt").get());
    ASSERT_TRUE(task);
    // A finished rename is not enough, because the rows show the new name only after a listing.
    // The row is looked up last, once the pane is idle.
    EXPECT_TRUE(halvane::test::pumpUntil(
        [&] { return task->isFinished && !pane->busy && rowNamed(pane.get(), "c.txt") < pane->rows->count(); }));
    EXPECT_TRUE(std::filesystem::exists(root_ + "/c.txt"));
    EXPECT_EQ(listener_.selections.back(), std::set<uint64_t>{rowNamed(pane.get(), "c.txt")});
}

// Exactly 1 MiB (1048576) gives no warning and one byte more does. 1073741823 is one byte short of
// 1 GiB, so it stays in MB and rounds up to 1024.0; 3221225472 is three times 1 GiB and is written
// with two decimals.
TEST(HVFXLargeTransferWarning, StartsAboveOneMebibyte)
{
    EXPECT_FALSE(HVFXLargeTransferWarning(1048576));
    EXPECT_EQ(utf8(HVFXLargeTransferWarning(1048577).get()), "This will transfer large amount of data (1.0 MB).");
    EXPECT_EQ(utf8(HVFXLargeTransferWarning(1073741823).get()),
              "This will transfer large amount of data (1024.0 MB).");
    EXPECT_EQ(utf8(HVFXLargeTransferWarning(3221225472ull).get()), "This will transfer large amount of data (3.00 GB).");
}

} // namespace

namespace {

// The names of a listing as the pane sorts them by name.
std::vector<std::string> nameOrder(const std::vector<std::string>& listed, uint8_t ascending)
{
    RecordingListener listener;
    // No file manager is needed, because setListing is given the entries directly and no folder
    // task runs.
    YSmartPtr<HVFXPane> pane = YMake<HVFXPane>(false, nullptr, str("/").get(), &listener);
    // The direction must be set before setListing, which sorts as it takes the entries. sortKey
    // keeps its default of 1, the name order.
    pane->sortAscending = ascending;
    pane->setListing(str("/f").get(), hvfx_test::fileEntries(listed, 1).get());
    std::vector<std::string> out;
    for (uint64_t i = 0; i < pane->rows->count(); ++i)
        out.push_back(utf8(YCastPtr<YDictionary>(pane->rows->objectAtIndex(i))->stringForKey(str("name").get()).get()));
    return out;
}

// Names that fold alike (case, a supplementary letter) or look alike in another normal form,
// listed out of order: a sort that is not stable, or that folds or normalises otherwise, moves
// some of them. Folding goes code point by code point ("\xC3\x9F" stays itself, a combining
// accent sorts after its letter), and equal names keep their listed order either way.
TEST(HVFXRowOrder, NamesEqualButForCaseOrNormalFormKeepTheirListedOrder)
{
    // Some literals are split before an "e" because a hex escape takes in every hex digit that
    // follows, and "\x9Fe" would be read as a single escape.
    const std::vector<std::string> listed = {
        "b", "\xC3\x89t\xC3\xA9", "A", "e\xCC\x81", "ss", "a", "\xC3\xA9", "B", "STRASSE", "E\xCC\x81",
        "stra\xC3\x9F" "e", "\xC3\x9F", "SS", "\xC3\xA9t\xC3\xA9", "\xC3\x89", "\xF0\x90\x90\x80", "file10",
        "File2", "\xF0\x90\x90\xA8", "FILE10", "e", "Stra\xC3\x9F" "e", "",
    };
    // Digits compare one character at a time, so "file10" precedes "File2". The sharp s is not
    // expanded to "ss", which puts "STRASSE" before both spellings that contain it.
    const std::vector<std::string> ascending = {
        "", "A", "a", "b", "B", "e", "e\xCC\x81", "E\xCC\x81", "file10", "FILE10", "File2", "ss", "SS",
        "STRASSE", "stra\xC3\x9F" "e", "Stra\xC3\x9F" "e", "\xC3\x9F", "\xC3\xA9", "\xC3\x89",
        "\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9", "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8",
    };
    // This is not the ascending list reversed. "A" was listed before "a" and stays before it here
    // as well, so equal names must compare as not before each other in both directions.
    const std::vector<std::string> descending = {
        "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", "\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9", "\xC3\xA9", "\xC3\x89",
        "\xC3\x9F", "stra\xC3\x9F" "e", "Stra\xC3\x9F" "e", "STRASSE", "ss", "SS", "File2", "file10", "FILE10",
        "e\xCC\x81", "E\xCC\x81", "e", "b", "B", "A", "a", "",
    };
    EXPECT_EQ(nameOrder(listed, 1), ascending);
    EXPECT_EQ(nameOrder(listed, 0), descending);
}

} // namespace

namespace {

uint64_t madeRows(const HVFXPane* pane)
{
    uint64_t made = 0;
    // madeRowAtIndex only looks, so counting does not alter the count. Each comparison adds 1 for
    // a made row and 0 for one that is not.
    for (uint64_t i = 0; i < pane->rows->count(); ++i) made += pane->rows->madeRowAtIndex(i) != nullptr;
    return made;
}

// Taking a listing, choosing the selection by name or path and sorting make no row's dictionary:
// only the rows something asks for are made. Sizes set on made rows order them when the pane
// sorts by size, as the controller's folder sizes do.
TEST(HVFXPaneListing, MakesOnlyTheRowsAskedForAndSortsBySizesSetOnThem)
{
    RecordingListener listener;
    YSmartPtr<HVFXPane> pane = YMake<HVFXPane>(false, nullptr, str("/").get(), &listener);
    YSmartPtr<YMutableArray> entries = hvfx_test::fileEntries({"d.txt", "c", "b", "a"}, 10);
    // Entry 0, d.txt, stays a file; c, b and a become folders.
    for (uint64_t i = 1; i < entries->count(); ++i)
        YCastPtr<HVPFileDirEntry>(entries->objectAtIndex(i))->type = kHVPFileItemTypeDirectory;
    // Sorted by name the rows are a, b, c, d.txt, so the saved name "b" is row 1.
    pane->savedSelection = YArray::arrayWithObject(str("b").get());
    pane->setListing(str("/f").get(), entries.get());
    EXPECT_EQ(listener.selections.back(), std::set<uint64_t>{1});
    // The path takes precedence over the saved names, so row 2 is selected and not "b" again.
    pane->selectAfterPath = str("/f/c");
    pane->setListing(str("/f").get(), entries.get());
    EXPECT_EQ(listener.selections.back(), std::set<uint64_t>{2});
    EXPECT_EQ(utf8(pane->rowPath(3).get()), "/f/d.txt");
    pane->setSelection({2, 3});
    // Rows 2 and 3 are c and d.txt. Both entries have a size of 10, but only the file's is added.
    EXPECT_EQ(pane->selectedFileBytes(), 10u);
    EXPECT_FALSE(pane->isSelectionOneFolder());
    // This check has to precede setSize, whose calls to objectAtIndex make rows.
    EXPECT_EQ(madeRows(pane.get()), 0u);

    auto setSize = [&](uint64_t row, int64_t bytes) {
        pane->rows->objectAtIndex(row)->setObjectForKey(YNumber::numberWithLongLong(bytes).get(),
                                                         str("dirSize").get());
    };
    setSize(0, 50); // a
    setSize(2, 5);  // c
    // Key 0 sorts by size. Among the folders c (5) comes before a (50), b has no size and follows
    // them, and the file d.txt is last although b's size is unknown.
    pane->setSort(0, 1);
    std::vector<std::string> order;
    // The names are read without making rows, so the count below still shows only the two that
    // setSize made.
    for (uint64_t i = 0; i < pane->rows->count(); ++i) order.push_back(utf8(pane->rows->nameAtIndex(i)));
    EXPECT_EQ(order, (std::vector<std::string>{"c", "a", "b", "d.txt"}));
    EXPECT_EQ(madeRows(pane.get()), 2u);
    // c moved from row 2 to row 0 and brought its dictionary with it.
    EXPECT_EQ(pane->rows->madeRowAtIndex(0)->longLongForKey(str("dirSize").get()), 5);
}

// A row has the path its folder and name make, in the root folder too; a path that only ends
// with the row's name is another row's.
TEST(HVFXPaneListing, ARowHasThePathItsFolderAndNameMake)
{
    RecordingListener listener;
    YSmartPtr<HVFXPane> pane = YMake<HVFXPane>(false, nullptr, str("/").get(), &listener);
    // With no listing taken there is neither a folder nor a row 0, and the answer is false instead
    // of a read out of range.
    EXPECT_FALSE(pane->rowHasPath(0, str("/a").get())); // no rows yet
    // After sorting, "a" is row 0 and "ba" is row 1, although "ba" is listed first. "/f/ba" ends
    // in "a" but belongs to row 1, and "/fa" lacks the separator after the folder. In the root
    // folder the path is "/a", with no second slash.
    struct Case {
        const char* folder;
        const char* path;
        bool a;
        bool ba;
    } cases[] = {
        {"/f", "/f/a", true, false}, {"/f", "/f/ba", false, true}, {"/f", "/fa", false, false},
        {"/f", "/g/a", false, false}, {"/", "/a", true, false},    {"/", "//a", false, false},
    };
    for (const Case& c : cases) {
        pane->setListing(str(c.folder).get(), hvfx_test::fileEntries({"ba", "a"}, 1).get());
        SCOPED_TRACE(std::string(c.folder) + " " + c.path);
        EXPECT_EQ(pane->rowHasPath(0, str(c.path).get()), c.a);
        EXPECT_EQ(pane->rowHasPath(1, str(c.path).get()), c.ba);
        // Index 2 equals the row count, so this checks the first index past the end.
        EXPECT_FALSE(pane->rowHasPath(2, str(c.path).get()));
    }
    EXPECT_EQ(madeRows(pane.get()), 0u);
}

} // namespace
