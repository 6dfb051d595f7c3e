// The sections column of the settings sheet, as its data source and delegate: one row per
// level-0 section followed by its level-1 sections, always expanded; a section without items of
// its own is an 18-point heading that cannot be selected, any other a 22-point row; selecting a
// row shows that section's controls.

#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsSectionGroupView.h"
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsSectionItemView.h"
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsSectionsRowView.h"
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsSheet.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <algorithm>

namespace {

const YString* HVIdentifier(const char* text)
{
    static YSmartPtr<YString> row = YStr("rowView"), group = YStr("group_cell"), item = YStr("scanner_cell");
    const std::string_view which(text);
    return which == "rowView" ? row.get() : which == "group_cell" ? group.get() : item.get();
}

} // namespace

int64_t HVServerSettingsSheet::outlineViewNumberOfChildrenOfItem(HVOutlineView*, YObject* item)
{
    return m_form.numberOfChildren(item);
}

YSmartPtr<YObject> HVServerSettingsSheet::outlineViewChildOfItem(HVOutlineView*, int64_t index, YObject* item)
{
    return m_form.child(index, item);
}

bool HVServerSettingsSheet::outlineViewIsItemExpandable(HVOutlineView*, YObject* item)
{
    return m_form.isExpandable(item);
}

bool HVServerSettingsSheet::outlineViewIsGroupItem(HVOutlineView*, YObject* item)
{
    return m_form.isHeading(item);
}

bool HVServerSettingsSheet::outlineViewShouldSelectItem(HVOutlineView* outline, YObject* item)
{
    return !outlineViewIsGroupItem(outline, item);
}

bool HVServerSettingsSheet::outlineViewShouldCollapseItem(HVOutlineView*, YObject*) { return false; }

double HVServerSettingsSheet::outlineViewHeightOfRowByItem(HVOutlineView* outline, YObject* item)
{
    return outlineViewIsGroupItem(outline, item) ? 18 : 22;
}

YSmartPtr<HVTableRowView> HVServerSettingsSheet::outlineViewRowViewForItem(HVOutlineView* outline, YObject* item)
{
    YSmartPtr<HVServerSettingsSectionsRowView> row =
        YCast<HVServerSettingsSectionsRowView>(outline->makeViewWithIdentifier(HVIdentifier("rowView"), this).get());
    if (!row) {
        row = YMake<HVServerSettingsSectionsRowView>(YRect{});
        row->setIdentifier(HVIdentifier("rowView"));
    }
    row->setIsSection(outlineViewIsGroupItem(outline, item));
    return row;
}

YSmartPtr<HVView> HVServerSettingsSheet::outlineViewViewForTableColumnItem(HVOutlineView* outline, HVTableColumn*,
                                                                          YObject* item)
{
    YMutableDictionary* section = m_form.sectionOfNode(item);
    YSmartPtr<YString> title = section ? section->objectForKeyAs<YString>(YStr("value").get()) : nullptr;
    if (!title) title = YString::string();
    if (outlineViewIsGroupItem(outline, item)) {
        YSmartPtr<HVServerSettingsSectionGroupView> cell =
            YCast<HVServerSettingsSectionGroupView>(outline->makeViewWithIdentifier(HVIdentifier("group_cell"), this).get());
        if (!cell) {
            cell = YMake<HVServerSettingsSectionGroupView>(YRect{});
            cell->setIdentifier(HVIdentifier("group_cell"));
        }
        cell->titleLabel()->setStringValue(title.get());
        return cell;
    }
    YSmartPtr<HVServerSettingsSectionItemView> cell =
        YCast<HVServerSettingsSectionItemView>(outline->makeViewWithIdentifier(HVIdentifier("scanner_cell"), this).get());
    if (!cell) {
        cell = YMake<HVServerSettingsSectionItemView>(YRect{});
        cell->setIdentifier(HVIdentifier("scanner_cell"));
    }
    YSmartPtr<YString> icon = section ? section->objectForKeyAs<YString>(YStr("sectionIconID").get()) : nullptr;
    cell->iconView()->setImage(imageForIconID(icon.get()).get());
    cell->titleLabel()->setStringValue(title.get());
    return cell;
}

void HVServerSettingsSheet::outlineViewSelectionDidChange(HVOutlineView*)
{
    HVServerSettingsSectionsView* sections = m_frame.sectionsView();
    const int64_t row = sections->selectedRow();
    YLog(kLogTag, this, kYLogLevelDebug, "selected section changed: %d.", int(row));
    if (row < 0) return;
    YMutableDictionary* section = m_form.sectionOfNode(sections->itemAtRow(row));
    if (!section) return;
    YArray* items = nullptr;
    HVSettingsModel* submodel = nullptr;
    controlsOfSection(section, &items, &submodel);
    updateControlsWithModel(items, submodel);
}

void HVServerSettingsSheet::controlsOfSection(YMutableDictionary* section, YArray** items,
                                              HVSettingsModel** submodel) const
{
    *items = YCastPtr<YArray>(section->objectForKey(YStr("__items__").get()).get());
    *submodel = YCastPtr<HVSettingsModel>(section->objectForKey(YStr("__submodel__").get()).get());
}

void HVServerSettingsSheet::measureSections()
{
    m_sectionsSize = YSize{};
    HVServerSettingsSectionsView* sections = m_frame.sectionsView();
    for (int64_t row = 0; row < sections->numberOfRows(); ++row) {
        YMutableDictionary* section = m_form.sectionOfNode(sections->itemAtRow(row));
        if (!section) continue;
        YArray* items = nullptr;
        HVSettingsModel* submodel = nullptr;
        controlsOfSection(section, &items, &submodel);
        m_controls.clear();
        for (uint64_t i = 0; items && i < items->count(); ++i)
            if (YMutableDictionary* item = YCastPtr<YMutableDictionary>(items->objectAtIndex(i)))
                m_controls.addControlForItem(item, submodel);
        const YSize size = m_frame.layout(m_controls.placements());
        m_sectionsSize = YSize{std::max(m_sectionsSize.width, size.width), std::max(m_sectionsSize.height, size.height)};
    }
    m_controls.clear();
    // The section shown before comes back with its controls.
    if (sections->selectedRow() >= 0) outlineViewSelectionDidChange(sections);
}
