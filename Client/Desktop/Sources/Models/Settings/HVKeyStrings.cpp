/*
 * Turns settings keys and connection result codes into text in the user's language. Key texts are
 * looked up while an instance is built and then served from its dictionary, whereas the static
 * description functions look their text up at each call. errorDescription words some codes itself
 * in a switch and leaves the others to the fixed table. The proxy and gateway functions build a
 * longer sentence that names the machine, and the gateway one takes its reason from
 * errorDescription.
 */
#include "Client/Desktop/Sources/Models/Settings/HVKeyStrings.h"

#include "Client/Desktop/Sources/Models/Settings/HVKeyStringTable.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YStringShortcuts.h"

namespace {

// Where the texts of -3201 and -10133 send the user for details.
const char* const kRemoteDesktopUpdateArticle = "https://support.microsoft.com/help/969084";
const char* const kDisplayCaptureHelpPage = "https://www.halvane.com/help/display-capture-permissions";

const char* const kCommonComment = "[Common] Error description";

// An empty detail says nothing to the user, so it counts as none.
bool hasText(const YString* detail) { return detail && detail->length() > 0; }

// With neither a usable detail nor a fallback the result is null, which is how -2003 ends up
// without a description.
YSmartPtr<YString> detailOr(const YString* detail, const char* fallback)
{
    if (hasText(detail)) return YCast<YString>(detail->copy());
    return fallback ? YLocalizedString(fallback, kCommonComment) : nullptr;
}

// Linear scan in which the first row with the code wins. Null tells errorDescription to fall
// through to the numbered "Unknown error".
YSmartPtr<YString> fixedText(int32_t code)
{
    for (size_t i = 0; i < kHVErrorTextEntryCount; ++i)
        if (kHVErrorTextEntries[i].code == code)
            return YLocalizedString(kHVErrorTextEntries[i].text, kHVErrorTextEntries[i].comment);
    return nullptr;
}

} // namespace

const YClassName HVKeyStrings::kClassName = "HVKeyStrings";

void HVKeyStrings::registerClass(YClassFactory* factory) { factory->registerClass(kClassName, &create); }

YObject* HVKeyStrings::create() { return new HVKeyStrings; }

YSmartPtr<HVKeyStrings> HVKeyStrings::sharedInstance()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    return factory ? YCast<HVKeyStrings>(factory->sharedInstance(true, kClassName)) : nullptr;
}

HVKeyStrings::HVKeyStrings() : strings_(YMutableDictionary::dictionary())
{
    for (size_t i = 0; i < kHVKeyStringEntryCount; ++i) {
        const HVKeyStringEntry& entry = kHVKeyStringEntries[i];
        strings_->setObjectForKey(YLocalizedString(entry.text, entry.comment),
                                  YString::stringWithUTF8String(entry.key));
    }
}

HVKeyStrings::~HVKeyStrings() = default;

void* HVKeyStrings::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YString> HVKeyStrings::stringForKey(const YString* key) const
{
    if (!key) return nullptr;
    // Only a missing entry falls back to the key; a stored text is returned whatever its length.
    if (YSmartPtr<YString> text = strings_->stringForKey(key)) return text;
    return YCast<YString>(key->copy());
}

YSmartPtr<YString> HVKeyStrings::localizedStringForKey(const YString* key)
{
    YSmartPtr<HVKeyStrings> shared = sharedInstance();
    // Without a shared factory or instance a temporary table is built for this one call, so the
    // lookup still works but pays for loading every entry.
    if (!shared) shared = YMake<HVKeyStrings>();
    return shared->stringForKey(key);
}

YSmartPtr<YString> HVKeyStrings::errorDescription(int32_t code, const YString* detail)
{
    switch (code) {
    case -1: return detailOr(detail, "Unknown error");
    case -2003: return detailOr(detail, nullptr);
    case -2050: return detailOr(detail, "Authentication failed");
    case -3203: return detailOr(detail, "Unknown Microsoft Remote Desktop component error");
    case -3034:
        if (!hasText(detail)) return YLocalizedString("RD Gateway RPC Error.", "[RDP] RD gateway error");
        // The detail is appended, not used as a format, so percent signs in a server's message
        // come out unchanged: "HTTP 403" gives "RD Gateway Error: HTTP 403".
        return YLocalizedString("RD Gateway Error: ", "[RDP] RD gateway error")->stringByAppendingString(detail);
    case -3201:
        // The address is added after the lookup, so the translated sentence does not contain it.
        // Any detail is ignored here, as it is for -10133.
        return YLocalizedString("You need to update Microsoft Remote Desktop Control to the latest version.",
                                "[RDP] msrdp error")
            ->stringByAppendingFormat(" Please go to %s for details.", kRemoteDesktopUpdateArticle);
    case -10133:
        return YLocalizedString("Display capture failed to start on the remote Mac. Please check if Halvane Agent "
                                "has the sufficient permission.\nSee",
                                "[HVP] agent error")
            ->stringByAppendingFormat(" %s", kDisplayCaptureHelpPage);
    default: break;
    }
    // Reached only by codes without a case above: -104 finds its row in the table, while 17 finds
    // none and becomes "Unknown error 17".
    if (YSmartPtr<YString> text = fixedText(code)) return text;
    return YLocalizedString("Unknown error", kCommonComment)->stringByAppendingFormat(" %d", code);
}

YSmartPtr<YString> HVKeyStrings::proxyFailureDescription(int32_t code, const YString* proxyType, const YString* host,
                                                         int64_t port, const YString* reason)
{
    if (code > -700 || code < -702 || !hasText(host)) return nullptr;
    // A prefix test, so "socks" and "socks5" both count as SOCKS; a null or other type is named as
    // an HTTP proxy.
    const bool socks = proxyType && proxyType->hasPrefix(YStr("socks").get());
    YSmartPtr<YString> proxy = YString::stringWithFormat(
        YLocalizedString(socks ? "the SOCKS proxy %@:%lld" : "the HTTP proxy %@:%lld", kCommonComment).get(), host,
        (long long)port);
    // This wording remains only for -700 without a reason; the three tests below replace it in the
    // other cases.
    const char* format = "The connection failed at %@: it did not answer as a proxy.";
    if (code == -700 && hasText(reason)) format = "The connection was refused by %@: %@.";
    if (code == -701) format = "The connection was refused by %@: it did not accept the user name or password.";
    if (code == -702) format = "The connection was refused by %@: it accepts none of the offered ways to sign in.";
    // The proxy must stay the first argument. Formats with a single placeholder leave the trailing
    // reason unused, so one call serves all of them.
    return YString::stringWithFormat(YLocalizedString(format, kCommonComment).get(), proxy.get(), reason);
}

YSmartPtr<YString> HVKeyStrings::gatewayFailureDescription(int32_t code, const YString* gateway)
{
    if (!hasText(gateway)) return nullptr;
    YSmartPtr<YString> why = errorDescription(code, nullptr);
    return YString::stringWithFormat(YLocalizedString("The RD gateway %@ could not be reached: %@.", kCommonComment).get(),
                                     gateway, why.get());
}
