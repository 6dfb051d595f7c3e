// The promise of a drag of files: the folder of a direct-save target's file URI (this host only,
// escapes decoded, nothing that climbs out), the answers "S", "F" and "E" given once, and the
// private folders of the list form (0700, those older than a day removed, nothing made or removed
// through a link or in a folder that is not the user's own).

#include "Client/Desktop/Sources/Models/UI/HVPromisedFiles.h"

#include "Client/Desktop/Sources/Models/UI/HVDraggingSource.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

namespace {

class RecordingPromiseSource : public HVDraggingSource {
public:
    uint64_t draggingSourceOperationMask(bool) override { return 1; }
    YSmartPtr<YArray> namesOfPromisedFilesDroppedAtDestination(const YString* folder) override
    {
        folders.push_back(folder->UTF8String());
        return refuse ? nullptr : YArray::arrayWithObject(YStr("a.txt").get());
    }
    std::vector<std::string> folders;
    bool refuse = false;
};

std::string thisHost()
{
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    return name;
}

} // namespace

TEST(HVPromisedFiles, TheFolderOfADirectSaveURI)
{
    struct Case {
        std::string uri;
        bool ok;
        std::string folder;
        bool otherHost;
    };
    const Case cases[] = {
        {"file:///home/ann/a.txt", true, "/home/ann", false},
        {"file://localhost/home/ann/a.txt", true, "/home/ann", false},
        {"file://" + thisHost() + "/home/ann/a.txt", true, "/home/ann", false},
        {"file:///home/ann/My%20Files/R%C3%A9sum%C3%A9.pdf", true, "/home/ann/My Files", false},
        {"file:///a.txt", true, "/", false},
        {"file://elsewhere.example/home/ann/a.txt", false, "", true},
        {"file:///home/ann/../../etc/passwd", false, "", false},
        {"file:///home/ann/%2E%2E/x", false, "", false},
        {"file:///home/ann/", false, "", false},
        {"file:///home/ann/..", false, "", false},
        {"file:///home/ann%00/a.txt", false, "", false},
        {"file:///home/ann/a%2", false, "", false},
        {"file:///home/ann/a%zz", false, "", false},
        {"http://host/a.txt", false, "", false},
        {"file://host-without-path", false, "", false},
        {"", false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        std::string folder;
        bool otherHost = true;
        EXPECT_EQ(HVPromisedFiles::folderOfFileURI(c.uri, &folder, &otherHost), c.ok);
        EXPECT_EQ(otherHost, c.otherHost);
        if (c.ok) EXPECT_EQ(folder, c.folder);
    }
    EXPECT_EQ(HVPromisedFiles::fileURIOfPath("/home/ann/My Files/R\u00e9sum\u00e9 #1%.pdf"),
              "file:///home/ann/My%20Files/R%C3%A9sum%C3%A9%20%231%25.pdf");
}

TEST(HVPromisedFiles, DirectSaveAsksTheSourceOnceAndAnswersItsOutcome)
{
    struct Case {
        const char* name;
        std::string uri;
        bool refuse;
        char answer;
        size_t asked;
    };
    const Case cases[] = {
        {"kept", "file:///tmp/drop/a.txt", false, 'S', 1},
        {"refused by the source", "file:///tmp/drop/a.txt", true, 'E', 1},
        {"another host", "file://elsewhere.example/tmp/a.txt", false, 'F', 0},
        {"no file URI", "ftp://x/a.txt", false, 'E', 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPromiseSource source;
        source.refuse = c.refuse;
        YSmartPtr<HVPromisedFiles> promise = YMake<HVPromisedFiles>(&source, YStr("a.txt").get());
        EXPECT_EQ(promise->directSave(c.uri), c.answer);
        EXPECT_EQ(promise->directSave("file:///somewhere/else/a.txt"), c.answer);
        EXPECT_EQ(source.folders.size(), c.asked);
        if (c.asked) EXPECT_EQ(source.folders[0], "/tmp/drop");
    }
    // Once the drag is over the source is not asked.
    RecordingPromiseSource source;
    YSmartPtr<HVPromisedFiles> late = YMake<HVPromisedFiles>(&source, YStr("a.txt").get());
    late->detach();
    EXPECT_EQ(late->directSave("file:///tmp/drop/a.txt"), 'E');
    EXPECT_TRUE(source.folders.empty());
}

TEST(HVPromisedFiles, PrivateFoldersArePrivateAndOldOnesGo)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::path(halvane::test::testHome()) / "promised" / "Dragged Files";
    fs::create_directories(root.parent_path());
    const std::string first = HVPromisedFiles::makePrivateFolder(root.string());
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(fs::status(root).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(first).permissions() & fs::perms::all, fs::perms::owner_all);
    fs::create_directories(fs::path(first) / "tree" / "inner");
    // Two days old: removed with what it holds at the next drag; a fresh one stays.
    struct utimbuf old {};
    old.actime = old.modtime = time(nullptr) - 2 * 24 * 60 * 60;
    ASSERT_EQ(utime(first.c_str(), &old), 0);
    const std::string second = HVPromisedFiles::makePrivateFolder(root.string());
    const std::string third = HVPromisedFiles::makePrivateFolder(root.string());
    EXPECT_FALSE(fs::exists(first));
    EXPECT_TRUE(fs::is_directory(second));
    EXPECT_TRUE(fs::is_directory(third));
    EXPECT_NE(second, third);
    EXPECT_EQ(HVPromisedFiles::makePrivateFolder(""), "");
    EXPECT_EQ(HVPromisedFiles::makePrivateFolder((root / "missing" / "deeper").string()), "");
}

// What was put in the dragged files' folder's place beforehand: a link to another user's folder
// holding old folders of its own, or that user's folder itself. Nothing is made there and none of
// its folders is removed; old entries of other names beside the program's own stay too.
TEST(HVPromisedFiles, APlantedLinkOrForeignFolderIsRefusedAndOnlyOwnFoldersGo)
{
    namespace fs = std::filesystem;
    const fs::path home = fs::path(halvane::test::testHome()) / "planted";
    const fs::path foreign = home / "other user";
    fs::create_directories(foreign / "drag-old");
    fs::create_directories(foreign / "their-folder");
    struct utimbuf old {};
    old.actime = old.modtime = time(nullptr) - 2 * 24 * 60 * 60;
    for (const char* name : {"drag-old", "their-folder"}) ASSERT_EQ(utime((foreign / name).c_str(), &old), 0);
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
        ASSERT_EQ(chmod(foreign.c_str(), 0700), 0);
    }
    const auto foreignEntries = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(foreign)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = foreignEntries();
    fs::create_directory_symlink(foreign, home / "Dragged Files");
    EXPECT_EQ(HVPromisedFiles::makePrivateFolder((home / "Dragged Files").string()), "");
    if (root) EXPECT_EQ(HVPromisedFiles::makePrivateFolder(foreign.string()), "");
    EXPECT_EQ(foreignEntries(), before);

    // In the user's own folder only the old folders of the program's names go.
    const fs::path own = home / "own" / "Dragged Files";
    fs::create_directories(own / "drag-stale");
    fs::create_directories(own / "kept-old");
    fs::permissions(own, fs::perms::owner_all);
    for (const char* name : {"drag-stale", "kept-old"}) ASSERT_EQ(utime((own / name).c_str(), &old), 0);
    EXPECT_FALSE(HVPromisedFiles::makePrivateFolder(own.string()).empty());
    EXPECT_FALSE(fs::exists(own / "drag-stale"));
    EXPECT_TRUE(fs::exists(own / "kept-old"));
}
