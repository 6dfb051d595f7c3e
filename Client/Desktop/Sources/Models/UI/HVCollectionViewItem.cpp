#include "Client/Desktop/Sources/Models/UI/HVCollectionViewItem.h"

#include "Client/Desktop/Sources/Models/UI/HVStringCopy.h"

const YClassName HVCollectionViewItem::kClassName = "HVCollectionViewItem";

void* HVCollectionViewItem::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void HVCollectionViewItem::setIdentifier(const YString* identifier) { identifier_ = HVCopyStringOrNull(identifier); }

void HVCollectionViewItem::setSelected(bool selected)
{
    selected_ = selected;
    if (view_) view_->setBackgroundStyle(selected ? kHVBackgroundStyleEmphasized : kHVBackgroundStyleNormal);
}
