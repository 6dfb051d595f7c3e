/*
 * Runs the locale back end under controlled environment variables and checks which language tag
 * comes out. Each table row clears the four variables, sets its own and asks through preferred();
 * the old values return when the row ends. The environment belongs to the whole process, so other
 * threads must not read or change it meanwhile.
 */
#include "RizuDuvadudova/YLocale.h"
#include "RizuDuvadudova/Platform/Linux/YLocaleLinux.h"
#include "RizuDuvadudova/YString.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets the locale variables for one case and restores them afterwards.
class LocaleEnvironment {
public:
    LocaleEnvironment()
    {
        for (int i = 0; i < 4; ++i) {
            const char* value = getenv(kNames[i]);
            // Copied into a string, because the pointer from getenv may not outlive the unsetenv
            // that follows.
            if (value) saved_[i] = value;
            unsetenv(kNames[i]);
        }
    }
    ~LocaleEnvironment()
    {
        for (int i = 0; i < 4; ++i) {
            // The optional keeps an unset variable apart from one set to an empty string, so both
            // return to their former state.
            if (saved_[i])
                setenv(kNames[i], saved_[i]->c_str(), 1);
            else
                unsetenv(kNames[i]);
        }
    }
    static constexpr const char* kNames[4] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

private:
    std::optional<std::string> saved_[4];
};

std::string preferred()
{
    auto language = YLocale::preferredLanguage();
    // A null language becomes plain text, so a missing back end shows up as a failed comparison
    // rather than a null dereference.
    return language ? language->UTF8String() : "(null)";
}

} // namespace

TEST(YLocale, PreferredLanguageFromTheEnvironment)
{
    struct Case {
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* expected;
    };
    // Later rows fill several variables to fix their precedence: LANGUAGE, LC_ALL, LC_MESSAGES,
    // then LANG. Of a LANGUAGE list the first entry counts, so "nl:de" gives "nl".
    const Case cases[] = {
        {nullptr, nullptr, nullptr, nullptr, "en"},
        {nullptr, nullptr, nullptr, "de_DE.UTF-8", "de-DE"},
        {nullptr, nullptr, nullptr, "C", "en"},
        {nullptr, nullptr, nullptr, "POSIX", "en"},
        {nullptr, nullptr, nullptr, "C.UTF-8", "en"},
        {nullptr, nullptr, nullptr, "fr", "fr"},
        {nullptr, nullptr, nullptr, "sr_RS@latin", "sr-RS"},
        {nullptr, nullptr, "pt_BR.UTF-8", "de_DE.UTF-8", "pt-BR"},
        {nullptr, "it_IT.UTF-8", "pt_BR.UTF-8", "de_DE.UTF-8", "it-IT"},
        {nullptr, "C", nullptr, "de_DE.UTF-8", "en"}, // LC_ALL wins, and says no preference
        {"nl:de", "it_IT.UTF-8", nullptr, "de_DE.UTF-8", "nl"},
        {"pt_BR:en", nullptr, nullptr, nullptr, "pt-BR"},
        {"", nullptr, nullptr, "de_DE.UTF-8", "de-DE"},
        {nullptr, "", nullptr, "de_DE.UTF-8", "de-DE"}, // empty counts as unset
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.expected));
        // Must be built before the setenv calls, since its constructor unsets all four variables.
        LocaleEnvironment environment;
        if (c.language) setenv("LANGUAGE", c.language, 1);
        if (c.lcAll) setenv("LC_ALL", c.lcAll, 1);
        if (c.lcMessages) setenv("LC_MESSAGES", c.lcMessages, 1);
        if (c.lang) setenv("LANG", c.lang, 1);
        EXPECT_EQ(preferred(), c.expected);
    }
}

TEST(YLocale, RegisteredBackEnd)
{
    auto locale = YLocale::instance();
    ASSERT_TRUE(locale);
    // The object answers to its concrete and its base class name with the same address.
    EXPECT_EQ(locale->cast(YLocaleLinux::kClassName), locale.get());
    EXPECT_EQ(locale->cast(YLocale::kClassName), locale.get());
    EXPECT_FALSE(YLocale::instanceWithFactory(nullptr));
    EXPECT_EQ(YLocaleLinux::languageTagFromLocaleName("de_DE;rm -rf"), "");
}
