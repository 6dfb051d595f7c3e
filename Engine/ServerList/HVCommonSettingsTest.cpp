/*
 * Exercises the base of server-list entries through a small concrete subclass, checking what lands
 * in the entry's dictionary as well as what the accessors report. A test makes its own entries,
 * writes keys either through the virtual setter or the direct ones, and reads back through both
 * routes, so that fallbacks and computed values can be told apart from stored ones. The later
 * tests cover the texts shown in lists, the form items and the typed cursors. The form-model test
 * registers two models with the shared class factory, and these stay registered for the rest of
 * the process.
 */
#include "Engine/ServerList/HVCommonSettings.h"
#include "Engine/NetScanner/HVServerInfo.h"
#include "Engine/NetScanner/HVServerInfoConnection.h"
#include "Engine/ServerList/HVServerListCursors.h"
#include "Engine/ServerList/HVSettingsModelImpl.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YGUID.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YResult.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

YSmartPtr<YString> str(const char* utf8)
{
    return YString::stringWithUTF8String(utf8);
}

std::string utf8(const YString* text)
{
    // Null gets a text of its own, so a failed comparison prints it and a null string is never
    // mistaken for an empty one.
    return text ? text->UTF8String() : "<null>";
}

YSmartPtr<YArray> strings(std::initializer_list<const char*> texts)
{
    YSmartPtr<YMutableArray> result = YMutableArray::array();
    for (const char* text : texts)
        result->addObject(str(text));
    return result;
}

// An entry whose host system and labels the test sets; "agent.machineUID" is computed when unset.
class EntrySettings : public HVCommonSettings {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        return HVCommonSettings::cast(name);
    }
    // The stored value is asked for first and wins; the computed text appears only while the key
    // is absent. This makes it visible whether an accessor goes through this virtual method or
    // straight to the dictionary, which would give null here.
    YSmartPtr<YObject> valueForKey(const YString* key) const override
    {
        YSmartPtr<YObject> stored = HVCommonSettings::valueForKey(key);
        if (!stored && key && key->isEqualToString(str("agent.machineUID"))) return str("computed-uid");
        return stored;
    }
    YSmartPtr<YMutableArray> validate() override { return YMutableArray::array(); }
    YSmartPtr<YString> displayAddress() const override { return YString::string(); }
    YSmartPtr<YArray> shortTypeLabels() const override { return labels; }
    YSmartPtr<YString> effectiveHostOS() const override { return hostOS; }

    YSmartPtr<YArray> labels = YArray::array();
    // Stays null until a test sets it, so effectiveHostOS() can also return null; the last row of
    // the host table relies on that.
    YSmartPtr<YString> hostOS;
};
const YClassName EntrySettings::kClassName = "EntrySettings";

TEST(HVCommonSettings, CategoriesFallBackToTheOldGroupKey)
{
    YSmartPtr<EntrySettings> entry = YMake<EntrySettings>();
    // With neither key present the result is an empty array, not null, so callers can use it
    // without a check.
    EXPECT_EQ(entry->categories()->count(), 0u);

    entry->setValueForKey(str("A"), str("categoryUID"));
    EXPECT_TRUE(entry->categories()->isEqual(strings({"A"})));

    entry->setCategories(strings({"X", "Y"}));
    // The array wins although "A" is still stored under "categoryUID"; the two keys are not merged
    // on reading.
    EXPECT_TRUE(entry->categories()->isEqual(strings({"X", "Y"})));

    // Values of another class count as absent.
    entry->setValueForKey(YDictionary::dictionary(), str("categories"));
    // The dictionary stored under "categories" is not an array, so reading falls through to the
    // older key and finds "A" again.
    EXPECT_TRUE(entry->categories()->isEqual(strings({"A"})));
    entry->setValueForKey(YNumber::numberWithInt(5), str("categoryUID"));
    EXPECT_EQ(entry->categories()->count(), 0u);
    // Both wrongly typed values are still there: reading ignores them but does not remove them.
    EXPECT_EQ(entry->dictionary()->count(), 2);
}

TEST(HVCommonSettings, AddCategoriesAppendsNewGroupsAndKeepsTheOldKey)
{
    YSmartPtr<EntrySettings> entry = YMake<EntrySettings>();
    entry->setValueForKey(str("A"), str("categoryUID"));
    // The starting list is the fallback {"A"}. "B" is new and is appended, "A" is already held and
    // is skipped, which gives {"A", "B"} with the old group first.
    ASSERT_EQ(entry->addCategories(strings({"B", "A"})), kYResultOK);
    // Read from the dictionary rather than through categories(), because the accessor could also
    // answer from the fallback and would not prove that the list was stored.
    EXPECT_TRUE(entry->dictionary()->arrayForKey(str("categories"))->isEqual(strings({"A", "B"})));
    EXPECT_EQ(utf8(entry->dictionary()->stringForKey(str("categoryUID"))), "A");

    // Only strings are groups; each goes in once.
    YSmartPtr<YMutableArray> mixed = YMutableArray::array();
    mixed->addObject(str("C"));
    mixed->addObject(YNumber::numberWithInt(1));
    mixed->addObject(str("C"));
    // The list grows from {"A", "B"} by one: the first "C" goes in, the number is passed over, and
    // the second "C" is found among the groups just extended. Checking against the initial list
    // alone would let it in twice.
    ASSERT_EQ(entry->addCategories(mixed), kYResultOK);
    EXPECT_TRUE(entry->categories()->isEqual(strings({"A", "B", "C"})));
}

TEST(HVCommonSettings, AddCategoriesWithNullStoresTheCurrentList)
{
    YSmartPtr<EntrySettings> entry = YMake<EntrySettings>();
    entry->setValueForKey(str("G"), str("categoryUID"));
    // Nothing is added, yet the call still writes: the group known only from "categoryUID" is now
    // stored under "categories" as well.
    ASSERT_EQ(entry->addCategories(nullptr), kYResultOK);
    EXPECT_TRUE(entry->dictionary()->arrayForKey(str("categories"))->isEqual(strings({"G"})));

    YSmartPtr<EntrySettings> empty = YMake<EntrySettings>();
    ASSERT_EQ(empty->addCategories(nullptr), kYResultOK);
    YSmartPtr<YArray> stored = empty->dictionary()->arrayForKey(str("categories"));
    // An empty list is stored as an empty array and not left out, so the key exists afterwards.
    // The assertion also guards the dereference that follows.
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->count(), 0u);
}

TEST(HVCommonSettings, GenerateServerUidStoresNewGUIDText)
{
    YSmartPtr<EntrySettings> entry = YMake<EntrySettings>();
    ASSERT_EQ(entry->generateServerUid(), kYResultOK);
    // Copied into a std::string before the second call replaces the stored value, so the last
    // check compares old text with new.
    std::string first = utf8(entry->serverUid());
    // The whole text must match: 32 uppercase hexadecimal digits in groups of 8-4-4-4-12, without
    // braces around them.
    EXPECT_TRUE(
        std::regex_match(first, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")))
        << first;
    // The stored text must also parse back into a GUID, so it can be read again by the same
    // library.
    EXPECT_TRUE(YGUID::guidWithString(entry->serverUid()));
    ASSERT_EQ(entry->generateServerUid(), kYResultOK);
    EXPECT_NE(utf8(entry->serverUid()), first);
}

TEST(HVCommonSettings, DirectAccessorsReadOnlyTheirClass)
{
    YSmartPtr<EntrySettings> entry = YMake<EntrySettings>();
    entry->setServerUid(str("UID"));
    entry->setName(str("Office"));
    entry->setValueForKey(YNumber::numberWithInt(3), str("connectionType"));
    EXPECT_EQ(utf8(entry->serverUid()), "UID");
    EXPECT_EQ(utf8(entry->name()), "Office");
    // The number stays in the dictionary, but the string accessor reports it as absent instead of
    // converting it to "3".
    EXPECT_FALSE(entry->connectionType());
    entry->setName(nullptr);
    // Setting null removes the key itself; it does not leave an empty string behind.
    EXPECT_FALSE(entry->dictionary()->objectForKey(str("name")));

    EXPECT_FALSE(entry->storeThumbnail());
    entry->setStoreThumbnail(true);
    EXPECT_TRUE(entry->storeThumbnail());
    entry->setStoreThumbnail(false);
    // Compares object addresses: switching the option off stores the shared false number and does
    // not remove the key. An absent key and a stored false both read as false, so only the
    // dictionary shows the difference.
    EXPECT_EQ(entry->dictionary()->numberForKey(str("privacy.storeThumbnail")).get(),
              YNumber::numberFalse().get());
}

TEST(HVCommonSettings, AgentKeysGoThroughTheVirtualOperations)
{
    YSmartPtr<EntrySettings> entry = YMake<EntrySettings>();
    // Nothing is stored yet, so the text can only come from the override of valueForKey in
    // EntrySettings. A direct dictionary read would return null.
    EXPECT_EQ(utf8(entry->agentMachineUID()), "computed-uid");
    ASSERT_EQ(entry->setAgentMachineUID(str("M1")), kYResultOK);
    EXPECT_EQ(utf8(entry->agentMachineUID()), "M1");

    EXPECT_FALSE(entry->useCloud());
    entry->setValueForKey(str("agent.useLocal"), str("agent.useAgentKind"));
    // Both an absent kind and a kind other than "agent.useCloud" count as not using the cloud.
    EXPECT_FALSE(entry->useCloud());
    entry->setValueForKey(str("agent.useCloud"), str("agent.useAgentKind"));
    EXPECT_TRUE(entry->useCloud());
}

TEST(HVCommonSettings, ScannedObjectsAreCheckedByClass)
{
    YSmartPtr<EntrySettings> entry = YMake<EntrySettings>();
    YSmartPtr<HVServerInfo> info = HVServerInfo::create(str("Mac"), str("mac.local"));
    YSmartPtr<HVServerInfoConnection> offer =
        YMake<HVServerInfoConnection>(str("connectionTypeVNC"), 5900, 3, 8);
    entry->setScannedServerInfo(info);
    entry->setScannedServerInfoConnection(offer);
    // Compares addresses: the entry hands back the very object it was given, not a copy of the
    // record.
    EXPECT_EQ(entry->scannedServerInfo().get(), info.get());
    EXPECT_EQ(entry->scannedServerInfoConnection().get(), offer.get());

    // Each key holding the other's object reads as absent.
    entry->setValueForKey(offer, str("scannedServerInfo"));
    entry->setValueForKey(info, str("scannedServerInfoConnection"));
    // Both keys are filled at this point, but each accessor checks the class of what it finds and
    // returns null on a mismatch.
    EXPECT_FALSE(entry->scannedServerInfo());
    EXPECT_FALSE(entry->scannedServerInfoConnection());

    entry->setScannedServerInfo(nullptr);
    entry->setScannedServerInfoConnection(nullptr);
    // Null removes a key even when the object under it is of the wrong class, so the entry ends up
    // empty.
    EXPECT_EQ(entry->dictionary()->count(), 0);
}

// One row of the table below: hostOS is what the entry's effectiveHostOS() returns, the next three
// fields fill the scanned record, and expected is the resulting text. A null osName or osVersion
// leaves that field of the record unset.
struct HostCase {
    const char* hostOS;
    const char* os; // the record's operating-system word; null: no record
    const char* osName;
    const char* osVersion;
    const char* expected;
};

TEST(HVCommonSettings, HostOSDescription)
{
    // The record's details count only when its system word agrees with the entry: "windows" with a
    // "linux" record gives plain "Windows". One trailing ".0" is dropped, so "10.15.0" becomes
    // "10.15" and "10.0" becomes "10", but ".0" stays because nothing would be left. Linux ignores
    // name and version, and "other" gives an empty text whatever the record says.
    const HostCase cases[] = {
        {"windows", "windows", "Windows 11 Pro", nullptr, "Windows Windows 11 Pro"},
        {"windows", "windows", nullptr, nullptr, "Windows"},
        {"windows", "linux", "Ubuntu", nullptr, "Windows"},
        {"windows", nullptr, nullptr, nullptr, "Windows"},
        {"macosx", "macOS", nullptr, "10.15.0", "macOS 10.15"},
        {"macosx", "macOS", nullptr, "11.0", "macOS 11"},
        {"macosx", "macOS", nullptr, "10.0", "macOS 10"},
        {"macosx", "macOS", nullptr, ".0", "macOS .0"},
        {"macosx", "macOS", nullptr, "14.2", "macOS 14.2"},
        {"macosx", "macOS", nullptr, nullptr, "macOS"},
        {"macosx", "windows", nullptr, "10.0", "macOS"},
        {"macosx", nullptr, nullptr, nullptr, "macOS"},
        {"linux", "linux", "Debian", "12", "Linux"},
        {"other", "windows", "Windows 10", nullptr, ""},
        {nullptr, nullptr, nullptr, nullptr, ""},
    };
    for (const HostCase& entry : cases) {
        // A null pointer must not reach std::string, so a dash stands in for it in the trace.
        SCOPED_TRACE(std::string(entry.hostOS ? entry.hostOS : "-") + "/" +
                     (entry.osVersion ? entry.osVersion : "-"));
        YSmartPtr<EntrySettings> settings = YMake<EntrySettings>();
        settings->hostOS = entry.hostOS ? str(entry.hostOS) : nullptr;
        // Without a system word no record is attached at all, which differs from a record whose
        // name and version are unset.
        if (entry.os) {
            YSmartPtr<HVServerInfo> info = HVServerInfo::create(str("n"), str("h"));
            info->setOs(str(entry.os));
            if (entry.osName) info->setOsName(str(entry.osName));
            if (entry.osVersion) info->setOsVersion(str(entry.osVersion));
            settings->setScannedServerInfo(info);
        }
        EXPECT_EQ(utf8(settings->hostOSDescription()), entry.expected);
    }
}

TEST(HVCommonSettings, HostOSDescriptionIgnoresARecordOfAnotherClass)
{
    YSmartPtr<EntrySettings> settings = YMake<EntrySettings>();
    settings->hostOS = str("macosx");
    // A plain string sits where the record belongs. Its text looks like a usable version, but the
    // class check makes it absent, so only the bare system name is shown.
    settings->setValueForKey(str("macOS 12.0"), str("scannedServerInfo"));
    EXPECT_FALSE(settings->scannedServerInfo());
    EXPECT_EQ(utf8(settings->hostOSDescription()), "macOS");
}

TEST(HVCommonSettings, ShortTypeLabelJoinsWithSingleSpaces)
{
    YSmartPtr<EntrySettings> entry = YMake<EntrySettings>();
    // No labels give an empty string rather than null, which utf8() would have shown as "<null>".
    EXPECT_EQ(utf8(entry->shortTypeLabel()), "");
    entry->labels = strings({"VESK"});
    EXPECT_EQ(utf8(entry->shortTypeLabel()), "VESK");
    entry->labels = strings({"VESK", "FT"});
    EXPECT_EQ(utf8(entry->shortTypeLabel()), "VESK FT");
}

TEST(HVCommonSettings, FormItemsOfTheCommonKeys)
{
    YSmartPtr<EntrySettings> entry = YMake<EntrySettings>();
    struct ItemCase {
        const char* key;
        YSmartPtr<YDictionary> expected;
    };
    // Each row pairs a key with the complete dictionary expected for its editor. In the longer
    // call a value comes before its key and null ends the list, so "string" is stored under "type"
    // and "promptName" under "promptValue".
    const ItemCase cases[] = {
        {"categoryUID", YDictionary::dictionaryWithObjectForKey(str("serverListCategory"), str("type"))},
        {"categories", YDictionary::dictionaryWithObjectForKey(str("serverListCategories"), str("type"))},
        {"name", YDictionary::dictionaryWithObjectsAndKeys(str("string").get(), str("type").get(),
                                                           str("promptName").get(), str("promptValue").get(),
                                                           nullptr)},
        {"privacy.storeThumbnail", YDictionary::dictionaryWithObjectForKey(str("bool"), str("type"))},
    };
    for (const ItemCase& entryCase : cases) {
        SCOPED_TRACE(entryCase.key);
        YSmartPtr<YDictionary> made = entry->formItemForKey(str(entryCase.key));
        ASSERT_TRUE(made);
        // Whole dictionaries are compared, so an extra entry in the form item fails the test just
        // as a missing one does.
        EXPECT_TRUE(made->isEqual(entryCase.expected)) << made->description()->UTF8String();
    }
    // Keys must match exactly, including case: "Name" and "categoryuid" differ from known keys
    // only in their letters' case and still get no editor.
    for (const char* other : {"address", "serverUid", "Name", "categoryuid", ""})
        EXPECT_FALSE(entry->formItemForKey(str(other))) << other;
    EXPECT_FALSE(entry->formItemForKey(nullptr));
}

// Form models that accept fixed kinds and build a list naming themselves.
class FirstTestModel : public HVSettingsModelImpl {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        return HVSettingsModelImpl::cast(name);
    }
    // The null check matters because this test also asks for form items with a null kind.
    bool acceptsKind(const YString* kind, const YObject*) const override
    {
        return kind && kind->isEqualToString(str("settingsModelKind.TestA"));
    }
    YSmartPtr<YMutableArray> formItems(const YString*, const YObject*, HVSettingsModel* settings) override
    {
        YSmartPtr<YMutableArray> list = YMutableArray::array();
        // The header carries the settings object it was given as its submodel, which lets the test
        // see which object the entry passed to the model.
        addSectionHeader(list, str("first"), 0, settings, nullptr);
        list->addObject(str("name"));
        return list;
    }
    static YObject* create() { return new FirstTestModel; }
};
const YClassName FirstTestModel::kClassName = "FirstTestModel";

// Accepts "TestA" as well as "TestB". For "TestA" both test models are willing and only their
// order decides, while "TestB" is refused by the first and reaches this one.
class SecondTestModel : public FirstTestModel {
    Y_DECLARE_CLASS_NAME()
public:
    bool acceptsKind(const YString* kind, const YObject*) const override
    {
        return kind && (kind->isEqualToString(str("settingsModelKind.TestA")) ||
                        kind->isEqualToString(str("settingsModelKind.TestB")));
    }
    YSmartPtr<YMutableArray> formItems(const YString*, const YObject*, HVSettingsModel*) override
    {
        return YMutableArray::arrayWithObject(str("second"));
    }
    static YObject* create() { return new SecondTestModel; }
};
const YClassName SecondTestModel::kClassName = "SecondTestModel";

TEST(HVCommonSettings, FormItemsComeFromTheFirstAcceptingModel)
{
    YSmartPtr<EntrySettings> entry = YMake<EntrySettings>();
    YSmartPtr<YMutableArray> none = entry->formItems(str("settingsModelKind.Nobody"), nullptr);
    // When no model accepts the kind, the caller still gets a list, only an empty one.
    ASSERT_TRUE(none);
    EXPECT_EQ(none->count(), 0u);

    // The program's own models are registered already; the priorities put the first test model
    // ahead of every other and the second one behind it.
    static bool registered = false;
    // The factory is shared by the whole process, so a repeated run of this test must not register
    // the models a second time.
    if (!registered) {
        YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
        factory->registerImplementation(FirstTestModel::kClassName, HVSettingsModelImpl::kClassName,
                                        &FirstTestModel::create, 0);
        factory->registerImplementation(SecondTestModel::kClassName, HVSettingsModelImpl::kClassName,
                                        &SecondTestModel::create, 1);
        registered = true;
    }

    YSmartPtr<YMutableArray> first = entry->formItems(str("settingsModelKind.TestA"), nullptr);
    ASSERT_EQ(first->count(), 2u);
    // The submodel in the header is the entry itself, so formItems hands its own object to the
    // model it selects.
    EXPECT_EQ(first->dictionaryAtIndex(0)->objectForKey(str("sectionSubmodel")).get(), entry.get());
    EXPECT_EQ(utf8(first->stringAtIndex(1)), "name");

    YSmartPtr<YMutableArray> second = entry->formItems(str("settingsModelKind.TestB"), nullptr);
    ASSERT_EQ(second->count(), 1u);
    EXPECT_EQ(utf8(second->stringAtIndex(0)), "second");

    // A kind that merely begins with a known one is not accepted; the names are compared whole.
    EXPECT_EQ(entry->formItems(str("settingsModelKind.Desktop-unknown"), nullptr)->count(), 0u);
    EXPECT_EQ(entry->formItems(nullptr, nullptr)->count(), 0u);
}

// A null result from these cursors has two meanings: an element of another class, or the end of
// the list. The cursor's current field tells them apart, so a loop must test that field and not
// the returned pointer.
TEST(HVCommonSettings, CursorsHandOutEntriesAndOffersByClass)
{
    YSmartPtr<EntrySettings> entry = YMake<EntrySettings>();
    YSmartPtr<HVServerInfoConnection> offer =
        YMake<HVServerInfoConnection>(str("connectionTypeRDP"), 3389, 0, 0);
    YSmartPtr<YArray> list = YArray::arrayWithObjects({entry.get(), offer.get(), nullptr});

    YArrayIterator settingsCursor(list);
    EXPECT_EQ(nextCommonSettings(settingsCursor).get(), entry.get());
    // The second element is an offer, so null comes back while current is still set. The third
    // call runs past the end and leaves current null.
    EXPECT_FALSE(nextCommonSettings(settingsCursor));
    EXPECT_TRUE(settingsCursor.current);
    EXPECT_FALSE(nextCommonSettings(settingsCursor));
    EXPECT_FALSE(settingsCursor.current);

    YArrayIterator offerCursor(list);
    // The mismatching first element is consumed, not retried, so the next call reaches the offer.
    EXPECT_FALSE(nextServerInfoConnection(offerCursor));
    EXPECT_EQ(nextServerInfoConnection(offerCursor).get(), offer.get());
}

} // namespace
