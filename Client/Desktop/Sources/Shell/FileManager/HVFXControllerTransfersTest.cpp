// The controller's copies without a window or a peer: the private folders fetched copies go in
// and their removal, the copies built on the transfer sessions handed in, and the one Quick Look
// and one Open fetch in flight, each handing out its own files once.

#include "Client/Desktop/Sources/Shell/FileManager/HVFXControllerTransfers.h"

#include "Client/Desktop/Sources/Shell/FileManager/HVFXControllerTestSupport.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFXSessionTask.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using hvfx_test::FakeTransfers;
namespace fs = std::filesystem;

namespace {

// Builds the path arrays the tasks take. It returns an owning pointer, so the .get() in a call
// stays valid until that call ends.
YSmartPtr<YMutableArray> paths(std::initializer_list<const char*> list)
{
    YSmartPtr<YMutableArray> array = YMutableArray::array();
    for (const char* path : list)
        array->addObject(YString::stringWithUTF8String(path).get());
    return array;
}

YSmartPtr<YString> text(const char* value)
{
    return YString::stringWithUTF8String(value);
}

} // namespace

// Follows the folders through their life: refused at first, then made, filled and removed.
TEST(HVFXControllerTransfers, FetchFoldersLiveInTheConnectionsFolderAndGoWithIt)
{
    HVFXControllerTransfers transfers(nullptr);
    YResult made = kYResultOK;
    // made starts as kYResultOK, so the negative code checked below must have been written by this
    // failing call.
    EXPECT_EQ(transfers.makeTaskFolder(&made), "") << "no connection folder yet";
    EXPECT_LT(made, 0);

    const std::string base = halvane::test::testHome() + "/runtime";
    // The base exists before the connection's folder is made in it, and must still exist after the
    // removal.
    fs::create_directories(base);
    ASSERT_EQ(transfers.makeConnectionFolder("server-1", base), kYResultOK);
    const fs::path connection = transfers.connectionFolder();
    ASSERT_TRUE(fs::is_directory(connection));
    EXPECT_EQ(connection.parent_path(), fs::path(base));

    const std::string first = transfers.makeTaskFolder(&made);
    ASSERT_EQ(made, kYResultOK);
    const std::string second = transfers.makeTaskFolder(&made);
    ASSERT_EQ(made, kYResultOK);
    // Two fetches may bring files of the same name, so their folders must differ.
    EXPECT_NE(first, second);
    EXPECT_EQ(fs::path(first).parent_path(), connection);
    EXPECT_EQ(fs::path(second).parent_path(), connection);
    // A file in one of the folders makes the removal prove itself on a tree that is not empty.
    std::ofstream(first + "/fetched.txt") << "copy";

    transfers.removeConnectionFolder();
    EXPECT_FALSE(fs::exists(connection));
    EXPECT_TRUE(fs::is_directory(base));
}

// Starts one copy in each direction and reads what reached the fake sessions.
TEST(HVFXControllerTransfers, CopiesRunOnTheSessionsHandedIn)
{
    halvane::test::FakeClock clock;
    // The backslash matches the Windows style of the remote paths used below.
    FakeTransfers sessions('\\');
    HVFXControllerTransfers transfers(nullptr);
    // With sessions handed in, no file client is needed, hence the null.
    transfers.setUp(nullptr, &sessions);

    YSmartPtr<HVFXTask> upload = transfers.sendTask(paths({"/home/u/a.txt"}).get(), text("C:\\in").get());
    YSmartPtr<HVFXTask> download =
        transfers.receiveTask(paths({"C:\\out\\b.txt"}).get(), text("/home/u").get(), kHVFXSessionOrdinary);
    // isLocal follows the side the sources lie on: true for the upload, false for the download.
    EXPECT_TRUE(upload->isLocal);
    EXPECT_FALSE(download->isLocal);
    // An ordinary receive must not take the place of a Quick Look or Open fetch.
    EXPECT_EQ(transfers.quickLookTask(), nullptr);
    EXPECT_EQ(transfers.openTask(), nullptr);
    upload->start();
    download->start();
    // The upload was both built and started first, so it is session 0 and the download is session
    // 1. The size is asserted because the lines below index into the list.
    ASSERT_EQ(sessions.sessions.size(), 2u);
    EXPECT_TRUE(sessions.sessions[0]->sending);
    EXPECT_EQ(sessions.sessions[0]->sources, "/home/u/a.txt");
    EXPECT_EQ(sessions.sessions[0]->destination, "C:\\in");
    EXPECT_FALSE(sessions.sessions[1]->sending);
    EXPECT_EQ(sessions.sessions[1]->destination, "/home/u");
    // Neither copy has finished, so both are cancelled silently before the locals they run on go
    // away.
    upload->cancel(true);
    download->cancel(true);
}

// A second Quick Look takes the place of the first, whose end then changes nothing; each fetch
// hands out its files once, and an ordinary copy is never taken for one.
TEST(HVFXControllerTransfers, OneQuickLookAndOneOpenFetchInFlight)
{
    // No task is started in this test. takeFetch() is called directly, as if the given copy had
    // just ended.
    FakeTransfers sessions;
    HVFXControllerTransfers transfers(nullptr);
    transfers.setUp(nullptr, &sessions);
    // The same remote file serves every task, so a fetch can be told apart by its task object but
    // not by its source. The numbered local folders show whose files come back.
    YSmartPtr<YArray> remote = paths({"/srv/a.pdf"});
    YSmartPtr<HVFXTask> ordinary =
        transfers.receiveTask(remote.get(), text("/l").get(), kHVFXSessionOrdinary);
    YSmartPtr<HVFXTask> firstLook =
        transfers.receiveTask(remote.get(), text("/t/1").get(), kHVFXSessionQuickLook);
    transfers.expectFiles(kHVFXSessionQuickLook, paths({"/t/1/a.pdf"}).get());
    YSmartPtr<HVFXTask> look = transfers.receiveTask(remote.get(), text("/t/2").get(), kHVFXSessionQuickLook);
    // Replaces the files expected for the first look: from here the Quick Look must hand out
    // /t/2/a.pdf, not /t/1/a.pdf.
    transfers.expectFiles(kHVFXSessionQuickLook, paths({"/t/2/a.pdf"}).get());
    YSmartPtr<HVFXTask> open = transfers.receiveTask(remote.get(), text("/t/3").get(), kHVFXSessionOpen);
    transfers.expectFiles(kHVFXSessionOpen, paths({"/t/3/a.pdf"}).get());
    EXPECT_EQ(transfers.quickLookTask(), look.get());
    EXPECT_EQ(transfers.openTask(), open.get());

    YSmartPtr<YArray> files;
    bool quickLook = true;
    // Two refusals: a copy of the ordinary kind, and a Quick Look that has been replaced. Neither
    // may write to files.
    EXPECT_FALSE(transfers.takeFetch(ordinary.get(), &files, &quickLook));
    EXPECT_FALSE(transfers.takeFetch(firstLook.get(), &files, &quickLook));
    EXPECT_FALSE(files);

    ASSERT_TRUE(transfers.takeFetch(look.get(), &files, &quickLook));
    EXPECT_TRUE(quickLook);
    EXPECT_EQ(hvfx_test::joined(files.get()), "/t/2/a.pdf");
    EXPECT_EQ(transfers.quickLookTask(), nullptr);
    // The same task again: the first call ended the fetch, so nothing is left to take.
    EXPECT_FALSE(transfers.takeFetch(look.get(), &files, &quickLook));

    ASSERT_TRUE(transfers.takeFetch(open.get(), &files, &quickLook));
    // The flag was true after the Quick Look, so the Open fetch must have set it to false itself.
    EXPECT_FALSE(quickLook);
    EXPECT_EQ(hvfx_test::joined(files.get()), "/t/3/a.pdf");
    EXPECT_EQ(transfers.openTask(), nullptr);

    // The clean-up forgets a fetch in flight: its end is an ordinary copy's then.
    YSmartPtr<HVFXTask> late = transfers.receiveTask(remote.get(), text("/t/4").get(), kHVFXSessionOpen);
    transfers.forgetFetches();
    EXPECT_FALSE(transfers.takeFetch(late.get(), &files, &quickLook));
}
