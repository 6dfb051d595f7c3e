/*
 * Turns a flat list of form items into sections and a two-level tree. reload() copies each element
 * into a dictionary of its own and walks the list once, carrying the current submodel, section
 * array and row forward from header to header. The headers land in two parallel lists, from which
 * buildRetainedItems() then makes the tree nodes. Nodes hold only index pairs, so queries about a
 * node's section go back through sectionOfNode() to those lists. All of these lists are replaced
 * together by a reload.
 */
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsSheetForm.h"

#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsSheet.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

namespace {

// Stands in for a missing string, since passing null to %s is undefined.
const char* HVFormText(const YString* text)
{
    return text ? text->UTF8String() : "NULL";
}

YSmartPtr<YString> HVFormString(const YDictionary* item, const char* key)
{
    return item ? item->objectForKeyAs<YString>(YStr(key).get()) : nullptr;
}

// Gives -1 for a null node, a node of another type or a missing number; top nodes also store -1 as
// their "level1", so callers test for below zero.
int64_t HVNodeIndex(const YObject* node, const char* key)
{
    const YDictionary* dictionary = YCastPtr<YDictionary>(node);
    YSmartPtr<YNumber> index = dictionary ? dictionary->numberForKey(YStr(key).get()) : nullptr;
    return index ? index->longValue() : -1;
}

// The raw pointer stays valid only as long as the node holds its array.
YArray* HVNodeChildren(const YObject* node)
{
    const YDictionary* dictionary = YCastPtr<YDictionary>(node);
    return dictionary ? YCastPtr<YArray>(dictionary->objectForKey(YStr("children").get()).get()) : nullptr;
}

} // namespace

YSmartPtr<YMutableDictionary> HVServerSettingsSheetForm::expandedItem(YObject* element, int64_t index,
                                                                      HVSettingsModel* submodel) const
{
    YSmartPtr<YMutableDictionary> item;
    if (const YDictionary* dictionary = YCastPtr<YDictionary>(element)) {
        item = YMutableDictionary::dictionaryWithDictionary(dictionary);
    } else if (const YString* key = YCastPtr<YString>(element)) {
        item = YMutableDictionary::dictionaryWithObjectForKey(const_cast<YString*>(key), YStr("id").get());
        // A bare key is looked up in the submodel in force at this point of the list; without one,
        // or without a description, the item has just its id.
        if (YSmartPtr<YDictionary> described = submodel ? submodel->formItemForKey(key) : nullptr)
            item->addEntriesFromDictionary(described.get());
    } else {
        // Neither an item nor a key: an empty item, logged when its controls are built.
        item = YMutableDictionary::dictionary();
    }
    // Set after the copy or merge, so an entry of the same name from the form cannot replace the
    // index.
    item->setObjectForKey(YNumber::numberWithLongLong(index).get(), YStr("__itemIndex__").get());
    return item;
}

void HVServerSettingsSheetForm::addSectionHeader(YMutableDictionary* item, HVSettingsModel** submodel,
                                                 YMutableArray** section, int32_t* headerCounter)
{
    // Fetched untyped so that a value of the wrong type can be told from a missing one.
    YSmartPtr<YObject> levelValue = item->objectForKey(YStr("sectionLevel").get());
    const YNumber* levelNumber = YCastPtr<YNumber>(levelValue.get());
    // A missing level is a top section; a level that is no number names no level that is shown.
    int64_t level = levelNumber ? levelNumber->longValue() : levelValue ? -1 : 0;
    if (levelValue && !levelNumber)
        YLog(HVServerSettingsSheet::kLogTag, m_logContext, kYLogLevelDebug,
             "section level of %s is no number.", HVFormText(HVFormString(item, "id").get()));
    YSmartPtr<YObject> named = item->objectForKey(YStr("sectionSubmodel").get());
    // Done before the level is tested, so even a header that is not shown changes the submodel for
    // the items after it.
    if (HVSettingsModel* sectionModel = YCastPtr<HVSettingsModel>(named.get())) *submodel = sectionModel;
    YSmartPtr<YMutableArray> items = YMutableArray::array();
    *section = items.get();
    // The header's dictionary owns the array; the caller's raw section pointer relies on this once
    // the local reference goes.
    item->setObjectForKey(items.get(), YStr("__items__").get());
    item->setObjectForKey(*submodel, YStr("__submodel__").get());
    if (level == 0) {
        // Both lists grow together: entry i of m_level1Sections holds the sections nested under
        // top section i, and its last entry belongs to the latest top one.
        m_level0Sections->addObject(item);
        m_level1Sections->addObject(YMutableArray::array().get());
    } else if (level == 1 && m_level1Sections->count() > 0) {
        YCastPtr<YMutableArray>(m_level1Sections->lastObject().get())->addObject(item);
    } else {
        // Deeper levels (and a nested section before any top one) are not shown.
        return;
    }
    // Counts shown headers only. Levels 0, 1, 2, 0 give rows 0, 1, none, 2, and items under the
    // level 2 header still carry row 1.
    ++*headerCounter;
}

void HVServerSettingsSheetForm::reload(const YArray* formItems, HVSettingsModel* model)
{
    m_expandedModel = YMutableArray::array();
    m_level0Sections = YMutableArray::array();
    m_level1Sections = YMutableArray::array();
    HVSettingsModel* submodel = model;
    // The first shown header raises this to 0; items before it carry -1.
    int32_t headerCounter = -1;
    YMutableArray* section = nullptr;
    for (uint64_t i = 0; formItems && i < formItems->count(); ++i) {
        // Expanded before a header takes effect, so a header given as a key is described by the
        // submodel preceding it.
        YSmartPtr<YMutableDictionary> item = expandedItem(formItems->objectAtIndex(i), int64_t(i), submodel);
        YSmartPtr<YString> type = HVFormString(item.get(), "type");
        if (type && type->isEqualToString(YStr("sectionHeader").get())) {
            addSectionHeader(item.get(), &submodel, &section, &headerCounter);
        } else {
            item->setObjectForKey(submodel, YStr("__submodel__").get());
            item->setObjectForKey(YNumber::numberWithInt(headerCounter).get(), YStr("__sectionRow__").get());
            // Items before the first header belong to no section and show nowhere.
            if (section) section->addObject(item.get());
        }
        m_expandedModel->addObject(item.get());
    }
    // Runs last because it reads the finished section lists; for a null list it leaves no nodes.
    buildRetainedItems();
}

void HVServerSettingsSheetForm::buildRetainedItems()
{
    m_retainedItems = YMutableArray::array();
    for (uint64_t i = 0; i < m_level0Sections->count(); ++i) {
        YSmartPtr<YMutableArray> children = YMutableArray::array();
        YMutableArray* nested = YCastPtr<YMutableArray>(m_level1Sections->objectAtIndex(i));
        for (uint64_t j = 0; nested && j < nested->count(); ++j) {
            YSmartPtr<YMutableDictionary> child = YMutableDictionary::dictionary();
            child->setObjectForKey(YNumber::numberWithLongLong(int64_t(i)).get(), YStr("level0").get());
            child->setObjectForKey(YNumber::numberWithLongLong(int64_t(j)).get(), YStr("level1").get());
            // A string, not an array, so HVNodeChildren() yields null for a nested node.
            child->setObjectForKey(YString::string().get(), YStr("children").get());
            children->addObject(child.get());
        }
        YSmartPtr<YMutableDictionary> node = YMutableDictionary::dictionary();
        node->setObjectForKey(YNumber::numberWithLongLong(int64_t(i)).get(), YStr("level0").get());
        // The pair (i, -1) is top section i itself, while (i, j) is its nested section j.
        node->setObjectForKey(YNumber::numberWithLongLong(-1).get(), YStr("level1").get());
        node->setObjectForKey(children.get(), YStr("children").get());
        m_retainedItems->addObject(node.get());
    }
}

// The tag is the position in the list, as reload() appends exactly one item per form element,
// headers included.
YMutableDictionary* HVServerSettingsSheetForm::itemAtTag(int64_t tag) const
{
    if (tag < 0 || uint64_t(tag) >= m_expandedModel->count()) return nullptr;
    return YCastPtr<YMutableDictionary>(m_expandedModel->objectAtIndex(uint64_t(tag)));
}

YMutableDictionary* HVServerSettingsSheetForm::itemWithID(const YString* itemID) const
{
    YMutableDictionary* found = nullptr;
    for (uint64_t i = 0; itemID && i < m_expandedModel->count(); ++i) {
        YMutableDictionary* item = YCastPtr<YMutableDictionary>(m_expandedModel->objectAtIndex(i));
        YSmartPtr<YString> identifier = HVFormString(item, "id");
        // No early exit: with the same id at 1 and 2, the item at 2 wins.
        if (identifier && identifier->isEqualToString(itemID)) found = item;
    }
    return found;
}

YMutableDictionary* HVServerSettingsSheetForm::sectionOfNode(YObject* node) const
{
    // A null node reads as -1 for both and so ends at the next check.
    const int64_t level0 = HVNodeIndex(node, "level0"), level1 = HVNodeIndex(node, "level1");
    if (level0 < 0 || uint64_t(level0) >= m_level0Sections->count()) return nullptr;
    if (level1 < 0) return YCastPtr<YMutableDictionary>(m_level0Sections->objectAtIndex(uint64_t(level0)));
    const YArray* nested = YCastPtr<YArray>(m_level1Sections->objectAtIndex(uint64_t(level0)));
    if (!nested || uint64_t(level1) >= nested->count()) return nullptr;
    return YCastPtr<YMutableDictionary>(nested->objectAtIndex(uint64_t(level1)));
}

int64_t HVServerSettingsSheetForm::numberOfChildren(YObject* node) const
{
    if (!node) return int64_t(m_retainedItems->count());
    // Nested nodes are leaves, as the tree stops at two levels.
    if (HVNodeIndex(node, "level1") >= 0) return 0;
    const YArray* children = HVNodeChildren(node);
    return children ? int64_t(children->count()) : 0;
}

YSmartPtr<YObject> HVServerSettingsSheetForm::child(int64_t index, YObject* node) const
{
    // A null node starts from the top nodes; a nested one has no array and gives null.
    const YArray* children = node ? HVNodeChildren(node) : m_retainedItems.get();
    if (!children || index < 0 || uint64_t(index) >= children->count()) return nullptr;
    return children->objectAtIndex(uint64_t(index));
}

bool HVServerSettingsSheetForm::isExpandable(YObject* node) const
{
    // The root is refused here although numberOfChildren() counts its top nodes.
    return node && HVNodeIndex(node, "level1") < 0 && numberOfChildren(node) > 0;
}

bool HVServerSettingsSheetForm::isHeading(YObject* node) const
{
    YMutableDictionary* section = sectionOfNode(node);
    // Only items directly under the header count: a top section followed at once by a nested
    // header is a heading, yet expandable.
    const YArray* items =
        section ? YCastPtr<YArray>(section->objectForKey(YStr("__items__").get()).get()) : nullptr;
    return !items || items->count() == 0;
}
