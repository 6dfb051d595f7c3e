// The file copy payloads on their own: dates at their limits, the NewItem record read back, and
// records cut short.

#include "Engine/RFB/FileCopy/RFBAppleFileTransferItem.h"
#include "Engine/RFB/FileCopy/RFBAppleFileTransferSession.h"

#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace RFBAppleFileTransferItem;

TEST(RFBAppleFileTransferItem, DatesAtTheirLimits)
{
    std::vector<uint8_t> bytes;
    appendDate(&bytes, Date{true, 0});
    // 1970 is 2082844800 seconds after 1904: 0x7C25B080 in the low part.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 0, 0x7C, 0x25, 0xB0, 0x80, 0, 0}));
    EXPECT_EQ(readDate(bytes.data()).unixSeconds, 0);
    const uint8_t none[8] = {};
    EXPECT_FALSE(readDate(none).present);
    // The last two bytes, 0x12 and 0x34, are the fraction. Reading drops them, so the date written
    // back further down ends in two zero bytes.
    const uint8_t last[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x12, 0x34};
    const Date far = readDate(last);
    EXPECT_TRUE(far.present);
    // All 48 bits set is 281474976710655 seconds since 1904; less 2082844800 that is Unix time
    // 281472893865855.
    EXPECT_EQ(far.unixSeconds, int64_t((uint64_t(1) << 48) - 1) - kSecondsFrom1904To1970);
    bytes.clear();
    appendDate(&bytes, far);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0}));
    // Before 1904 there is no such date.
    bytes.clear();
    // This is five seconds before 1904. A plain conversion to unsigned would wrap to a date far in
    // the future, so the result has to be the form for no date.
    appendDate(&bytes, Date{true, -kSecondsFrom1904To1970 - 5});
    EXPECT_EQ(bytes, std::vector<uint8_t>(8, 0));
}

TEST(RFBAppleFileTransferItem, NewItemRoundTripAndCutRecords)
{
    NewItem item;
    item.type = kTypeLink;
    item.size = 11;
    item.modification = Date{true, 1700000000};
    // The level needs more than 16 bits: a field cut to 16 would come back as 2.
    item.level = 0x10002;
    item.permissions = 0755;
    item.name = "link";
    item.target = "../target";
    std::vector<uint8_t> bytes = encodeNewItem(item);
    // 104 fixed bytes, 4 for "link", one more, and 9 for "../target" make 118.
    ASSERT_EQ(bytes.size(), kNewItemFixedLength + 4 + 1 + 9);
    NewItem back;
    ASSERT_EQ(decodeNewItem(bytes.data(), bytes.size(), &back), 0);
    EXPECT_EQ(back.name, "link");
    EXPECT_EQ(back.target, "../target");
    EXPECT_EQ(back.modification.unixSeconds, 1700000000);
    EXPECT_EQ(back.level, 0x10002u);
    EXPECT_EQ(back.permissions, 0755);
    // Each length from 0 to 117 is tried, so the cut falls in the fixed part, in the name and in
    // the target.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_LT(decodeNewItem(bytes.data(), cut, &back), 0) << cut;
    // A name length past the payload.
    std::vector<uint8_t> file = encodeNewItem(NewItem{.type = kTypeFile, .name = "abc"});
    // Byte 100 is still inside the fixed part; the payload itself keeps its full length, so only
    // the check of the stored length can refuse it.
    file[100] = 0x01;
    EXPECT_LT(decodeNewItem(file.data(), file.size(), &back), 0);

    uint16_t code = 0;
    std::string name;
    // Code 3, name length 2, then the name. Five bytes leave one letter of the two, and three
    // bytes split the length itself.
    const uint8_t status[] = {0, 3, 0, 2, 'o', 'k'};
    ASSERT_EQ(decodeEndStatus(status, sizeof status, &code, &name), 0);
    EXPECT_EQ(code, 3);
    EXPECT_EQ(name, "ok");
    EXPECT_LT(decodeEndStatus(status, 5, &code, &name), 0);
    EXPECT_LT(decodeEndStatus(status, 3, &code, &name), 0);
    SessionInfo info;
    std::vector<uint8_t> encoded = encodeSessionInfo(SessionInfo{.totalSize = 5, .fileCount = 1});
    EXPECT_EQ(encoded.size(), kSessionInfoLength);
    EXPECT_LT(decodeSessionInfo(encoded.data(), encoded.size() - 1, &info), 0);
    std::vector<uint8_t> path;
    // 0x10000 is 65536, one byte more than a path may have.
    EXPECT_EQ(encodePathRequest(1, std::string(0x10000, 'p'), &path), kYResultInvalidArguments);
}

TEST(RFBAppleFileTransferItem, UniqueNames)
{
    const std::string folder = halvane::test::testHome();
    auto unique = [&](const char* name) { return RFBAppleFileTransferSession::uniquePath(folder + "/" + name); };
    EXPECT_EQ(unique("photo.jpg"), folder + "/photo.jpg");
    // The temporary stream closes at the end of the statement, so the name is taken before the
    // next call looks. The number goes before the extension, or at the end where there is none.
    std::ofstream(folder + "/photo.jpg") << "1";
    EXPECT_EQ(unique("photo.jpg"), folder + "/photo 1.jpg");
    std::ofstream(folder + "/photo 1.jpg") << "2";
    EXPECT_EQ(unique("photo.jpg"), folder + "/photo 2.jpg");
    std::ofstream(folder + "/notes") << "3";
    EXPECT_EQ(unique("notes"), folder + "/notes 1");
}
