#include "RDP/encoding/Sam.h"
#include "RDP/encoding/HexDump.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/TestHome.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>

namespace {

using halvane::test::hex;

std::string inHome(const char* name)
{
    return halvane::test::testHome() + "/" + name;
}

const char* const fixture = "# a comment:with:four:colons:\n"
                            "\n"
                            "x\n"
                            "short:line:\n"
                            "alice::0123456789abcdef0123456789ABCDEF::\n"
                            "bob:DOM:abc:00112233445566778899AABBCCDDEEFF:\n"
                            "bob:OTHER::FFEEDDCCBBAA99887766554433221100:\n"
                            "Jürgen:Dömäne:::\n";

std::string writtenFixture()
{
    const std::string path = inHome("SAM");
    std::ofstream(path) << fixture;
    return path;
}

} // namespace

TEST(Sam, ReadsEntriesAndSkipsCommentsAndShortLines)
{
    SamTable* table = SamOpen(writtenFixture().c_str(), TRUE);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(SamLookupUserA(table, "a comment"), nullptr);
    EXPECT_EQ(SamLookupUserA(table, "short"), nullptr);

    SamEntry* alice = SamLookupUserA(table, "alice");
    ASSERT_NE(alice, nullptr);
    EXPECT_STREQ(alice->User, "alice");
    EXPECT_EQ(alice->UserLength, 5u);
    EXPECT_EQ(alice->Domain, nullptr);
    EXPECT_EQ(hex(alice->LmHash, 16), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(hex(alice->NtHash, 16), std::string(32, '0')); // untouched
    SamFreeEntry(table, alice);

    SamEntry* bob = SamLookupUserA(table, "bob"); // the first, whatever its domain
    ASSERT_NE(bob, nullptr);
    EXPECT_STREQ(bob->Domain, "DOM");
    EXPECT_EQ(hex(bob->LmHash, 16), std::string(32, '0')); // "abc" is not a hash
    EXPECT_EQ(hex(bob->NtHash, 16), "00112233445566778899aabbccddeeff");
    SamFreeEntry(table, bob);

    const std::u16string user = u"bob", domain = u"OTHER";
    SamEntry* other = SamLookupUserW(table, user.data(), 6, domain.data(), 10);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(hex(other->NtHash, 16), "ffeeddccbbaa99887766554433221100");
    SamFreeEntry(table, other);
    const std::u16string lower = u"other";
    EXPECT_EQ(SamLookupUserW(table, user.data(), 6, lower.data(), 10), nullptr); // exact comparison

    const std::u16string jurgen = u"Jürgen";
    SamEntry* umlaut = SamLookupUserW(table, jurgen.data(), 12, nullptr, 0);
    ASSERT_NE(umlaut, nullptr);
    EXPECT_STREQ(umlaut->Domain, "Dömäne");
    SamFreeEntry(table, umlaut);
    SamClose(table);
}

TEST(Sam, ANulInTheFileEndsItsText)
{
    const std::string path = inHome("SAM");
    std::ofstream(path, std::ios::binary) << std::string("carol::::\n\0dave::::\n", 21);
    SamTable* table = SamOpen(path.c_str(), TRUE);
    ASSERT_NE(table, nullptr);
    SamEntry* carol = SamLookupUserA(table, "carol");
    EXPECT_NE(carol, nullptr);
    SamFreeEntry(table, carol);
    EXPECT_EQ(SamLookupUserA(table, "dave"), nullptr);
    SamClose(table);
}

TEST(Sam, TableForWritingIsCreatedOwnerOnlyAndNeverThroughALink)
{
    const std::string path = inHome("new-SAM");
    SamTable* table = SamOpen(path.c_str(), FALSE);
    ASSERT_NE(table, nullptr);
    SamClose(table);
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const std::string target = inHome("elsewhere");
    const std::string link = inHome("linked-SAM");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    EXPECT_EQ(SamOpen(link.c_str(), FALSE), nullptr);
    EXPECT_NE(access(target.c_str(), F_OK), 0);

    EXPECT_EQ(SamOpen(inHome("missing").c_str(), TRUE), nullptr);
}

TEST(HexDump, SeventeenBytesMakeTwoLines)
{
    BYTE data[17];
    for (int i = 0; i < 17; ++i)
        data[i] = BYTE('A' + i);
    data[3] = 0x00;
    data[16] = 0x7F;
    auto diagnostics = std::make_unique<halvane::test::LogCapture>();
    wpl_HexDump(data, sizeof data);
    const std::string expected = "0000 41 42 43 00 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50 ABC.EFGHIJKLMNOP\n"
                                 "0010 7f " +
                                 std::string(15 * 3, ' ') + ".\n";
    EXPECT_EQ(diagnostics->messagesOf("hrdp.hexdump"), expected);
}

TEST(HexDump, BinToHexStringWithAndWithoutSpaces)
{
    const BYTE data[] = {0x0A, 0xFF};
    char* spaced = wpl_BinToHexString(data, 2, TRUE);
    char* packed = wpl_BinToHexString(data, 2, FALSE);
    EXPECT_STREQ(spaced, "0A FF ");
    EXPECT_STREQ(packed, "0AFF");
    free(spaced);
    free(packed);
}
