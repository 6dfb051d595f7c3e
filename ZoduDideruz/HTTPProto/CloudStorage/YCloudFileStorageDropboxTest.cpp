// Folder synchronisation against the fake cloud service's files API: the initial sync, every
// case of reconciling a cloud entry with the local item, recorded local changes and their order,
// a second device's changes arriving through the long poll, the service's back-off and the
// restart after failures on the test clock, a storage torn down mid-upload, and the Dropbox form.

#include "ZoduDideruz/HTTPProto/CloudStorage/CloudStorageTestSupport.h"
#include "ZoduDideruz/HTTPProto/CloudStorage/YCloudFileStorageDropbox.h"

#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/AppServices/YFileReplacement.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/FakeClock.h"

#include "RizuDuvadudova/YMutableDictionary.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

using namespace halvane::test;
using namespace halvane::test::gs;
using namespace halvane::test::cloud;
namespace fs = std::filesystem;

// The calls to LogCapture::contains() below pass this tag together with the debug level, so a
// storage line logged under another tag or level does not count as a match.
constexpr const char* kStorageTag = "YCloudFileStorageDropbox";

// What one storage reported, in order.
class StorageEvents : public YObject {
public:
    // Binding comes before the test enables the storage, so the events of its very first sync are
    // recorded too. The four signals share one list, which keeps their order relative to each
    // other.
    void bind(YCloudFileStorage* storage)
    {
        storage->fileAdded.addSynchronous(this, &StorageEvents::added);
        storage->fileUpdated.addSynchronous(this, &StorageEvents::updated);
        storage->fileRemoved.addSynchronous(this, &StorageEvents::removed);
        storage->error.addSynchronous(this, &StorageEvents::failed);
    }
    void added(YCloudFileStorage*, YString* path) { events.push_back("added " + utf8(path)); }
    void updated(YCloudFileStorage*, YString* path) { events.push_back("updated " + utf8(path)); }
    void removed(YCloudFileStorage*, YString* path) { events.push_back("removed " + utf8(path)); }
    // The code and the text form one string: code -1 with the text "Authentication error" becomes
    // "error -1 Authentication error", which is what the Dropbox test waits for.
    void failed(YCloudFileStorage*, int32_t code, YString* text)
    {
        events.push_back("error " + std::to_string(code) + " " + utf8(text));
    }
    // Compares whole strings and ignores position and number. An event left over from an earlier
    // step satisfies it as well, so a test that waits several times on one path needs a different
    // kind of event each time.
    bool saw(const std::string& event) const { return std::find(events.begin(), events.end(), event) != events.end(); }
    std::vector<std::string> events;
};

// A logged-in session on the fake service, a local folder and storages made on it, each with
// a recorder of its events.
class CloudStorageLive : public StorageSessionTest {
protected:
    void SetUp() override
    {
        StorageSessionTest::SetUp();
        // A skip or a fatal failure in the base only leaves the base's own SetUp, so it has to be
        // tested again here before top_ is used. folder_ is merely a path at this point; nothing
        // is created on disk.
        if (IsSkipped() || HasFatalFailure()) return;
        folder_ = top_ / "local";
    }
    void storageMade(YCloudFileStorageDropbox* storage) override
    {
        YSmartPtr<StorageEvents> events = YMake<StorageEvents>();
        events->bind(storage);
        // Recorders are appended as storages are made, so eventsOf(0) belongs to the first storage
        // of the test and eventsOf(1) to the second.
        events_.push_back(events);
    }
    StorageEvents& eventsOf(size_t index) { return *events_.at(index); }
    // The storage requests the service saw, as "request path", in order.
    std::vector<std::string> storageRequests(const std::string& only = "") const
    {
        std::vector<std::string> seen;
        for (const Recorded& request : service_->requests()) {
            const std::string name = request.text("name");
            // The rfind at position 0 is a prefix test and drops requests of other groups, such as
            // "dropbox/upload". The filter compares the full name, so "list_folder" does not also
            // pick up "storage/list_folder/longpoll".
            if (name.rfind("storage/", 0) != 0 || (!only.empty() && name != "storage/" + only)) continue;
            // Cuts off the 8 characters of "storage/": a request "storage/upload" for "/a.txt" is
            // listed as "upload /a.txt".
            seen.push_back(name.substr(8) + " " + request.bodyText("path"));
        }
        return seen;
    }
    // Has to run before makeStorage, because a storage already holds the recorded changes when it
    // is handed out, before it is enabled. The order of the arguments is kept in the lists, and
    // the order of sending depends on it.
    void writeState(const std::vector<const char*>& modified, const std::vector<const char*>& deleted)
    {
        YSmartPtr<YDropboxLocalState> state = YMake<YDropboxLocalState>();
        for (const char* path : modified) YDropboxLocalState::addPath(state->modified(), str(path));
        for (const char* path : deleted) YDropboxLocalState::addPath(state->deleted(), str(path));
        YSmartPtr<YData> data = state->exportData();
        writeLocal(folder_ / kYCloudFileStorageDropboxStateFile,
                   std::string(static_cast<const char*>(data->bytes()), data->length()));
    }
    // The state file's lists as plistlib reads them.
    std::string stateFile() const
    {
        // The file is read from disk and parsed outside the storage's own code, so the check
        // covers what was really saved. Two empty lists print as "[] []", one waiting change as
        // "['held.txt'] []".
        const std::string bytes = readLocal(folder_ / kYCloudFileStorageDropboxStateFile);
        return trimmed(runPython("import plistlib, sys\nroot = plistlib.load(open(sys.argv[1], \"rb\"))\n"
                                 "print(root[\"modified\"], root[\"deleted\"])\n",
                                 std::vector<uint8_t>(bytes.begin(), bytes.end())));
    }

    fs::path folder_;
    std::vector<YSmartPtr<StorageEvents>> events_;
};

TEST_F(CloudStorageLive, WaitsForTheSessionThenSendsWhatIsOnlyLocalAndLongPolls)
{
    // 4194307 bytes: the Dropbox content hash works on blocks of 4 MiB, so this file has one full
    // block and a second one of only 3 bytes. Together with the empty file it covers the edges of
    // the hash.
    const std::string big(4194304 + 3, 'b');
    writeLocal(folder_ / "notes.txt", "hello");
    writeLocal(folder_ / "empty.txt", "");
    writeLocal(folder_ / "big.bin", big);
    writeLocal(folder_ / "Sub" / "deep.txt", "deep");
    fs::create_directories(folder_ / "EmptyDir");
    // This name and the next must never reach the cloud. The second has the form of the storage's
    // temporary files, as a download cut off halfway would leave it behind.
    writeLocal(folder_ / ".DS_Store", "finder");
    writeLocal(folder_ / ".hvcloudsync.Ab12Cd", "half a file");
    YCloudFileStorageDropbox* storage = makeStorage(folder_, session_);
    EXPECT_EQ(storage->syncState(), kYCloudFileStorageSyncOff);
    // Enabling without a session succeeds and only changes the state; no request may go out until
    // the login below starts the sync by itself.
    EXPECT_EQ(storage->setEnabled(true, nullptr), 0);
    EXPECT_EQ(storage->syncState(), kYCloudFileStorageSyncWaitingForSession);
    EXPECT_TRUE(storageRequests().empty());

    // The capture starts before the login because the address is logged while the storage sets
    // itself up from the session.
    LogCapture log;
    ASSERT_TRUE(logIn(session_));
    ASSERT_TRUE(inStep(storage));
    EXPECT_TRUE(log.contains(kStorageTag, kYLogLevelDebug, "primary url: " + service_->url()));
    EXPECT_TRUE(log.contains(kStorageTag, kYLogLevelDebug, "initial sync, checking for new files/folders"));
    std::vector<Recorded> listings = service_->requests("storage/list_folder", 1);
    ASSERT_EQ(listings.size(), 1u);
    // In the files API the empty path is the root. With both flags set, one listing carries the
    // whole tree and the deleted entries, which the storage needs to remove local files that are
    // gone from the cloud.
    EXPECT_EQ(listings[0].bodyText("path"), "");
    EXPECT_TRUE(listings[0].body()->boolForKey(str("recursive")));
    EXPECT_TRUE(listings[0].body()->boolForKey(str("include_deleted")));
    EXPECT_EQ(tree("notes.txt"), "hello");
    EXPECT_TRUE(inTree("empty.txt"));
    EXPECT_EQ(tree("empty.txt"), "");
    EXPECT_EQ(tree("big.bin"), big);
    EXPECT_EQ(tree("Sub/deep.txt"), "deep");
    EXPECT_TRUE(fs::is_directory(fs::path(service_->folder()) / "tree" / "EmptyDir"));
    for (const char* skipped : {".DS_Store", ".hvcloudsync.Ab12Cd", kYCloudFileStorageDropboxStateFile})
        EXPECT_FALSE(inTree(skipped)) << skipped;
    std::vector<Recorded> polls = service_->requests("storage/list_folder/longpoll", 1);
    ASSERT_EQ(polls.size(), 1u);
    EXPECT_FALSE(polls[0].bodyText("cursor").empty());
    // The long poll goes out without a token; the cursor in its body says which listing it
    // continues.
    EXPECT_FALSE(polls[0].header("Authorization"));

    // A restart finds every file's hash equal to the service's (the empty one and the one of
    // three blocks too): nothing goes either way.
    const size_t uploads = storageRequests("upload").size();
    // Switching off and on is a full restart with a new scan and listing. The upload count was
    // taken before it, so any file whose hash came out different would show as an extra upload.
    storage->setEnabled(false, nullptr);
    EXPECT_EQ(storage->syncState(), kYCloudFileStorageSyncOff);
    storage->setEnabled(true, nullptr);
    ASSERT_TRUE(inStep(storage));
    EXPECT_EQ(storageRequests("upload").size(), uploads);
    EXPECT_TRUE(storageRequests("download").empty());
    // The list covers both syncs, so each folder appearing once means that the restart did not
    // create it again.
    EXPECT_EQ(storageRequests("create_folder"), (std::vector<std::string>{"create_folder /EmptyDir", "create_folder /Sub"}));
    EXPECT_TRUE(eventsOf(0).events.empty());
}

TEST_F(CloudStorageLive, ReconcilesEachCloudEntryWithTheLocalItem)
{
    HVGSConnection* other = otherSession();
    const std::string v1 = "version 1", v2 = "version 2 (local)";
    // Uploading and then deleting leaves a deleted entry in the listing. Only gone.txt also gets a
    // local file below, so it must be removed locally, while never.txt has nothing to act on.
    for (const char* path : {"/gone.txt", "/never.txt"}) {
        cloud(other, "upload", path, &v1);
        cloud(other, "delete", path);
    }
    for (const char* path : {"/F1", "/F2", "/F3"}) cloud(other, "create_folder", path);
    for (const char* path : {"/skip.txt", "/new.txt", "/D1", "/mine.txt", "/theirs.txt"}) cloud(other, "upload", path, &v1);
    cloud(other, "upload", "/same.txt", &v2);
    // Entries whose paths lead out of the folder or onto the folder itself. From top_/local,
    // "../x" is top_/x and "/a/../../local" is top_/local again, so acting on them would overwrite
    // a neighbour or delete the whole sync folder.
    service_->script("{\"extra_entries\": [{\".tag\": \"file\", \"path_display\": \"../x\", \"content_hash\": \"00\"},"
                     " {\".tag\": \"deleted\", \"path_display\": \"/a/../../local\"},"
                     " {\".tag\": \"deleted\", \"path_display\": \"/.\"}]}");

    writeLocal(folder_ / "gone.txt", "stale");
    writeLocal(folder_ / "F1", "a file where the cloud has a folder");
    fs::create_directories(folder_ / "F2");
    fs::create_directories(folder_ / "D1" / "inner");
    writeLocal(folder_ / "same.txt", v2);
    writeLocal(folder_ / "mine.txt", v2);
    writeLocal(folder_ / "theirs.txt", v2);
    // Two differing files get opposite results only through this record: mine.txt is listed as
    // modified and keeps the local bytes, theirs.txt is not and is downloaded. skip.txt has no
    // local file, and its recorded deletion keeps it from being downloaded like new.txt.
    writeState({"mine.txt"}, {"skip.txt"});
    // Stands exactly where the entry "../x" would lead, so its unchanged content later proves that
    // the entry was refused.
    writeLocal(top_ / "x", "outside");

    ASSERT_TRUE(logIn(session_));
    LogCapture log;
    YCloudFileStorageDropbox* storage = makeStorage(folder_, session_);
    storage->setEnabled(true, nullptr);
    ASSERT_TRUE(inStep(storage));

    const char* lines[] = {
        "file or dir exists gone.txt, but deleted in cloud, removing",
        "existing file, but dir on cloud F1, removing file & creating dir",
        "directory on cloud F3, creating",
        "file on skip.txt cloud, deleted locally, ignoring, will be sync later",
        "file on new.txt cloud, no local, scheduling download",
        "existing dir D1, but file on cloud, removing dir & downloading file",
        "existing file mine.txt, hash does not match, modified locally, will be sync later",
        "existing file theirs.txt, hash does not match, downloading from cloud",
        "entry outside the folder ../x, skipped",
        "entry outside the folder /a/../../local, skipped",
    };
    for (const char* line : lines) EXPECT_TRUE(log.contains(kStorageTag, kYLogLevelDebug, line)) << line;
    // Where cloud and folder already agree, nothing may be logged. The lines put a space before
    // the path, so the name is searched with one in front, through the records of every tag.
    for (const char* quiet : {"never.txt", "F2", "same.txt"})
        for (const LogRecord& record : log.records())
            EXPECT_EQ(record.message.find(std::string(" ") + quiet), std::string::npos) << record.message;

    EXPECT_FALSE(fs::exists(folder_ / "gone.txt"));
    EXPECT_FALSE(fs::exists(folder_ / "never.txt"));
    EXPECT_TRUE(fs::is_directory(folder_ / "F1"));
    EXPECT_TRUE(fs::is_directory(folder_ / "F2"));
    EXPECT_TRUE(fs::is_directory(folder_ / "F3"));
    EXPECT_FALSE(fs::exists(folder_ / "skip.txt"));
    EXPECT_EQ(readLocal(folder_ / "new.txt"), v1);
    EXPECT_EQ(readLocal(folder_ / "D1"), v1);
    EXPECT_EQ(readLocal(folder_ / "theirs.txt"), v1);
    EXPECT_EQ(readLocal(folder_ / "same.txt"), v2);
    // The local version wins where it was recorded; the local deletion reaches the cloud.
    EXPECT_EQ(readLocal(folder_ / "mine.txt"), v2);
    EXPECT_EQ(tree("mine.txt"), v2);
    EXPECT_FALSE(inTree("skip.txt"));
    EXPECT_EQ(readLocal(top_ / "x"), "outside");
    EXPECT_TRUE(fs::is_directory(folder_));
    std::vector<std::string> downloads = storageRequests("download");
    // Sorted because the order of the downloads is not part of this check. Their number is:
    // mine.txt, same.txt and skip.txt must not be fetched at all.
    std::sort(downloads.begin(), downloads.end());
    EXPECT_EQ(downloads, (std::vector<std::string>{"download /D1", "download /new.txt", "download /theirs.txt"}));
    std::vector<std::string> events = eventsOf(0).events;
    std::sort(events.begin(), events.end());
    // Only files raise events. Replacing the file F1 by a folder and creating F3 report nothing,
    // and D1 counts as added although a folder stood at its path before.
    EXPECT_EQ(events, (std::vector<std::string>{"added D1", "added new.txt", "removed gone.txt", "updated theirs.txt"}));
    EXPECT_EQ(stateFile(), "[] []");
}

TEST_F(CloudStorageLive, RecordedChangesGoOutOneAtATimeDeletionsFirstInRecordedOrder)
{
    HVGSConnection* other = otherSession();
    const std::string old = "old";
    for (const char* path : {"/a.txt", "/b.txt", "/c.txt", "/d.txt"}) cloud(other, "upload", path, &old);
    writeLocal(folder_ / "a.txt", "new a");
    writeLocal(folder_ / "b.txt", "new b");
    // Both lists are in reverse alphabetical order on purpose, so sending in recorded order cannot
    // be confused with sending in sorted order.
    writeState({"b.txt", "a.txt"}, {"d.txt", "c.txt"});
    ASSERT_TRUE(logIn(session_));
    // The uploads made through the other session are in the same request list. Starting from this
    // index leaves only what the storage sent.
    const size_t setUp = storageRequests().size();
    YCloudFileStorageDropbox* storage = makeStorage(folder_, session_);
    storage->setEnabled(true, nullptr);
    ASSERT_TRUE(inStep(storage));
    std::vector<std::string> changes;
    const std::vector<std::string> requests = storageRequests();
    for (size_t i = setUp; i < requests.size(); ++i)
        if (const std::string& request = requests[i]; request.rfind("upload", 0) == 0 || request.rfind("delete", 0) == 0) changes.push_back(request);
    EXPECT_EQ(changes, (std::vector<std::string>{"delete /d.txt", "delete /c.txt", "upload /b.txt", "upload /a.txt"}));
    EXPECT_EQ(tree("a.txt"), "new a");
    EXPECT_EQ(tree("b.txt"), "new b");
    EXPECT_FALSE(inTree("c.txt"));
    EXPECT_EQ(stateFile(), "[] []");
}

TEST_F(CloudStorageLive, LocalWritesAndRemovalsAreRecordedAndSent)
{
    ASSERT_TRUE(logIn(session_));
    writeLocal(folder_ / "kept.txt", "kept");
    YCloudFileStorageDropbox* storage = makeStorage(folder_, session_);
    storage->setEnabled(true, nullptr);
    ASSERT_TRUE(inStep(storage));
    const size_t before = storageRequests("upload").size();

    LogCapture log;
    // Storing the bytes a file already has returns success but records no change, so nothing is
    // uploaded for it.
    EXPECT_EQ(storage->storeData(bytesOf("kept"), str("kept.txt")), 0);
    EXPECT_TRUE(log.contains(kStorageTag, kYLogLevelDebug, "The same file, not actually saving"));
    EXPECT_EQ(storage->localState()->modified()->count(), 0u);

    // A decomposed name goes out precomposed.
    EXPECT_EQ(storage->storeData(bytesOf("accent"), str("Cafe\xCC\x81.txt")), 0);
    ASSERT_TRUE(pumpUntil([&] { return storageRequests("upload").size() == before + 1; }, kBound));
    EXPECT_EQ(storageRequests("upload").back(), "upload /Caf\xC3\xA9.txt");
    ASSERT_TRUE(inStep(storage));
    EXPECT_EQ(tree("Caf\xC3\xA9.txt"), "accent");

    EXPECT_EQ(storage->storeData(bytesOf("in a folder"), str("Sub/new.txt")), 0);
    EXPECT_EQ(storage->removeItem(str("kept.txt")), 0);
    ASSERT_TRUE(pumpUntil([&] { return !inTree("kept.txt") && tree("Sub/new.txt") == "in a folder"; }, kBound));
    ASSERT_TRUE(inStep(storage));
    // Removing what does not exist returns an error and must not leave a deletion in the record,
    // or it would be sent to the cloud.
    EXPECT_EQ(storage->removeItem(str("missing.txt")), -506);
    EXPECT_EQ(storage->localState()->deleted()->count(), 0u);

    // Reading through the storage; the state file is no entry of the folder.
    ASSERT_TRUE(storage->contentsOfFile(str("Sub/new.txt")));
    // This path ends at the very file that was just read, yet it is refused because it passes
    // through "..": the route counts, not only where it ends.
    EXPECT_FALSE(storage->contentsOfFile(str("../local/Sub/new.txt")));
    YSmartPtr<YArray> names = storage->contentsOfDirectory(str(""));
    EXPECT_FALSE(names->containsObject(str(kYCloudFileStorageDropboxStateFile)));
    EXPECT_TRUE(names->containsObject(str("Sub")));
    // "/" and "." are the folder itself too (the keychain's and the server list's listings).
    EXPECT_TRUE(storage->contentsOfDirectory(str("/"))->isEqual(names));
    EXPECT_TRUE(storage->contentsOfDirectory(str("."))->isEqual(names));
    EXPECT_TRUE(storage->contentsOfDirectory(str("Sub"))->containsObject(str("new.txt")));
    EXPECT_EQ(storage->storeData(bytesOf("escape"), str("../escape.txt")), kYResultInvalidArguments);
    EXPECT_FALSE(fs::exists(top_ / "escape.txt"));

    // A write that fails keeps the old file and records nothing.
    YFileReplacement::setWriteFunctionForTesting([](int, const void*, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    });
    EXPECT_LT(storage->storeData(bytesOf("never stored"), str("Sub/new.txt")), 0);
    YFileReplacement::setWriteFunctionForTesting(nullptr);
    EXPECT_TRUE(log.contains(kStorageTag, kYLogLevelDebug, "failed to create file at Sub/new.txt"));
    EXPECT_EQ(readLocal(folder_ / "Sub" / "new.txt"), "in a folder");
    EXPECT_EQ(storage->localState()->modified()->count(), 0u);
    // Local writes raise no events.
    EXPECT_TRUE(eventsOf(0).events.empty());
}

TEST_F(CloudStorageLive, AnotherDevicesChangesArriveThroughTheLongPoll)
{
    ASSERT_TRUE(logIn(session_));
    YCloudFileStorageDropbox* first = makeStorage(folder_, session_);
    first->setEnabled(true, nullptr);
    ASSERT_TRUE(inStep(first));
    YCloudFileStorageDropbox* second = makeStorage(top_ / "second", otherSession());
    second->setEnabled(true, nullptr);
    // Both storages must be in step before the first change. Otherwise the file could arrive with
    // the first storage's initial listing and the long poll would not be tested.
    ASSERT_TRUE(inStep(second));

    ASSERT_EQ(second->storeData(bytesOf("one"), str("Shared/list.txt")), 0);
    ASSERT_TRUE(pumpUntil([&] { return eventsOf(0).saw("added Shared/list.txt"); }, kBound));
    // Read directly after the event was seen: the new content has to be in place by the time a
    // listener hears of it.
    EXPECT_EQ(readLocal(folder_ / "Shared" / "list.txt"), "one");
    ASSERT_EQ(second->storeData(bytesOf("two"), str("Shared/list.txt")), 0);
    ASSERT_TRUE(pumpUntil([&] { return eventsOf(0).saw("updated Shared/list.txt"); }, kBound));
    EXPECT_EQ(readLocal(folder_ / "Shared" / "list.txt"), "two");
    ASSERT_EQ(second->removeItem(str("Shared/list.txt")), 0);
    ASSERT_TRUE(pumpUntil([&] { return eventsOf(0).saw("removed Shared/list.txt"); }, kBound));
    EXPECT_FALSE(fs::exists(folder_ / "Shared" / "list.txt"));
    EXPECT_TRUE(inStep(first));
    // The device that made the changes heard nothing of them.
    EXPECT_TRUE(eventsOf(1).events.empty());
}

TEST_F(CloudStorageLive, TornDownMidUploadTheNextStorageSendsTheChange)
{
    ASSERT_TRUE(logIn(session_));
    YCloudFileStorageDropbox* storage = makeStorage(folder_, session_);
    storage->setEnabled(true, nullptr);
    ASSERT_TRUE(inStep(storage));
    // The stalled upload keeps the change in flight. It must still be in the state file on disk,
    // since that is all the next storage has to go on once this one is destroyed.
    service_->script("{\"faults\": {\"upload\": [\"stall\"]}}");
    ASSERT_EQ(storage->storeData(bytesOf("held back"), str("held.txt")), 0);
    ASSERT_EQ(service_->requests("storage/upload", 1).size(), 1u);
    ASSERT_TRUE(pumpUntil([&] { return stateFile() == "['held.txt'] []"; }, kBound));
    storages_.clear();
    EXPECT_EQ(stateFile(), "['held.txt'] []");

    service_->script("{}");
    YCloudFileStorageDropbox* next = makeStorage(folder_, session_);
    // Checked before setEnabled: the change comes from the state file, not from comparing the
    // folder with the cloud.
    EXPECT_EQ(utf8(next->localState()->modified()->stringAtIndex(0)), "held.txt");
    next->setEnabled(true, nullptr);
    ASSERT_TRUE(inStep(next));
    EXPECT_EQ(tree("held.txt"), "held back");
    EXPECT_EQ(stateFile(), "[] []");
}

TEST_F(CloudStorageLive, DropboxFormUsesTheTokenAndStopsOnAuthenticationErrors)
{
    DropboxTestNames names;
    YSmartPtr<YAppSettings> settings = YAppSettings::sharedSettings();
    ASSERT_TRUE(settings);
    // The %s is filled in below with the name of each of the three hosts; all three use the same
    // port of the fake service.
    const std::string host = "http://%s.dropbox.test:" + std::to_string(service_->plainPort());
    for (const auto& [key, name] : {std::pair{kYCloudFileStorageDropboxAPIHostKey, "api"},
                                    std::pair{kYCloudFileStorageDropboxNotifyHostKey, "notify"},
                                    std::pair{kYCloudFileStorageDropboxContentHostKey, "content"}})
        settings->setObjectForKey(YString::stringWithFormat(host.c_str(), name), str(key));
    ASSERT_TRUE(logIn(session_));
    writeLocal(folder_ / "d.txt", "dropbox");
    YCloudFileStorageDropbox* storage = makeStorage(folder_, session_, kYCloudFileStorageServerDropbox);
    storage->setEnabled(true, str("dropbox-token"));
    ASSERT_TRUE(inStep(storage));
    EXPECT_EQ(tree("d.txt"), "dropbox");
    std::vector<Recorded> uploads = service_->requests("dropbox/upload", 1);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].header("Authorization").value_or(""), "Bearer dropbox-token");
    EXPECT_NE(uploads[0].text("path").find("/2/files/upload"), std::string::npos);
    std::vector<Recorded> polls = service_->requests("dropbox/list_folder/longpoll", 1);
    ASSERT_EQ(polls.size(), 1u);
    EXPECT_FALSE(polls[0].header("Authorization"));

    // The service now expects a token other than the one the storage was enabled with, so the next
    // upload is refused.
    service_->script("{\"bearer\": \"another\"}");
    ASSERT_EQ(storage->storeData(bytesOf("refused"), str("e.txt")), 0);
    ASSERT_TRUE(pumpUntil([&] { return eventsOf(0).saw("error -1 Authentication error"); }, kBound));
    // After the refusal the storage does not claim to be in step, and the change stays first in
    // the record, so it is not lost.
    EXPECT_EQ(storage->syncState(), kYCloudFileStorageSyncSynchronising);
    EXPECT_EQ(utf8(storage->localState()->modified()->stringAtIndex(0)), "e.txt");
    // The settings object is shared and outlives the test, so the hosts are taken out again for
    // the tests that follow.
    for (const char* key : {kYCloudFileStorageDropboxAPIHostKey, kYCloudFileStorageDropboxNotifyHostKey,
                            kYCloudFileStorageDropboxContentHostKey})
        settings->removeObjectForKey(str(key));
}

// The same on the test clock, for the back-off and the restart timers.
class CloudStorageClock : public CloudStorageLive {
protected:
    void SetUp() override
    {
        // The clock exists before the base sets up, so whatever starts there already runs on it.
        // TearDown goes the other way round and drops the clock last.
        clock_ = std::make_unique<FakeClock>();
        CloudStorageLive::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(logIn(session_));
    }
    void TearDown() override
    {
        CloudStorageLive::TearDown();
        clock_ = nullptr;
    }
    bool logged(const LogCapture& log, const std::string& text) const
    {
        // An earlier line with the same text satisfies this at once, which is why a loop that
        // waits for the same text in each round needs a new LogCapture per round.
        return pumpUntil([&] { return log.contains(kStorageTag, kYLogLevelDebug, text); }, kBound);
    }
    std::unique_ptr<FakeClock> clock_;
};

TEST_F(CloudStorageClock, BackoffWaitsThatManySeconds)
{
    service_->script("{\"longpoll_wait\": 0, \"backoff\": 60}");
    LogCapture log;
    YCloudFileStorageDropbox* storage = makeStorage(folder_, session_);
    storage->setEnabled(true, nullptr);
    ASSERT_TRUE(logged(log, "backing off 60"));
    EXPECT_EQ(storage->syncState(), kYCloudFileStorageSyncInStep);
    // 59.5 s and then 0.6 s more make 60.1 s, which brackets the 60 s asked for. Pumping in
    // between gives a timer that fired too early the chance to log its line.
    clock_->advanceSeconds(59.5);
    pumpPending();
    EXPECT_FALSE(log.contains(kStorageTag, kYLogLevelDebug, "backoff timer trigger"));
    clock_->advanceSeconds(0.6);
    ASSERT_TRUE(logged(log, "backoff timer trigger"));
    EXPECT_EQ(service_->requests("storage/list_folder/longpoll", 2).size(), 2u);
}

TEST_F(CloudStorageClock, FailuresRestartFiveSecondsLaterWithTheChangeInFront)
{
    YCloudFileStorageDropbox* storage = makeStorage(folder_, session_);
    struct Case {
        const char* script;
        const char* store;
        const char* line;
        // How many long polls the case adds. Where the long poll itself fails there are two, the
        // failed one and the one after the restart; in the other cases only the one after the
        // restart counts.
        size_t polls;
    };
    const Case cases[] = {
        {"{\"faults\": {\"list_folder\": [\"not_dict\"]}}", nullptr, "bad message", 1},
        {"{\"faults\": {\"list_folder\": [\"bad_json\"]}}", nullptr, "bad on list folder reply", 1},
        {"{\"faults\": {\"list_folder/longpoll\": [\"bad_json\"]}}", nullptr, "failed to get list_folder reply", 2},
        {"{\"faults\": {\"upload\": [\"bad_json\"]}}", "first.txt", "failed to upload", 1},
    };
    // A running total, because the service's list covers the whole test: 1, 2, 4 and 5 after the
    // four cases.
    size_t polls = 0;
    for (const Case& item : cases) {
        SCOPED_TRACE(item.line);
        service_->script(item.script);
        LogCapture log;
        if (item.store) {
            // An upload can only fail here if the storage is in step first. The cases without a
            // file need a new listing instead, so they switch the storage off and on.
            ASSERT_TRUE(inStep(storage));
            ASSERT_EQ(storage->storeData(bytesOf(item.store), str(item.store)), 0);
        } else {
            storage->setEnabled(false, nullptr);
            storage->setEnabled(true, nullptr);
        }
        ASSERT_TRUE(logged(log, item.line));
        ASSERT_TRUE(logged(log, "scheduling restart sync in 5 seconds"));
        EXPECT_NE(storage->syncState(), kYCloudFileStorageSyncInStep);
        // The failed upload was already in flight; index 0 shows that it went back to the front of
        // the record.
        if (item.store) EXPECT_EQ(utf8(storage->localState()->modified()->stringAtIndex(0)), item.store);
        // The fault is cleared before the clock moves, so the restart meets a working service. The
        // steps of 4.9 s and 0.2 s then bracket the 5 s delay.
        service_->script("{}");
        clock_->advanceSeconds(4.9);
        pumpPending();
        EXPECT_FALSE(log.contains(kStorageTag, kYLogLevelDebug, "restart timer"));
        clock_->advanceSeconds(0.2);
        ASSERT_TRUE(logged(log, "restart timer"));
        ASSERT_TRUE(inStep(storage));
        if (item.store) EXPECT_EQ(tree(item.store), item.store);
        // The long poll just sent has reached the service before the next case's faults apply.
        polls += item.polls;
        ASSERT_EQ(service_->requests("storage/list_folder/longpoll", polls).size(), polls);
    }
}

TEST_F(CloudStorageClock, ServiceStatusesOfChanges)
{
    YCloudFileStorageDropbox* storage = makeStorage(folder_, session_);
    storage->setEnabled(true, nullptr);
    ASSERT_TRUE(inStep(storage));
    LogCapture log;

    // Never in the cloud (written behind the storage's back): the service answers that it is
    // not there, which counts as done.
    writeLocal(folder_ / "local-only.txt", "local");
    ASSERT_EQ(storage->removeItem(str("local-only.txt")), 0);
    ASSERT_TRUE(logged(log, "file was already removed from server, wtf, continuing"));
    ASSERT_TRUE(inStep(storage));
    EXPECT_EQ(storage->localState()->deleted()->count(), 0u);
    EXPECT_FALSE(storage->localState()->deleteInFlight());

    // The session expired: the session was confirmed just now, so the sync starts again at
    // once and the upload is repeated.
    service_->script("{\"faults\": {\"upload\": [\"status:-40002\"]}}");
    ASSERT_EQ(storage->storeData(bytesOf("again"), str("again.txt")), 0);
    ASSERT_TRUE(logged(log, "Session expired"));
    // The clock is not advanced here, so a restart through the 5 s timer would never come. The
    // count of exactly 2 is the refused upload and its one repetition.
    ASSERT_TRUE(pumpUntil([&] { return tree("again.txt") == "again"; }, kBound));
    const std::vector<std::string> uploads = storageRequests("upload");
    EXPECT_EQ(std::count(uploads.begin(), uploads.end(), "upload /again.txt"), 2);

    // Another error of the product cloud leaves the change waiting until the next one.
    service_->script("{\"faults\": {\"upload\": [\"status:-40100\"]}}");
    ASSERT_EQ(storage->storeData(bytesOf("waits"), str("waits.txt")), 0);
    ASSERT_TRUE(logged(log, "cloud error -40100"));
    EXPECT_FALSE(inTree("waits.txt"));
    // Storing another file is what sets the waiting one moving again; both must arrive without any
    // timer.
    ASSERT_EQ(storage->storeData(bytesOf("next"), str("next.txt")), 0);
    EXPECT_TRUE(pumpUntil([&] { return tree("next.txt") == "next" && tree("waits.txt") == "waits"; }, kBound));
    EXPECT_EQ(eventsOf(0).events, std::vector<std::string>{});
}

TEST_F(CloudStorageClock, DownloadsWithoutAUsableResultWriteNothing)
{
    HVGSConnection* other = otherSession();
    const std::string bytes = "cloud bytes";
    cloud(other, "upload", "/one.txt", &bytes);
    cloud(other, "upload", "/two.txt", &bytes);
    // One fault for each of the two downloads. Which file meets which fault does not matter, as
    // neither may be written. The second reply names a path that leads to top_/x.
    service_->script("{\"faults\": {\"download\": [\"no_result_header\", \"result_path:/../x\"]}}");
    LogCapture log;
    YCloudFileStorageDropbox* storage = makeStorage(folder_, session_);
    storage->setEnabled(true, nullptr);
    // An unusable download is dropped and the sync carries on to the end; with the clock standing
    // still, a restart after 5 s could not have brought the storage in step.
    ASSERT_TRUE(inStep(storage));
    EXPECT_TRUE(log.contains(kStorageTag, kYLogLevelDebug, "download reply without a result, nothing written"));
    EXPECT_TRUE(log.contains(kStorageTag, kYLogLevelDebug, "download names a path outside the folder /../x, skipped"));
    EXPECT_FALSE(fs::exists(folder_ / "one.txt"));
    EXPECT_FALSE(fs::exists(folder_ / "two.txt"));
    EXPECT_FALSE(fs::exists(top_ / "x"));
    EXPECT_TRUE(eventsOf(0).events.empty());
}

TEST(YCloudFileStorage, KindsAndTheRegisteredImplementation)
{
    for (YCloudFileStorageServerKind refused : {1, 4, -1})
        EXPECT_FALSE(YCloudFileStorage::storageForKind(refused)) << refused;
    // Kind 0 also yields a storage: one with no server chosen yet, which reports itself available
    // but stays off.
    for (YCloudFileStorageServerKind kind : {0, 2, 3}) {
        YSmartPtr<YCloudFileStorage> storage = YCloudFileStorage::storageForKind(kind);
        ASSERT_TRUE(storage) << kind;
        EXPECT_EQ(storage->serverKind(), kind);
        EXPECT_TRUE(storage->isAvailable());
        EXPECT_TRUE(YCast<YCloudFileStorageDropbox>(storage.get()));
        // The session interface is a second base class, so it is asked for by name through cast().
        EXPECT_TRUE(storage->cast(MCloudFileStorageHV::kClassName));
        EXPECT_EQ(storage->syncState(), kYCloudFileStorageSyncOff);
    }
}

} // namespace
