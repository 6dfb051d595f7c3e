/*
 * Tests the registry reader through its public calls, against files written into a folder of the
 * test's own. The loaded registry is shared by the whole process, so the fixture class unloads it
 * around each test, and a test that replaces the file must unload again before the new text is
 * seen. Nothing is read until the first open, which is why tests write first and open afterwards.
 */
#include "RDP/portability/WinRegistry.h"

#include "RDP/portability/WinConfigurationFolder.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestHome.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>
#include <memory>

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the line ends as stored, so withCrLf() starts from the exact bytes.
std::string fixture()
{
    std::ifstream in(halvane::test::sourceFolder(__FILE__) / "TestData" / "HKLM.reg", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// With these line ends the parser leaves a CR at the end of each line; names, strings and numbers
// must come out the same.
std::string withCrLf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Points the layer at a folder of the test's own and forgets what was loaded before.
class Registry : public testing::Test {
protected:
    void SetUp() override
    {
        // Nothing here removes an old HKLM.reg: the test for a missing file needs this folder to
        // start without one.
        folder = fs::path(halvane::test::testHome()) / "wpl";
        fs::create_directories(folder);
        wpl::setConfigurationFolder(folder.string());
        wpl::registryUnload();
    }
    void TearDown() override
    {
        wpl::registryUnload();
        wpl::setConfigurationFolder("/etc/wpl");
    }
    // The temporary stream closes at the end of the statement, so the text is complete on disk
    // before the next open reads it.
    void write(const std::string& text)
    {
        std::ofstream(folder / "HKLM.reg", std::ios::binary) << text;
    }
    static HKEY open(const char* subPath, LSTATUS expected = 0)
    {
        // Starts as a non-null value, so a null result proves that the call itself wrote it.
        HKEY key = reinterpret_cast<HKEY>(uintptr_t(1));
        EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, subPath, 0, KEY_READ, &key), expected) << subPath;
        return key;
    }
    static DWORD number(HKEY key, const char* name)
    {
        // A start value no test expects, so a query that writes nothing cannot pass for a 0 or 1.
        DWORD value = 0xDEADBEEF, size = 4;
        EXPECT_EQ(RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size), 0) << name;
        EXPECT_EQ(size, 4u);
        return value;
    }
    static DWORD query(HKEY key, const char* name)
    {
        DWORD size = 0;
        return DWORD(RegQueryValueExA(key, name, nullptr, nullptr, nullptr, &size));
    }
    fs::path folder;
};

} // namespace

TEST_F(Registry, ReadsTheStackSwitchesWithEitherLineEnd)
{
    for (const std::string& text : {fixture(), withCrLf(fixture())}) {
        // SetUp() unloads only once; without this the second pass would still read the first text.
        wpl::registryUnload();
        write(text);
        // Must exist before the open, because the messages are logged while the file is parsed.
        auto diagnostics = std::make_unique<halvane::test::LogCapture>();
        HKEY ntlm = open(REGISTRY_KEY_NTLM);
        const std::string logged = diagnostics->messagesOf("hrdp.portability");
        EXPECT_NE(logged.find("unimplemented format: REG_BINARY\n"), std::string::npos) << logged;
        EXPECT_NE(logged.find("unimplemented format: REG_NONE\n"), std::string::npos) << logged;

        EXPECT_EQ(number(ntlm, "NTLMv2"), 0u);
        EXPECT_EQ(number(ntlm, "UseMIC"), 1u);
        EXPECT_EQ(number(ntlm, "SendVersionInfo"), 0u);
        EXPECT_EQ(query(ntlm, "X"), ERROR_FILE_NOT_FOUND); // kept, but not readable
        EXPECT_EQ(query(ntlm, "Y"), ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(query(ntlm, "ntlmv2"), ERROR_FILE_NOT_FOUND); // value names are case-sensitive
        EXPECT_EQ(query(ntlm, "Orphan"), ERROR_FILE_NOT_FOUND); // before the first section
        EXPECT_EQ(RegCloseKey(ntlm), 0);

        // Paths ignore case, and a handle is the address of the stored key, so both spellings give
        // the same pointer.
        HKEY lsa = open("SYSTEM\\CURRENTCONTROLSET\\CONTROL\\LSA");
        EXPECT_EQ(lsa, open(REGISTRY_KEY_LSA));
        EXPECT_EQ(number(lsa, "SuppressExtendedProtection"), 1u);
        HKEY remoteFx = open(REGISTRY_KEY_REMOTEFX);
        EXPECT_EQ(number(remoteFx, "UseThreads"), 0u);
        EXPECT_EQ(number(remoteFx, "MinThreadCount"), 12u);
        EXPECT_EQ(open("Software\\NoRoot", 2), nullptr); // no HKEY_LOCAL_MACHINE part
        // A parent of an existing section is no key unless it has a section of its own.
        EXPECT_EQ(open("Software\\WPL", 2), nullptr);
    }
}

TEST_F(Registry, StringsAreSizedFirstAndNeverOverrunTheBuffer)
{
    write(fixture());
    HKEY ntlm = open(REGISTRY_KEY_NTLM);
    DWORD size = 0;
    DWORD type = 99;
    EXPECT_EQ(RegQueryValueExA(ntlm, "WorkstationName", nullptr, &type, nullptr, &size), 0);
    EXPECT_EQ(size, 9u);
    EXPECT_EQ(type, REG_SZ);

    char buffer[16];
    memset(buffer, '#', sizeof buffer);
    // The nine characters would fit, but the call needs 10 bytes and must not copy a part.
    size = 9; // no room for the terminator
    EXPECT_EQ(RegQueryValueExA(ntlm, "WorkstationName", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size),
              LSTATUS(ERROR_MORE_DATA));
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(16, '#'));

    size = 10;
    EXPECT_EQ(RegQueryValueExA(ntlm, "WorkstationName", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size), 0);
    EXPECT_STREQ(buffer, "WORKSTN-9");
    EXPECT_EQ(size, 9u);
    EXPECT_EQ(buffer[10], '#');

    size = 32;
    EXPECT_EQ(RegQueryValueExA(ntlm, "Note", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size), 0);
    EXPECT_STREQ(buffer, "quoted text");

    DWORD value = 0;
    size = 3;
    EXPECT_EQ(RegQueryValueExA(ntlm, "UseMIC", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
              LSTATUS(ERROR_MORE_DATA));
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(RegQueryValueExA(ntlm, "UseMIC", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), nullptr),
              LSTATUS(ERROR_INVALID_PARAMETER));
}

TEST_F(Registry, MalformedLinesAreIgnoredAndTheRestIsKept)
{
    // Each bad line breaks one rule: no closing quote, no hex digit, one more than 0xFFFFFFFF, or
    // a byte that cannot follow 0xC3 in UTF-8. "Fine" stands after them to show that parsing goes
    // on.
    write("[HKEY_LOCAL_MACHINE\\Software\\Broken\n"            // no "]": its section is dropped
          "\"InBroken\"=dword:1\n"
          "[HKEY_LOCAL_MACHINE\\Software\\Good]\n"
          "\"NoEquals\" dword:1\n"
          "\"Unclosed\"=\"abc\n"
          "\"BadDigits\"=dword:zz\n"
          "\"TooLarge\"=dword:100000000\n"
          "\"Bad\xC3\x28Utf8\"=dword:1\n"
          "\"Fine\"=dword:2a\n"
          "[HKEY_LOCAL_MACHINE\\Software\\Bad\xFF]\n"
          "\"Lost\"=dword:1\n"
          "[HKEY_LOCAL_MACHINE\\Software\\Last]]\n" // the last "]" ends the name
          "\"Value\"=\"v\"");                       // no final line end
    EXPECT_EQ(open("Software\\Broken", 2), nullptr);
    HKEY good = open("Software\\Good");
    // "InBroken" and "Lost" belong to dropped sections; asking the good key for them shows that
    // they did not spill over.
    for (const char* name : {"NoEquals", "Unclosed", "BadDigits", "TooLarge", "Bad\xC3\x28Utf8", "InBroken", "Lost"}) {
        EXPECT_EQ(query(good, name), ERROR_FILE_NOT_FOUND) << name;
    }
    EXPECT_EQ(number(good, "Fine"), 42u);
    HKEY last = open("Software\\Last]");
    EXPECT_EQ(query(last, "Value"), ERROR_SUCCESS);
}

TEST_F(Registry, EmptyFileHasNoKeysAndAMissingOneIsLookedForAgain)
{
    open(REGISTRY_KEY_NTLM, LSTATUS(0xFFFFFFFF));
    open(REGISTRY_KEY_LSA, LSTATUS(0xFFFFFFFF));
    write(fixture()); // appears later: the next open loads it
    HKEY key = open(REGISTRY_KEY_LSA);
    EXPECT_NE(key, nullptr);

    wpl::registryUnload();
    write("");
    for (const char* subPath : {REGISTRY_KEY_NTLM, REGISTRY_KEY_LSA, REGISTRY_KEY_REMOTEFX, ""}) {
        EXPECT_EQ(open(subPath, 2), nullptr);
    }
    // The empty registry counts as loaded, so without an unload the new text is not read.
    write(fixture()); // loaded once: later changes are not seen
    EXPECT_EQ(open(REGISTRY_KEY_LSA, 2), nullptr);
}

TEST_F(Registry, WideOpenFindsTheSameKey)
{
    write(fixture());
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"software\\hrdp\\remotefx", 0, KEY_READ, &key), 0);
    EXPECT_EQ(key, open(REGISTRY_KEY_REMOTEFX));
}

TEST_F(Registry, DumpWritesTheFileFormatBack)
{
    write("[HKEY_LOCAL_MACHINE\\A]\n\"n\"=dword:1f\n\"s\"=\"t\"\n\"b\"=hex:00\n");
    // Loads the file, since the dump writes nothing otherwise. It comes before the capture so that
    // the parser's own message about the hex value stays out of the expected text.
    open("A");
    auto diagnostics = std::make_unique<halvane::test::LogCapture>();
    wpl::registryDump();
    EXPECT_EQ(diagnostics->messagesOf("hrdp.portability"),
              "[HKEY_LOCAL_MACHINE\\A]\n\"n\"=dword:0000001F\n\"s\"=\"t\"\n\"b\"=unimplemented format: REG_BINARY\n");
}

TEST_F(Registry, ThreadsOpeningAtOnceLoadItOnce)
{
    write(fixture());
    std::vector<std::thread> threads;
    // Sized before the threads start, so each writes to its own element and none moves.
    std::vector<HKEY> keys(8);
    for (int t = 0; t < 8; t++) {
        threads.emplace_back([&keys, t] { RegOpenKeyExA(HKEY_LOCAL_MACHINE, REGISTRY_KEY_LSA, 0, KEY_READ, &keys[t]); });
    }
    for (auto& thread : threads) thread.join();
    // A second load would build new keys at other addresses, so equal handles show a single load.
    for (HKEY key : keys) EXPECT_EQ(key, keys[0]);
    EXPECT_NE(keys[0], nullptr);
}

TEST_F(Registry, WritingAndEnumeratingAreNotOffered)
{
    write(fixture());
    HKEY key = open(REGISTRY_KEY_NTLM);
    HKEY created = nullptr;
    const DWORD value = 1;
    EXPECT_EQ(RegSetValueExA(key, "NTLMv2", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), LSTATUS(120));
    // Reading the value again shows that the refused write left the loaded copy alone.
    EXPECT_EQ(number(key, "NTLMv2"), 0u); // unchanged
    EXPECT_EQ(RegCreateKeyExA(key, "New", 0, nullptr, 0, KEY_READ, nullptr, &created, nullptr), LSTATUS(120));
    EXPECT_EQ(created, nullptr);
    char name[16] = "untouched";
    DWORD length = sizeof name;
    EXPECT_EQ(RegEnumValueA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), LSTATUS(120));
    EXPECT_STREQ(name, "untouched");
    EXPECT_EQ(RegDeleteValueA(key, "UseMIC"), LSTATUS(120));
    EXPECT_EQ(number(key, "UseMIC"), 1u);
}
