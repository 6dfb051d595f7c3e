// The certificate store: keys by host and port, case folded the same in every locale, and the
// dictionary written back whole.

#include "RDP/client/RDPCertStore.h"

#include "RizuDuvadudova/YStringShortcuts.h"

#include <gtest/gtest.h>

#include <unicode/uloc.h>

#include <cstring>
#include <string>

namespace {

// Takes the text's bytes without the terminating zero.
YSmartPtr<YData> rdpCertStoreTestData(const char* text)
{
    return YData::dataWithBytes(text, std::strlen(text));
}

// Stores under a Turkish default locale and looks up under the restored one, so a fold that
// followed the locale would give different keys and the lookups would fail.
TEST(RDPCertStore, KeysSeparatePortsAndFoldCaseWhateverTheLocale)
{
    // Held as a string of its own, because the pointer ICU returns need not outlive the change of
    // default below.
    const std::string saved = uloc_getDefault();
    UErrorCode status = U_ZERO_ERROR;
    uloc_setDefault("tr_TR", &status);
    RDPCertStore store(nullptr);
    store.setCertificate(rdpCertStoreTestData("a").get(), YStr("HOST-I").get(), 3389);
    store.setCertificate(rdpCertStoreTestData("b").get(), YStr("host-i").get(), 3390);
    // Restored before the first assertion: a failing ASSERT returns at once and would otherwise
    // leave the Turkish locale to later tests.
    uloc_setDefault(saved.c_str(), &status);

    EXPECT_EQ(std::string(YUTF8OrEmpty(RDPCertStore::keyFor(YStr("HOST-I").get(), 3389).get())), "host-i:3389");
    YSmartPtr<YData> first = store.certificate(YStr("host-I").get(), 3389);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isEqual(rdpCertStoreTestData("a").get()));
    YSmartPtr<YData> second = store.certificate(YStr("Host-i").get(), 3390);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->isEqual(rdpCertStoreTestData("b").get()));
    // Same host, but a port nobody stored: certificates are not shared between ports.
    EXPECT_FALSE(store.certificate(YStr("host-i").get(), 3391));
    EXPECT_EQ(store.dictionary()->count(), 2);
}

// "EXAMPLE" and "example" both lead to the stored key "example:3389", so setting the new
// certificate replaces the entry and the count stays 1 instead of growing to 2.
TEST(RDPCertStore, StartsFromTheStoredDictionaryAndReplacesAnEntry)
{
    YSmartPtr<YDictionary> stored = YDictionary::dictionaryWithObjectForKey(rdpCertStoreTestData("old").get(),
                                                                            YStr("example:3389").get());
    RDPCertStore store(stored.get());
    EXPECT_TRUE(store.certificate(YStr("EXAMPLE").get(), 3389));
    store.setCertificate(rdpCertStoreTestData("new").get(), YStr("example").get(), 3389);
    YSmartPtr<YDictionary> back = store.dictionary();
    EXPECT_EQ(back->count(), 1);
    EXPECT_TRUE(back->objectForKey(YStr("example:3389").get())->isEqual(rdpCertStoreTestData("new").get()));
    // The entry's own dictionary is left as it was.
    EXPECT_TRUE(stored->objectForKey(YStr("example:3389").get())->isEqual(rdpCertStoreTestData("old").get()));
    // Something that is not a dictionary starts an empty store.
    RDPCertStore fromString(YStr("junk").get());
    // A string is an object too, but the cast to a dictionary fails and the constructor falls back
    // to an empty one.
    EXPECT_EQ(fromString.dictionary()->count(), 0);
}

} // namespace
