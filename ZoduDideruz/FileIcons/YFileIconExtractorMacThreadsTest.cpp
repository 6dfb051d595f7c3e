// One extractor shared by threads that number the icons of the same listing at once: every kind
// keeps one number, the numbers are 0 to kinds - 1 without gaps, and only one thread was told a
// number was new.

#include "ZoduDideruz/FileIcons/YFileIconExtractorMac.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

// GLib and GIO lock with futexes of their own, which ThreadSanitizer does not see: their reads
// and writes of the memory they guard are not races of ours.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libglib-2.0.so.0\ncalled_from_lib:libgio-2.0.so.0\ncalled_from_lib:libgobject-2.0.so.0\n";
}

namespace {

TEST(YFileIconExtractorMacThreads, ThreadsNumberEachIconOnce)
{
    const std::string dir = halvane::test::testHome() + "/listing";
    std::filesystem::create_directories(dir + "/folder");
    const std::vector<std::string> names = {"a.txt", "b.png", "c", "folder", "d.txt", "e.png"};
    std::ofstream(dir + "/a.txt") << "text\n";
    std::ofstream(dir + "/d.txt") << "more text\n";
    std::ofstream(dir + "/b.png", std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    std::ofstream(dir + "/e.png", std::ios::binary) << std::string("\x89PNG\r\n\x1a\n", 8);
    std::ofstream(dir + "/c", std::ios::binary) << std::string("\x00\x01\x02\xFF", 4);

    YSmartPtr<YFileIconExtractor> extractor =
        YCast<YFileIconExtractor>(YClassFactory::sharedFactory()->createInstance(true, YFileIconExtractor::kClassName));
    ASSERT_TRUE(extractor);
    extractor->setIconSize(32, 32);

    std::mutex mutex;
    std::map<std::string, std::set<uint32_t>> numbersByName;
    std::atomic<int> firsts{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 5; ++round) {
                for (size_t i = 0; i < names.size(); ++i) {
                    const std::string& name = names[(i + t) % names.size()];
                    bool numbered = true;
                    uint32_t index = 0;
                    YSmartPtr<YData> data = extractor->iconDataForFileIndexed(YStr((dir + "/" + name).c_str()).get(),
                                                                             &numbered, &index);
                    if (!data) continue;
                    if (!numbered) ++firsts;
                    std::lock_guard<std::mutex> lock(mutex);
                    numbersByName[name].insert(index);
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    ASSERT_EQ(numbersByName.size(), names.size());
    std::set<uint32_t> numbers;
    for (const auto& [name, indexes] : numbersByName) {
        EXPECT_EQ(indexes.size(), 1u) << name;
        numbers.insert(*indexes.begin());
    }
    // Text, image, generic and folder: four icons, numbered 0 to 3, each new once.
    EXPECT_EQ(numbers, (std::set<uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(firsts.load(), 4);
    EXPECT_EQ(numbersByName["a.txt"], numbersByName["d.txt"]);
    EXPECT_EQ(numbersByName["b.png"], numbersByName["e.png"]);
}

} // namespace
