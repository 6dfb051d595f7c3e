// Listing entries: what the tags mean, and which cloud paths name a place inside the folder.

#include "ZoduDideruz/HTTPProto/CloudStorage/YCloudDropboxEntry.h"

#include "ZoduDideruz/JSON/YJSON.h"

#include <gtest/gtest.h>

#include <string>

namespace {

YSmartPtr<YCloudDropboxEntry> entryOfJSON(const char* json)
{
    YSmartPtr<YObject> parsed;
    EXPECT_EQ(YJSON::parse(YString::stringWithUTF8String(json), &parsed), 0);
    return YMake<YCloudDropboxEntry>(YCast<YDictionary>(parsed.get()).get());
}

std::string entryText(const YString* value)
{
    return value ? value->UTF8String() : "<null>";
}

TEST(YCloudDropboxEntry, TagsAndKeys)
{
    YSmartPtr<YCloudDropboxEntry> file = entryOfJSON(
        "{\".tag\": \"file\", \"path_display\": \"/A/b.txt\", \"path_lower\": \"/a/b.txt\", \"rev\": \"0a1\","
        " \"content_hash\": \"ab\", \"client_mtime\": \"2026-12-16T04:00:00Z\"}");
    EXPECT_FALSE(file->isDeleted());
    EXPECT_FALSE(file->isFolder());
    EXPECT_EQ(entryText(file->pathDisplay()), "/A/b.txt");
    EXPECT_EQ(entryText(file->pathLower()), "/a/b.txt");
    EXPECT_EQ(entryText(file->rev()), "0a1");
    EXPECT_EQ(entryText(file->contentHash()), "ab");
    EXPECT_FALSE(file->mimeType());
    ASSERT_TRUE(file->clientModified());
    EXPECT_DOUBLE_EQ(file->clientModified()->timeIntervalSince1970(), 1797393600.0);
    EXPECT_FALSE(file->serverModified());

    EXPECT_TRUE(entryOfJSON("{\".tag\": \"deleted\"}")->isDeleted());
    EXPECT_TRUE(entryOfJSON("{\".tag\": \"folder\"}")->isFolder());
    // Any other tag, or none, is a file.
    for (const char* other : {"{\".tag\": \"symlink\"}", "{}", "{\".tag\": 3}"}) {
        YSmartPtr<YCloudDropboxEntry> entry = entryOfJSON(other);
        EXPECT_FALSE(entry->isDeleted() || entry->isFolder()) << other;
    }
}

TEST(YCloudDropboxEntry, RelativePathsStayInsideTheFolder)
{
    struct Case {
        const char* cloud;
        const char* relative;
    };
    const Case cases[] = {
        {"/a/b.txt", "a/b.txt"}, {"a/b.txt", "a/b.txt"},   {"/x..y", "x..y"},
        {"../x", nullptr},       {"/a/../../b", nullptr}, {"/a/..", nullptr},
        {"/", nullptr},          {"", nullptr},           {"/.", nullptr},
        {"/a//b", nullptr},      {"/a/./b", nullptr},     {"//etc/passwd", nullptr},
    };
    for (const Case& item : cases) {
        YSmartPtr<YString> relative = YCloudDropboxEntry::safeRelativePath(YString::stringWithUTF8String(item.cloud));
        EXPECT_EQ(entryText(relative), item.relative ? item.relative : "<null>") << item.cloud;
    }
    const YUniChar withNul[] = {'/', 'a', 0, 'b'};
    EXPECT_FALSE(YCloudDropboxEntry::safeRelativePath(YString::stringWithCharacters(withNul, 4)));
    EXPECT_FALSE(YCloudDropboxEntry::safeRelativePath(nullptr));
}

} // namespace
