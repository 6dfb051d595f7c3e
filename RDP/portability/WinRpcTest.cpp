#include "RDP/portability/WinRpc.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/RandomFailure.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string text(const UUID* uuid)
{
    RPC_CSTR out = nullptr;
    EXPECT_EQ(UuidToStringA(uuid, &out), RPC_S_OK);
    std::string s(reinterpret_cast<char*>(out));
    RpcStringFreeA(&out);
    return s;
}

RPC_STATUS parse(const std::string& s, UUID* uuid)
{
    return UuidFromStringA(reinterpret_cast<RPC_CSTR>(const_cast<char*>(s.c_str())), uuid);
}

std::vector<std::string> lines(const std::string& output)
{
    std::vector<std::string> out;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

} // namespace

TEST(Uuid, TextAgreesWithPythonBothWaysInEitherCase)
{
    HALVANE_REQUIRE_TOOL("python3");
    std::vector<UUID> uuids(16);
    uuids[0] = {0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    uuids[1] = {0xFFFFFFFF, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    for (size_t i = 3; i < uuids.size(); i++) ASSERT_EQ(UuidCreate(&uuids[i]), RPC_S_OK);
    std::vector<uint8_t> bytes(uuids.size() * 16);
    memcpy(bytes.data(), uuids.data(), bytes.size()); // the in-memory layout is bytes_le

    // Python prints each UUID lower-case, then upper-case; we read both and write the first.
    const std::vector<std::string> python = lines(halvane::test::runPython(
        "import sys, uuid\n"
        "data = open(sys.argv[1], \"rb\").read()\n"
        "for i in range(0, len(data), 16):\n"
        "    u = uuid.UUID(bytes_le=data[i:i + 16])\n"
        "    print(str(u))\n"
        "    print(str(u).upper())\n",
        bytes));
    ASSERT_EQ(python.size(), uuids.size() * 2);
    EXPECT_EQ(python[0], "12345678-9abc-def0-0123-456789abcdef");
    for (size_t i = 0; i < uuids.size(); i++) {
        EXPECT_EQ(text(&uuids[i]), python[2 * i]);
        for (const std::string& written : {python[2 * i], python[2 * i + 1]}) {
            UUID back;
            memset(&back, 0x55, sizeof back);
            ASSERT_EQ(parse(written, &back), RPC_S_OK) << written;
            EXPECT_EQ(memcmp(&back, &uuids[i], sizeof back), 0) << written;
        }
    }
    EXPECT_EQ(text(nullptr), "00000000-0000-0000-0000-000000000000");
}

TEST(Uuid, MalformedTextsGive1705)
{
    const std::string good = "12345678-9abc-def0-0123-456789abcdef";
    std::string hyphenMoved = good;
    std::swap(hyphenMoved[8], hyphenMoved[9]);
    std::string notHex = good;
    notHex[35] = 'g';
    std::string hyphenForDigit = good;
    hyphenForDigit[0] = '-';
    for (const std::string& bad :
         {std::string(""), good.substr(0, 35), good + "0", hyphenMoved, notHex, hyphenForDigit,
          std::string("{12345678-9abc-def0-0123-456789abcde}"), std::string("12345678 9abc def0 0123 456789abcdef")}) {
        UUID uuid{};
        EXPECT_EQ(parse(bad, &uuid), RPC_S_INVALID_STRING_UUID) << bad;
    }
    UUID nil;
    memset(&nil, 0x55, sizeof nil);
    EXPECT_EQ(UuidFromStringA(nullptr, &nil), RPC_S_OK);
    RPC_STATUS status = -1;
    EXPECT_TRUE(UuidIsNil(&nil, &status));
}

TEST(Uuid, CompareOrdersFieldByFieldAndNullIsNil)
{
    RPC_STATUS status = -1;
    UUID one{1, 0, 0, {}}, two{2, 0, 0, {}}, nil{};
    EXPECT_EQ(UuidCompare(&one, &two, &status), -1);
    EXPECT_EQ(status, RPC_S_OK);
    EXPECT_EQ(UuidCompare(&two, &one, &status), 1);
    EXPECT_EQ(UuidCompare(&nil, nullptr, &status), 0);
    EXPECT_TRUE(UuidIsNil(nullptr, &status));
    EXPECT_FALSE(UuidIsNil(&one, &status));
    // Unsigned fields and bytes: 0xFFFFFFFF sorts above 1, Data4 byte 0x80 above 0x7F.
    UUID high{0xFFFFFFFF, 0, 0, {}}, byteHigh{1, 0, 0, {0x80}}, byteLow{1, 0, 0, {0x7F}};
    EXPECT_EQ(UuidCompare(&high, &one, &status), 1);
    EXPECT_EQ(UuidCompare(&byteHigh, &byteLow, &status), 1);
    UUID data3{1, 0, 2, {}}, data2{1, 1, 0, {}};
    EXPECT_EQ(UuidCompare(&data3, &data2, &status), -1); // Data2 decides before Data3
    EXPECT_TRUE(UuidEqual(&byteLow, &byteLow, &status));
    EXPECT_FALSE(UuidEqual(&byteLow, &byteHigh, &status));
}

TEST(Uuid, CreateGivesDifferentRandomIdentifiers)
{
    UUID a, b;
    ASSERT_EQ(UuidCreate(&a), RPC_S_OK);
    ASSERT_EQ(UuidCreate(&b), RPC_S_OK);
    RPC_STATUS status;
    EXPECT_FALSE(UuidEqual(&a, &b, &status));
    EXPECT_FALSE(UuidIsNil(&a, &status));
}

TEST(Uuid, CreateFailsWithoutTheRandomSource)
{
    UUID uuid;
    memset(&uuid, 0x55, sizeof uuid);
    bool filtered = false;
    RPC_STATUS result = RPC_S_OK;
    std::thread([&] {
        filtered = halvane::test::failGetrandomOnThisThread();
        if (filtered) result = UuidCreate(&uuid);
    }).join();
    HALVANE_REQUIRE(filtered, "seccomp filters are not available");
    EXPECT_EQ(result, RPC_S_UUID_NO_ADDRESS);
    RPC_STATUS status;
    EXPECT_TRUE(UuidIsNil(&uuid, &status));
}
