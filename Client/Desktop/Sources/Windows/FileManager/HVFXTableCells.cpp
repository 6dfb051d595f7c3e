/*
 * Finds or builds the cells for a table: each function first asks the table for a view under the
 * identifier, and a new cell gets that same identifier so that it can be found again.
 */
#include "Client/Desktop/Sources/Windows/FileManager/HVFXTableCells.h"

#include "RizuDuvadudova/YStringShortcuts.h"

#include <string>

namespace HVFXTableCells {

bool columnIs(HVTableColumn* column, const char* identifier)
{
    // Compares the characters, not the pointers; a null column or one without an identifier
    // matches nothing.
    return column && column->identifier() && std::string(column->identifier()->UTF8String()) == identifier;
}

YSmartPtr<HVTextField> textCell(HVTableView* table, const char* identifier)
{
    YSmartPtr<HVTextField> cell =
        YCast<HVTextField>(table->makeViewWithIdentifier(YStr(identifier).get(), nullptr).get());
    // A reused cell comes back as it was left, so the caller must set its content for the new row.
    if (cell) return cell;
    cell = YMake<HVTextField>(YRect{0, 0, 100, 20});
    cell->setIdentifier(YStr(identifier).get());
    cell->setBezeled(false);
    cell->setDrawsBackground(false);
    cell->setEditable(false);
    HVTextStyle style = cell->textStyle();
    style.truncatesTail = true;
    cell->setTextStyle(style);
    return cell;
}

YSmartPtr<HVPictureView> pictureCell(HVTableView* table, const char* identifier)
{
    YSmartPtr<HVPictureView> cell =
        YCast<HVPictureView>(table->makeViewWithIdentifier(YStr(identifier).get(), nullptr).get());
    if (cell) return cell;
    cell = YMake<HVPictureView>(YRect{0, 0, 20, 20});
    cell->setIdentifier(YStr(identifier).get());
    return cell;
}

} // namespace HVFXTableCells
