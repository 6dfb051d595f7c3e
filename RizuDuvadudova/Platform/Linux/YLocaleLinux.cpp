/*
 * Turns the POSIX locale environment variables into a language tag for the YLocale interface. The
 * factory creates the object through create, and preferredLanguageOfInstance reads the environment
 * anew on each call, passing raw values through languageTagFromLocaleName.
 */
#include "RizuDuvadudova/Platform/Linux/YLocaleLinux.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YString.h"

#include <cstdlib>
#include <cstring>

const YClassName YLocaleLinux::kClassName = "YLocaleLinux";

void YLocaleLinux::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YLocale::kClassName, &create, 1);
}

YObject* YLocaleLinux::create()
{
    return new YLocaleLinux;
}

void* YLocaleLinux::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YLocale::cast(name);
}

std::string YLocaleLinux::languageTagFromLocaleName(const char* name)
{
    if (!name) return "";
    // LANGUAGE may be a colon-separated list, so the cut at ':' keeps its first entry: "pt_BR:en"
    // gives "pt_BR".
    std::string tag(name, strcspn(name, ".@:"));
    if (tag.empty() || tag == "C" || tag == "POSIX") return "";
    for (char& c : tag) {
        if (c == '_') c = '-';
        // Only letters, digits and the separator make a tag; anything else means no preference.
        bool valid = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (!valid) return "";
    }
    return tag;
}

YSmartPtr<YString> YLocaleLinux::preferredLanguageOfInstance() const
{
    std::string tag = languageTagFromLocaleName(getenv("LANGUAGE"));
    // The first variable that is not empty decides, even when it gives no tag: LC_ALL=C with
    // LANG=de_DE gives "en", not "de-DE".
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (!tag.empty()) break;
        const char* value = getenv(variable);
        if (value && *value) {
            tag = languageTagFromLocaleName(value);
            break;
        }
    }
    return YString::stringWithUTF8String(tag.empty() ? "en" : tag.c_str());
}
