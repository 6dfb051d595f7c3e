// Directory enumerators (one folder, lazily described entries) and the recursive enumerator.

#include "RizuDuvadudova/YDirectoryEnumerator.h"

#include "RizuDuvadudova/YFileManager.h"
#include "RizuDuvadudova/YFileManagerEnumerator.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YString.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using halvane::test::testHome;

YSmartPtr<YString> str(const std::string& text)
{
    return YString::stringWithUTF8String(text.c_str());
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

TEST(YDirectoryEnumerator, AnEmptyFolderEndsAtOnceAndAMissingOneDoesNotOpen)
{
    YSmartPtr<YFileManager> files = YFileManager::defaultManager();
    ASSERT_EQ(::mkdir((testHome() + "/empty").c_str(), 0755), 0);
    YSmartPtr<YDirectoryEnumerator> enumerator = files->enumeratorAtPath(str(testHome() + "/empty").get());
    ASSERT_TRUE(enumerator);
    EXPECT_FALSE(enumerator->nextObject());
    YSmartPtr<YDirectoryEnumerator> untouched = enumerator;
    EXPECT_EQ(files->openEnumeratorAtPath(str(testHome() + "/missing").get(), untouched), -506);
    EXPECT_EQ(untouched.get(), enumerator.get());
}

TEST(YDirectoryEnumerator, DescribesEachEntryOnDemand)
{
    YSmartPtr<YFileManager> files = YFileManager::defaultManager();
    std::string base = testHome() + "/e";
    ASSERT_EQ(::mkdir(base.c_str(), 0755), 0);
    writeFile(base + "/file", "1234567");
    ASSERT_EQ(::mkdir((base + "/sub").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("file", (base + "/link").c_str()), 0);
    YSmartPtr<YDirectoryEnumerator> enumerator = files->enumeratorAtPath(str(base).get());
    ASSERT_TRUE(enumerator);
    std::map<std::string, std::string> types;
    while (YSmartPtr<YString> name = YCast<YString>(enumerator->nextObject().get())) {
        std::string entry = name->UTF8String();
        types[entry] = enumerator->fileType()->UTF8String();
        if (entry == "file") {
            EXPECT_EQ(enumerator->fileSize(), 7);
            YSmartPtr<YMutableDictionary> attributes = enumerator->fileAttributes();
            ASSERT_TRUE(attributes);
            EXPECT_EQ(attributes.get(), enumerator->fileAttributes().get());
        }
    }
    EXPECT_EQ(types, (std::map<std::string, std::string>{{"file", kYFileManagerFileTypeRegular},
                                                         {"link", kYFileManagerFileTypeSymbolicLink},
                                                         {"sub", kYFileManagerFileTypeDirectory}}));
}

TEST(YDirectoryEnumerator, AVanishedEntryHasNoSizeUntilItIsBack)
{
    YSmartPtr<YFileManager> files = YFileManager::defaultManager();
    std::string base = testHome() + "/v";
    ASSERT_EQ(::mkdir(base.c_str(), 0755), 0);
    writeFile(base + "/only", "abc");
    YSmartPtr<YDirectoryEnumerator> enumerator = files->enumeratorAtPath(str(base).get());
    ASSERT_TRUE(enumerator->nextObject());
    ::unlink((base + "/only").c_str());
    EXPECT_EQ(enumerator->fileSize(), -1);
    EXPECT_FALSE(enumerator->fileAttributes());
    writeFile(base + "/only", "abcdef");
    EXPECT_EQ(enumerator->fileSize(), 6);
}

TEST(YFileManagerEnumerator, GivesRelativePathsWithAttributesWithoutFollowingLinks)
{
    YSmartPtr<YFileManager> files = YFileManager::defaultManager();
    std::string base = testHome() + "/tree";
    ASSERT_EQ(::mkdir(base.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((base + "/a").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((base + "/a/b").c_str(), 0755), 0);
    writeFile(base + "/a/b/c", "cc");
    writeFile(base + "/top", "t");
    ASSERT_EQ(::symlink(base.c_str(), (base + "/a/up").c_str()), 0);
    YSmartPtr<YFileManagerEnumerator> walk = files->recursiveEnumeratorAtPath(str(base).get());
    ASSERT_TRUE(walk);
    std::map<std::string, std::string> seen;
    std::vector<std::string> order;
    while (YSmartPtr<YString> path = YCast<YString>(walk->nextObject().get())) {
        YSmartPtr<YMutableDictionary> attributes = walk->fileAttributes();
        ASSERT_TRUE(attributes);
        seen[path->UTF8String()] =
            attributes->stringForKey(YFileAttributeString(kYFileManagerFileType).get())->UTF8String();
        order.push_back(path->UTF8String());
    }
    EXPECT_EQ(seen, (std::map<std::string, std::string>{{"a", kYFileManagerFileTypeDirectory},
                                                        {"a/b", kYFileManagerFileTypeDirectory},
                                                        {"a/b/c", kYFileManagerFileTypeRegular},
                                                        {"a/up", kYFileManagerFileTypeSymbolicLink},
                                                        {"top", kYFileManagerFileTypeRegular}}));
    // A folder comes before what is in it.
    auto at = [&](const std::string& p) { return std::find(order.begin(), order.end(), p) - order.begin(); };
    EXPECT_LT(at("a"), at("a/b"));
    EXPECT_LT(at("a/b"), at("a/b/c"));
    EXPECT_FALSE(files->recursiveEnumeratorAtPath(str(base + "/top").get()));
}

} // namespace
