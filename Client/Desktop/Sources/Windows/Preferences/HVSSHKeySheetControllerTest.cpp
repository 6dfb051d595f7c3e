// The SSH key sheet on the recording toolkit: the verdict for keys made by ssh-keygen and openssl
// (the four private key forms, a public key, a certificate and the traditional EC and DSA forms),
// the text handed back as UTF-8, where Read File starts, drops of one and of two files, files it
// must refuse (too large, binary, a folder, vanished) and Tab.

#include "Client/Desktop/Sources/Windows/Preferences/HVSSHKeySheetController.h"

#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeUser.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Engine/Clipboard/HVClipboard.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/NetworkNamespace.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string keySheetText(const YString* text) { return text ? text->UTF8String() : "<null>"; }

class SSHKeySheetTest : public testing::Test {
protected:
    void SetUp() override
    {
        fake = HVFakeBackend::install();
        sheet = YMake<HVSSHKeySheetController>();
        home = halvane::test::testHome();
    }
    void TearDown() override
    {
        sheet = nullptr;
        HVUIBackend::setShared(nullptr);
    }
    std::string verdict() const { return keySheetText(sheet->infoLabel()->stringValue()); }
    std::string text() const { return keySheetText(sheet->textView()->string()); }
    void write(const std::string& path, const std::string& bytes) const { std::ofstream(path, std::ios::binary) << bytes; }
    // A drop on the text view of the files' URLs (one "text/uri-list" line each).
    uint64_t drop(const std::vector<std::string>& paths) const
    {
        std::string list;
        for (const std::string& path : paths) list += "file://" + path + "\r\n";
        HVDragPasteboard::Flavor flavor{YStr(HVClipboard::kFileURLType), YData::dataWithBytes(list.data(), list.size())};
        return HVFakeUser::dropFromOutside(sheet->window(), {{240, 170}, {250, 172}}, {flavor});
    }

    YSmartPtr<HVFakeBackend> fake;
    YSmartPtr<HVSSHKeySheetController> sheet;
    std::string home;
};

TEST_F(SSHKeySheetTest, TheVerdictNamesTheFourPrivateKeyFormsValidAndOthersInvalid)
{
    for (const char* tool : {"ssh-keygen", "openssl"}) HALVANE_REQUIRE_TOOL(tool);
    EXPECT_EQ(keySheetText(sheet->label()->stringValue()), "SSH Private Key");
    EXPECT_EQ(verdict(), "Please paste, drop or import private key.");
    EXPECT_EQ(sheet->textView()->fontFamily(), "Monaco");
    const std::string k = home + "/k";
    std::filesystem::create_directories(k);
    ASSERT_TRUE(halvane::test::sh("cd '" + k +
                                  "' && openssl genrsa -traditional -out rsa1.pem 1024 2>/dev/null"
                                  " && openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -out p8.pem 2>/dev/null"
                                  " && openssl pkcs8 -topk8 -in p8.pem -v2 aes-128-cbc -passout pass:x -out p8e.pem"
                                  " && ssh-keygen -q -t ed25519 -N '' -f ed"
                                  " && openssl req -x509 -key p8.pem -subj /CN=t -days 1 -out cert.pem 2>/dev/null"
                                  " && openssl ecparam -genkey -name prime256v1 -noout -out ec.pem"
                                  " && openssl dsaparam -out dp.pem 1024 2>/dev/null && openssl gendsa -out d8.pem dp.pem 2>/dev/null"
                                  " && openssl pkey -in d8.pem -traditional -out dsa.pem"
                                  " && tr 'A-Z' 'a-z' < ed > lower"));
    struct Case {
        const char* file;
        const char* verdict;
    } cases[] = {{"rsa1.pem", "Valid key."},  {"p8.pem", "Valid key."},     {"p8e.pem", "Valid key."},
                 {"ed", "Valid key."},        {"lower", "Valid key."},      {"ed.pub", "Invalid key."},
                 {"cert.pem", "Invalid key."}, {"ec.pem", "Invalid key."},  {"dsa.pem", "Invalid key."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(sheet->readKeyFromFile(k + "/" + c.file));
        EXPECT_EQ(verdict(), c.verdict);
        EXPECT_TRUE(sheet->okButton()->isEnabled());
    }
    // Typing changes the verdict; an emptied text asks again.
    sheet->textView()->userDidEdit(YStr("").get());
    EXPECT_EQ(verdict(), "Please paste, drop or import private key.");
}

TEST_F(SSHKeySheetTest, OKHandsBackTheWholeTextAsUTF8)
{
    sheet->textView()->userDidEdit(YStr("-----BEGIN PRIVATE KEY-----\nk\u00e9y\n").get());
    YSmartPtr<YData> content = sheet->keyContent();
    EXPECT_EQ(std::string(static_cast<const char*>(content->bytes()), size_t(content->length())),
              "-----BEGIN PRIVATE KEY-----\nk\xc3\xa9y\n");
    sheet->textView()->userDidEdit(YStr("").get());
    EXPECT_EQ(sheet->keyContent()->length(), 0u);
}

// A key read, dropped or pasted never stays on the screen: the view shows its size, SHA-256
// fingerprint and type as `ssh-keygen -lf` prints them, and OK hands back the key itself; the
// user's next edit replaces it.
TEST_F(SSHKeySheetTest, AKeyIsShownByItsFingerprintNeverInClearText)
{
    HALVANE_REQUIRE_TOOL("ssh-keygen");
    const std::string path = home + "/id_ed25519";
    ASSERT_TRUE(halvane::test::sh("ssh-keygen -q -t ed25519 -N '' -C me@host -f '" + path + "'" +
                                  " && ssh-keygen -lf '" + path + "' > '" + path + ".lf'"));
    std::ifstream listed(path + ".lf");
    std::string bits, fingerprint, comment, type;
    listed >> bits >> fingerprint >> comment >> type;
    std::ifstream file(path);
    const std::string key((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());

    ASSERT_TRUE(sheet->readKeyFromFile(path));
    EXPECT_EQ(text(), bits + " " + fingerprint + " " + type);
    EXPECT_EQ(verdict(), "Valid key.");
    YSmartPtr<YData> content = sheet->keyContent();
    EXPECT_EQ(std::string(static_cast<const char*>(content->bytes()), size_t(content->length())), key);

    // Pasted (with text around it), the same.
    sheet->textView()->userDidEdit(YStr(("my key:\n" + key).c_str()).get());
    EXPECT_EQ(text(), bits + " " + fingerprint + " " + type);
    EXPECT_EQ(text().find("PRIVATE KEY"), std::string::npos);

    // Typing over the fingerprint drops the key.
    sheet->textView()->userDidEdit(YStr("typed").get());
    EXPECT_EQ(verdict(), "Invalid key.");
    content = sheet->keyContent();
    EXPECT_EQ(std::string(static_cast<const char*>(content->bytes()), size_t(content->length())), "typed");
}

TEST_F(SSHKeySheetTest, ReadFileStartsAtIdRsaElseTheSSHFolderElseHome)
{
    EXPECT_EQ(HVSSHKeySheetController::defaultKeyPath(), home);
    std::filesystem::create_directories(home + "/.ssh/id_rsa");
    EXPECT_EQ(HVSSHKeySheetController::defaultKeyPath(), home + "/.ssh");
    std::filesystem::remove(home + "/.ssh/id_rsa");
    write(home + "/.ssh/id_rsa", "key");
    EXPECT_EQ(HVSSHKeySheetController::defaultKeyPath(), home + "/.ssh/id_rsa");
}

TEST_F(SSHKeySheetTest, OneDroppedFileLoadsAndTwoAreRefused)
{
    write(home + "/a key", "-----BEGIN OPENSSH PRIVATE KEY-----\n");
    write(home + "/b", "other");
    EXPECT_EQ(drop({home + "/a key", home + "/b"}), kHVDragOperationNone);
    EXPECT_EQ(text(), "");
    EXPECT_EQ(drop({home + "/a%20key"}), kHVDragOperationCopy);
    // The sheet keeps the key; a key it cannot read the fingerprint of is only named.
    YSmartPtr<YData> key = sheet->keyContent();
    EXPECT_EQ(std::string(static_cast<const char*>(key->bytes()), size_t(key->length())),
              "-----BEGIN OPENSSH PRIVATE KEY-----\n");
    EXPECT_EQ(text(), "Private key. Its fingerprint cannot be read: the key is encrypted or damaged.");
    EXPECT_EQ(verdict(), "Valid key.");
    EXPECT_EQ(HVSSHKeyTextView::draggedFilePaths(nullptr).size(), 0u);
}

TEST_F(SSHKeySheetTest, FilesThatAreNoKeyTextShowAnAlertAndKeepTheText)
{
    sheet->textView()->userDidEdit(YStr("typed").get());
    std::filesystem::create_directories(home + "/folder");
    {
        std::ofstream large(home + "/large", std::ios::binary);
        std::string block(1024 * 1024, 'A');
        for (int i = 0; i < 50; ++i) large << block;
    }
    write(home + "/binary", std::string("\x89PNG\r\n\x1a\n\xff\xfe\x00\x01", 12));
    write(home + "/zeros", std::string(64, '\0'));
    struct Case {
        const char* name;
        bool viaDrop;
    } cases[] = {{"large", false}, {"binary", false}, {"zeros", false}, {"folder", true}, {"vanished", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t before = fake->alerts().size();
        if (c.viaDrop)
            drop({home + "/" + c.name});
        else
            EXPECT_FALSE(sheet->readKeyFromFile(home + "/" + c.name));
        ASSERT_EQ(fake->alerts().size(), before + 1);
        EXPECT_EQ(fake->alerts().back().message, "The file could not be read.");
        EXPECT_NE(fake->alerts().back().informative.find(c.name), std::string::npos);
        EXPECT_EQ(text(), "typed");
    }
}

TEST_F(SSHKeySheetTest, TabMovesTheFocusInsteadOfInsertingATab)
{
    sheet->window()->makeFirstResponder(sheet->textView());
    EXPECT_TRUE(sheet->textView()->doCommandBySelector("insertTab:"));
    EXPECT_EQ(sheet->window()->firstResponder(), sheet->readFileButton());
    EXPECT_FALSE(sheet->textView()->doCommandBySelector("insertNewline:"));
}

} // namespace
