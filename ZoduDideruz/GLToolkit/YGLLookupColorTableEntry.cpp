/*
 * Resolves casts by class name for a table entry, falling back to YObject.
 */
#include "ZoduDideruz/GLToolkit/YGLLookupColorTableEntry.h"

const YClassName YGLLookupColorTableEntry::kClassName = "YGLLookupColorTableEntry";

void* YGLLookupColorTableEntry::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
