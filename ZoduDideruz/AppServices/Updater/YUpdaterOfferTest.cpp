// What a feed item's enclosure must carry for its package to be offered.

#include "ZoduDideruz/AppServices/Updater/YUpdaterOffer.h"

#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <gtest/gtest.h>

namespace {

TEST(YUpdaterOffer, APackageNeedsAnHTTPSAddressALengthAndASignature)
{
    struct Case {
        const char* url;
        const char* length;
        const char* signature;
        YUpdaterOffer::Package expected;
    };
    // Each row after the first changes a single attribute of that accepted one, so a wrong result
    // points to the attribute that caused it.
    const Case cases[] = {
        {"https://u.example.test/p.deb", "120", "c2ln", YUpdaterOffer::Package::Taken},
        {nullptr, "120", "c2ln", YUpdaterOffer::Package::MissingAttribute},
        {"https://u.example.test/p.deb", nullptr, "c2ln", YUpdaterOffer::Package::MissingAttribute},
        {"https://u.example.test/p.deb", "0", "c2ln", YUpdaterOffer::Package::MissingAttribute},
        {"https://u.example.test/p.deb", "120", nullptr, YUpdaterOffer::Package::MissingAttribute},
        {"http://u.example.test/p.deb", "120", "c2ln", YUpdaterOffer::Package::InsecureAddress},
        {"not an address", "120", "c2ln", YUpdaterOffer::Package::InsecureAddress},
    };
    for (const Case& c : cases) {
        YSmartPtr<YMutableDictionary> enclosure = YMutableDictionary::dictionary();
        // A null in the row leaves the attribute out entirely, unlike the length "0", which is
        // present but must give the same result.
        if (c.url) enclosure->setObjectForKey(YStr(c.url), YStr("url"));
        if (c.length) enclosure->setObjectForKey(YStr(c.length), YStr("length"));
        if (c.signature) enclosure->setObjectForKey(YStr(c.signature), YStr("sparkle:dsaSignature"));
        YUpdaterOffer offer;
        // Null texts are printed as "-", because streaming a null char pointer is undefined.
        EXPECT_EQ(offer.takePackage(enclosure), c.expected) << (c.url ? c.url : "-") << " " << (c.length ? c.length : "-");
    }
    // One offer takes a null enclosure and then a complete one, which shows that a refusal does
    // not stop a later package from being taken.
    YUpdaterOffer offer;
    EXPECT_EQ(offer.takePackage(nullptr), YUpdaterOffer::Package::MissingAttribute);
    YSmartPtr<YMutableDictionary> enclosure = YMutableDictionary::dictionary();
    enclosure->setObjectForKey(YStr("https://u.example.test/p.deb"), YStr("url"));
    enclosure->setObjectForKey(YStr("120"), YStr("length"));
    enclosure->setObjectForKey(YStr("c2ln"), YStr("sparkle:dsaSignature"));
    // Asserted because the values read below are meaningful only after Taken; the text "120" must
    // come out as the number 120.
    ASSERT_EQ(offer.takePackage(enclosure), YUpdaterOffer::Package::Taken);
    EXPECT_EQ(offer.packageLength(), 120);
    EXPECT_STREQ(YUTF8OrEmpty(offer.packageSignature()), "c2ln");
}

} // namespace
