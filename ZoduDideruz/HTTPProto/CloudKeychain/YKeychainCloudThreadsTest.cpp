// The cloud keychain used from other threads while the main thread runs its storage: the
// keychain's mutex serialises them, item files go to the storage on the main thread, and a
// second computer ends with exactly the entries that remain.

#include "ZoduDideruz/HTTPProto/CloudKeychain/CloudKeychainTestSupport.h"

#include "RizuDuvadudova/YResult.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace halvane::test;
using namespace halvane::test::keychain_cloud;
using halvane::test::cloud::bytesOf;

constexpr int kKeychainCloudThreads = 2;
constexpr int kKeychainCloudEntries = 12;

std::string threadService(int thread, int entry)
{
    return "uid-" + std::to_string(thread) + "-" + std::to_string(entry);
}

bool threadEntryRemains(int entry)
{
    return entry % 3 != 0;
}

class KeychainCloudThreads : public KeychainCloudTest {};

TEST_F(KeychainCloudThreads, OtherThreadsReadAndWriteWhileTheStoragesRun)
{
    ASSERT_TRUE(logIn(session_));
    YCloudFileStorageDropbox* storageOne = syncedStorage("one", session_);
    YCloudFileStorageDropbox* storageTwo = syncedStorage("two", otherSession());
    YSmartPtr<RecordingKeychain> localOne = YMake<RecordingKeychain>();
    YSmartPtr<RecordingKeychain> localTwo = YMake<RecordingKeychain>();
    YKeychainCloud* one = cloudKeychain(localOne, storageOne);
    YKeychainCloud* two = cloudKeychain(localTwo, storageTwo);
    ASSERT_EQ(one->setPassword(str("pw"), true), 0);
    ASSERT_TRUE(pumpUntil([&] { return std::filesystem::exists(top_ / "two" / "info.keychain"); }, gs::kBound));
    ASSERT_TRUE(pumpUntil([&] { return two->setPassword(str("pw"), false) == 0; }, gs::kBound));

    std::atomic<int> finished{0};
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kKeychainCloudThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kKeychainCloudEntries; ++i) {
                const std::string service = threadService(t, i);
                const std::string secret = "secret " + service;
                YSmartPtr<YMutableDictionary> attributes = entryItem(service.c_str(), "Halvane Computer: t", "ann");
                if (one->setPasswordForService(str(service.c_str()), attributes, bytesOf(secret)) != 0) ++mismatches;
                if (secretOf(one->passwordForService(str(service.c_str()))) != secret) ++mismatches;
                if (!one->attributesForService(str(service.c_str()))) ++mismatches;
                if (!threadEntryRemains(i) && one->removePasswordForService(str(service.c_str())) != 0) ++mismatches;
            }
            ++finished;
        });
    }
    const bool done = pumpUntil([&] { return finished == kKeychainCloudThreads; }, 60.0);
    for (std::thread& thread : threads) thread.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(mismatches, 0);

    const int remaining = kKeychainCloudThreads * (kKeychainCloudEntries - kKeychainCloudEntries / 3);
    EXPECT_EQ(one->itemCount(), remaining);
    EXPECT_EQ(int(localOne->items.size()), remaining);
    const bool converged = pumpUntil(
        [&] {
            for (int t = 0; t < kKeychainCloudThreads; ++t)
                for (int i = 0; i < kKeychainCloudEntries; ++i)
                    if (bool(localTwo->item("service", str(threadService(t, i).c_str()))) != threadEntryRemains(i))
                        return false;
            return cloudItemNames().size() == size_t(remaining);
        },
        60.0);
    EXPECT_TRUE(converged);
    EXPECT_EQ(two->itemCount(), remaining);
    EXPECT_EQ(secretOf(localTwo->passwordForService(str(threadService(1, 1).c_str()))), "secret " + threadService(1, 1));
}

} // namespace
