// The settings sheet's expanded form on its own, without a window: which section each item
// falls into (top and nested sections shown, deeper ones and a nested one before any top one
// not, a level that is no number logged and not shown), the submodels carried on, the nodes of
// the sections column and its headings, and finding items by tag and id.

#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsSheetForm.h"

#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsSheet.h"
#include "Client/Desktop/Sources/Windows/ServerSettings/ServerSettingsTestSupport.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace halvane::test::serversettings;

namespace {

int64_t numberOf(const YDictionary* item, const char* key)
{
    YSmartPtr<YNumber> value = item ? item->numberForKey(YStr(key).get()) : nullptr;
    return value ? value->longValue() : -99;
}

std::string titleOf(const YDictionary* section)
{
    return section ? utf8(section->objectForKeyAs<YString>(YStr("value").get()).get()) : "<none>";
}

class SheetFormAloneTest : public testing::Test {
protected:
    // The section row of every item that is no header, by id.
    std::map<std::string, int64_t> rows() const
    {
        std::map<std::string, int64_t> found;
        for (uint64_t i = 0; i < form.items()->count(); ++i) {
            const YDictionary* item = YCastPtr<YDictionary>(form.items()->objectAtIndex(i));
            if (!item->objectForKey(YStr("__items__").get()))
                found[utf8(item->objectForKeyAs<YString>(YStr("id").get()).get())] =
                    numberOf(item, "__sectionRow__");
        }
        return found;
    }

    int context = 0;
    HVServerSettingsSheetForm form{&context};
    YSmartPtr<ScriptedSettings> model = YMake<ScriptedSettings>();
};

TEST_F(SheetFormAloneTest, ItemsFallIntoTheSectionsThatShowAndTheColumnHasANodePerShownSection)
{
    halvane::test::LogCapture log;
    YSmartPtr<ScriptedSettings> nested = YMake<ScriptedSettings>();
    YSmartPtr<YMutableArray> items = YMutableArray::array();
    YSmartPtr<YMutableDictionary> oddLevel = header("Odd", 0);
    oddLevel->setObjectForKey(YStr("one").get(), YStr("sectionLevel").get());
    oddLevel->setObjectForKey(YStr("odd").get(), YStr("id").get());
    YSmartPtr<YMutableDictionary> noLevel = formItem({{"type", s("sectionHeader")}, {"value", s("Second")}});
    for (const YSmartPtr<YObject>& each : std::vector<YSmartPtr<YObject>>{
             header("Too early", 1).get(), itemOf("string", "early").get(), header("First", 0).get(),
             itemOf("string", "a").get(), header("Nested", 1, nested.get()).get(), itemOf("bool", "b").get(),
             header("Deep", 2).get(), itemOf("bool", "c").get(), noLevel.get(), oddLevel.get(),
             itemOf("string", "d").get()})
        items->addObject(each.get());
    form.reload(items.get(), model.get());

    ASSERT_EQ(form.items()->count(), items->count());
    for (uint64_t i = 0; i < form.items()->count(); ++i)
        EXPECT_EQ(numberOf(form.itemAtTag(int64_t(i)), "__itemIndex__"), int64_t(i));
    // A nested header before any top one and a level-2 one count no row; their items keep the
    // row before them, and show nowhere.
    EXPECT_EQ(rows(),
              (std::map<std::string, int64_t>{{"early", -1}, {"a", 0}, {"b", 1}, {"c", 1}, {"d", 2}}));
    // The nested section's submodel goes on past the deeper header and the next top one.
    EXPECT_EQ(form.itemWithID(YStr("a").get())->objectForKey(YStr("__submodel__").get()).get(),
              static_cast<YObject*>(model.get()));
    for (const char* later : {"b", "c", "d"})
        EXPECT_EQ(form.itemWithID(YStr(later).get())->objectForKey(YStr("__submodel__").get()).get(),
                  static_cast<YObject*>(nested.get()))
            << later;
    EXPECT_TRUE(
        log.contains(HVServerSettingsSheet::kLogTag, kYLogLevelDebug, "section level of odd is no number."));
    for (const halvane::test::LogRecord& record : log.records())
        if (record.tag == HVServerSettingsSheet::kLogTag)
            EXPECT_EQ(record.context, static_cast<const void*>(&context));

    // First with Nested under it, then Second (a heading: its item went into the odd section).
    ASSERT_EQ(form.numberOfChildren(nullptr), 2);
    YSmartPtr<YObject> first = form.child(0, nullptr), second = form.child(1, nullptr);
    ASSERT_EQ(form.numberOfChildren(first.get()), 1);
    YSmartPtr<YObject> inner = form.child(0, first.get());
    EXPECT_EQ(titleOf(form.sectionOfNode(first.get())), "First");
    EXPECT_EQ(titleOf(form.sectionOfNode(inner.get())), "Nested");
    EXPECT_EQ(titleOf(form.sectionOfNode(second.get())), "Second");
    EXPECT_EQ(form.numberOfChildren(inner.get()), 0);
    EXPECT_EQ(form.numberOfChildren(second.get()), 0);
    EXPECT_TRUE(form.isExpandable(first.get()));
    EXPECT_FALSE(form.isExpandable(inner.get()));
    EXPECT_FALSE(form.isExpandable(second.get()));
    EXPECT_FALSE(form.isExpandable(nullptr));
    EXPECT_FALSE(form.isHeading(first.get()));
    EXPECT_FALSE(form.isHeading(inner.get()));
    EXPECT_TRUE(form.isHeading(second.get()));
    EXPECT_TRUE(form.isHeading(nullptr));
    EXPECT_FALSE(form.child(2, nullptr));
    EXPECT_FALSE(form.child(-1, nullptr));
    EXPECT_FALSE(form.child(1, first.get()));
    EXPECT_EQ(form.topNodes()->count(), 2u);
}

TEST_F(SheetFormAloneTest, ItemsAreFoundByTagAndByTheirLastIdAndAReloadForgetsTheFormBefore)
{
    YSmartPtr<YMutableArray> items = YMutableArray::array();
    YSmartPtr<YMutableDictionary> second = itemOf("string", "twice");
    second->setObjectForKey(YStr("later").get(), YStr("localizedTitle").get());
    for (const YSmartPtr<YObject>& each :
         std::vector<YSmartPtr<YObject>>{header("Main", 0).get(), itemOf("string", "twice").get(),
                                         second.get(), YNumber::numberWithInt(5).get()})
        items->addObject(each.get());
    form.reload(items.get(), model.get());

    EXPECT_FALSE(form.itemAtTag(-1));
    EXPECT_FALSE(form.itemAtTag(4));
    EXPECT_EQ(titleOf(form.itemAtTag(0)), "Main");
    EXPECT_EQ(numberOf(form.itemWithID(YStr("twice").get()), "__itemIndex__"), 2);
    EXPECT_FALSE(form.itemWithID(YStr("nowhere").get()));
    EXPECT_FALSE(form.itemWithID(nullptr));
    // Neither an item nor a key: an item of no id, still in its section.
    YMutableDictionary* odd = form.itemAtTag(3);
    ASSERT_TRUE(odd);
    EXPECT_FALSE(odd->objectForKey(YStr("id").get()));
    EXPECT_EQ(numberOf(odd, "__sectionRow__"), 0);
    const YArray* shown = YCastPtr<YArray>(form.itemAtTag(0)->objectForKey(YStr("__items__").get()).get());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->count(), 3u);

    // The form items are copied: the sheet's own keys never reach the entry's form.
    EXPECT_FALSE(YCastPtr<YDictionary>(items->objectAtIndex(1))->objectForKey(YStr("__itemIndex__").get()));

    form.reload(nullptr, model.get());
    EXPECT_EQ(form.items()->count(), 0u);
    EXPECT_EQ(form.numberOfChildren(nullptr), 0);
    EXPECT_FALSE(form.itemWithID(YStr("twice").get()));
}

} // namespace
