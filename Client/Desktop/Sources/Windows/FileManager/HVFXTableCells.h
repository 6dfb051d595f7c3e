#pragma once
// The cells the file manager window's tables share: a column told by its identifier, and text
// and picture cells reused from the table under an identifier or made afresh.

#include "Client/Desktop/Sources/Models/UI/HVPictureView.h"
#include "Client/Desktop/Sources/Models/UI/HVTableView.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"

namespace HVFXTableCells {

bool columnIs(HVTableColumn* column, const char* identifier);
// Not editable, without bezel or background, its text cut at the tail.
YSmartPtr<HVTextField> textCell(HVTableView* table, const char* identifier);
YSmartPtr<HVPictureView> pictureCell(HVTableView* table, const char* identifier);

} // namespace HVFXTableCells
