// Parsing challenges and computing answers; the answers themselves are checked against servers
// (lighttpd, and the Python fixture with hashlib) in the connection tests.

#include "ZoduDideruz/HTTPProto/Connection/YHTTPBasicAuthChallenge.h"
#include "ZoduDideruz/HTTPProto/Connection/YHTTPCredentialStorage.h"
#include "ZoduDideruz/HTTPProto/Connection/YHTTPDigestAuthChallenge.h"
#include "ZoduDideruz/HTTPProto/HTTPTestText.h"

#include "Tests/Support/LogCapture.h"

#include "RizuDuvadudova/YMutableArray.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>

namespace {

using namespace halvane::test;
using halvane::test::http::str;
using halvane::test::http::text;

// Flattens the parsed dictionary into a std::map, so that a whole result can be compared with one
// EXPECT_EQ and the order in which allKeys returns the names doesn't matter.
std::map<std::string, std::string> parse(const std::string& value)
{
    std::map<std::string, std::string> result;
    YSmartPtr<YMutableDictionary> parameters = YHTTPDigestAuthChallenge::parseChallengeParameters(text(value));
    YSmartPtr<YMutableArray> keys = parameters->allKeys();
    for (uint64_t i = 0; i < keys->count(); ++i) {
        YSmartPtr<YString> name = keys->objectAtIndexAs<YString>(i);
        result[str(name)] = str(parameters->stringForKey(name));
    }
    return result;
}

TEST(YHTTPDigestAuthChallenge, ParsesParameters)
{
    using Map = std::map<std::string, std::string>;
    // The edge cases fix these rules: a space separates parameters as well as a comma, a word
    // without an equals sign is dropped, the last of two equal names wins (realm=1, realm=2 gives
    // 2), a quoted empty value comes back as its two quote characters, and a value without
    // parameters gives an empty map.
    const struct {
        const char* value;
        Map expected;
    } cases[] = {
        {"Digest realm=\"r\", nonce=\"abc==\", qop=\"auth\", algorithm=MD5",
         Map{{"realm", "r"}, {"nonce", "abc=="}, {"qop", "auth"}, {"algorithm", "MD5"}}},
        {"Digest realm=\"r\" nonce=\"n\"", Map{{"realm", "r"}, {"nonce", "n"}}},
        {"Digest realm=\"r\", junk, nonce=n,", Map{{"realm", "r"}, {"nonce", "n"}}},
        {"Digest realm=\"\", nonce=\"a\"", Map{{"realm", "\"\""}, {"nonce", "a"}}},
        {"Digest realm=1, realm=2", Map{{"realm", "2"}}},
        {"Digest", Map{}},
        {"", Map{}},
        {"Digest ==, =x", Map{{"", "x"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse(c.value), c.expected) << c.value;
}

// Realm "r" and nonce "n" are fixed, so tests vary only qop and algorithm; a null for either
// stands for a parameter the server did not send. The temporary strings live until the return
// expression ends, which keeps the raw pointers valid during construction.
YSmartPtr<YHTTPDigestAuthChallenge> challenge(const char* qop, const char* algorithm)
{
    return YMake<YHTTPDigestAuthChallenge>(nullptr, text("r"), qop ? text(qop).get() : nullptr, text("n"),
                                           algorithm ? text(algorithm).get() : nullptr);
}

// Turns a refusal into "(failed)", which can't be confused with a header, as those begin with
// "Digest ". The path has a query so that the uri field shows whether it is kept.
std::string answer(YHTTPDigestAuthChallenge* digest, const char* password = "p")
{
    YSmartPtr<YString> value;
    YSmartPtr<YHTTPCredential> credential = YHTTPCredential::credentialWithUser(text("u"), text(password));
    if (digest->authorizationHeader(text("GET"), text("/x?y"), credential, &value) != 0) return "(failed)";
    return str(value);
}

TEST(YHTTPDigestAuthChallenge, AnswersCountNoncesWithFreshClientNonces)
{
    // Both answers must come from this one object, since it holds the nonce count. The lower-case
    // "md5" also shows that the algorithm's name is matched without regard to case.
    YSmartPtr<YHTTPDigestAuthChallenge> digest = challenge("auth", "md5");
    const std::string first = answer(digest);
    const std::string second = answer(digest);
    const std::regex form("Digest username=\"u\", realm=\"r\", nonce=\"n\", uri=\"/x\\?y\", "
                          "cnonce=\"([0-9A-F-]{36})\", nc=(0000000[12]), qop=\"auth\", response=\"[0-9a-f]{32}\"");
    // The matches hold iterators into first and second, so both strings must be named and outlive
    // them.
    std::smatch one, two;
    ASSERT_TRUE(std::regex_match(first, one, form)) << first;
    ASSERT_TRUE(std::regex_match(second, two, form)) << second;
    EXPECT_EQ(one[2], "00000001");
    EXPECT_EQ(two[2], "00000002");
    EXPECT_NE(one[1], two[1]);
    // The count is the number the next answer will use: it starts at 1, and the two answers took 1
    // and 2.
    EXPECT_EQ(digest->nonceCount(), 3);
    // Without qop: no cnonce, nc or qop; an empty password is a password.
    EXPECT_TRUE(std::regex_match(answer(challenge(nullptr, nullptr), ""),
                                 std::regex("Digest username=\"u\", realm=\"r\", nonce=\"n\", uri=\"/x\\?y\", "
                                            "response=\"[0-9a-f]{32}\"")));
}

TEST(YHTTPDigestAuthChallenge, RefusesWhatItCannotAnswer)
{
    LogCapture log;
    EXPECT_EQ(answer(challenge("auth-int", nullptr)), "(failed)");
    EXPECT_TRUE(log.contains("YHTTPDigestAuthChallenge", 3, "ha2 for qop \"auth-int\" is not implemented."));
    // A list is refused as a whole, even though "auth" is among its entries.
    EXPECT_EQ(answer(challenge("auth,auth-int", nullptr)), "(failed)");
    // With qop "auth", which is answered elsewhere, the refusal can come only from the algorithm.
    EXPECT_EQ(answer(challenge("auth", "SHA-256")), "(failed)");
    EXPECT_TRUE(log.contains("YHTTPDigestAuthChallenge", 3, "not implemented hash algorithm \"SHA-256\"."));
    YSmartPtr<YHTTPDigestAuthChallenge> digest = challenge("auth", nullptr);
    // Filled beforehand to show that a refusal leaves the caller's string alone.
    YSmartPtr<YString> untouched = text("kept");
    // A null password is refused, unlike the empty one that is answered above.
    EXPECT_EQ(digest->authorizationHeader(text("GET"), text("/"), YHTTPCredential::credentialWithUser(text("u"), nullptr),
                                          &untouched),
              -1);
    EXPECT_EQ(str(untouched), "kept");
    EXPECT_EQ(digest->nonceCount(), 1) << "a refused answer uses no nonce count";
}

TEST(YHTTPBasicAuthChallenge, EncodesUserAndPassword)
{
    YSmartPtr<YHTTPBasicAuthChallenge> basic = YMake<YHTTPBasicAuthChallenge>(nullptr);
    YSmartPtr<YString> value;
    // An assertion, because the text of value is read next and is set only on success.
    ASSERT_EQ(basic->authorizationHeader(YHTTPCredential::credentialWithUser(text("Aladdin"), text("open sesame")),
                                         &value),
              0);
    // The Base64 form of "Aladdin:open sesame", user and password joined by a colon.
    EXPECT_EQ(str(value), "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
    EXPECT_EQ(basic->authorizationHeader(YHTTPCredential::credentialWithUser(nullptr, text("p")), &value), -1);
}

TEST(YHTTPCredentialStorage, SpacesAreKeysByAllFiveParts)
{
    // Makes a new object on each call, so a hit below proves lookup by equality and not by
    // address. Only the realm varies.
    auto space = [](const char* realm) {
        return YMake<YHTTPProtectionSpace>(text("h"), 443, text("https"), text(realm), text("httpdigest"));
    };
    YSmartPtr<YHTTPCredentialStorage> storage = YMake<YHTTPCredentialStorage>();
    storage->setCredential(YHTTPCredential::credentialWithUser(text("u"), text("old")), space("/a"));
    // The same user in an equal space replaces the stored credential: one remains, with password
    // "new".
    storage->setCredential(YHTTPCredential::credentialWithUser(text("u"), text("new")), space("/a"));
    EXPECT_EQ(storage->credentialsForProtectionSpace(space("/a"))->count(), 1);
    EXPECT_EQ(str(storage->firstCredentialForProtectionSpace(space("/a"))->password()), "new");
    // A space without credentials gives null, not an empty array; the same holds after removal
    // below.
    EXPECT_FALSE(storage->credentialsForProtectionSpace(space("/b")));
    EXPECT_EQ(str(space("/a")->description()),
              "<YHTTPProtectionSpace host: h port: 443 proto: https realm: /a auth: httpdigest>");
    storage->removeCredentials(space("/a"));
    EXPECT_FALSE(storage->credentialsForProtectionSpace(space("/a")));
}

} // namespace
