/*
 * Makes login items comparable by value: equality, hash and description all come from the
 * identifier, so two objects with equal identifiers count as the same entry.
 */
#include "ZoduDideruz/AppServices/YLoginItem.h"

const YClassName YLoginItem::kClassName = "YLoginItem";

void* YLoginItem::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

bool YLoginItem::isEqual(const YObject* other) const
{
    const YLoginItem* item = YCastPtr<YLoginItem>(other);
    return item && YObject::equalObjects(identifier_.get(), item->identifier_.get());
}

uint64_t YLoginItem::hash() const
{
    // An item without an identifier hashes to 0; equal identifiers must give equal hashes.
    return identifier_ ? identifier_->hash() : 0;
}

YSmartPtr<YString> YLoginItem::description() const
{
    return identifier_ ? identifier_ : YString::string();
}
