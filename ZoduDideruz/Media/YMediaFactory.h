#pragma once
// How users find a media back end: by the abstract class name and an implementation index
// (0 is the first in the factory's order). A user that needs a codec for a given input walks
// the indexes and keeps the first whose setInputType accepts the type.

#include "RizuDuvadudova/YClassFactory.h"

#include <cstdint>

// The index-th implementation of T made and cast to T; null when there is none or the cast fails.
template <class T> YSmartPtr<T> YMediaCreate(const YClassFactory* factory, int64_t index)
{
    if (!factory) return nullptr;
    return YCast<T>(factory->createInstance(true, T::kClassName, index).get());
}

// The first implementation in the shared factory.
template <class T> YSmartPtr<T> YMediaCreate()
{
    return YMediaCreate<T>(YClassFactory::sharedFactory().get(), 0);
}

// Declares the two create forms of an abstract media class.
#define Y_MEDIA_CREATE(Class)                                                                                \
    static YSmartPtr<Class> create(const YClassFactory* factory, int64_t index)                              \
    {                                                                                                        \
        return YMediaCreate<Class>(factory, index);                                                          \
    }                                                                                                        \
    static YSmartPtr<Class> create() { return YMediaCreate<Class>(); }
