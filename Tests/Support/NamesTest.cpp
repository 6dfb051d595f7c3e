/*
 * Checks names against the shared class factory and reports problems as test failures. One form
 * takes a table that says for each name how its objects are obtained, another builds such a table
 * from plain names, and the third also accepts a name that is registered as a class itself. Each
 * name is put in the trace, so a failure tells which one it concerns.
 */
#include "Tests/Support/NamesTest.h"

#include "RizuDuvadudova/YClassFactory.h"

#include <gtest/gtest.h>

#include <vector>

namespace halvane::test {

void expectNamesFindImplementations(std::span<const RegisteredName> names, int64_t minimumCount)
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    for (const RegisteredName& entry : names) {
        SCOPED_TRACE(entry.name);
        int64_t count = factory->implementationCount(true, entry.name);
        EXPECT_GE(count, minimumCount);
        if (entry.obtained == Obtained::Shared) {
            YSmartPtr<YObject> shared = factory->sharedInstance(true, entry.name);
            // A failed assertion leaves the function, so the names after this one go unchecked;
            // the expectations let the loop go on.
            ASSERT_TRUE(shared);
            EXPECT_NE(shared->cast(entry.name), nullptr);
            continue;
        }
        // Variants run from 0 to count - 1, so 3 implementations mean three objects made and cast.
        for (int64_t variant = 0; variant < count; ++variant) {
            YSmartPtr<YObject> made = factory->createInstance(true, entry.name, variant);
            ASSERT_TRUE(made) << "variant " << variant;
            EXPECT_NE(made->cast(entry.name), nullptr) << "variant " << variant;
        }
    }
}

void expectNamesFindImplementations(std::span<const YClassName> names, Obtained obtained,
                                    int64_t minimumCount)
{
    std::vector<RegisteredName> entries;
    for (YClassName name : names)
        entries.push_back({name, obtained});
    expectNamesFindImplementations(entries, minimumCount);
}

void expectNamesAreRegistered(std::span<const YClassName> names, Obtained obtained)
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    for (YClassName name : names) {
        SCOPED_TRACE(name);
        // The comparison adds 0 or 1: a registered class with no implementations still reaches the
        // required 1.
        EXPECT_GE(factory->implementationCount(true, name) + (factory->indexOfClass(true, name) != YNotFound),
                  1);
        YSmartPtr<YObject> object = obtained == Obtained::Shared ? factory->sharedInstance(true, name)
                                                                 : factory->createInstance(true, name);
        ASSERT_TRUE(object);
        EXPECT_NE(object->cast(name), nullptr);
    }
}

} // namespace halvane::test
