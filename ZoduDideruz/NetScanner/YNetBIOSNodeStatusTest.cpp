// The node status request as bytes, and what replies of every shape give: a Windows computer's
// table, a table cut short, a count that claims more names than the datagram holds, names
// outside ASCII and replies too short for any field.

#include "ZoduDideruz/NetScanner/YNetBIOSNodeStatus.h"
#include "ZoduDideruz/NetScanner/YNetScannerNetBIOS.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Two lower-case digits per byte, high nibble first and without separators, so that an expected
// datagram can be written as one string.
std::string hex(const uint8_t* bytes, size_t length)
{
    static const char digits[] = "0123456789abcdef";
    std::string result;
    for (size_t i = 0; i < length; ++i) {
        result += digits[bytes[i] >> 4];
        result += digits[bytes[i] & 15];
    }
    return result;
}

// Turns a missing name into visible placeholder text, so that a null string can be compared and
// printed like any other.
std::string text(const YString* value)
{
    return value ? value->UTF8String() : "<none>";
}

// One row of the name table a test wants in a reply. The name is padded with blanks or cut to 15
// bytes when the reply is built.
struct Entry {
    std::string name;
    uint8_t suffix;
    bool group;
};

// A reply as a computer sends it: header and question echoed, the name table, the unit id and
// 40 bytes of statistics.
std::vector<uint8_t> reply(uint16_t id, const std::vector<Entry>& entries, std::vector<uint8_t> unit = {})
{
    // The 12 header bytes: the id, the flags, then four counts, of which only the answer count is
    // 1.
    std::vector<uint8_t> bytes = {
        static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id), 0x84, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    const auto request = YNetBIOSNodeStatus::request(id);
    // Bytes 12 to 49 of the request, 38 in all, hold the encoded name, the type and the class.
    bytes.insert(bytes.end(), request.begin() + 12, request.end());
    // The time to live and the data length bring the size to 56, the offset where the parser
    // expects the name count. Both can stay 0 because the parser does not read them.
    bytes.insert(bytes.end(), {0, 0, 0, 0, 0, 0});
    bytes.push_back(static_cast<uint8_t>(entries.size()));
    for (const Entry& entry : entries) {
        std::string name = entry.name;
        name.resize(15, ' ');
        bytes.insert(bytes.end(), name.begin(), name.end());
        bytes.push_back(entry.suffix);
        // High byte of the entry's flags: 0x84 has the group bit 0x8000 set, 0x04 does not.
        bytes.push_back(entry.group ? 0x84 : 0x04);
        bytes.push_back(0);
    }
    if (unit.empty()) unit = {0x00, 0x1c, 0x42, 0xaa, 0xbb, 0xcc};
    bytes.insert(bytes.end(), unit.begin(), unit.end());
    // The statistics also put bytes behind the unit id, which the parser needs before it takes
    // that id.
    bytes.resize(bytes.size() + 40, 0);
    return bytes;
}

TEST(YNetBIOSNodeStatus, RequestForEveryNameIsFiftyBytes)
{
    const auto request = YNetBIOSNodeStatus::request(0x12fa);
    ASSERT_EQ(request.size(), 50u);
    std::string letters;
    for (int i = 0; i < 30; ++i)
        letters += "41";
    // Id, flags 0x0010, one question, no other records; "*" and 15 zero bytes encoded as "CK"
    // and 30 letters "A"; type NBSTAT, class IN.
    EXPECT_EQ(hex(request.data(), request.size()), "12fa0010000100000000000020434b" + letters + "0000210001");
    // The 11 bytes after "filer" are zero and encode as "AA" each, which gives the 22 trailing
    // letters.
    const uint8_t name[16] = {'f', 'i', 'l', 'e', 'r'};
    const auto encoded = YNetBIOSNodeStatus::encodeName(name);
    EXPECT_EQ(std::string(encoded.begin(), encoded.end()), "EGEJEMEFFC" + std::string(22, 'A'))
        << "upper-cased, each nibble a letter from A";
}

TEST(YNetBIOSNodeStatus, AWindowsComputersNamesMessengerAndUnitId)
{
    // The workgroup's group entry comes first and must not give the computer name.
    const std::vector<uint8_t> bytes = reply(0x0bb8, {{"WORKGROUP", 0x00, true},
                                                      {"WORKSTATION", 0x00, false},
                                                      {"WORKSTATION", 0x20, false},
                                                      {"OLD", 0x03, false},
                                                      {"ADMIN", 0x03, false},
                                                      {"WORKGROUP", 0x03, true}});
    // Entries that must not win stand where a simpler choice would pick them: a group entry first
    // for the computer name, a group entry last for the messenger name, and another unique 0x03
    // name before the wanted one.
    const auto status = YNetBIOSNodeStatus::parse(bytes.data(), bytes.size());
    ASSERT_TRUE(status);
    // Comparing the optional with a number also fails when it is empty, so no separate presence
    // check is needed.
    EXPECT_EQ(status->transactionId, 0x0bb8);
    EXPECT_EQ(text(status->computerName), "WORKSTATION");
    EXPECT_EQ(text(status->messengerName), "ADMIN          ") << "the last unique 0x03 entry, untrimmed";
    ASSERT_TRUE(status->unitId);
    EXPECT_EQ(hex(status->unitId->data(), 6), "001c42aabbcc");
}

TEST(YNetBIOSNodeStatus, ShortLyingAndForeignRepliesGiveOnlyWhatTheyHold)
{
    // Two entries put the table end at 93 and the unit id at bytes 93 to 98 of a 139-byte reply;
    // the longer cuts below fall around those limits.
    const std::vector<uint8_t> full = reply(7, {{"PC", 0x00, false}, {"PC", 0x03, false}});
    auto cut = [&](size_t length) { return std::vector<uint8_t>(full.begin(), full.begin() + length); };
    // With a count of 2 these same 100 bytes give both names and the unit id, so only the claimed
    // count makes the difference: 57 + 18 * 255 = 4647 lies far past the end.
    std::vector<uint8_t> lying = cut(100);
    lying[56] = 255;
    // The unit id is still expected from this reply, since a rejected name does not end the parse.
    std::vector<uint8_t> high = reply(7, {{"PC\xe9", 0x00, false}, {"M\xff", 0x03, false}});
    std::vector<uint8_t> blank = reply(7, {{"", 0x00, false}});
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool parses;
        const char* computer;
        const char* messenger;
        bool unit;
    } cases[] = {
        {"empty", {}, false, nullptr, nullptr, false},
        {"shorter than the header", cut(11), false, nullptr, nullptr, false},
        {"header only", cut(12), true, nullptr, nullptr, false},
        {"57 bytes: no name count yet", cut(57), true, nullptr, nullptr, false},
        {"table cut short", cut(57 + 18 + 5), true, nullptr, nullptr, false},
        {"table ends with the datagram", cut(57 + 36), true, nullptr, nullptr, false},
        {"table and a byte", cut(57 + 36 + 1), true, "PC", "PC             ", false},
        {"unit id cut short", cut(57 + 36 + 6), true, "PC", "PC             ", false},
        {"unit id and a byte", cut(57 + 36 + 7), true, "PC", "PC             ", true},
        {"255 names claimed in 100 bytes", lying, true, nullptr, nullptr, false},
        {"names above 0x7F", high, true, nullptr, nullptr, true},
        {"blank computer name", blank, true, nullptr, nullptr, true},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        const auto status = YNetBIOSNodeStatus::parse(entry.bytes.data(), entry.bytes.size());
        // A mismatch ends the whole test here, so the rows after it do not run. Rows that rightly
        // give nothing leave through the continue before the status is dereferenced.
        ASSERT_EQ(status.has_value(), entry.parses);
        if (!status) continue;
        EXPECT_EQ(status->transactionId, 7);
        EXPECT_EQ(text(status->computerName), entry.computer ? entry.computer : "<none>");
        EXPECT_EQ(text(status->messengerName), entry.messenger ? entry.messenger : "<none>");
        EXPECT_EQ(status->unitId.has_value(), entry.unit);
    }
    // A null pointer gives nothing even with a length that would cover the name count.
    EXPECT_FALSE(YNetBIOSNodeStatus::parse(nullptr, 60));
}

// The rows agree with cycle * (smoothed + 4 * deviation), cut to whole seconds and held between 2
// and 60: 3 * (0.4 + 4 * 0.3) is 4.8 and gives 4, while 3 * (10 + 4 * 5) is 90 and gives 60.
TEST(YNetScannerNetBIOS, CycleWaitsGrowWithTheCycleAndStayBetweenTwoAndSixty)
{
    struct Case {
        int32_t cycle;
        float smoothed, deviation;
        int32_t seconds;
    } cases[] = {
        {1, 0.0f, 0.75f, 3}, {2, 0.0f, 0.75f, 6},  {3, 0.0f, 0.75f, 9}, {1, 0.1f, 0.1f, 2},
        {3, 0.4f, 0.3f, 4},  {3, 10.0f, 5.0f, 60}, {1, -5.0f, 0.0f, 2},
    };
    for (const Case& entry : cases)
        EXPECT_EQ(YNetScannerNetBIOS::cycleWaitSeconds(entry.cycle, entry.smoothed, entry.deviation),
                  entry.seconds)
            << entry.cycle << " " << entry.smoothed << " " << entry.deviation;
}

} // namespace
