// The store of accepted SSH host keys: one fingerprint per host (any letter case) and port, kept
// across instances in a private file, read back by Python's plistlib as a second opinion, and a
// file that does not read as a list left untouched.

#include "Engine/Connectors/HVSSHKnownHosts.h"
#include "RizuDuvadudova/YString.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The smart pointer returned lives to the end of the calling expression, so str(x).get() may be
// passed straight into a call but must not be kept beyond it.
YSmartPtr<YString> str(const char* text)
{
    return YString::stringWithUTF8String(text);
}

// Null becomes "(none)", so a missing fingerprint compares as plain text and shows up readably in
// a failed check.
std::string fingerprintOf(HVSSHKnownHosts* store, const char* host, int64_t port)
{
    YSmartPtr<YString> found = store->fingerprintForHost(str(host).get(), port);
    return found ? found->UTF8String() : "(none)";
}

// Returns what the command writes to its standard output. The exit status is dropped: a command
// that fails shows only as missing text in the comparison.
std::string run(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[512];
    size_t count;
    // The pipe is tested before each read, so a failed popen gives an empty string.
    while (pipe && (count = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, count);
    if (pipe) pclose(pipe);
    return output;
}

const char* const kFirst = "aa:bb:cc:dd:ee:ff:00:11:22:33:44:55:66:77:88:99:aa:bb:cc:dd";
const char* const kSecond = "01:02:03:04:05:06:07:08:09:0a:0b:0c:0d:0e:0f:10:11:12:13:14";

TEST(HVSSHKnownHosts, KeepsOneFingerprintPerHostAndPortAcrossInstances)
{
    YSmartPtr<HVSSHKnownHosts> store = HVSSHKnownHosts::defaultStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(fingerprintOf(store.get(), "gate.example", 22), "(none)");
    ASSERT_EQ(store->setFingerprintForHost(str(kFirst).get(), str("Gate.Example").get(), 22), 0);
    ASSERT_EQ(store->setFingerprintForHost(str(kSecond).get(), str("gate.example").get(), 2222), 0);
    // This host contains colons itself; the brackets in the stored key, "[::1]:22", keep it apart
    // from the port.
    ASSERT_EQ(store->setFingerprintForHost(str(kSecond).get(), str("::1").get(), 22), 0);

    // A second instance can know these entries only from the file the first one wrote.
    YSmartPtr<HVSSHKnownHosts> later = HVSSHKnownHosts::defaultStore();
    EXPECT_EQ(fingerprintOf(later.get(), "GATE.example", 22), kFirst);
    EXPECT_EQ(fingerprintOf(later.get(), "gate.example", 2222), kSecond);
    EXPECT_EQ(fingerprintOf(later.get(), "gate.example", 23), "(none)");
    EXPECT_EQ(fingerprintOf(later.get(), "::1", 22), kSecond);
    EXPECT_EQ(fingerprintOf(later.get(), "", 22), "(none)");

    // A new key for a host replaces its old one and leaves the others.
    ASSERT_EQ(later->setFingerprintForHost(str(kSecond).get(), str("gate.example").get(), 22), 0);
    // The change was made through the other instance, so this holds only while a lookup reads the
    // file again and not a copy kept from before.
    EXPECT_EQ(fingerprintOf(store.get(), "gate.example", 22), kSecond);
    EXPECT_EQ(fingerprintOf(store.get(), "::1", 22), kSecond);

    struct stat info {};
    ASSERT_EQ(stat(store->path().c_str(), &info), 0);
    // The mask drops the file type bits; 0600 is read and write for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(store->path(), halvane::test::testHome() + "/.local/share/Halvane Zull/SSHKnownHosts.plist");

    // Placed after the checks that need no Python, so those run in any case.
    HALVANE_REQUIRE_TOOL("python3");
    // The path has a space in it, hence the single quotes. Sorting the keys makes the output
    // independent of the order in the file.
    std::string listed = run("python3 -c 'import plistlib,sys; d=plistlib.load(open(sys.argv[1],\"rb\")); "
                             "print(\";\".join(k+\"=\"+d[k] for k in sorted(d)))' '" +
                             store->path() + "'");
    EXPECT_EQ(listed, std::string("[::1]:22=") + kSecond + ";[gate.example]:22=" + kSecond +
                          ";[gate.example]:2222=" + kSecond + "\n");
}

TEST(HVSSHKnownHosts, AFileThatDoesNotReadIsLeftAlone)
{
    YSmartPtr<HVSSHKnownHosts> store = HVSSHKnownHosts::defaultStore();
    ASSERT_TRUE(store);
    for (const std::string& bytes : {std::string("bplist00 truncated"), std::string("not a list at all")}) {
        SCOPED_TRACE(bytes);
        {
            // The inner block closes the stream, so the bytes are on disk before the store reads
            // them.
            std::ofstream file(store->path(), std::ios::binary | std::ios::trunc);
            file << bytes;
        }
        EXPECT_EQ(fingerprintOf(store.get(), "gate.example", 22), "(none)");
        // The lookup above treats the unreadable file like an absent entry; saving has to tell the
        // two apart and refuse.
        EXPECT_LT(store->setFingerprintForHost(str(kFirst).get(), str("gate.example").get(), 22), 0);
        std::ifstream file(store->path(), std::ios::binary);
        std::stringstream kept;
        kept << file.rdbuf();
        EXPECT_EQ(kept.str(), bytes);
    }
    EXPECT_LT(store->setFingerprintForHost(nullptr, str("gate.example").get(), 22), 0);
    EXPECT_LT(store->setFingerprintForHost(str(kFirst).get(), nullptr, 22), 0);
}

} // namespace
