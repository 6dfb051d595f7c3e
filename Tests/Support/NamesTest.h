#pragma once
// The check behind each module's names test: every abstract name that code asks the class
// factory for finds an implementation once the registration functions have run, and what the
// factory hands out for it is of that class. Each module keeps its own table of names.

#include "RizuDuvadudova/YTypes.h"

#include <cstdint>
#include <span>

namespace halvane::test {

// How code obtains objects of the name: new ones, or the one shared instance.
enum class Obtained { Created, Shared };

struct RegisteredName {
    YClassName name;
    Obtained obtained;
};

// Each name has at least `minimumCount` implementations; for a created name every implementation
// is made and must cast to the name, for a shared name the shared instance must.
void expectNamesFindImplementations(std::span<const RegisteredName> names, int64_t minimumCount = 1);
void expectNamesFindImplementations(std::span<const YClassName> names, Obtained obtained,
                                    int64_t minimumCount = 1);

// Each name is registered as a class of its own or has an implementation, and the first object
// made for it (or the shared instance) casts to the name.
void expectNamesAreRegistered(std::span<const YClassName> names, Obtained obtained);

} // namespace halvane::test
