#include "RDP/encoding/NtOwf.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <unicode/uloc.h>

#include <cstdlib>
#include <string>

namespace {

using halvane::test::hex;
using halvane::test::runPython;
using halvane::test::trimmed;

UINT bytes(const std::u16string& text)
{
    return UINT(text.size() * 2);
}

std::string v1(const std::u16string& password)
{
    BYTE out[16];
    EXPECT_EQ(NTOWFv1W(password.data(), bytes(password), out), out);
    return hex(out, 16);
}

std::string v2(const std::u16string& password, const std::u16string& user, const std::u16string& domain)
{
    BYTE* out = NTOWFv2W(password.data(), bytes(password), user.data(), bytes(user), domain.data(),
                         bytes(domain), nullptr);
    EXPECT_NE(out, nullptr);
    if (!out) return "";
    const std::string result = hex(out, 16);
    free(out);
    return result;
}

bool haveMd4()
{
    return trimmed(runPython("from Cryptodome.Hash import MD4\nprint(1)", {})) == "1";
}

// NTOWFv2 computed apart: MD4 from pycryptodome, HMAC-MD5 from Python's hmac, Python's upper().
std::string pythonV2(const std::string& password, const std::string& user, const std::string& domain)
{
    return trimmed(runPython("import hmac\nfrom Cryptodome.Hash import MD4\n"
                             "k = MD4.new(\"" +
                                 password +
                                 "\".encode(\"utf-16le\")).digest()\n"
                                 "print(hmac.new(k, (\"" +
                                 user + "\".upper() + \"" + domain +
                                 "\").encode(\"utf-16le\"), \"md5\").hexdigest())",
                             {}));
}

// Restores ICU's default locale when the test ends.
struct DefaultLocale {
    std::string saved = uloc_getDefault();
    ~DefaultLocale()
    {
        UErrorCode status = U_ZERO_ERROR;
        uloc_setDefault(saved.c_str(), &status);
    }
};

} // namespace

TEST(NtOwf, ExampleValuesOfTheProtocolAndAnIndependentComputation)
{
    // The NTLMv2 example: user "User", domain "Domain", password "Password".
    EXPECT_EQ(v1(u"Password"), "a4f49c406510bdcab6824ee7c30fd852");
    EXPECT_EQ(v2(u"Password", u"User", u"Domain"), "0c868a403bfd7a93a3001ef22ef02e3f");
    EXPECT_EQ(v1(u""), "31d6cfe0d16ae931b73c59d7e0c089c0"); // MD4 of no bytes

    HALVANE_REQUIRE(haveMd4(), "python3-pycryptodome missing");
    const std::string python = trimmed(runPython(
        "from Cryptodome.Hash import MD4\nprint(MD4.new(\"Pässwörd\".encode(\"utf-16le\")).hexdigest())",
        {}));
    EXPECT_EQ(v1(u"Pässwörd"), python);
    EXPECT_EQ(v2(u"Pässwörd", u"straße", u"Dömäne"), pythonV2("Pässwörd", "straße", "Dömäne"));
}

TEST(NtOwf, UserIsUpperCasedAndDomainIsNot)
{
    EXPECT_EQ(v2(u"pw", u"user", u"dom"), v2(u"pw", u"USER", u"dom"));
    EXPECT_NE(v2(u"pw", u"user", u"dom"), v2(u"pw", u"user", u"DOM"));
}

TEST(NtOwf, UpperCasingIgnoresTheTurkishLocale)
{
    HALVANE_REQUIRE(haveMd4(), "python3-pycryptodome missing");
    DefaultLocale restore;
    UErrorCode status = U_ZERO_ERROR;
    uloc_setDefault("tr_TR", &status);
    ASSERT_TRUE(U_SUCCESS(status));
    EXPECT_EQ(v2(u"Password", u"imkan", u"Domain"), pythonV2("Password", "imkan", "Domain"));
    EXPECT_EQ(v2(u"Password", u"imkan", u"Domain"), v2(u"Password", u"IMKAN", u"Domain"));
}

TEST(NtOwf, EightBitFormsAndRefusals)
{
    BYTE a[16], w[16];
    ASSERT_NE(NTOWFv1A("Pässwörd", UINT(strlen("Pässwörd")), a), nullptr);
    EXPECT_EQ(hex(a, 16), v1(u"Pässwörd"));
    ASSERT_NE(NTOWFv2A("Password", 8, "User", 4, "Domain", 6, a), nullptr);
    EXPECT_EQ(hex(a, 16), "0c868a403bfd7a93a3001ef22ef02e3f");
    EXPECT_EQ(NTOWFv2W(nullptr, 0, nullptr, 0, u"D", 2, w), nullptr);
    EXPECT_EQ(NTOWFv2W(u"pw", 4, u"User", 3, u"D", 2, w), nullptr); // half a unit of user name
}
