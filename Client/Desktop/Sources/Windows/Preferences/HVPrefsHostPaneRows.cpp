/*
 * Builds the widgets of a host pane from a Context: the list with its add and remove segments at
 * fixed places, and the form's labels and fields at x 0. The labels and fields are also put into
 * the context's column vectors, through which a layout can reach them to set their x. When the
 * list asks for a cell, the row's text and validity come from the editor, so nothing about the
 * hosts is kept here.
 */
#include "Client/Desktop/Sources/Windows/Preferences/HVPrefsHostPaneRows.h"

#include "Client/Desktop/Sources/Models/Settings/HVKeyStrings.h"
#include "Client/Desktop/Sources/Models/UI/HVTableColumn.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVPrefsHostEditor.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVPrefsPaneRows.h"
#include "RizuDuvadudova/YStringShortcuts.h"

namespace HVPrefsHostPaneRows {

YSmartPtr<YString> translatedLabel(const YString* key)
{
    YSmartPtr<YString> title = HVKeyStrings::localizedStringForKey(key);
    // A key without a title gives just ":", since a null pointer must not reach %s.
    return YString::stringWithFormat("%s:", title ? title->UTF8String() : "");
}

void setKeyLabel(HVTextField* label, const char* key) { label->setStringValue(translatedLabel(YStr(key).get()).get()); }

YSmartPtr<HVTextField> label(const Context& context, double y)
{
    // With y 100 the 17-point label spans 103 to 120, inside the field's 100 to 122.
    YSmartPtr<HVTextField> label = HVPrefsPaneRows::label(context.pane, y, 3);
    // The vector takes a plain pointer, so it must not be used after the label is gone.
    context.columnBLabels->push_back(label.get());
    return label;
}

YSmartPtr<HVTextField> field(const Context& context, double y, bool secure)
{
    // The cast gives both branches of the conditional one type; without it the two smart pointers
    // would not match.
    YSmartPtr<HVTextField> field =
        secure ? YSmartPtr<HVTextField>(YMake<HVSecureTextField>(YRect{0, y, 180, 22}))
               : YMake<HVTextField>(YRect{0, y, 180, 22});
    field->setDelegate(context.fieldDelegate);
    context.pane->addSubview(field.get());
    context.columnBControls->push_back(field.get());
    return field;
}

YSmartPtr<HVTableView> table(const Context& context, YSmartPtr<HVSegmentedControl>* addRemove)
{
    HVView* pane = context.pane;
    // A pane 400 high gives a list from 52 to 380, which leaves 20 points above it and room below
    // for the segments at 22 to 46.
    YSmartPtr<HVTableView> table = YMake<HVTableView>(YRect{20, 52, 200, pane->frame().height - 72});
    YSmartPtr<HVTableColumn> column = YMake<HVTableColumn>(YStr("Host").get());
    column->setWidth(198);
    table->addTableColumn(column.get());
    table->setRowHeight(20);
    table->setDrawsBackground(true);
    table->setDataSource(context.source);
    table->setDelegate(context.delegate);
    table->setRemoveActionDelegate(context.owner);
    pane->addSubview(table.get());
    *addRemove = YMake<HVSegmentedControl>(YRect{20, 22, 64, 24});
    (*addRemove)->setTrackingMode(HVSegmentSwitchTracking::momentary);
    (*addRemove)->setSegmentCount(2);
    (*addRemove)->setLabel(YStr("+").get(), 0);
    (*addRemove)->setLabel(YStr("\u2212").get(), 1);
    pane->addSubview(addRemove->get());
    return table;
}

YSmartPtr<HVView> cell(HVTableView* table, HVPrefsHostEditor* editor, int64_t row, YObject* owner)
{
    YSmartPtr<YString> text = editor->rowText(row);
    // Past the rows there is no text, so this returns before a cell is fetched or made.
    if (!text) return nullptr;
    YSmartPtr<HVTextField> cell =
        YCast<HVTextField>(table->makeViewWithIdentifier(YStr("Host").get(), owner).get());
    if (!cell) {
        cell = YMake<HVTextField>(YRect{0, 0, 198, 18});
        cell->setEditable(false);
        cell->setBezeled(false);
        cell->setDrawsBackground(false);
        HVTextStyle style;
        style.fontSize = 10;
        cell->setTextStyle(style);
        // The identifier lets makeViewWithIdentifier find this cell again for another row.
        cell->setIdentifier(YStr("Host").get());
    }
    // Text and state are set on reused cells too, which would otherwise still show their previous
    // row.
    cell->setStringValue(text.get());
    // A host that fails its checks is drawn in the disabled text colour.
    cell->setEnabled(editor->rowIsValid(row));
    return cell;
}

} // namespace HVPrefsHostPaneRows
