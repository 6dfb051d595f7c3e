#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableCells.h"

#include "Client/Desktop/Sources/Windows/MainWindow/HVSLAddressTextFieldCell.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerStatusTextFieldCell.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableItemView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableViewController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableViewNameTextField.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTextFieldCell.h"
#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Models/UI/HVTableView.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

namespace {
bool HVServerTableCellsBool(const YDictionary* record, const char* key)
{
    YSmartPtr<YNumber> number = record->objectForKeyAs<YNumber>(YStr(key).get());
    return number && number->boolValue();
}

int32_t HVServerTableCellsInt(const YDictionary* record, const char* key)
{
    YSmartPtr<YNumber> number = record->objectForKeyAs<YNumber>(YStr(key).get());
    return number ? number->intValue() : 0;
}

template <class T> YSmartPtr<T> HVServerTableCellsReuse(HVTableView* table, const char* identifier, HVServerTableViewController* owner)
{
    YSmartPtr<HVView> reused = table ? table->makeViewWithIdentifier(YStr(identifier).get(), owner) : nullptr;
    if (YSmartPtr<T> view = YCast<T>(reused.get())) return view;
    YSmartPtr<T> made = YMake<T>();
    made->setIdentifier(YStr(identifier).get());
    return made;
}
}

YSmartPtr<YString> HVServerTableCells::plainText(const std::string& column, const YDictionary* record)
{
    if (column == "protocolheuristics") {
        YSmartPtr<YArray> labels = record->objectForKeyAs<YArray>(YStr("protocolheuristics").get());
        std::string text;
        for (uint64_t i = 0; labels && i < labels->count(); ++i) {
            if (i > 0) text += " ";
            text += YUTF8OrEmpty(YCastPtr<YString>(labels->objectAtIndex(i)));
        }
        return YString::stringWithUTF8String(text.c_str());
    }
    const char* key = column == "serveros" ? "serverosreadable" : column.c_str();
    YSmartPtr<YString> text = record->objectForKeyAs<YString>(YStr(key).get());
    return text ? text : YStr("");
}

YSmartPtr<HVView> HVServerTableCells::cellView(HVTableView* table, const std::string& column, const YDictionary* record,
                                               bool tableMode, HVServerTableViewController* controller)
{
    if (!tableMode) {
        YSmartPtr<HVServerTableItemView> row = HVServerTableCellsReuse<HVServerTableItemView>(table, "list_cell", controller);
        row->setDelegate(controller);
        row->setServerItem(record);
        row->setupForServerItem();
        return row;
    }
    const bool stored = HVServerTableCellsBool(record, "isstoredscanner");
    if (column == "hasmatchedstored") {
        YSmartPtr<HVServerTextFieldCell> star = HVServerTableCellsReuse<HVServerTextFieldCell>(table, "image_cell", controller);
        star->setStringValue(HVServerTableCellsBool(record, "hasmatchedstored") ? YStr("\xE2\x98\x85").get() : YStr("").get());
        return star;
    }
    if (column == "isonline") {
        YSmartPtr<HVServerStatusTextFieldCell> status =
            HVServerTableCellsReuse<HVServerStatusTextFieldCell>(table, "status_cell", controller);
        const bool online = HVServerTableCellsBool(record, "isonline");
        status->setStringValue(HVServerStatusTextFieldCell::statusText(HVServerTableCellsInt(record, "connectionstate"), online).get());
        status->setOnline(online);
        return status;
    }
    if (column == "normaladdress" && stored) {
        YSmartPtr<HVSLAddressTextFieldCell> address =
            HVServerTableCellsReuse<HVSLAddressTextFieldCell>(table, "address_cell", controller);
        address->setStringValue(plainText(column, record).get());
        address->setCloud(HVServerTableCellsBool(record, "iscloud"));
        return address;
    }
    if (column == "normalname" && stored) {
        YSmartPtr<HVServerTableViewNameTextField> name =
            HVServerTableCellsReuse<HVServerTableViewNameTextField>(table, "editable_name_cell", controller);
        name->setEditable(true);
        name->setBezeled(false);
        name->setDrawsBackground(false);
        HVTextStyle style = name->textStyle();
        style.fontSize = 11;
        name->setTextStyle(style);
        name->setStringValue(HVServerTextFieldCell::displayText(plainText(column, record).get()).get());
        name->setDelegate(controller);
        name->setContextMenuShown([controller] { return controller && controller->isContextMenuShown(); });
        return name;
    }
    YSmartPtr<HVServerTextFieldCell> cell = HVServerTableCellsReuse<HVServerTextFieldCell>(table, "cell", controller);
    cell->setStringValue(plainText(column, record).get());
    return cell;
}
