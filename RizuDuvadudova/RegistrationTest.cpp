// The names test: every abstract name that library code asks the class factory for finds at
// least one implementation once the registration functions have run, and what it makes is of
// that class. Each registered class adds its line to the table.

#include "RizuDuvadudova/Platform/Linux/YMultipleHandleWait.h"
#include "RizuDuvadudova/Platform/Linux/YSocketPoll.h"
#include "RizuDuvadudova/YCPUInfo.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YFileManager.h"
#include "RizuDuvadudova/YSystemDirectories.h"
#include "RizuDuvadudova/YDateFormatter.h"
#include "RizuDuvadudova/YLocale.h"
#include "RizuDuvadudova/YNull.h"
#include "RizuDuvadudova/YRunLoop.h"
#include "RizuDuvadudova/YOperationQueue.h"

#include <gtest/gtest.h>

namespace {

// How code obtains objects of the name: new ones, or the one shared instance.
enum class Obtained { Created, Shared };

struct RegisteredName {
    YClassName name;
    Obtained obtained;
};

// One line per name (kept out of the formatter so that lines can be added without reflowing).
// clang-format off
const RegisteredName kRegisteredNames[] = {
    {YNull::kClassName, Obtained::Shared},
    {YDateFormatter::kClassName, Obtained::Created},
    {YLocale::kClassName, Obtained::Created},
    {YCPUInfo::kClassName, Obtained::Shared},
    {YRunLoop::kClassName, Obtained::Created},
    {YSocketPoll::kClassName, Obtained::Created},
    {YMultipleHandleWait::kClassName, Obtained::Created},
    {YOperationQueue::kClassName, Obtained::Shared},
    {YFileManager::kClassName, Obtained::Shared},
    {YSystemDirectories::kClassName, Obtained::Created},
};
// clang-format on

TEST(Registration, EveryAbstractNameFindsItsImplementations)
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    for (const RegisteredName& entry : kRegisteredNames) {
        SCOPED_TRACE(entry.name);
        int64_t count = factory->implementationCount(true, entry.name);
        EXPECT_GE(count, 1);
        if (entry.obtained == Obtained::Shared) {
            YSmartPtr<YObject> shared = factory->sharedInstance(true, entry.name);
            ASSERT_TRUE(shared);
            EXPECT_NE(shared->cast(entry.name), nullptr);
            continue;
        }
        for (int64_t variant = 0; variant < count; ++variant) {
            YSmartPtr<YObject> made = factory->createInstance(true, entry.name, variant);
            ASSERT_TRUE(made) << "variant " << variant;
            EXPECT_NE(made->cast(entry.name), nullptr) << "variant " << variant;
        }
    }
}

} // namespace
