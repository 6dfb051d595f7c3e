/*
 * Defines the dictionary step here, where YDictionary is a complete type.
 */
#include "RizuDuvadudova/YArrayIterator.h"

#include "RizuDuvadudova/YDictionary.h"

YSmartPtr<YDictionary> YArrayIterator::nextDictionary() { return nextAs<YDictionary>(); }
