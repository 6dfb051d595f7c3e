#include "RDP/portability/WinString.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(WinString, ServicePrincipalName)
{
    DWORD length = 0;
    EXPECT_EQ(DsMakeSpnA("HTTP", "host.local", nullptr, 0, nullptr, &length, nullptr), ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(length, 16u);
    char buffer[16];
    EXPECT_EQ(DsMakeSpnA("HTTP", "host.local", nullptr, 0, nullptr, &length, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DsMakeSpnA("HTTP", "host.local", nullptr, 0, nullptr, &length, buffer), ERROR_SUCCESS);
    EXPECT_STREQ(buffer, "HTTP/host.local");
    length = 15;
    EXPECT_EQ(DsMakeSpnA("HTTP", "host.local", nullptr, 0, nullptr, &length, buffer), ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(length, 16u);

    WCHAR wide[16];
    length = 16;
    EXPECT_EQ(DsMakeSpnW(u"HTTP", u"host.local", nullptr, 0, nullptr, &length, wide), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(wide), u"HTTP/host.local");
}

TEST(WinString, IntegerText)
{
    char buffer[8] = "#######";
    EXPECT_EQ(_itoa_s(1234, buffer, 4, 10), -1);
    EXPECT_EQ(buffer[0], '#');
    EXPECT_EQ(_itoa_s(1234, buffer, 5, 10), 0);
    EXPECT_STREQ(buffer, "1234");
    EXPECT_EQ(_itoa_s(-7, buffer, 8, 16), 0); // the radix is not used
    EXPECT_STREQ(buffer, "-7");
}

TEST(WinString, WideComparisonSearchAndLength)
{
    EXPECT_EQ(lstrcmpW(u"abc", u"abc"), 0);
    EXPECT_GT(lstrcmpW(u"abd", u"abc"), 0);
    EXPECT_EQ(lstrcmpW(u"ab", u"abc"), int(0u - uint32_t(u'c')));
    const char16_t* text = u"a:b";
    EXPECT_EQ(_wcschr(text, u':'), text + 1);
    EXPECT_EQ(_wcschr(text, 0), text + 3);
    EXPECT_EQ(_wcschr(text, u'z'), nullptr);
    EXPECT_EQ(lstrlenW(nullptr), 0);
    EXPECT_EQ(lstrlenW(u"\xD83D\xDE00"), 2);
    WCHAR* copy = _wcsdup(u"wide");
    EXPECT_EQ(std::u16string(copy), u"wide");
    std::free(copy);
    EXPECT_EQ(_wcsdup(nullptr), nullptr);
}

TEST(WinString, WideTokens)
{
    char16_t text[] = u",,one,two;;three,";
    char16_t* context = nullptr;
    std::u16string tokens;
    for (char16_t* token = wcstok_s(text, u",;", &context); token; token = wcstok_s(nullptr, u",;", &context))
        tokens += std::u16string(token) + u"|";
    EXPECT_EQ(tokens, u"one|two|three|");
    EXPECT_EQ(wcstok_s(nullptr, u",;", &context), nullptr);
    char16_t empty[] = u",,";
    EXPECT_EQ(wcstok_s(empty, u",", &context), nullptr);
}

TEST(WinString, CaseMappingAndClasses)
{
    char host[] = "host-01.Example";
    EXPECT_EQ(CharUpperA(host), host);
    EXPECT_STREQ(host, "HOST-01.EXAMPLE");
    char empty[] = "";
    EXPECT_EQ(CharUpperA(empty), nullptr);
    char bytes[] = "ab\xE9z";
    EXPECT_EQ(CharUpperBuffA(bytes, 3), 3u); // 0x80 and above stay
    EXPECT_STREQ(bytes, "AB\xE9z");
    EXPECT_EQ(CharLowerBuffA(bytes, 4), 4u);
    EXPECT_STREQ(bytes, "ab\xE9z");
    char16_t wide[] = u"stra\u00DFe \u00E9\u03B1";
    EXPECT_EQ(CharUpperBuffW(wide, 9), 9u);
    EXPECT_EQ(std::u16string(wide), u"STRA\u00DFE \u00C9\u0391"); // no one-unit upper form of sharp s
    EXPECT_EQ(CharLowerBuffW(wide, 9), 9u);
    EXPECT_EQ(std::u16string(wide), u"stra\u00DFe \u00E9\u03B1");
    EXPECT_TRUE(IsCharAlphaA('q'));
    EXPECT_FALSE(IsCharAlphaA('1'));
    EXPECT_TRUE(IsCharAlphaNumericA('1'));
    EXPECT_TRUE(IsCharUpperA('Q'));
    EXPECT_FALSE(IsCharLowerA('Q'));
    EXPECT_EQ(IsCharAlphaW(u'a'), 0);
}

TEST(WinString, BoundedMovesAndNarrowFunctions)
{
    char buffer[4] = "abc";
    EXPECT_EQ(memmove_s(buffer, 4, "xyz", 5), -1);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(memmove_s(buffer + 1, 3, buffer, 2), 0);
    EXPECT_STREQ(buffer, "aab");
    WCHAR wide[3] = {1, 2, 3};
    EXPECT_EQ(wmemmove_s(wide, 2, wide + 1, 3), -1);
    EXPECT_EQ(wmemmove_s(wide, 3, wide + 1, 2), 0);
    EXPECT_EQ(wide[0], 2);
    EXPECT_EQ(_stricmp("Domain", "DOMAIN"), 0);
    EXPECT_EQ(_strnicmp("Domain1", "DOMAIN2", 6), 0);
    EXPECT_NE(lstrcmpA("a", "A"), 0);
    EXPECT_EQ(lstrlenA("four"), 4);
    char text[] = "a b";
    char* context = nullptr;
    EXPECT_STREQ(strtok_s(text, " ", &context), "a");
    EXPECT_STREQ(strtok_s(nullptr, " ", &context), "b");
    char* copy = _strdup("x");
    EXPECT_STREQ(copy, "x");
    std::free(copy);
}
