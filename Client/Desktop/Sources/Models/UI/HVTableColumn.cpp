/*
 * Stores a column's own copies of its identifier and title; null text becomes an empty string, so
 * a table can compare identifiers without a null check.
 */
#include "Client/Desktop/Sources/Models/UI/HVTableColumn.h"

#include "Client/Desktop/Sources/Models/UI/HVStringCopy.h"

const YClassName HVTableColumn::kClassName = "HVTableColumn";

HVTableColumn::HVTableColumn(const YString* identifier) : identifier_(HVCopyString(identifier)), title_(YString::string()) {}

void* HVTableColumn::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void HVTableColumn::setTitle(const YString* title) { title_ = HVCopyString(title); }
