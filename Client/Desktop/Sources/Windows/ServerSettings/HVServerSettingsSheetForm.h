#pragma once
// The form of the entry the settings sheet edits, expanded once per reload: every form item a
// dictionary of its own that carries its index in the form (the tag of its control,
// "__itemIndex__"), the submodel it edits ("__submodel__") and the row of its section in the
// sections column ("__sectionRow__"); the section headers, top ones and those one level under a
// top one, each with its items ("__items__"); and the nodes of the sections column, one per top
// section with a child per nested one. Deeper sections, and items before the first header, show
// nowhere.

#include "Engine/ServerList/HVSettingsModel.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"

#include <cstdint>

class HVServerSettingsSheetForm {
public:
    // The context names the sheet in the log lines.
    explicit HVServerSettingsSheetForm(const void* logContext) : m_logContext(logContext) {}

    // Expands the form items (a dictionary each, or the key of one the model describes) in place
    // of the form before; items of a section with a "sectionSubmodel" and those after it edit
    // that submodel. No list leaves an empty form.
    void reload(const YArray* formItems, HVSettingsModel* model);

    YMutableArray* items() const { return m_expandedModel.get(); }
    // The item whose control carries the tag, or null.
    YMutableDictionary* itemAtTag(int64_t tag) const;
    // The last item of the id, or null.
    YMutableDictionary* itemWithID(const YString* itemID) const;

    // The sections column's nodes: null is the root, whose children are the top sections.
    int64_t numberOfChildren(YObject* node) const;
    YSmartPtr<YObject> child(int64_t index, YObject* node) const;
    bool isExpandable(YObject* node) const;
    // A section without items of its own (or a node of none) is a heading.
    bool isHeading(YObject* node) const;
    // The section header a node stands for, or null.
    YMutableDictionary* sectionOfNode(YObject* node) const;
    const YArray* topNodes() const { return m_retainedItems.get(); }

private:
    YSmartPtr<YMutableDictionary> expandedItem(YObject* element, int64_t index,
                                               HVSettingsModel* submodel) const;
    void addSectionHeader(YMutableDictionary* item, HVSettingsModel** submodel, YMutableArray** section,
                          int32_t* headerCounter);
    void buildRetainedItems();

    const void* m_logContext;
    YSmartPtr<YMutableArray> m_expandedModel = YMutableArray::array();
    YSmartPtr<YMutableArray> m_level0Sections = YMutableArray::array();
    YSmartPtr<YMutableArray> m_level1Sections = YMutableArray::array();
    YSmartPtr<YMutableArray> m_retainedItems = YMutableArray::array();
};
