/*
 * Builds the address the updater asks for its feed from a dictionary of query parameters that
 * lives as long as the object. Each setter replaces its own entry; feedAddress() then overwrites
 * the identifier and the time and serializes the whole dictionary, so what was set once goes out
 * with each later address. installationIdentifier() is static and touches none of that state: its
 * caller passes the result on to feedAddress().
 */
#include "ZoduDideruz/AppServices/Updater/YUpdaterFeedQuery.h"

#include "RizuDuvadudova/YRandom.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YURL.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include <cstring>

namespace {

constexpr size_t kInstallationIdentifierBytes = 16;

bool isInstallationIdentifier(const YString* text)
{
    const char* utf8 = text ? text->UTF8String() : nullptr;
    if (!utf8 || std::strlen(utf8) != 2 * kInstallationIdentifierBytes) return false;
    for (const char* c = utf8; *c; ++c)
        if (!((*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'f'))) return false;
    return true;
}

} // namespace

YUpdaterFeedQuery::YUpdaterFeedQuery()
    : currentVersion_(YStr("1.0.0")), queryParameters_(YMutableDictionary::dictionary())
{
}

void YUpdaterFeedQuery::setApplicationInfo(const YString* name, const YString* version, int32_t build)
{
    applicationName_ = const_cast<YString*>(name);
    currentVersion_ = const_cast<YString*>(version);
    currentBuild_ = build;
    // A null name or version leaves its place empty but keeps the colons: null, "2.1" and 42 give
    // ":2.1:42".
    queryParameters_->setObjectForKey(YString::stringWithFormat("%s:%s:%d", YUTF8OrEmpty(name), YUTF8OrEmpty(version), build),
                                      YStr("a"));
}

void YUpdaterFeedQuery::setSystemInfo(const YString* text)
{
    queryParameters_->setObjectForKey(text ? const_cast<YString*>(text) : YStr("").get(), YStr("si"));
}

void YUpdaterFeedQuery::setDarkAppearance(bool dark)
{
    // A light appearance is the absence of the entry, since darkAppearance() tests only for
    // presence; storing another word here would read back as dark.
    if (dark) queryParameters_->setObjectForKey(YStr("dark"), YStr("f"));
    else queryParameters_->removeObjectForKey(YStr("f"));
}

bool YUpdaterFeedQuery::darkAppearance() const
{
    return queryParameters_->objectForKey(YStr("f")) != nullptr;
}

YSmartPtr<YString> YUpdaterFeedQuery::installationIdentifier(YAppSettings* settings)
{
    if (!settings) return nullptr;
    YSmartPtr<YString> key = YStr(kInstallationIdentifierKey);
    YSmartPtr<YString> kept = YAppSettings::stringForKey(settings, key.get());
    // A missing or malformed value falls through to be replaced below, so the caller never gets
    // it.
    if (isInstallationIdentifier(kept.get())) return kept;
    unsigned char bytes[kInstallationIdentifierBytes];
    if (YRandom::fillRandomBytes(bytes, sizeof bytes) != 0) return nullptr;
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : bytes) {
        // The high half goes first and a leading zero stays, so byte 0x0f adds "0f" and 16 bytes
        // give exactly the 32 digits the check above accepts next time.
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    YSmartPtr<YString> made = YStr(text.c_str());
    settings->setObjectForKey(made.get(), key.get());
    return made;
}

YSmartPtr<YString> YUpdaterFeedQuery::feedAddress(const YString* appcastURL, const YString* installationID, uint32_t time)
{
    queryParameters_->setObjectForKey(installationID ? const_cast<YString*>(installationID) : YStr("unknown").get(),
                                      YStr("uid"));
    queryParameters_->setObjectForKey(YString::stringWithFormat("%u", static_cast<unsigned>(time)), YStr("ts"));
    return YString::stringWithFormat("%s?%s", YUTF8OrEmpty(appcastURL),
                                     YUTF8OrEmpty(YURL::queryStringFromDictionary(queryParameters_)));
}
